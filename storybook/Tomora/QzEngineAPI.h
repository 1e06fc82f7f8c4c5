// The book engine's script functions and constants.
#pragma once

// Makes the engine's functions and constants global in the script state.
void _RegisterQzEngineAPI();

// The stage's functions, constants and classes in the script state.
#pragma once

// Registers them once, before the start-up script runs.
void ISStageScriptGlue_Init();

// The script functions of the page sequences' script nodes.
#pragma once

// Makes "Vudizu_ImpulseOutput", "Vudizu_GetVariableValue" and
// "Vudizu_SetVariableValue" global in the current script state.
void _RegisterVudizuAPI();

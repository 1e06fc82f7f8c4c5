#include "IStage/ISStageScriptGlue.h"

// Nothing of the stage is callable from scripts yet.
void ISStageScriptGlue_Init() {}

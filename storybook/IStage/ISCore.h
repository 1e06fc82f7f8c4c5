// The stage's C-style core functions.
#pragma once
#include "BaseFramework/Logging.h"

// Creates the one usage logger (once) and presets the exit reason to 1; a
// second call keeps the logger and the reason.
void ISCore_CreateLogging();
void ISCore_DestroyLogging();
// Title records through the logger; nothing without one.
void ISCore_LogTitleStart();
// Writes the title exit with the stored reason.
void ISCore_LogTitleExit();
void ISCore_LogSetTitleExitReason(int reason);
int ISCore_LogGetTitleExitReason();

// 1 when the book engine's read-to-me flag is set or its read mode is read to
// me, else 0.
int ISCore_IsReadToMeEnable();

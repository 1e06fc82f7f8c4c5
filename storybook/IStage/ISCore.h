// The stage's C-style core functions.
#pragma once
#include <string>

#include "BaseFramework/Logging.h"

struct _XUIOBJ;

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

// The current scene of a navigation layer, null without one or without a
// stage.
_XUIOBJ* ISCore_CurrentScene(unsigned layer);
// The stage module's UI, then the engine's own drawing. 0.
int ISCore_Render();
// The platform's current player.
int ISCore_GetPlayerId();
// "<spread>_<page>.wav" of the current spread index and page id (from 1).
std::string ISCore_GetAudioNameBySpread();
int ISCore_IsFileExisted(const std::string& path);

// Start of the stage frame's input: clears the skip-one-frame flag. 0.
int ISInput_PreProcess(const void* message);
// Input is ignored until the next stage frame while the flag is set.
void ISInput_SkipOneFrame();
int ISInput_IsSkipOneFrame();

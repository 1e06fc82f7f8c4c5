// The stage's C-style core functions.
#pragma once

// Why the title ends, carried by the next title-exit usage record.
enum TitleExitReason {
    TER_Normal = 0,
    TER_User = 1,
    TER_System = 3,
};

// Creates the one usage logger (once) and presets the exit reason to 1.
void ISCore_CreateLogging();
void ISCore_LogSetTitleExitReason(int reason);
int ISCore_LogGetTitleExitReason();

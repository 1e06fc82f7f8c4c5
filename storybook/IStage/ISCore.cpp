#include "IStage/ISCore.h"

namespace {
int gTitleExitReason = TER_Normal;
} // namespace

void ISCore_CreateLogging() { gTitleExitReason = TER_User; }

void ISCore_LogSetTitleExitReason(int reason) { gTitleExitReason = reason; }

int ISCore_LogGetTitleExitReason() { return gTitleExitReason; }

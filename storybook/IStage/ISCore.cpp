#include "IStage/ISCore.h"
#include "BaseFramework/ZuLogging.h"
#include "Tomora/QzEngine.h"

namespace {
ZuLogging* gLogging = nullptr;
int gTitleExitReason = TER_Normal;
} // namespace

void ISCore_CreateLogging()
{
    if (gLogging)
        return;
    gLogging = new ZuLogging();
    gTitleExitReason = TER_User;
}

void ISCore_DestroyLogging()
{
    delete gLogging;
    gLogging = nullptr;
}

void ISCore_LogTitleStart()
{
    if (gLogging)
        gLogging->logTitleStart();
}

void ISCore_LogTitleExit()
{
    if (gLogging)
        gLogging->logTitleExit(static_cast<TitleExitReason>(gTitleExitReason));
}

void ISCore_LogSetTitleExitReason(int reason) { gTitleExitReason = reason; }

int ISCore_LogGetTitleExitReason() { return gTitleExitReason; }

int ISCore_IsReadToMeEnable()
{
    Tomora::QzEngine& engine = Tomora::QzEngine::instance();
    return engine.getReadToMeWish() || engine.getReadMode() == Tomora::ERM_ReadToMe ? 1 : 0;
}

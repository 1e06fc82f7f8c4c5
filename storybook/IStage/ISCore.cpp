#include "IStage/ISCore.h"

#include <cstdio>

#include "BaseFramework/ZuLogging.h"
#include "GEBase/File.h"
#include "IStage/ISStageContext.h"
#include "IStage/IStageModule.h"
#include "Selk/SystemData.h"
#include "Tomora/QzEngine.h"

namespace {
ZuLogging* gLogging = nullptr;
int gTitleExitReason = TER_Normal;
int gInputSkipOneFrame = 0;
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

_XUIOBJ* ISCore_CurrentScene(unsigned layer)
{
    IStage::IStageContext* context = IStage::g_pIStageContext;
    return context && context->m_pModule ? context->m_pModule->ISCurrentScene(layer) : nullptr;
}

int ISCore_Render()
{
    IStage::IStageContext* context = IStage::g_pIStageContext;
    // After a failed start-up the book runs without a stage.
    if (!context || !context->m_pModule)
        return 0;
    context->m_pModule->Render();
    Tomora::QzEngine::instance().onRender();
    return 0;
}

int ISCore_GetPlayerId()
{
    return Quorvel::Selk::CSystemData::Instance().GetCurrentPlayerID();
}

std::string ISCore_GetAudioNameBySpread()
{
    const Tomora::QzEngine& engine = Tomora::QzEngine::instance();
    char name[1024] = {};
    snprintf(name, sizeof(name), "%d_%d.wav", engine.getCurSpreadIndex(), engine.getCurPageIndex() + 1);
    return name;
}

int ISCore_IsFileExisted(const std::string& path)
{
    return File::isFileExist(path.c_str()) ? 1 : 0;
}

int ISInput_PreProcess(const void*)
{
    gInputSkipOneFrame = 0;
    return 0;
}

void ISInput_SkipOneFrame() { gInputSkipOneFrame = 1; }

int ISInput_IsSkipOneFrame() { return gInputSkipOneFrame; }

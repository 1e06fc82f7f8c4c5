#include "HUD/ActivityHUD.h"

#include <string>

#include "HUD/HUD.h"
#include "HUD/HUDControls.h"
#include "IStage/ISCore.h"
#include "IStage/ISSndSequencer.h"
#include "Tomora/QzEngine.h"
#include "Tomora/TomoraTypes.h"
#include "UserProfile/ArchiveMess.h"
#include "UserProfile/PlayerProfile.h"
#include "xui/Class/XuiButtonClass.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiLabelClass.h"
#include "xui/Core/XuiMessage.h"

namespace {

using HUDControls::IdOf;

const unsigned kReplaySlot = 9;

// Hands the text to the HUD's label of that id when both exist.
void SetLabelText(_XUIOBJ* hud, const char* id, const char* text)
{
    _XUIOBJ* label = hud && text ? Xui::XuiFindChildAll(hud, id, Xui::XuiLabel::s_hClass) : nullptr;
    if (!label)
        return;
    XUIMessageSourceText source = {text};
    XuiSendMessageData(XuiGetOuter(label), XM_SET_SOURCE_DATA_TEXT, &source, sizeof(source));
}


ArchiveMess* Mess() { return GetTitleArchiver()->data_of<ArchiveMess>(); }

}  // namespace

XUIRESULT ActivityHUD::CreateInstance(_XUIOBJ* hObj, void** instance)
{
    return CreateTaggedInstance(hObj, instance, "IStage/../HUD/ActivityHUD");
}

XUIRESULT ActivityHUD::OnWantFocus(int32_t* want, int32_t& handled)
{
    return HUDControls::RefuseFocus(want, handled);
}

XUIRESULT ActivityHUD::OnInit(XUIMessageInit*, int32_t&)
{
    if (_XUIOBJ* restart = Xui::XuiFindChildAll(m_hObj, "ButtonRestart", Xui::XuiButton::s_hClass))
        XuiElementSetShow(XuiGetOuter(restart), 0);
    return XUI_S_OK;
}

XUIRESULT ActivityHUD::OnNotifyPress(_XUIOBJ* control, int32_t& handled)
{
    handled = 1;
    const std::string id = IdOf(control);
    if (id == "ButtonRestart") {
        if (Mess()->mRepeatInstructionsHeard)
            ISSnd_PlaySequenceUI("UI_HUD_Icon_RepeatButton_RepeatButton", 0, 0);
    } else if (id == "ButtonExit") {
        ISSnd_PlaySequenceUI("UI_HUD_Icon_stopIcon_Stopicon", 0, 0);
    }
    return XUI_S_OK;
}

XUIRESULT ActivityHUD::OnNotifyPressRelease(_XUIOBJ* control, int32_t& handled)
{
    handled = 1;
    const std::string id = IdOf(control);
    if (id == "ButtonRestart") {
        ArchiveMess* mess = Mess();
        if (!mess->mRepeatInstructionsHeard) {
            // The replay runs as slot 9's action once the instruction has played.
            // The slot is armed first: any cue with user value 9 that ended
            // before (an activity pop-up's) has marked its sound as stopped,
            // and the replay would run at once, before the instruction whose
            // end then finds no action to lower the input lock it raised.
            ISCore_Interrupt();
            actionInfo.clearSlot(kReplaySlot);
            actionInfo.transEnd(kReplaySlot);
            actionInfo.playSequence("UI_HUD_Icon_Repeat_Instr_Repeat_Instr", kReplaySlot, 1);
            mess->mRepeatInstructionsHeard = true;
            return XUI_S_OK;
        }
        Tomora::QzEngine::instance().processHUDCommand(Tomora::EHCMD_ReplayActivity);
    } else if (id == "ButtonExit") {
        Tomora::QzEngine::instance().processHUDCommand(Tomora::EHCMD_StopActivity);
    }
    return XUI_S_OK;
}

void ActivityHUD::SetCorrectAnswerString(const char* text) { SetLabelText(m_hObj, "CorrectAnswer", text); }

void ActivityHUD::SetWrongAnswerString(const char* text) { SetLabelText(m_hObj, "WrongAnswer", text); }

void ActivityHUD::SetTimeString(const char* text) { SetLabelText(m_hObj, "ActivityTime", text); }

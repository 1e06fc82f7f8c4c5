#include "HUD/ActivityHUD.h"

#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiLabelClass.h"
#include "xui/Core/XuiMessage.h"

namespace {

// Hands the text to the HUD's label of that id when both exist.
void SetLabelText(_XUIOBJ* hud, const char* id, const char* text)
{
    _XUIOBJ* label = hud && text ? Xui::XuiFindChildAll(hud, id, Xui::XuiLabel::s_hClass) : nullptr;
    if (!label)
        return;
    XUIMessageSourceText source = {text};
    XuiSendMessageData(XuiGetOuter(label), XM_SET_SOURCE_DATA_TEXT, &source, sizeof(source));
}

}  // namespace

void ActivityHUD::SetCorrectAnswerString(const char* text) { SetLabelText(m_hObj, "CorrectAnswer", text); }

void ActivityHUD::SetWrongAnswerString(const char* text) { SetLabelText(m_hObj, "WrongAnswer", text); }

void ActivityHUD::SetTimeString(const char* text) { SetLabelText(m_hObj, "ActivityTime", text); }

/*
 * Drives the on-screen controls of a running mini-game in answer to XUI messages. OnInit loads up
 * to two visual texts under one generated prefix, and OnDestroy asks for that prefix again to free
 * both sets. A button works in two steps keyed by its element id: the press plays a sound, and the
 * release queues an event and sends a state number to the current mini-game scene. Values flow the
 * other way through setHudData, which finds a control by id and writes a text or a slider position
 * into it.
 */
#include "HUD/MiniGameHUD.h"

#include "HUD/HUDControls.h"

#include <GLES/gl.h>

#include <cstdio>

#include "GEBase/trace.h"
#include "IStage/ISAnim.h"
#include "IStage/ISCore.h"
#include "IStage/ISEvent.h"
#include "IStage/ISMessageIds.h"
#include "IStage/ISSndSequencer.h"
#include "IStage/IStageModule.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiLabelClass.h"
#include "xui/Class/XuiSceneClass.h"
#include "xui/Class/XuiSliderClass.h"
#include "xui/Class/XuiVisualClass.h"
#include "xui/Core/XuiMessage.h"

namespace IStage {

namespace {

// The do/while (0) turns the guard and the call into one statement, so the macro can be the
// unbraced body of an if, as in OnInit.
#define MINIGAME_HUD_TRACE(...)                                                    \
    do {                                                                           \
        TraceCategoryGuard miniGameHudTraceGuard_(kTraceCategoryAll);              \
        trace("HUD/MiniGameHUD", __LINE__, false, false, false, __VA_ARGS__);     \
    } while (0)

// Tells an id that could not be read from one that is an empty text: both return an empty string,
// but readable is false just for the first. OnNotifyPressRelease depends on that difference.
std::string IdOf(_XUIOBJ* control, bool* readable)
{
    const char* id = nullptr;
    *readable = control && XUI_SUCCEEDED(XuiElementGetId(control, &id)) && id;
    return *readable ? std::string(id) : std::string();
}

void SetText(_XUIOBJ* label, const char* text)
{
    // The message holds a bare pointer to the text, which for the numbers in setHudData is a stack
    // buffer that ends with its case.
    XUIMessageSourceText source = {text};
    XuiSendMessageData(XuiGetOuter(label), XM_SET_SOURCE_DATA_TEXT, &source, sizeof(source));
}

_XUIOBJ* Direct(_XUIOBJ* hud, const char* id, _XUICLASS* klass)
{
    _XUIOBJ* child = nullptr;
    if (XUI_FAILED(XuiElementGetChildById(hud, id, &child)) || !child)
        return nullptr;
    // A child of another class counts as missing, so a label text is not sent to something that is
    // no label. A null klass accepts any class.
    return klass && !XuiIsInstanceOf(child, klass) ? nullptr : child;
}

}  // namespace

XUIRESULT MiniGameHUD::CreateInstance(_XUIOBJ* hObj, void** instance)
{
    return CreateTaggedInstance(hObj, instance, "IStage/../HUD/MiniGameHUD");
}

XUIRESULT MiniGameHUD::OnCreate()
{
    XuiRenderDelegate* delegate = nullptr;
    // Without a delegate OnRender stays unbound, yet creation still succeeds.
    if (XUI_SUCCEEDED(XuiGetRenderDelegate(m_hObj, &delegate)) && delegate)
        delegate->Bind<MiniGameHUD, &MiniGameHUD::OnRender>(this);
    m_nReserved = 0;
    return XUI_S_OK;
}

XUIRESULT MiniGameHUD::OnRender(XUIMessageRender*, int32_t&)
{
    glEnable(GL_BLEND);
    // Standard alpha blending: a source alpha of 0.25 gives a quarter of the new colour plus three
    // quarters of what is already drawn.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    return XUI_S_OK;
}

XUIRESULT MiniGameHUD::OnWantFocus(int32_t* want, int32_t& handled)
{
    return HUDControls::RefuseFocus(want, handled);
}

XUIRESULT MiniGameHUD::OnInit(XUIMessageInit* init, int32_t&)
{
    // Null init data leaves both skin names null, so nothing is loaded and the result stays
    // XUI_S_OK.
    const XuiSceneInitData* data = init ? static_cast<const XuiSceneInitData*>(init->pvInitData) : nullptr;
    const char* skin = data ? data->szSkin : nullptr;
    const char* skin2 = data ? data->szDefaultSkin : nullptr;
    const char* generated = Xui::XuiGenAutoVisualPrefix();
    const std::string prefix = generated ? generated : "";
    m_SkinFile = skin ? skin : "";
    m_SkinFile2 = skin2 ? skin2 : "";
    XUIRESULT result = XUI_S_OK;
    if (skin) {
        result = XuiLoadVisualFromText(skin, prefix.c_str());
        if (XUI_FAILED(result))
            MINIGAME_HUD_TRACE("XuiLoadVisualFromText failed : %s\n", skin);
        // The prefix is stored even when the load failed, as OnDestroy derives the names of both
        // visual sets from it.
        XUIMessageGetSetVisualPrefix message = {prefix.c_str()};
        XuiSendMessageData(XuiGetOuter(m_hObj), XM_SET_VISUAL_PREFIX, &message, sizeof(message));
    }
    if (skin2) {
        result = XuiLoadVisualFromText(skin2, (prefix + "skin2").c_str());
        if (XUI_FAILED(result))
            MINIGAME_HUD_TRACE("XuiLoadVisualFromText failed : %s\n", skin2);
    }
    return result;
}

XUIRESULT MiniGameHUD::OnDestroy()
{
    // Both names are empty when OnInit was given no skin, so there is nothing to free.
    if (m_SkinFile.empty() && m_SkinFile2.empty())
        return XUI_S_OK;
    XUIMessageGetSetVisualPrefix message = {nullptr};
    // The request is built by hand because it bubbles up from this scene, and whoever answers
    // writes the prefix into message.
    XUIMessage ask;
    XuiMessage(&ask, XM_GET_VISUAL_PREFIX);
    ask.cbData = sizeof(message);
    ask.pvData = &message;
    XuiBubbleMessage(XuiGetOuter(m_hObj), &ask);
    if (message.szPrefix && *message.szPrefix) {
        // Copied first, since the pointer came from the answering object and the text is needed
        // again after the first set is freed.
        const std::string prefix = message.szPrefix;
        XuiFreeVisuals(prefix.c_str());
        XuiFreeVisuals((prefix + "skin2").c_str());
    }
    return XUI_S_OK;
}

// Gives the sound alone; the state change waits for the release. ExitGame and Retry silence speech
// first, while Continue and Confirm let it run on. An unreadable id is empty and matches no
// branch.
XUIRESULT MiniGameHUD::OnNotifyPress(_XUIOBJ* control, int32_t&)
{
    bool readable = false;
    const std::string id = IdOf(control, &readable);
    if (id == "ExitGame") {
        ISSnd_StopAllSpeechSequencer();
        ISSnd_PlaySequenceUI("UI_HUD_Icon_RedX_RedX", 0, 0);
    } else if (id == "Retry") {
        ISSnd_StopAllSpeechSequencer();
        ISSnd_PlaySequenceUI("UI_HUD_Icon_RepeatButton_RepeatButton", 0, 0);
    } else if (id == "Continue") {
        ISSnd_PlaySequenceUI("UI_HUD_Icon_StorySpreadSelect_StorySpreadSelect", 0, 0);
    } else if (id == "Confirm") {
        ISSnd_PlaySequenceUI("UI_HUD_Icon_Confirm_Green", 0, 0);
    }
    return XUI_S_OK;
}

XUIRESULT MiniGameHUD::OnNotifyPressRelease(_XUIOBJ* control, int32_t& handled)
{
    bool readable = false;
    const std::string id = IdOf(control, &readable);
    if (!readable)
        return XUI_S_OK;
    // Any readable id is claimed and queued as an event, even one that has no state number below.
    handled = 1;
    ISEvent event;
    event.mType = Event_NotifyPressRelease;
    event.mSender = control;
    ISEQueue_Push(&event);
    int state = 0;
    // ExitGame and Confirm share state 6. An id that is not listed returns here, after its event
    // was queued but without a message to the game.
    if (id == "StartGame")
        state = 4;
    else if (id == "ExitGame" || id == "Confirm")
        state = 6;
    else if (id == "Retry")
        state = 7;
    else if (id == "Continue")
        state = 8;
    else
        return XUI_S_OK;
    _XUIOBJ* game = ISCore_CurrentScene(NavID_MiniGame);
    if (game)
        XuiSendMessageData(XuiGetOuter(game), XM_IS_MINI_GAME_STATE, &state, sizeof(state));
    return XUI_S_OK;
}

// The type decides how data is read and nothing checks the pairing, so a caller must pass exactly
// the kind of pointer that belongs to it.
void MiniGameHUD::setHudData(eHudDataType type, void* data)
{
    if (!data)
        return;
    switch (type) {
    case eHDT_TimeLeft:
        if (_XUIOBJ* label = Direct(m_hObj, "TimeLeft", Xui::XuiLabel::s_hClass)) {
            char text[32];
            // The cast drops the fraction and the width pads to two places: 9.8 shows as a space
            // and 9, 75.2 as 75.
            std::snprintf(text, sizeof(text), "%2d", static_cast<int>(*static_cast<float*>(data)));
            SetText(label, text);
        }
        break;
    case eHDT_TimeSlider:
        if (_XUIOBJ* slider = Direct(m_hObj, "Time", nullptr))
            XuiSliderSetValue(slider, *static_cast<int*>(data));
        break;
    case eHDT_Times: {
        const char* const* texts = static_cast<const char* const*>(data);
        _XUIOBJ* record = Xui::XuiFindChildAll(m_hObj, "TimeRecord", Xui::XuiLabel::s_hClass);
        _XUIOBJ* yours = Xui::XuiFindChildAll(m_hObj, "YourTime", Xui::XuiLabel::s_hClass);
        // Each label is handled by itself: a null text leaves it as it was, neither rewritten nor
        // shown.
        if (record && texts[1]) {
            SetText(record, texts[1]);
            XuiElementSetShow(XuiGetOuter(record), 1);
        }
        if (yours && texts[0]) {
            SetText(yours, texts[0]);
            XuiElementSetShow(XuiGetOuter(yours), 1);
        }
        break;
    }
    case eHDT_Score:
        if (_XUIOBJ* label = Direct(m_hObj, "Score", Xui::XuiLabel::s_hClass)) {
            char text[32];
            std::snprintf(text, sizeof(text), "%d", *static_cast<int*>(data));
            SetText(label, text);
        }
        break;
    case eHDT_Goal:
        if (_XUIOBJ* slider = Xui::XuiFindChildAll(m_hObj, "Goal", nullptr))
            XuiSliderSetValue(slider, *static_cast<int*>(data));
        break;
    case eHDT_EngineSlider:
        // The id is looked up in exactly this spelling, so the scene's control has to carry it
        // too.
        if (_XUIOBJ* slider = Xui::XuiFindChildAll(m_hObj, "EngineSilder", nullptr)) {
            const int value = *static_cast<int*>(data);
            XuiSliderSetValue(slider, value);
            // No earlier value is remembered, so each update at 99 or above asks for the effect
            // again.
            if (value >= 99)
                ISAnim_PlaySFX(0, 0, "Red MaskOver", "SliderSFX", "EndSliderSFX", slider, nullptr);
        }
        break;
    default: break;
    }
}

}  // namespace IStage

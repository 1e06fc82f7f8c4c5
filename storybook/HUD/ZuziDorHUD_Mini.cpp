/*
 * Runs the small set of buttons shown over an open book page and decides when each may be seen and
 * what it does. A 200 ms timer drives it all: each tick counts down the shared actionInfo and the
 * delayed messages, which reach MessageHandle and end in show-state changes or an arrow refresh.
 * Engine signals, stage messages, navigation and transitions lead mostly to UpdateUI, which either
 * schedules a refresh or hides the arrows and leaves m_bRefreshOwed set for the timer to settle.
 * Presses, releases and keys become book commands, with sound and speech handled around them.
 * OnInit must have found the children before buttons can react; a child not found stays null and
 * is skipped.
 */
#include "HUD/ZuziDorHUD_Mini.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "GEBase/sys.h"
#include "GERender/FTFont.h"
#include "HUD/HUD.h"
#include "HUD/HUDControls.h"
#include "HUD/IndicatorScene.h"
#include "HUD/ZuziDorHUD.h"
#include "IStage/ISAnim.h"
#include "IStage/ISCore.h"
#include "IStage/ISDialog.h"
#include "IStage/ISEvent.h"
#include "IStage/ISMediaText.h"
#include "IStage/ISMessageIds.h"
#include "IStage/IStageModule.h"
#include "IStage/ISObjectCast.h"
#include "IStage/ISSndSequencer.h"
#include "IStage/ISStageContext.h"
#include "IStage/ISText.h"
#include "Tomora/QzEngine.h"
#include "Tomora/TomoraTypes.h"
#include "UserProfile/ArchiveMess.h"
#include "UserProfile/PlayerProfile.h"
#include "xui/Class/XuiButtonClass.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiMessage.h"
#include "xui/Class/XuiSceneClass.h"
#include "xui/Core/XuiFocus.h"
#include "xui/Core/XuiTimer.h"

namespace {

using HUDControls::IdOf;
using HUDControls::IsShown;

const char kLeftSound[] = "UI_HUD_Icon_TurnPageArrowLeft_TurnPageArrowLeft";
const char kRightSound[] = "UI_HUD_Icon_TurnPageArrowRight_TurnPageArrowRight";
const char kInstruction[] = "UI_HUD_Icon_Game_Instr_Game_Instr";
// The sequence's user value comes back as the id in OnSeqStop, so this has to stay within the 1 to
// 11 accepted there; otherwise the end of the instruction would never reach the action.
const unsigned kActivitySlot = 8;

ArchiveMess* MiniMess() { return GetTitleArchiver()->data_of<ArchiveMess>(); }

void SetShow(_XUIOBJ* control, int32_t show)
{
    if (control)
        XuiElementSetShow(control, show);
}


// A null control or a failed query counts as disabled, so callers can use the answer without
// checking the handle first.
bool IsEnabled(_XUIOBJ* control)
{
    int32_t enabled = 0;
    if (!control || XUI_FAILED(XuiSendMessageData(control, XM_GET_ENABLE_STATE, &enabled, sizeof(enabled))))
        return false;
    return enabled != 0;
}

void PlayBlinkOrStandard(_XUIOBJ* control, bool blink)
{
    if (!control)
        return;
    if (blink)
        XuiControlPlayVisualRange(control, "Blink", nullptr, nullptr);
    else
        XuiControlPlayStandardVisual(control);
}


_XUIOBJ* BookScene() { return ISCore_CurrentScene(IStage::NavID_Book); }

bool BookInTransition()
{
    _XUIOBJ* scene = BookScene();
    return scene && XuiSceneIsInTransition(scene);
}

// On these spreads the page arrows are offered even in read mode 0, where they are otherwise
// hidden.
bool SpecialSpread() { return ISCore_IsGlossarySpread() || ISCore_IsRewardSpread(); }

// Using either arrow settles both hints: after a release of the right arrow or a press of the up
// arrow, neither blinks on spread 0 again.
void SetArrowHintsSeen()
{
    ArchiveMess* mess = MiniMess();
    mess->mNextArrowHintDone = true;
    mess->mUpArrowHintDone = true;
}

}  // namespace

ZuziDorHUD_Mini::ZuziDorHUD_Mini() : XMessageDaemon<HUDMsg>(kPoolSize, kPoolSize)
{
    registerCallback(this, &ZuziDorHUD_Mini::MessageHandle);
}

XUIRESULT ZuziDorHUD_Mini::CreateInstance(_XUIOBJ* hObj, void** instance)
{
    return CreateTaggedInstance(hObj, instance, "IStage/../HUD/HUD");
}

XUIRESULT ZuziDorHUD_Mini::OnCreate()
{
    actionInfo.clearAll();
    ISSnd_BindSequenceStopEvent(fastdelegate::FastDelegate1<unsigned int, long>(this, &ZuziDorHUD_Mini::OnSeqStop));
    return XUI_S_OK;
}

long ZuziDorHUD_Mini::OnSeqStop(unsigned int id)
{
    // Stops of other sequences pass through here too. Id 8, for example, is handed on as the end
    // of the activity instruction, while 0 or 12 is ignored.
    if (id >= 1 && id <= 11)
        actionInfo.seqStop(id);
    return 0;
}

XUIRESULT ZuziDorHUD_Mini::OnDestroy()
{
    // The bound delegate is read back and compared, and cleared only if it is still this object's
    // own.
    fastdelegate::FastDelegate1<unsigned int, long> bound;
    ISSnd_GetSequenceStopEvent(bound);
    // Another HUD may have bound its own handler since.
    if (bound == fastdelegate::FastDelegate1<unsigned int, long>(this, &ZuziDorHUD_Mini::OnSeqStop))
        ISSnd_ClearSequenceStopEvent();
    XuiKillTimer(m_hObj, kTimerId);
    ReleaseBookHUDFonts();
    return XUI_S_OK;
}

// The list owns its fonts. Emptying it after destroying them lets both OnInit and OnDestroy call
// this without destroying a font twice.
void ZuziDorHUD_Mini::ReleaseBookHUDFonts()
{
    for (_FTFont* font : m_BookHUDFonts)
        FTF_DestroyFont(font);
    m_BookHUDFonts.clear();
}

XUIRESULT ZuziDorHUD_Mini::OnWantFocus(int32_t* want, int32_t& handled)
{
    return HUDControls::RefuseFocus(want, handled);
}

IndicatorScene* ZuziDorHUD_Mini::GetIndicatorScene()
{
    _XUIOBJ* child = nullptr;
    if (XUI_FAILED(XuiElementGetChildById(m_hObj, "Indicator", &child)))
        return nullptr;
    return IStage::ISObjectCast<IndicatorScene>(child);
}

XUIRESULT ZuziDorHUD_Mini::OnInit(XUIMessageInit*, int32_t&)
{
    struct Child {
        const char* id;
        _XUIOBJ** slot;
    };
    const Child children[] = {
        {"left_arrowhead", &m_hLeftArrow}, {"right_arrowhead", &m_hRightArrow},
        {"Up_Arrowhead", &m_hUpArrow},     {"button_Repeate", &m_hRepeat},
        {"button_Activate", &m_hActivate}, {"button_Read_the_stor", &m_hReadStory},
        {"Indicator", &m_hIndicator},
    };
    // Each slot receives the outer object of its child, or null when the scene has no such child,
    // so a skin may leave buttons out.
    for (const Child& child : children) {
        _XUIOBJ* found = nullptr;
        *child.slot = XUI_SUCCEEDED(XuiElementGetChildById(m_hObj, child.id, &found)) && found ? XuiGetOuter(found)
                                                                                                : nullptr;
    }
    // The book HUD this one opens makes its fonts now, while the book
    // loads, not on the frame of the touch that opens it.
    ReleaseBookHUDFonts();
    m_BookHUDFonts = ZuziDorHUD::MakeSkinFonts();
    SetShow(m_hIndicator, 0);
    SetShow(m_hReadStory, 0);
    SetShow(m_hActivate, 0);
    SetShow(m_hRepeat, 0);
    SetShow(m_hLeftArrow, 0);
    XuiSetTimer(m_hObj, kTimerId, kTimerMs);

    // The class derives from sigc::trackable, so these connections are dropped with the object and
    // need no disconnect in OnDestroy.
    Tomora::QzEngine& engine = Tomora::QzEngine::instance();
    engine.mSigReadModeChanged.connect(sigc::mem_fun(*this, &ZuziDorHUD_Mini::OnTomoraReadModeChanged));
    engine.mSigReadLevelChanged.connect(sigc::mem_fun(*this, &ZuziDorHUD_Mini::OnTomoraReadLevelChanged));
    engine.mSigPageChanged.connect(sigc::mem_fun(*this, &ZuziDorHUD_Mini::OnTomoraPageChanged));
    engine.mSigSpreadChanged.connect(sigc::mem_fun(*this, &ZuziDorHUD_Mini::OnTomoraSpreadChanged));
    return XUI_S_OK;
}

bool ZuziDorHUD_Mini::MessageHandle(const HUDMsg& message)
{
    _XUIOBJ* control = nullptr;
    unsigned value = 0;
    const char* bytes = message.data.getBuffer();
    switch (message.type) {
    case 1:
    case 2:
        // The buffer is read as raw bytes, so the layout must match what ShowLater writes: the
        // pointer first, then the unsigned value directly behind it. With 8-byte pointers that is
        // 12 of the 16 bytes.
        std::memcpy(&control, bytes, sizeof(control));
        std::memcpy(&value, bytes + sizeof(control), sizeof(value));
        if (control) {
            int32_t state = static_cast<int32_t>(value);
            XuiSendMessageData(control, message.type == 1 ? XM_SET_SHOW_STATE : XM_SET_ENABLE_STATE, &state,
                               sizeof(state));
        }
        break;
    case 3:
        std::memcpy(&value, bytes, sizeof(value));
        // This runs inside tickMsg. The refresh may post further ShowLater messages, which then
        // wait their own 1.5 s from here.
        UpdateArrowButtonEnableState(static_cast<int>(value));
        break;
    case 4: ISCore_HUDCommand(Tomora::EHCMD_PlayStory); break;
    default: break;
    }
    return true;
}

void ZuziDorHUD_Mini::ShowLater(_XUIOBJ* control)
{
    if (!control)
        return;
    HUDMsg* message = nullptr;
    if (!postMessage(&message, kShowDelay)) {
        XuiElementSetShow(control, 1);
        return;
    }
    message->type = 1;
    message->data << control << 1u;
}

void ZuziDorHUD_Mini::DropPending()
{
    // clear() takes effect at the next post or tick: either comes before any
    // of the dropped messages would be due.
    clear();
}

float ZuziDorHUD_Mini::Elapsed()
{
    const float now = sys::getTime();
    // The start value of -1 marks a clock never read, so the first call returns 0 instead of the
    // whole time since the clock began.
    if (m_fLastTime < 0.0f)
        m_fLastTime = now;
    const float elapsed = now - m_fLastTime;
    m_fLastTime = now;
    return elapsed;
}

XUIRESULT ZuziDorHUD_Mini::OnTimer(XUIMessageTimer* timer, int32_t& handled)
{
    if (!timer || timer->nId != kTimerId)
        return XUI_S_OK;
    handled = 1;
    // Nothing is counted down while loads are pending. The clock is not read either, so the first
    // step afterwards spans the whole wait.
    if (ISCore_GetAsyncLoadingCount() != 0)
        return XUI_S_OK;
    const float elapsed = Elapsed();
    // Both counters get the same step. Delays can only fall due on a tick: with ticks exactly 0.2
    // s apart, a 1.5 s message posted at the end of one tick is due on the eighth after it (7 x
    // 0.2 = 1.4, 8 x 0.2 = 1.6).
    actionInfo.countDown(elapsed);
    tickMsg(elapsed);
    // Nothing tells the HUD when a spread animation ends: the arrows it hid
    // meanwhile come back at the first tick that finds the page idle.
    if (m_bRefreshOwed && IsShown(m_hObj) && PageIdle())
        UpdateUI();
    // The repeat button makes sense only while its story text can be seen. It is hidden once the
    // text is missing, hidden, fully transparent or no longer current; a failed opacity query
    // counts as not visible. This step only hides, and the refreshes bring the button back.
    if (m_hRepeat && !ISActivity_IsRunning() && IsShown(m_hRepeat)) {
        IStage::ISMediaText* story = ISText_GetCurrentStory(-1, BookScene());
        _XUIOBJ* text = story ? XuiGetOuter(story->m_hObj) : nullptr;
        float opacity = 0.0f;
        const bool visible = text && IsShown(text) && XUI_SUCCEEDED(XuiElementGetOpacity(text, &opacity)) &&
                             !(std::fabs(opacity) < FLT_EPSILON) && ISText_IsCurrentStoryValid();
        if (!visible)
            XuiElementSetShow(m_hRepeat, 0);
    }
    return XUI_S_OK;
}

XUIRESULT ZuziDorHUD_Mini::UpdateUI()
{
    // Dropping first leaves a single refresh pending however many triggers arrive in a row, and
    // the delay runs from the last of them.
    DropPending();
    if (!BookInTransition() && !ISSpread_TimelineIsPlaying(nullptr, -1)) {
        // The debt is cleared as soon as the refresh is scheduled. If it stayed set, the timer
        // would call here every 200 ms, drop the waiting message and post a new one, and the 1.5 s
        // would never run out.
        m_bRefreshOwed = false;
        HUDMsg* message = nullptr;
        if (postMessage(&message, kShowDelay)) {
            message->type = 3;
            message->data << 1u;
        } else {
            UpdateArrowButtonEnableState(1);
        }
    } else {
        UpdateArrowButtonEnableState(0);
    }
    return XUI_S_OK;
}

bool ZuziDorHUD_Mini::PageIdle() { return !BookInTransition() && ISSpread_TimelineIsStopped(nullptr, -1); }

int ZuziDorHUD_Mini::UpdateUIEx()
{
    if (!PageIdle() || ISCore_IsPopupPageVisible())
        return 0;
    UpdateArrowButtonEnableState(1);
    return 1;
}

// Works in two passes: the first sets the three arrows from the validity checks and picks their
// visuals, the second has the last word on left and right. With enable 1, read mode 0 and an
// ordinary spread, both page arrows end hidden and only the up arrow stays. With enable 0 all
// three end hidden, on special spreads as well.
void ZuziDorHUD_Mini::UpdateArrowButtonEnableState(int enable)
{
    const bool special = SpecialSpread();
    // Hiding owes a refresh and enabling settles it, so the timer knows whether to bring the
    // arrows back.
    m_bRefreshOwed = enable == 0;
    if (enable == 0 && !special) {
        SetShow(m_hLeftArrow, 0);
        SetShow(m_hRightArrow, 0);
        SetShow(m_hUpArrow, 0);
    } else {
        const int spread = ISCore_GetSpreadIndex();
        ArchiveMess* mess = MiniMess();
        SetShow(m_hLeftArrow, ISCore_IsPrevValid() ? 1 : 0);
        SetShow(m_hRightArrow, ISCore_IsNextValid() ? 1 : 0);
        // The blink invites a first use, so it is limited to spread 0 and ends once the hint is
        // stored as done.
        PlayBlinkOrStandard(m_hRightArrow, spread == 0 && !mess->mNextArrowHintDone);
        SetShow(m_hUpArrow, enable);
        if (enable == 1)
            PlayBlinkOrStandard(m_hUpArrow, spread == 0 && !mess->mUpArrowHintDone);
    }
    const int spread = ISCore_GetSpreadIndex();
    SetShow(m_hActivate, enable == 1 && ISActivity_IsEnabled() ? 1 : 0);
    // Repeating needs a valid story text and a read mode other than 0, and is not offered on
    // spread 0.
    SetShow(m_hRepeat,
            spread != 0 && enable == 1 && ISCore_GetReadMode() != 0 && ISText_IsCurrentStoryValid() ? 1 : 0);

    // In a mode other than 0 an arrow needs a page or a spread to go to on its side. On the last
    // page of the last spread wantRight is false, which hides the right arrow even if the first
    // pass showed it.
    const int mode = ISCore_GetReadMode();
    bool wantLeft = false;
    bool wantRight = false;
    if (mode == 0 && special) {
        wantLeft = wantRight = true;
    } else if (mode != 0) {
        wantLeft = ISCore_HasPrevPage() || ISCore_HasPrevSpread();
        wantRight = ISCore_HasNextPage() || ISCore_HasNexSpread();
    }
    // An arrow the first pass already showed just gets its show state set again later; one it left
    // hidden appears after the delay.
    if (enable == 1 && wantLeft)
        ShowLater(m_hLeftArrow);
    else
        SetShow(m_hLeftArrow, 0);
    if (enable == 1 && wantRight)
        ShowLater(m_hRightArrow);
    else
        SetShow(m_hRightArrow, 0);
}

bool ZuziDorHUD_Mini::IsLeftArrowEnableAndShow() const { return IsEnabled(m_hLeftArrow) && IsShown(m_hLeftArrow); }

bool ZuziDorHUD_Mini::IsRightArrowEnableAndShow() const
{
    return IsEnabled(m_hRightArrow) && IsShown(m_hRightArrow);
}

// Sets the buttons directly rather than through UpdateUI, after cancelling shows that were posted
// for the previous mode.
void ZuziDorHUD_Mini::OnTomoraReadModeChanged()
{
    DropPending();
    // A paused timeline counts as idle here, unlike in PageIdle, which accepts only a stopped one.
    const bool idle = (ISSpread_TimelineIsStopped(nullptr, -1) || ISSpread_TimelineIsPaused(nullptr, -1)) &&
                      !BookInTransition();
    // A busy page adds a debt, but an idle one does not cancel a debt left by an earlier call.
    m_bRefreshOwed = m_bRefreshOwed || !idle;
    const int mode = ISCore_GetReadMode();
    const bool special = SpecialSpread();
    if (idle && mode != 0 && ISText_IsCurrentStoryValid())
        ShowLater(m_hRepeat);
    else
        SetShow(m_hRepeat, 0);
    if (ISActivity_IsEnabled() && idle)
        ShowLater(m_hActivate);
    else
        SetShow(m_hActivate, 0);
    if (!m_hLeftArrow || !m_hRightArrow)
        return;
    if (mode != 0 || special) {
        if (ISCore_IsPrevValid() && idle)
            ShowLater(m_hLeftArrow);
        else
            SetShow(m_hLeftArrow, 0);
        if (ISCore_IsNextValid() && idle)
            ShowLater(m_hRightArrow);
        else
            SetShow(m_hRightArrow, 0);
    } else {
        SetShow(m_hLeftArrow, 0);
        SetShow(m_hRightArrow, 0);
    }
}

void ZuziDorHUD_Mini::OnTomoraReadLevelChanged()
{
    // UpdateUI may act only 1.5 s later, so an activity button that the new level does not support
    // is taken away at once.
    if (m_hActivate && !ISActivity_IsEnabled())
        SetShow(m_hActivate, 0);
    UpdateUI();
}

// Both buttons belong to the page being left, so they go immediately; a later refresh decides
// whether the new page has them.
void ZuziDorHUD_Mini::OnTomoraPageChanged()
{
    SetShow(m_hActivate, 0);
    SetShow(m_hRepeat, 0);
}

void ZuziDorHUD_Mini::OnTomoraSpreadChanged() { OnTomoraPageChanged(); }

XUIRESULT ZuziDorHUD_Mini::OnNavigateEnd(_XUIOBJ*, int32_t& handled)
{
    handled = 1;
    UpdateUI();
    return XUI_S_OK;
}

// These messages lead to the same handlers as the engine signals. Being called for both does no
// harm, since the mode and level handlers drop pending messages before posting new ones. Other
// messages are left unhandled.
XUIRESULT ZuziDorHUD_Mini::OnOtherMessage(XUIMessage* message)
{
    if (!message)
        return XUI_S_OK;
    switch (message->dwMessage) {
    case XM_IS_STAGE_LEVEL_CHANGED: OnTomoraReadLevelChanged(); break;
    case XM_IS_STAGE_READ_MODE_CHANGED: OnTomoraReadModeChanged(); break;
    case XM_IS_STAGE_PAGE_CHANGED: OnTomoraPageChanged(); break;
    case XM_IS_SPREAD_CHANGED: OnTomoraSpreadChanged(); break;
    case XM_IS_SPREAD_ANIM_STATE_CHANGED: UpdateUI(); break;
    default: return XUI_S_OK;
    }
    message->bHandled = 1;
    return XUI_S_OK;
}

XUIRESULT ZuziDorHUD_Mini::OnSetShowState(int32_t show, int32_t& handled)
{
    handled = 1;
    // The message is marked handled, so the state is passed to the base object here; without that
    // the scene itself would not change.
    _XUIOBJ* base = nullptr;
    if (XUI_SUCCEEDED(XuiGetBaseObject(m_hObj, &base)) && base)
        XuiSendMessageData(base, XM_SET_SHOW_STATE, &show, sizeof(show));
    if (show) {
        UpdateUI();
    } else {
        SetShow(m_hLeftArrow, 0);
        SetShow(m_hRightArrow, 0);
        SetShow(m_hUpArrow, 0);
        SetShow(m_hRepeat, 0);
        SetShow(m_hActivate, 0);
    }
    return XUI_S_OK;
}

XUIRESULT ZuziDorHUD_Mini::OnTransitionStart(XUIMessageTransition* transition, int32_t&)
{
    // The book leaves read mode 0 as the transition begins, whereas pausing for kind 2 waits for
    // its end in OnTransitionEnd.
    if (transition && (transition->nKind == 2 || transition->nKind == 4) && ISCore_GetReadMode() == 0)
        ISCore_SetReadMode(2, 1);
    return XUI_S_OK;
}

XUIRESULT ZuziDorHUD_Mini::OnTransitionEnd(XUIMessageTransition* transition, int32_t&)
{
    if (!transition)
        return XUI_S_OK;
    switch (transition->nKind) {
    case 2: ISCore_PauseBook(); break;
    case 3: ISCore_ResumeBook(); break;
    case 1: UpdateUI(); break;
    default: break;
    }
    return XUI_S_OK;
}

XUIRESULT ZuziDorHUD_Mini::OnKeyDown(XUIMessageInput* input, int32_t& handled)
{
    // Keys are left alone while text is being edited, a mini-game, activity menu or popup page is
    // up, or the book is in another mode, so they cannot turn pages underneath.
    if (!input || IStage::ISMediaText::m_bCanEdit || ISCore_IsMiniGameRunning() || ISUI_IsActivityMenuShown() ||
        ISCore_GetBookMode() != 0 || ISCore_IsPopupPageVisible())
        return XUI_S_OK;
    switch (input->dwKeyCode) {
    case 2:
        // A key works only when its arrow could be pressed too, so page turns stay blocked while
        // the arrows are hidden for a transition or animation.
        if (IsLeftArrowEnableAndShow()) {
            handled = 1;
            ISSnd_StopAllSpeechSequencer();
            ISSnd_PlaySequenceUI(kLeftSound, 0, 0);
            ISCore_HUDCommand(Tomora::EHCMD_PrevPage);
            XuiElementSetFocus(m_hLeftArrow);
        } else {
            // Without a usable left arrow the key still silences speech, but it stays unhandled
            // and the input frame is not skipped.
            ISSnd_StopAllSpeechSequencer();
        }
        break;
    case 1:
        if (IsRightArrowEnableAndShow()) {
            handled = 1;
            ISSnd_StopAllSpeechSequencer();
            ISSnd_PlaySequenceUI(kRightSound, 0, 0);
            ISCore_HUDCommand(Tomora::EHCMD_NextPage);
            XuiElementSetFocus(m_hRightArrow);
        }
        break;
    case 3:
        if (IsEnabled(m_hUpArrow) && IsShown(m_hUpArrow)) {
            ISCore_Interrupt();
            handled = 1;
            // The key is turned into a press of the arrow itself, carrying the low byte of the
            // user index, so the control reacts as it does to a touch.
            XUIMessagePress press = {0, input->dwUserIndex & 0xFFu, 0};
            XuiSendMessageData(m_hUpArrow, XM_PRESS, &press, sizeof(press));
            XuiElementSetFocus(m_hUpArrow);
        }
        break;
    default: break;
    }
    if (handled)
        ISInput_SkipOneFrame();
    return XUI_S_OK;
}

XUIRESULT ZuziDorHUD_Mini::OnNotifyPress(_XUIOBJ* control, int32_t& handled)
{
    handled = 1;
    // A new press cancels whatever action still waits for its sound, such as an activity whose
    // instruction is playing.
    actionInfo.clearAll();
    const std::string id = IdOf(control);
    m_PressSound.pressed(id);
    if (id == "left_arrowhead" || id == "right_arrowhead") {
        // Speech stops as the arrow goes down; the page command and the arrow's sound wait for the
        // release.
        ISSnd_StopAllSpeechSequencer();
    } else if (id == "button_Repeate") {
        m_PressSound.playOnPress("UI_HUD_Icon_ReadToMe_ReadToMe");
        ISCore_Interrupt();
    } else if (id == "button_Activate") {
        ISCore_Interrupt();
        ISInput_SkipOneFrame();
    } else if (id == "Up_Arrowhead") {
        SetArrowHintsSeen();
    }
    return XUI_S_OK;
}

XUIRESULT ZuziDorHUD_Mini::OnNotifyPressRelease(_XUIOBJ* control, int32_t& handled)
{
    const std::string id = IdOf(control);
    if (id == "button_Read_the_stor") {
        handled = 1;
        ISCore_SetReadMode(0, 0);
        ISCore_HUDCommand(Tomora::EHCMD_NextPage);
    } else if (id == "left_arrowhead") {
        handled = 1;
        // Going back from page 1 of the reward spread makes no arrow sound; the page command is
        // sent all the same.
        if (!(ISCore_IsRewardSpread() && ISCore_GetSpreadIndex() == ISCore_GetRewardSpreadId() &&
              ISCore_GetPageId() == 1))
            m_PressSound.playOnRelease(id, kLeftSound);
        ISCore_HUDCommand(Tomora::EHCMD_PrevPage);
    } else if (id == "right_arrowhead") {
        handled = 1;
        m_PressSound.playOnRelease(id, kRightSound);
        ISCore_HUDCommand(Tomora::EHCMD_NextPage);
        // The release is also queued as a stage event with the arrow as sender, so listeners on
        // the event queue learn of the page turn. The left arrow queues none.
        ISEvent event;
        event.mType = Event_NotifyPressRelease;
        event.mSender = control;
        ISEQueue_Push(&event);
        SetArrowHintsSeen();
    } else if (id == "button_Repeate") {
        handled = 1;
        m_PressSound.playOnRelease(id, "UI_HUD_Icon_ReadPage");
        ISCore_HUDCommand(Tomora::EHCMD_PlayStory);
    } else if (id == "button_Activate") {
        handled = 1;
        ISCore_Interrupt();
        OnHudEnterActivity();
    }
    if (handled)
        ISInput_SkipOneFrame();
    return XUI_S_OK;
}

// Once the instruction has been heard, the activity starts directly. The first time, the command
// waits on slot 8 until OnSeqStop reports the end of the sound.
void ZuziDorHUD_Mini::OnHudEnterActivity()
{
    ArchiveMess* mess = MiniMess();
    if (mess->mActivityInstructionsHeard) {
        ISCore_HUDCommand(Tomora::EHCMD_Activity);
        return;
    }
    // The command runs as slot 8's action once the instruction has played.
    // The slot is armed first: a cue with user value 8 that ended before (an
    // activity pop-up's) has marked its sound as stopped, and the command
    // would run at once, before the instruction whose end then finds no
    // action to lower the input lock it raised.
    ISCore_Interrupt();
    actionInfo.clearSlot(kActivitySlot);
    // No closing transition takes place here, so that half of the slot's condition is marked as
    // met beforehand and only the sound is left to wait for.
    actionInfo.transEnd(kActivitySlot);
    actionInfo.playSequence(kInstruction, kActivitySlot, 1);
    // Set when the instruction starts, not when it ends, so one that is cut short is not played
    // again.
    mess->mActivityInstructionsHeard = true;
}

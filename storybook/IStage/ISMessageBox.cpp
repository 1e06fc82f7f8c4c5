/*
 * Runs the storybook's pop-up boxes on top of the framework message box. The show functions pack
 * their arguments into a popup record that travels as the user data of the box parameters. OnInit
 * reads that record and keeps what the box needs, and OnInitResources fills the controls once
 * their resources exist and registers the box under a new id. Presses and timeline ends come here
 * before the framework box acts on them, and the handled flag decides whether it still gets them.
 * Reward pages are the exception: they are only queued here and shown later from a timer.
 */
#include "IStage/ISMessageBox.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "GEBase/trace.h"
#include "IStage/ISActiveText.h"
#include "IStage/ISCastTo.h"
#include "IStage/ISCore.h"
#include "IStage/ISMediaText.h"
#include "IStage/ISRootPopupScene.h"
#include "IStage/ISSndSequencer.h"
#include "IStage/ISStageContext.h"
#include "Tomora/QzEngine.h"
#include "xui/Class/XuiButtonClass.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiMessageBoxClass.h"
#include "xui/Class/XuiTextPresenterClass.h"
#include "xui/Class/XuiVisualClass.h"
#include "xui/Core/XuiMessage.h"
#include "xui/Core/XuiObject.h"

using namespace Xui;

namespace IStage {

// Reward pages waiting to be shown; ISShowRewardPage adds at the back.
std::deque<_rdparams_> GRewardPageStack;

namespace {

// The open boxes by instance id; ids are never given twice in a run.
std::map<int, _XUIOBJ*> GISMessageBoxIdSet;
// Counts up from 0, which leaves -1 free to mean that no box has registered.
int GISMessageBoxIdGen = 0;
int GISCurMessageBoxId = -1;

const char kAppearSound[] = "UI_HUD_PopUp_Appears";
const char kButtonSound[] = "UI_HUD_Icon_RedX_RedX";
const char kActivityEndSound[] = "UI_HUD_Icon_Activity_End_Activity_End";

// Gives an empty string for a null object, a failed query or a missing id, so callers can hand the
// result straight to strcmp and strstr.
const char* IdOf(_XUIOBJ* hObj)
{
    const char* id = nullptr;
    return hObj && XUI_SUCCEEDED(XuiElementGetId(hObj, &id)) && id ? id : "";
}

// A case-sensitive search anywhere in the id: "CloseButton" matches, "Replay" does not.
bool IdHasButton(const char* id) { return strstr(id, "Button") != nullptr; }

// The framework box of the object: its state decides what a press does.
XuiMessageBox* FrameworkBox(_XUIOBJ* hObj) { return XuiMessageBoxFromHandle(hObj); }

void EmitVisualDictionary()
{
    Tomora::QzEngine::instance().mSigVisualDictionary.emit(nullptr);
}

// Opens a box of the visual under parent with that user data.
XUIRESULT ShowWith(const char* visual, _XUIOBJ* parent, const char* prefix, const char* caption, const char* text,
                   const ISMBPopupData& data)
{
    // Fields not set below stay zero. OnInit compares cbSize with the structure's size and ignores
    // the parameters when they differ.
    XuiMessageBoxParams params = {};
    params.cbSize = sizeof(params);
    params.szVisual = visual;
    params.szPrefix = prefix;
    params.hOwner = parent;
    params.szTitle = caption;
    params.szText = text;
    params.cbUserData = sizeof(data);
    // This points at a local record of the show function, so the box must take over what it needs
    // during OnInit and not hold on to the pointer.
    params.pvUserData = &data;
    return ISShowMessageBox(&params, nullptr);
}

}  // namespace

// ISMessageBox

XUIRESULT ISMessageBox::OnDestroy()
{
    // Only a box that got as far as OnInitResources has an entry to remove. The current id is left
    // as it is; looking it up afterwards gives null.
    if (m_nInstanceId >= 0)
        GISMessageBoxIdSet.erase(m_nInstanceId);
    return XUI_S_OK;
}

XUIRESULT ISMessageBox::OnInit(XUIMessageInit* init, int32_t&)
{
    // Not handled: the framework box reads the same parameters after us.
    const auto* params = init ? static_cast<const XuiMessageBoxParams*>(init->pvInitData) : nullptr;
    if (!params || params->cbSize != sizeof(XuiMessageBoxParams))
        return XUI_S_OK;
    _XUIOBJ* outer = XuiGetOuter(m_hObj);
    if (params->szPrefix) {
        XUIMessageGetSetVisualPrefix prefix = {params->szPrefix};
        XuiSendMessageData(outer, XM_SET_VISUAL_PREFIX, &prefix, sizeof(prefix));
    }
    // A box opened without a stage record of its own has no popup type.
    if (!params->pvUserData || params->cbUserData < sizeof(ISMBPopupData))
        return XUI_S_OK;
    const ISMBPopupData& data = *static_cast<const ISMBPopupData*>(params->pvUserData);
    // Kept for the box's lifetime: the later handlers choose their behaviour by this type, after
    // the record itself is out of reach.
    m_nPopupType = data.mType;
    if (m_nPopupType == ISMB_Reward) {
        // The texts are held until OnInitResources, where the presenters receive them; a null text
        // becomes an empty one.
        m_RewardTitle = data.mReward.mText1 ? data.mReward.mText1 : "";
        m_RewardMessage = data.mReward.mText2 ? data.mReward.mText2 : "";
    } else if (m_nPopupType == ISMB_YesNo) {
        m_YesNo = data.mYesNo;
    } else if (m_nPopupType == ISMB_VisualDictionary) {
        const ISMBVisualDictionary& entry = data.mVisualDictionary;
        XuiElement_ForEach(
            outer,
            [&](_XUIOBJ* element) {
                const char* id = IdOf(element);
                if (strcmp(id, "MediaText") == 0) {
                    if (ISMediaText* text = ISCastTo<ISMediaText>(element)) {
                        m_Text = entry.mText ? entry.mText : "";
                        // Level 0 makes the text show on every level and page; otherwise it would
                        // appear only where its own level and page match the book's.
                        text->m_nLevel = 0;
                        text->ReflushContent(m_Text);
                    }
                } else if (strcmp(id, "Animation") == 0 && entry.mWord) {
                    // The control loads its look with the box's resources;
                    // a look it shows already is replaced now.
                    XuiControl* control = XuiControlFromHandle(element);
                    if (control && !control->m_hVisual)
                        control->m_Visual = entry.mWord;
                    else if (control)
                        XuiControlSetVisual(element, entry.mWord);
                }
            },
            true);
    }
    return XUI_S_OK;
}

// Scales a control's visual evenly to the largest size that fits the control and centres it along
// the axis with room left. Example: a 200 x 100 control with a 60 x 50 visual at (-10, 0) gives b
// = 50 and d = 50. The ratio 1 is below 2, so the scale is 100 / 50 = 2 and offsetX is (200 - 100)
// / 2 = 50. The visual lands at x = 2 * -10 + 50 = 30, y = 0.
void ISMessageBox::FitVisual(_XUIOBJ* control)
{
    _XUIOBJ* visual = nullptr;
    if (XUI_FAILED(XuiControlGetVisual(control, &visual)) || !visual)
        return;
    float W = 0, H = 0, w = 0, h = 0;
    ISQueryBounds(control, &W, &H);
    ISQueryBounds(visual, &w, &h);
    XUIVector position = {};
    XuiElementGetPosition(visual, &position);
    // The visual's extent, mirrored around the origin.
    const float b = position.x + w - 2.0f * std::max(position.x, 0.0f);
    // An offset of 10 and one of -10 shorten the extent alike: a size of 60 gives 50 in both
    // cases.
    const float d = position.y + h - 2.0f * std::max(position.y, 0.0f);
    // All three are divisors below, so a zero leaves the visual's scale and position untouched.
    if (b == 0.0f || d == 0.0f || H == 0.0f) {
        TRACE_ALWAYS("ISMessageBox: the visual of %s has no extent to fit", XuiElementGetAbsPath(control));
        return;
    }
    float scale = 0, offsetX = 0, offsetY = 0;
    // The visual is relatively wider than the control, so the width sets the scale and the spare
    // height is split above and below; the other branch does the reverse.
    if (b / d > W / H) {
        scale = W / b;
        offsetY = (H - W * d / b) * 0.5f;
    } else {
        scale = H / d;
        offsetX = (W - b * H / d) * 0.5f;
    }
    XUIVector scaled = {scale, scale, 1.0f};
    XuiElementSetScale(visual, &scaled);
    // The position is scaled along with the visual so that its own offset keeps its proportion,
    // then the centring is added.
    XUIVector placed = {scale * position.x + offsetX, scale * position.y + offsetY, position.z};
    XuiElementSetPosition(visual, &placed);
}

// Passes the message to the base first, because fitting the picture and laying out the text need
// the visuals and fonts that it loads. If that fails, the box gets no id and plays no sound.
XUIRESULT ISMessageBox::OnInitResources(XUIMessage* message, int32_t& handled)
{
    // The framework box hands the message on to every descendant.
    XUIRESULT hr = message ? XuiSendMessageToBase(m_hObj, message) : XUI_S_OK;
    if (XUI_FAILED(hr)) {
        TRACE_ALWAYS("ISMessageBox::OnInitResources failed!");
        return hr;
    }
    // The base has already had this message through the call above, so it must not be passed on a
    // second time.
    handled = 1;
    _XUIOBJ* outer = XuiGetOuter(m_hObj);
    if (m_nPopupType == ISMB_VisualDictionary) {
        XuiElement_ForEach(
            outer,
            [&](_XUIOBJ* element) {
                const char* id = IdOf(element);
                if (strcmp(id, "Animation") == 0) {
                    FitVisual(element);
                } else if (strcmp(id, "MediaText") == 0) {
                    // The sentence was already set in OnInit, but words can be laid out only with
                    // a font, so it is set again now that resources are loaded.
                    if (ISMediaText* text = ISCastTo<ISMediaText>(element))
                        text->ReflushContent(m_Text);
                }
            },
            true);
    } else if (m_nPopupType == ISMB_Reward) {
        XuiElement_ForEach(
            outer,
            [&](_XUIOBJ* element) {
                if (_XUIOBJ* part = XuiDynamicCast(element, XuiTextPresenter::s_hClass)) {
                    auto* presenter = static_cast<XuiTextPresenter*>(part->pInstance);
                    const char* id = IdOf(element);
                    if (strcmp(id, "Title") == 0)
                        presenter->SetText(m_RewardTitle.c_str());
                    else if (strcmp(id, "MessageText") == 0)
                        presenter->SetText(m_RewardMessage.c_str());
                }
                XUIMessage again;
                // Sent to every element after its text is set, so that each one initialises again
                // with the reward's texts in place.
                XuiMessage(&again, XM_INIT_RESOURCES);
                XuiSendMessage(element, &again);
            },
            true);
    }
    m_nInstanceId = GISMessageBoxIdGen++;
    GISCurMessageBoxId = m_nInstanceId;
    // The outer object is stored, not this one, so a lookup by id yields the handle of the whole
    // box.
    GISMessageBoxIdSet[m_nInstanceId] = outer;
    // A reward box is registered like the others but makes no appearing sound here.
    if (m_nPopupType == ISMB_VisualDictionary || m_nPopupType == ISMB_YesNo || m_nPopupType == ISMB_General)
        ISSnd_PlaySequenceUI(kAppearSound, 0, 0);
    return XUI_S_OK;
}

// A press anywhere on a dictionary box raises the dictionary signal, unless the box is already
// closing. The message is left unhandled, so normal mouse processing goes on.
XUIRESULT ISMessageBox::OnMouseDown(XUIMessageMouse*, int32_t&)
{
    if (m_nPopupType != ISMB_VisualDictionary)
        return XUI_S_OK;
    XuiMessageBox* box = FrameworkBox(m_hObj);
    if (!box || !box->IsClosing())
        EmitVisualDictionary();
    return XUI_S_OK;
}

XUIRESULT ISMessageBox::OnNotifyPress(_XUIOBJ* source, int32_t& handled)
{
    XuiMessageBox* box = FrameworkBox(m_hObj);
    // Still arriving or already leaving: the press does not count.
    if (!box || box->m_nState != XUI_MSGBOX_IDLE) {
        // Marking the press as handled keeps it from the framework box, which would otherwise
        // close the box in the middle of its animation.
        handled = 1;
        return XUI_S_OK;
    }
    const char* id = IdOf(source);
    if (m_nPopupType == ISMB_VisualDictionary) {
        // The picture and the replay control raise the signal again and keep the box open, since
        // the framework box never sees the press.
        if (strcmp(id, "Animation") == 0 || strcmp(id, "Replay") == 0) {
            handled = 1;
            if (!IdHasButton(id))
                EmitVisualDictionary();
            return XUI_S_OK;
        }
        // A button leaves the dictionary and returns the engine to its interacting state; any
        // other source only raises the signal. Both go on to the framework box.
        if (IdHasButton(id))
            Tomora::QzEngine::instance().switchTo(Tomora::ESS_Interacting);
        else
            EmitVisualDictionary();
    }
    // Yes/no boxes stay silent on a press, as do sources that are not buttons or whose id lacks
    // "Button".
    if (m_nPopupType != ISMB_YesNo && source && XuiIsInstanceOf(source, XuiButton::s_hClass) && IdHasButton(id))
        ISSnd_PlaySequenceUI(kButtonSound, 0, 0);
    // The framework box closes the box and reports the button.
    return XUI_S_OK;
}

// Takes over only when a box without buttons has finished arriving; every other timeline end is
// left to the framework box.
XUIRESULT ISMessageBox::OnTimelineEnd(_XUIOBJ*, int32_t& handled)
{
    XuiMessageBox* box = FrameworkBox(m_hObj);
    if (!box)
        return XUI_S_OK;
    _XUIOBJ* outer = XuiGetOuter(m_hObj);
    const bool arrived = box->m_nState == XUI_MSGBOX_OPENING || box->m_nState == 3;
    if (arrived && !XuiFindChildAll(outer, nullptr, XuiButton::s_hClass)) {
        // Nothing to press: the box goes by itself. The state is idle before
        // the close, which marks the way out (or destroys a box without one);
        // nothing of the box is touched afterwards.
        handled = 1;
        box->m_nState = XUI_MSGBOX_IDLE;
        XuiMessageBox_Close(outer);
        return XUI_S_OK;
    }
    // Otherwise the framework box goes idle, and a box whose way out ended
    // loses its focus, is unlinked and destroyed on the next timer pass.
    return XUI_S_OK;
}

// ISActivityMessageBox

XUIRESULT ISActivityMessageBox::OnTimelineStart(_XUIOBJ* hObj, int32_t&)
{
    // The sound belongs to the way out: it plays when a button's timeline starts while the box is
    // closing, not when one starts during arrival or idling.
    XuiMessageBox* box = FrameworkBox(m_hObj);
    if (box && box->IsClosing() && hObj && XuiIsInstanceOf(hObj, XuiButton::s_hClass))
        ISSnd_PlaySequenceUI(kActivityEndSound, 0, 0);
    return XUI_S_OK;
}

// The show functions

XUIRESULT ISShowMessageBox(XuiMessageBoxParams* params, _XUIOBJ** box)
{
    // Cleared before the box is made, so that the id of an earlier box cannot be taken for this
    // one; OnInitResources sets the new id.
    GISCurMessageBoxId = -1;
    if (box)
        *box = nullptr;
    if (!params) {
        TRACE_ALWAYS("ISShowMessageBox: no parameters");
        return XUI_E_FAIL;
    }
    const XuiPopupFromVisual from = {params->szVisual, nullptr, params->hOwner, params, "ISShowMessageBox",
                                     "messagebox", true};
    return XuiShowPopupFromVisual(from, box);
}

XUIRESULT ISShowMessageBoxGP(const char* visual, _XUIOBJ* parent, int)
{
    ISMBPopupData data;
    data.mType = ISMB_General;
    return ShowWith(visual, parent, nullptr, nullptr, nullptr, data);
}

XUIRESULT ISShowMessageBoxYesNo(const char* visual, _XUIOBJ* parent, int, ISMBYesNo* values)
{
    ISMBPopupData data;
    data.mType = ISMB_YesNo;
    // Without values the record keeps its defaults, and the box still opens as a yes/no box.
    if (values)
        data.mYesNo = *values;
    return ShowWith(visual, parent, nullptr, nullptr, nullptr, data);
}

XUIRESULT ISShowVisualDictionary(const char* visual, _XUIOBJ* parent, const ISMBVisualDictionary* entry)
{
    // The book is paused before the box is created, so the narration does not run on behind the
    // entry.
    ISCore_PauseBook();
    ISMBPopupData data;
    data.mType = ISMB_VisualDictionary;
    if (entry)
        data.mVisualDictionary = *entry;
    // The description goes in as the box's text, while the word and sentence travel in the record
    // for OnInit to place in "Animation" and "MediaText".
    return ShowWith(visual, parent, "GlossaryPrefix", "VisualDictionary", data.mVisualDictionary.mDescription, data);
}

int ISGetCurrentMessageBoxInstanceId() { return GISCurMessageBoxId; }

_XUIOBJ* ISGetMessageBoxHandleFromId(int id)
{
    // Uses find rather than the index operator, which would add a null entry for each unknown id.
    auto found = GISMessageBoxIdSet.find(id);
    return found == GISMessageBoxIdSet.end() ? nullptr : found->second;
}

XUIRESULT ISShowActivityMessageBox(const char* caption, const char* text, int buttonCount, const char** buttonTexts)
{
    // The count is passed on as unsigned, where -1 would turn into 4294967295 buttons.
    if (buttonCount < 0) {
        TRACE_ALWAYS("ISShowActivityMessageBox: %d buttons", buttonCount);
        return XUI_E_FAIL;
    }
    return XuiShowMessageBoxEx("ISActivityMessageBox", 0, ISCore_GetPopupPage(), caption, text,
                               static_cast<uint32_t>(buttonCount), buttonTexts, 0, 1, nullptr, nullptr, nullptr,
                               nullptr);
}

// The popup root's user timer 2 shows the queue's pop-ups.
int ISShowRewardPage(const char* visual, _XUIOBJ* parent, int value, ISMBReward* reward)
{
    // Only records the request: no box exists when this returns, and the 0 says nothing about
    // whether one will open. Null strings become empty, and a null reward leaves the request's own
    // defaults.
    _rdparams_ request;
    request.mParent = parent;
    request.mValue = value;
    request.mVisual = visual ? visual : "";
    if (reward) {
        request.mQuiet = reward->mQuiet;
        request.mText1 = reward->mText1 ? reward->mText1 : "";
        request.mText2 = reward->mText2 ? reward->mText2 : "";
    }
    GRewardPageStack.push_back(request);
    // Set after the request is queued, so the timer's check finds it there.
    ISUI_SetUserTimerUICheck(2);
    return 0;
}

}  // namespace IStage

/*
 * Drives letter tracing from a timer tick that runs the tutorial or, when input is on and the
 * letter can be traced, judges the pointer against the current stroke. OnInit creates the letter
 * and brush, OnInitResources fills them, and OnDestroy releases them, so the resource step relies
 * on OnInit having run. Both tick paths feed points to the brush, which OnRender draws over the
 * popup. Progress goes out through signals, and the Show methods set mEventCode so that a later
 * animation end can be told apart.
 */
#include "IStage/ISTracing.h"

#include <cstdio>

#include "DataBase/TracingBase.h"
#include "GEBase/trace.h"
#include "GERender/GLTextureManager.h"
#include "GERender/RHI.h"
#include "GERender/GLPort.h"
#include "GeneralLibrary/InputSystem/InputManager.h"
#include "IStage/Brush.h"
#include "IStage/ISAnim.h"
#include "IStage/ISCore.h"
#include "IStage/ISScene.h"
#include "IStage/ISTouchAnimation.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiMessageBoxClass.h"
#include "xui/Core/XuiTimer.h"

namespace IStage {

using Xui::XuiElement;
using Xui::XuiElementFromHandle;

namespace {

const uint32_t kUpdateTimer = 0;
// The popup always traces this letter.
const char kTaskFile[] = "Data/Zot4/Activities/LetterTracing/upper_B.task";
const char kBrushTexture[] = "Data/Zot4/Activities/LetterTracing/lesson/Brush";
const float kBrushWidth = 25.0f;
// Samples a move may be judged against: the next, the current, the previous.
const int kTraceWindow = 3;
const XUIRESULT kFail = static_cast<XUIRESULT>(0x80004005u);

// Passes no end frame and asks for an end notification, which is what later brings
// OnNotifyTimelineStateChanged and its signal. A null element is skipped, so callers need not
// check that a dot or the letter was found.
void Play(_XUIOBJ* element, const char* name)
{
    if (element)
        ISAnim_Play(element, name, nullptr, 1, 0, nullptr);
}

void PlaceAt(_XUIOBJ* element, const TracePoint& p)
{
    if (!element)
        return;
    const XUIVector position = {p.x, p.y, 0.0f};
    XuiElementSetPosition(element, &position);
}

}  // namespace

ISTracing::ISTracing() = default;

// Messages

XUIRESULT ISTracing::OnInit(XUIMessageInit*, int32_t&)
{
    XuiRenderDelegate* delegate = nullptr;
    if (XUI_SUCCEEDED(XuiGetRenderDelegate(m_hObj, &delegate)) && delegate)
        delegate->Bind<ISTracing, &ISTracing::OnRender>(this);
    XuiSetTimer(m_hObj, kUpdateTimer, 0);
    if (!mLetter)
        mLetter = new Letter;
    if (!mBrush)
        mBrush = new Misc::Brush;
    return XUI_S_OK;
}

// The base class handles the message first, and its failure is returned before anything here
// changes. The traceable flag is cleared before loading, so a failed load cannot leave an earlier
// result in force.
XUIRESULT ISTracing::OnInitResources(XUIMessage* message, int32_t& handled)
{
    XUIRESULT hr = message ? XuiSendMessageToBase(m_hObj, message) : XUI_S_OK;
    if (XUI_FAILED(hr))
        return hr;
    handled = 1;
    mTraceable = false;
    if (!mLetter || !mLetter->load(kTaskFile)) {
        TRACE_ALWAYS("ISTracing: OnInitResources() failed!!");
        mInputEnabled = false;
        return kFail;
    }
    mLetterAnim = Xui::XuiFindChild(XuiGetOuter(m_hObj), "Letter", ISTouchAnimation::s_hClass);
    XUIVector position = {0.0f, 0.0f, 0.0f};
    if (mLetterAnim)
        XuiElementGetPosition(mLetterAnim, &position);
    else
        TRACE_ALWAYS("ISTracing: no \"Letter\" touch animation; the strokes stay at the popup's origin");
    mLetter->resetPosition(TracePoint(position.x, position.y));
    mLetter->initPoints();
    mTraceable = IsTraceable();
    if (!mTraceable) {
        // A letter without strokes, or a stroke without samples, is never
        // judged: there is nothing to reach.
        TRACE_ALWAYS("ISTracing: %s has no stroke to trace; input stays off", kTaskFile);
        mInputEnabled = false;
    } else {
        ISInitGuideDots();
    }
    ISUI_ShowActivityMenu(1, AM_Top);
    ISUI_EnableActivityReplay(1);
    mBrushTexture = GLTextureManager::instance().LoadTextureNoExpand(kBrushTexture, nullptr, nullptr, false);
    // A missing picture is only logged: the brush then gets a null texture and the popup still
    // opens.
    if (!mBrushTexture)
        TRACE_ALWAYS("ISTracing: brush picture %s not loaded", kBrushTexture);
    mBrush->mTexture = mBrushTexture;
    mBrush->mWidth = kBrushWidth;
    return XUI_S_OK;
}

// A running tutorial takes precedence, so the pointer is not judged until it ends, even with input
// enabled. Other timer ids are left unhandled.
XUIRESULT ISTracing::OnTimer(XUIMessageTimer* timer, int32_t& handled)
{
    if (!timer || timer->nId != kUpdateTimer)
        return XUI_S_OK;
    handled = 1;
    if (mTutorial)
        UpdateTutorial(static_cast<float>(ISCore_GetFrameDeltaTime()));
    else if (mInputEnabled && mTraceable)
        UpdateInput();
    return XUI_S_OK;
}

XUIRESULT ISTracing::OnNotifyTimelineStateChanged(_XUIOBJ*, ISTimelineStateChanged* changed, int32_t& handled)
{
    handled = 1;
    // State 1 is the end of a timeline. The signal carries whatever code was set last, whichever
    // object's animation ended, so a Show call made before the end replaces the earlier code.
    if (changed && changed->state == 1)
        mAnimEndSignal.emit(mEventCode);
    return XUI_S_OK;
}

XUIRESULT ISTracing::OnDestroy()
{
    XuiKillTimer(m_hObj, kUpdateTimer);
    ReleaseResources();
    return XUI_S_OK;
}

// The dots and the letter element are only forgotten here, not destroyed, while the letter and
// brush are deleted. Every pointer is reset, so a second call does nothing harmful to them.
void ISTracing::ReleaseResources()
{
    delete mLetter;
    mLetter = nullptr;
    delete mBrush;
    mBrush = nullptr;
    ClearGuideDots();
    mLetterAnim = nullptr;
    mTraceable = false;
    // The texture is handed back only while the manager exists; otherwise just the pointer is
    // dropped.
    if (mBrushTexture && GLTextureManager::exists())
        GLTextureManager::instance().ReleaseTexture(mBrushTexture);
    mBrushTexture = nullptr;
}

XUIRESULT ISTracing::OnRender(XUIMessageRender* render, int32_t& handled)
{
    handled = 1;
    XuiElement* element = XuiElementFromHandle(m_hObj);
    XUIMessageRender data;
    XUIMessage message;
    XuiMessageRender(&message, &data, render ? render->hDC : nullptr, 0xFFFFFFFFu, element ? element->m_BlendMode : 0);
    // The base draws first so that the trail lands on top of the popup's own content.
    XuiInvokeRender(m_hObj->hBase, &message);
    if (!element || !mBrush)
        return XUI_S_OK;
    // The full transform is refreshed before it is read as the world matrix, which places the
    // trail's points in the popup's own space.
    element->UpdateXForm(nullptr, 0, nullptr);
    RHI::SetMatrix(RHI::MM_World, element->m_FullXForm.data());
    mBrush->render();
    // The green dot lies over the trail.
    if (_XUIOBJ* dot = GreenDot()) {
        XUIMessageRender again;
        XUIMessage dotMessage;
        XuiMessageRender(&dotMessage, &again, render ? render->hDC : nullptr, 0xFFFFFFFFu, element->m_BlendMode);
        XuiInvokeRender(dot, &dotMessage);
    }
    return XUI_S_OK;
}

// Operations of the tracing state

void ISTracing::Close() { Xui::XuiMessageBox_Close(XuiGetOuter(m_hObj)); }

void ISTracing::ShowIntro()
{
    mEventCode = TAF_Intro;
    PlayLetter("Begin1");
}

void ISTracing::ShowStrokeFinish()
{
    mEventCode = TAF_StrokeFinish;
    char name[32];
    // Stroke indices start at 0 and frame names at 1, so stroke 0 plays "Finish1". It must run
    // before the letter moves on to name the stroke just finished.
    snprintf(name, sizeof name, "%s%d", "Finish", mLetter ? mLetter->mCurStroke + 1 : 1);
    PlayLetter(name);
}

void ISTracing::ShowLetterFinish()
{
    mEventCode = TAF_LetterFinish;
    PlayLetter("Finish_Letter");
}

void ISTracing::ShowDots(bool show)
{
    for (_XUIOBJ* dot : mGuideDots)
        if (dot)
            XuiElementSetShow(dot, show ? 1 : 0);
}

void ISTracing::ShowOutSide()
{
    mEventCode = TAF_OutSide;
    PlayLetter("OutSide");
}

// The duration uses the same unit as the frame delta time. Zero or less makes the next tick cancel
// the tutorial without drawing.
void ISTracing::ShowTutorial(float duration)
{
    mTutorialPos = 0.0f;
    mTutorialDuration = duration;
    mTutorial = true;
}

bool ISTracing::IsTraceable() const
{
    if (!mLetter || mLetter->mStrokes.empty())
        return false;
    for (const Tracable::TStroke<TracePoint>& stroke : mLetter->mStrokes)
        if (stroke.mPoints.empty())
            return false;
    return true;
}

void ISTracing::PlayLetter(const char* name) { Play(mLetterAnim, name); }

// Guide dots

void ISTracing::ISInitGuideDots()
{
    mGuideDots.clear();
    Tracable::TStroke<TracePoint>* stroke = mLetter ? mLetter->currentStroke() : nullptr;
    if (!stroke || stroke->mPoints.empty())
        return;
    _XUIOBJ* popup = XuiGetOuter(m_hObj);
    // The dots are kept as whole objects: a render goes to their outermost
    // part, the touch animation.
    _XUIOBJ* green = XuiGetOuter(Xui::XuiFindChild(popup, "dot_green", nullptr));
    _XUIOBJ* red = XuiGetOuter(Xui::XuiFindChild(popup, "dot_red", nullptr));
    // Green goes in first because GreenDot reads slot 0. A dot is stored even when null, which
    // keeps the slots fixed.
    mGuideDots.push_back(green);
    PlaceAt(green, stroke->mPoints.front());
    mGuideDots.push_back(red);
    PlaceAt(red, stroke->mPoints.back());
}

void ISTracing::RefreshGuideDots()
{
    Tracable::TStroke<TracePoint>* stroke = mLetter ? mLetter->currentStroke() : nullptr;
    if (!stroke || stroke->mPoints.empty())
        return;
    const int32_t last = stroke->mLastIndex;
    // Rounds down to an even sample: 5 gives 4, 4 stays 4, and -1 gives 0 because -1 % 2 is -1, so
    // an untouched index puts the dot on the first sample.
    const int32_t index = last - last % 2;
    if (index >= 0 && static_cast<size_t>(index) < stroke->mPoints.size())
        PlaceAt(GreenDot(), stroke->mPoints[static_cast<size_t>(index)]);
}

void ISTracing::SynchronizeGuideDots(tMath::tVector<float, 3> position)
{
    PlaceAt(GreenDot(), TracePoint(position.x, position.y));
}

void ISTracing::ClearGuideDots() { mGuideDots.clear(); }

// Input

void ISTracing::UpdateInput()
{
    Tracable::TStroke<TracePoint>* stroke = mLetter ? mLetter->currentStroke() : nullptr;
    if (!stroke || stroke->mPoints.empty() || !mBrush)
        return;
    const TouchScreen& touch = InputManager::instance().getTouchScreen();
    const bool hit = touch.isPointerHit();
    const bool held = touch.isPointerPressed();
    // Neither hit nor held means the finger is up. The mTouching check makes the lift signal fire
    // once per accepted touch, not on every idle tick.
    if (!hit && !held) {
        if (mTouching) {
            Play(GreenDot(), "Normal");
            mLiftUpSignal.emit();
            RefreshGuideDots();
            mTouching = false;
        }
        return;
    }
    int32_t x = 0, y = 0;
    touch.getPointerPosition(x, y);
    const TracePoint p(static_cast<float>(x), static_cast<float>(y));
    if (!mTouching) {
        // This is also tested while the pointer is merely held, so a finger that slides onto an
        // accepted start begins the stroke without a new press.
        if (!stroke->verifyBegin(p))
            return;
        mTouching = true;
        mBrush->Drawto(p);
        mEventCode = TAF_Touch;
        Play(GreenDot(), "Touch");
        return;
    }
    if (hit)
        return;
    if (stroke->tracing(p, kTraceWindow)) {
        mBrush->Drawto(p);
        SynchronizeGuideDots(tMath::tVector<float, 3>(p.x, p.y, 0.0f));
    } else {
        // Leaving the path ends the touch and returns the dot from the finger to a sample. With
        // input still enabled, the held finger may start again on the next tick if verifyBegin
        // accepts it.
        mOutSideSignal.emit();
        Play(GreenDot(), "Normal");
        RefreshGuideDots();
        mTouching = false;
    }
    if (stroke->isComplete()) {
        // Emitted before goNextStroke, so a handler calling ShowStrokeFinish still sees the
        // finished stroke's index.
        mStrokeFinishSignal.emit();
        mLetter->goNextStroke();
        mBrush->vanish();
        // After the last stroke there is no next one to place dots on, so the old list stays.
        if (!mLetter->mFinished)
            ISInitGuideDots();
        ShowDots(true);
        mTouching = false;
    }
    if (mLetter->mFinished) {
        mBrush->vanish();
        // Input goes off before the signal, so a handler that turns it back on is not overruled.
        // On the last stroke this signal follows the stroke signal in the same tick.
        mInputEnabled = false;
        mLetterFinishSignal.emit();
        mTouching = false;
    }
}

void ISTracing::UpdateTutorial(float ms)
{
    Tracable::TStroke<TracePoint>* stroke = mLetter ? mLetter->currentStroke() : nullptr;
    if (!stroke || stroke->mPoints.empty() || !mBrush || !(mTutorialDuration > 0.0f)) {
        mTutorial = false;
        return;
    }
    const size_t n = stroke->mPoints.size();
    // The position counts samples, advanced by elapsed time: 50 samples over 2000 with a delta of
    // 16 move it 0.4 a tick, so ticks one and two draw sample 0 and tick three, at 1.2, draws
    // sample 1.
    mTutorialPos += static_cast<float>(n) / mTutorialDuration * ms;
    // Written as a negated comparison so that NaN is clamped as well, which keeps the conversion
    // to an index within the samples. With 50 samples the limit is 49.
    if (!(mTutorialPos <= static_cast<float>(n - 1)))
        mTutorialPos = static_cast<float>(n - 1);
    const size_t index = static_cast<size_t>(mTutorialPos);
    mBrush->Drawto(stroke->mPoints[index]);
    // Reaching the last sample ends the tutorial and clears the trail in the same tick; no signal
    // is emitted for it.
    if (index == n - 1) {
        mTutorial = false;
        mBrush->vanish();
    }
}

}  // namespace IStage

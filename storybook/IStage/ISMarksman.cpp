/*
 * Runs a target-shooting quiz as a state machine in which SetCurrentState carries out the entry
 * steps of a state and names the follow-up state in mNextAction. Ends of figure and ring
 * animations, ends of spoken sequences, bow presses and releases, and the update timer then report
 * through transEnd and seqStop. The timer also samples the pull and watches the frame the bow's
 * timeline stands on. mTarget ties the steps together: aiming sets it, and the shot, the judging
 * and the answer animation index the target arrays with it. OnInitResources has to run before the
 * first state, because it finds the controls and reads the frame numbers the timer waits for.
 */
#include "IStage/ISMarksman.h"

#include <cstdio>

#include "GEBase/Math/FloatHack.h"
#include "GEBase/trace.h"
#include "GeneralLibrary/InputSystem/InputManager.h"
#include "IStage/ISAnim.h"
#include "IStage/ISCore.h"
#include "IStage/ISDialog.h"
#include "IStage/ISObjectCast.h"
#include "IStage/ISScene.h"
#include "IStage/ISTouchAnimation.h"
#include "IStage/ISWordContainer.h"
#include "IStage/IStageModule.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiSliderClass.h"
#include "xui/Class/XuiVisualClass.h"
#include "xui/Core/XuiTimeline.h"

namespace IStage {

namespace {

// The bow's slider holds 100 - 50 t for target t; the bow rests on target 1.
const int32_t kAimStep = 50;
const int32_t kAimRange = 100;
const int kRestTarget = 1;
// Target 0 gives 100, target 1 gives 50 and target 2 gives 0, so a larger slider value means a
// lower target index.
int32_t AimValue(int target) { return kAimRange - kAimStep * target; }
// The division drops the remainder: 75 gives 25 / 50 = 0, and 50 gives 1. Values outside 0 to 100
// can leave the target range, which is why TranslateSliderRangeValue clamps the result.
int AimTarget(int32_t value) { return (kAimRange - value) / kAimStep; }
// Frames per millisecond of a timeline (60 frames a second).
const float kFramesPerMs = 0.06f;
// A frame number no timeline reaches: a missing named frame.
const int32_t kNoFrame = -1;

void Show(_XUIOBJ* element, int show)
{
    // A control that was not found is a null handle; the test lets the states run on without it.
    if (element)
        XuiElementSetShow(element, show);
}

void SetEnable(_XUIOBJ* control, int enable)
{
    if (control)
        XuiControlSetEnable(control, enable);
}

// Plays the touch animation's range; its end comes back as a timeline
// notification. False when it cannot play.
bool PlayAnim(_XUIOBJ* control, const char* name)
{
    // False covers both a missing control and a refused animation. Callers that wait for the end
    // must then call transEnd themselves, since no end notification will come.
    return control && ISAnim_Play(control, name, nullptr, 1, 0, nullptr) == 1;
}

}  // namespace

ISMarksman::ISMarksman() : tISActivityPopup(kClassName, "Marksman", {MMS_LevelIntro, MMS_NextQuestion, -1, MMS_Outro, MMS_Finish}, true) {}

// Messages

XUIRESULT ISMarksman::OnCreate()
{
    mShooting = 0;
    mWrongCount = 0;
    mIntroPlayed = 0;
    mDrawPhase = DP_Idle;
    mSampleCount = 0;
    mShootOnDrawEnd = false;
    mTarget = 0;
    return XUI_S_OK;
}

XUIRESULT ISMarksman::OnInitResources(XUIMessage* message, int32_t& handled)
{
    // The base handles the message first, and a failure leaves before a control is looked up or a
    // state is entered.
    const XUIRESULT hr = message ? XuiSendMessageToBase(m_hObj, message) : XUI_S_OK;
    if (XUI_FAILED(hr)) {
        TRACE_ALWAYS("ISMarksman::OnInitResources failed!");
        return hr;
    }
    handled = 1;
    auto find = [this](const char* id, _XUICLASS* cls) { return FindControl(id, cls); };
    mBow = find("bow", Xui::XuiSlider::s_hClass);
    char id[32];
    // The index is part of each name: for i = 1 the controls are "WhiteRound1", "a1" and "text_1",
    // and the bow's draw runs from "Drag_1" to "EndDrag_1".
    for (int i = 0; i < kTargetCount; ++i) {
        Target& target = mTargets[i];
        snprintf(id, sizeof id, "WhiteRound%d", i);
        target.ring = find(id, ISTouchAnimation::s_hClass);
        snprintf(id, sizeof id, "a%d", i);
        target.figure = find(id, ISTouchAnimation::s_hClass);
        snprintf(id, sizeof id, "text_%d", i);
        target.word = find(id, ISWordContainer::s_hClass);
        Draw& draw = mDraws[i];
        snprintf(id, sizeof id, "Drag_%d", i);
        draw.startFrame = id;
        snprintf(id, sizeof id, "EndDrag_%d", i);
        draw.endFrameName = id;
    }
    // The end frames are read once, from the visual the bow starts with.
    _XUIOBJ* body = BowBody();
    for (int i = 0; i < kTargetCount; ++i) {
        snprintf(id, sizeof id, "EndShoot%d", i);
        // Reset before each lookup, so that a lookup skipped for want of a body leaves kNoFrame
        // and not the previous target's frame.
        int32_t frame = kNoFrame;
        if (!body || XUI_FAILED(XuiElementFindNamedFrame(body, id, &frame))) {
            TRACE_ALWAYS("ISMarksman: the bow has no frame \"%s\"; a shot at target %d never arrives", id, i);
            frame = kNoFrame;
        }
        mTargets[i].shotEndFrame = frame;
        frame = kNoFrame;
        if (!body || XUI_FAILED(XuiElementFindNamedFrame(body, mDraws[i].endFrameName.c_str(), &frame))) {
            TRACE_ALWAYS("ISMarksman: the bow has no frame \"%s\"; a draw at target %d never ends",
                         mDraws[i].endFrameName.c_str(), i);
            frame = kNoFrame;
        }
        mDraws[i].endFrame = frame;
    }
    mIntroPlayed = 0;
    SetCurrentState(MMS_LevelIntro, false);
    PlayMusic();
    return XUI_S_OK;
}

XUIRESULT ISMarksman::OnTimer(XUIMessageTimer* timer, int32_t&)
{
    if (!timer || timer->nId != kUpdateTimer)
        return XUI_S_OK;
    // A bow without its timeline, or without the awaited frame, never
    // arrives: the popup waits for a replay or the end of the activity.
    const int32_t frame = BowFrame();
    // BowFrame also returns kNoFrame when there is no timeline. Without the first test a missing
    // bow would match a missing end frame, -1 against -1, and count as arrived.
    const auto reached = [frame](int32_t awaited) { return frame != kNoFrame && frame == awaited; };
    switch (mState) {
    case MMS_LevelIntro:
        if (XUITimeline* timeline = PageTimeline())
            if (XUITimeline_IsStopped(timeline))
                transEnd(static_cast<unsigned>(mNextAction));
        break;
    case MMS_Shoot:
        if (mShooting && reached(mTargets[mTarget].shotEndFrame))
            transEnd(MMS_Hit);
        break;
    case MMS_Aim:
        // One pull passes through these branches on separate ticks: sampling, then the start of
        // the draw, then the wait for its end frame. The phase is changed before the work of a
        // branch, so that a later tick does not repeat it.
        if (mDrawPhase == DP_Pulling) {
            UpdatePull();
        } else if (mDrawPhase == DP_PullRecognised) {
            mDrawPhase = DP_Drawing;
            seqStop(static_cast<unsigned>(mNextAction));
            // The target is taken before the bow is disabled and before its range starts, because
            // it selects which draw animation plays.
            mTarget = TranslateSliderRangeValue();
            SetEnable(mBow, 0);
            PlayBowRange(mDraws[mTarget].startFrame.c_str(), mDraws[mTarget].endFrameName.c_str());
        } else if (mDrawPhase == DP_Drawing && reached(mDraws[mTarget].endFrame)) {
            mDrawPhase = DP_Drawn;
            // The child let go while the bow was still being drawn, so the shot follows at once
            // and the Drawn state is skipped.
            if (mShootOnDrawEnd) {
                SetCurrentState(MMS_Shoot, false);
            } else {
                SetEnable(mBow, 1);
                if (mBow)
                    Xui::XuiControlSetVisual(mBow, "Marksman_Bow");
                // Puts the slider back on the drawn target after the visual was changed; the
                // release in the Drawn state reads the aim from this value again.
                TransValueBackToSliderRange(mTarget);
                transEnd(static_cast<unsigned>(mNextAction));
            }
        }
        break;
    default:
        break;
    }
    return XUI_S_OK;
}

void ISMarksman::UpdatePull()
{
    const TouchScreen& touch = InputManager::instance().getTouchScreen();
    // A finger lifted during sampling drops the pull and returns the bow to its resting look.
    if (!touch.isDown()) {
        ResetDragBow();
        return;
    }
    int32_t x = 0, y = 0;
    touch.getPointerPosition(x, y);
    tMath::tVector<float, 2> position;
    position[0] = static_cast<float>(x);
    position[1] = static_cast<float>(y);
    // The samples have to be in page scene units, because kPullDistance is measured in them.
    Xui::XuiTransformMousePosition_ISSceneWithCamera(position, ISCore_CurrentScene(NavID_Book));
    // Ten ticks fill samples 0 to 9 and the eleventh tests them. When the test fails it has
    // already set the count to 0, so the position of the eleventh tick becomes sample 0 of the
    // next run.
    if (mSampleCount < kPullSamples) {
        mPullSamples[mSampleCount++] = position[0];
        return;
    }
    if (CheckDragBufferValid()) {
        mDrawPhase = DP_PullRecognised;
        return;
    }
    mPullSamples[mSampleCount++] = position[0];
}

bool ISMarksman::CheckDragBufferValid()
{
    mSampleCount = 0;
    // Equal neighbours are accepted, a single step to the right is not. Samples that fall from 120
    // to 100 give 20 and just pass; from 120 to 101 they give 19 and fail.
    for (int i = 0; i + 1 < kPullSamples; ++i)
        if (mPullSamples[i] < mPullSamples[i + 1])
            return false;
    return mPullSamples[0] - mPullSamples[kPullSamples - 1] >= kPullDistance;
}

XUIRESULT ISMarksman::OnTimelineEnd(_XUIOBJ*, int32_t&) { return XUI_S_OK; }

XUIRESULT ISMarksman::OnNotifyPress(_XUIOBJ* source, int32_t&)
{
    // The press comes from a part of the bow, hence the comparison with its outer object. Asking
    // for DP_Idle keeps a second press from restarting a pull or draw already under way.
    if (mState == MMS_Aim && source && mBow && XuiGetOuter(source) == mBow && mDrawPhase == DP_Idle)
        mDrawPhase = DP_Pulling;
    return XUI_S_OK;
}

XUIRESULT ISMarksman::OnNotifyPressRelease(_XUIOBJ*, int32_t&)
{
    if (mState == MMS_Aim) {
        if (mDrawPhase == DP_Idle || mDrawPhase == DP_Pulling) {
            // Forced, because the popup is already in this state and SetCurrentState would
            // otherwise return without resetting the bow.
            SetCurrentState(MMS_Aim, true);
        } else if (mDrawPhase == DP_Drawing) {
            // Letting go during the draw is remembered and carried out by OnTimer at the end
            // frame. If the figure aimed at is hidden, nothing is remembered and the bow simply
            // finishes drawing.
            const int t = TranslateSliderRangeValue();
            if (FigureShown(t)) {
                mTarget = t;
                mShootOnDrawEnd = true;
            }
        }
    } else if (mState == MMS_Drawn) {
        const int t = TranslateSliderRangeValue();
        if (FigureShown(t)) {
            mTarget = t;
            transEnd(static_cast<unsigned>(mNextAction));
        } else {
            // A removed target cannot be shot: the child aims again.
            SetCurrentState(MMS_Aim, false);
        }
    }
    return XUI_S_OK;
}

void ISMarksman::OnChildTimelineEnded(_XUIOBJ* from)
{
    switch (mState) {
    case MMS_Intro:
    case MMS_NextQuestion:
        // The three figures start their pop-up together, so the end of the first one stands for
        // them all. Words stay hidden until then.
        if (from == mTargets[0].figure) {
            transEnd(static_cast<unsigned>(mNextAction));
            for (const Target& target : mTargets)
                Show(target.word, 1);
        }
        break;
    case MMS_Hit:
        // The hit is shown by the ring, the right and wrong answers by the figure; an end from
        // another control is ignored here.
        if (from == mTargets[mTarget].ring)
            transEnd(static_cast<unsigned>(mNextAction));
        break;
    case MMS_RightAnswer:
    case MMS_WrongAnswer:
        if (from == mTargets[mTarget].figure)
            transEnd(static_cast<unsigned>(mNextAction));
        break;
    case MMS_Outro:
        if (from == mTargets[0].figure)
            transEnd(static_cast<unsigned>(mNextAction));
        break;
    default:
        break;
    }
}

XUIRESULT ISMarksman::OnWantFocus(int32_t* want, int32_t& handled)
{
    if (want)
        *want = 0;
    handled = 1;
    return XUI_S_OK;
}

// Actions and states

const WordWrapper* ISMarksman::AnswerOn(int t) const
{
    // Counts through the answers instead of indexing them, so a negative t or one past the end
    // finds nothing and gives null.
    int i = 0;
    for (const WordWrapper& answer : mQuestion.mAnswers)
        if (i++ == t)
            return &answer;
    return nullptr;
}

bool ISMarksman::FigureShown(int t) const
{
    // The range is tested first because t indexes mTargets.
    return t >= 0 && t < kTargetCount && mTargets[t].figure && XuiElementIsShown(mTargets[t].figure);
}

// Can end the wait itself through transEnd, so the state may have changed by the time it returns;
// SetCurrentState tests mState again for that reason.
void ISMarksman::PopUpTargets()
{
    for (const Target& target : mTargets) {
        Show(target.figure, 1);
        Show(target.word, 0);
        PlayAnim(target.figure, "Popup");
    }
    // Without a first figure that pops up nothing would end the wait.
    if (!ISAnim_IsPlaying(mTargets[0].figure, -1)) {
        transEnd(static_cast<unsigned>(mNextAction));
        for (const Target& target : mTargets)
            Show(target.word, 1);
    }
}

void ISMarksman::SetCurrentState(State s, bool force)
{
    if (s == mState && !force)
        return;
    // Stored before the entry steps run, since these can call transEnd or seqStop and start a
    // further state change from inside this call.
    mState = s;
    if (EnterSharedState(s))
        return;
    switch (s) {
    case MMS_LevelIntro: {
        Await(MMS_Intro);
        ISUI_EnableActivityReplay(0);
        ResetBow(0);
        Show(mBow, 0);
        for (const Target& target : mTargets) {
            Show(target.figure, 0);
            Show(target.word, 0);
        }
        // The page plays its level part; the timer sees it stop.
        PlayLevelPart(MMS_Intro);
        mHeaderSeqIndex = 0;
        PlayNextIntroSequence();
        break;
    }
    case MMS_Intro: {
        Await(MMS_Ask);
        ISUI_EnableActivityReplay(0);
        StopPlayingSequence();
        EndLevelPart();
        ResetBow(0);
        Show(mBow, 1);
        mWrongCount = 0;
        PopUpTargets();
        BindCurricular();
        // The calls above may already have moved the popup on; the remaining steps would then
        // disturb the state it is in now.
        if (mState != MMS_Intro)
            break;
        // The intro sequences are spoken on the first pass. On a later one seqStop takes the place
        // of their end, so that only the pop-up is waited for.
        if (!mIntroPlayed) {
            mIntroPlayed = 1;
            mHeaderSeqIndex = 0;
            PlayNextIntroSequence();
        } else {
            seqStop(MMS_Ask);
        }
        break;
    }
    case MMS_NextQuestion:
        Await(MMS_Ask);
        seqStop(MMS_Ask);
        mWrongCount = 0;
        // The question is bound before the figures' pop-up can end the wait.
        BindCurricular();
        if (mState == MMS_NextQuestion)
            PopUpTargets();
        break;
    case MMS_Ask:
        Await(MMS_Aim);
        // No animation belongs to this state, so that part is reported done at once and the end of
        // the spoken prompt leads on to aiming.
        transEnd(MMS_Aim);
        ISUI_EnableActivityReplay(1);
        ResetBow(0);
        PlaySequence(mQuestion.mPrompt.c_str(), static_cast<unsigned long>(mState));
        break;
    case MMS_Aim:
        Await(MMS_Drawn);
        seqStop(MMS_Drawn);
        ResetDragBow();
        break;
    case MMS_Drawn:
        Await(MMS_Shoot);
        seqStop(MMS_Shoot);
        break;
    case MMS_Shoot: {
        Await(MMS_Hit);
        seqStop(MMS_Hit);
        SetEnable(mBow, 0);
        char frame[16];
        // Target 2 plays from the frame "Shoot2"; OnTimer reports the hit when the bow stands on
        // that target's shotEndFrame.
        snprintf(frame, sizeof frame, "Shoot%d", mTarget);
        PlayBowRange(frame, nullptr);
        mShooting = 1;
        break;
    }
    case MMS_Hit: {
        const WordWrapper* answer = AnswerOn(mTarget);
        // Judged by comparing the words themselves. A target without an answer counts as wrong.
        Await(answer && answer->mWord == mQuestion.mCorrectText ? MMS_RightAnswer : MMS_WrongAnswer);
        seqStop(static_cast<unsigned>(mNextAction));
        mShooting = 0;
        // A ring that cannot play its hit must not stall the popup.
        if (!PlayAnim(mTargets[mTarget].ring, "Hit"))
            transEnd(static_cast<unsigned>(mNextAction));
        break;
    }
    case MMS_RightAnswer: {
        MarkQuestion(true);
        Await(MoveOn());
        ResetBow(0);
        // ResetBow moves the slider back to the middle but leaves mTarget alone, so this is still
        // the answer on the target that was hit.
        const WordWrapper* answer = AnswerOn(mTarget);
        PlaySequence(answer ? answer->mSequence.c_str() : "", static_cast<unsigned long>(mState));
        if (!PlayAnim(mTargets[mTarget].figure, "CA"))
            transEnd(static_cast<unsigned>(mNextAction));
        mWrongCount = 0;
        break;
    }
    case MMS_WrongAnswer: {
        MarkQuestion(false);
        // A retry keeps mWrongCount for the next judgement; moving on to another question clears
        // it.
        if (RetryLeft()) {
            mNextAction = MMS_Retry;
        } else {
            mNextAction = MoveOn();
            mWrongCount = 0;
        }
        Arm(static_cast<unsigned>(mNextAction));
        ResetBow(0);
        const WordWrapper* answer = AnswerOn(mTarget);
        PlaySequence(answer ? answer->mSequence.c_str() : "", static_cast<unsigned long>(mState));
        if (!PlayAnim(mTargets[mTarget].figure, "WA"))
            transEnd(static_cast<unsigned>(mNextAction));
        break;
    }
    case MMS_Retry: {
        // Saved first, because reporting both ends can lead on to the Aim state, where
        // ResetDragBow sets mTarget to the middle target. Using mTarget below could then hide the
        // wrong figure.
        const int missed = mTarget;
        Await(MMS_Ask);
        seqStop(MMS_Ask);
        transEnd(MMS_Ask);
        // The missed target stays away until the next question.
        Show(mTargets[missed].figure, 0);
        Show(mTargets[missed].word, 0);
        break;
    }
    case MMS_Outro: {
        BeginOutro(MMS_Finish, false);
        ResetBow(0);
        PlayOutro();
        if (mState != MMS_Outro)
            break;
        for (const Target& target : mTargets) {
            Show(target.word, 0);
            PlayAnim(target.figure, "Popdown");
        }
        // A first figure that was shot away (or cannot pop down) never ends
        // its pop-down: the outro does not wait for it.
        if (!FigureShown(0) || !ISAnim_IsPlaying(mTargets[0].figure, -1))
            transEnd(MMS_Finish);
        break;
    }
    default:
        break;
    }
}

// The bow

_XUIOBJ* ISMarksman::BowBody() const
{
    // Looked up on each call and not stored, because the bow's visual is exchanged between
    // "Marksman_Bow" and "Marksman_Bow_1" and the body belongs to the visual.
    _XUIOBJ* visual = nullptr;
    if (!mBow || XUI_FAILED(XuiControlGetVisual(mBow, &visual)) || !visual)
        return nullptr;
    return Xui::XuiFindChildAll(visual, "SliderBody", nullptr);
}

int32_t ISMarksman::BowFrame() const
{
    XUITimeline* timeline = nullptr;
    _XUIOBJ* body = BowBody();
    if (!body || XUI_FAILED(XuiElementGetTimeline(body, &timeline)) || !timeline)
        return kNoFrame;
    // The timeline counts milliseconds: 500 ms times 0.06 is frame 30.
    return FloatHack::FloatToInt(static_cast<float>(timeline->nTime) * kFramesPerMs);
}

void ISMarksman::PlayBowRange(const char* from, const char* to)
{
    _XUIOBJ* body = BowBody();
    if (!body || XUI_FAILED(XuiVisualPlayRange(body, from, nullptr, to)))
        TRACE_ALWAYS("Play timeline failed");
}

void ISMarksman::ResetBow(int enable)
{
    SetEnable(mBow, enable);
    if (mBow)
        XuiSliderSetValue(mBow, AimValue(kRestTarget));
    PlayBowRange("Normal", nullptr);
}

void ISMarksman::ResetDragBow()
{
    // Returns every part of a pull to its start, so that the next press finds DP_Idle and the
    // samples begin at index 0.
    mDrawPhase = DP_Idle;
    mShootOnDrawEnd = false;
    mSampleCount = 0;
    mTarget = kRestTarget;
    SetEnable(mBow, 1);
    if (mBow)
        Xui::XuiControlSetVisual(mBow, "Marksman_Bow_1");
}

int ISMarksman::TranslateSliderRangeValue()
{
    int32_t value = AimValue(kRestTarget);
    if (mBow)
        XuiSliderGetValue(mBow, &value);
    const int t = AimTarget(value);
    // Clamped because the result indexes mTargets and mDraws: a value of 200 gives -2 and becomes
    // 0.
    return t < 0 ? 0 : (t >= kTargetCount ? kTargetCount - 1 : t);
}

void ISMarksman::TransValueBackToSliderRange(int target)
{
    if (mBow)
        XuiSliderSetValue(mBow, AimValue(target));
}

void ISMarksman::BindCurricular()
{
    // Only a marksman curriculum fills the marksman's part of the record.
    if (auto* marksman = dynamic_cast<Curricular_Marksman*>(mCurricula))
        marksman->GetQuestion(&mQuestion);
    for (int i = 0; i < kTargetCount; ++i) {
        const WordWrapper* answer = AnswerOn(i);
        // Targets beyond the number of answers get an empty text, so that no word of the previous
        // question stays on them.
        if (auto* word = mTargets[i].word ? ISObjectCast<ISWordContainer>(mTargets[i].word) : nullptr)
            word->SetText(answer ? answer->mWord : std::string(), "Cart_");
    }
}

// Sequences

void ISMarksman::PushDownLite() { StopPlayingSequence(); }

void ISMarksman::OnSequenceEnded()
{
    if (mState == MMS_LevelIntro || mState == MMS_Intro)
        PlayNextIntroSequence();
    else if (mState >= MMS_NextQuestion && mState <= MMS_Outro)
        seqStop(static_cast<unsigned>(mNextAction));
}

}  // namespace IStage

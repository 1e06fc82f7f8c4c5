/*
 * Runs the drag-and-drop activity: three words fall towards a cart whose text has a blank, and the
 * player moves the cart under one of them. SetCurrentState does the entry work of each state and
 * mNextAction names the state to follow; UpdateCurrentState moves things by time. Ended motions
 * are reported through transEnd and ended sequences through seqStop. A question goes from Ask
 * through Falling and Judge to a right or wrong answer, then to a retry, the next question or the
 * outro. The word index mCaughtAnswer, set during the fall, is shared by judging, colouring,
 * answer sequences and retry.
 */
#include "IStage/ISDragAndDrop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "BaseFramework/AppGameManager.h"
#include "DataBase/Curriculum/CurriculaBase.h"
#include "GEBase/trace.h"
#include "GERender/GLPort.h"
#include "IStage/ISCore.h"
#include "IStage/ISDialog.h"
#include "IStage/ISDragAndDropContainer.h"
#include "IStage/ISNoFocusControl.h"
#include "IStage/ISObjectCast.h"
#include "IStage/ISScene.h"
#include "IStage/IStageModule.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiVisualClass.h"
#include "xui/Core/XuiTimeline.h"

namespace IStage {

namespace {

// Pixels per second of the caught word's flight.
const float kFlightSpeed = 300.0f;
// Seconds the third drop text takes to reach the cart line.
const float kFallSeconds = 5.0f;
// Pixels per second of the words once they have reached the cart line.
const float kLandedFallSpeed = 500.0f;
// The flight ends this far above the screen's middle.
const float kFlightRise = 50.0f;
// The right-answer effect counts this many pixels per sentence character.
const float kCharWidth = 40.0f;
// Key codes that step the cart: the right and left buttons (4 and 3), and the
// up and down buttons (1 and 2), which have always stepped it right and left.
bool IsStepRight(uint32_t code) { return code == 4 || code == 1; }
bool IsStepLeft(uint32_t code) { return code == 3 || code == 2; }

// A missing control reads as the origin, so callers can measure without testing each handle.
XUIVector ElementPosition(_XUIOBJ* element)
{
    XUIVector position = {0.0f, 0.0f, 0.0f};
    if (element)
        XuiElementGetPosition(element, &position);
    return position;
}

// Keeps the element's z and ignores a null handle, so optional controls need no test at the call.
void MoveTo(_XUIOBJ* element, float x, float y)
{
    if (!element)
        return;
    XUIVector position = ElementPosition(element);
    position.x = x;
    position.y = y;
    XuiElementSetPosition(element, &position);
}

}  // namespace

ISDragAndDrop::ISDragAndDrop() : tISActivityPopup(kClassName, "DragAndDrop", {DDS_LevelIntro, DDS_NextQuestion, DDS_AfterRightAnswer, DDS_Outro, DDS_Finish}, true) {}

// Messages

XUIRESULT ISDragAndDrop::OnCreate()
{
    XuiRenderDelegate* delegate = nullptr;
    // The delegate lets OnRender add the cart letters and the right-answer effect over the normal
    // drawing. Creation succeeds even when it cannot be had.
    if (XUI_SUCCEEDED(XuiGetRenderDelegate(m_hObj, &delegate)) && delegate)
        delegate->Bind<ISDragAndDrop, &ISDragAndDrop::OnRender>(this);
    mLanded = 0;
    mFallSpeed = 0.0f;
    return XUI_S_OK;
}

XUIRESULT ISDragAndDrop::OnInitResources(XUIMessage* message, int32_t& handled)
{
    handled = 1;
    // The base class handles the message first; controls are bound only after it has succeeded.
    const XUIRESULT hr = message ? XuiSendMessageToBase(m_hObj, message) : XUI_S_OK;
    if (XUI_FAILED(hr)) {
        TRACE_ALWAYS("ISDragAndDrop::OnInitResources failed!");
        return hr;
    }
    BindControls();
    const XUIVector cart = ElementPosition(mCart);
    // Each slot pairs a word's starting x with the cart's y, the point where that word meets the
    // cart line. This has to be read before anything moves, because ResetCart and the snapping
    // work from it afterwards.
    for (int i = 0; i < kDropCount; ++i)
        mDropSlots[i] = DropSlot{ElementPosition(mDropTexts[i]).x, cart.y, 0.0f};
    SetCurrentState(DDS_LevelIntro);
    PlayMusic();
    return hr;
}

void ISDragAndDrop::ReleaseControls()
{
    // The texts' letters use the skin's visuals.
    for (_XUIOBJ* text : {mCart, mDropTexts[0], mDropTexts[1], mDropTexts[2]})
        if (ISDragAndDropContainer* container = Container(text))
            container->ClearText();
}

XUIRESULT ISDragAndDrop::OnTimelineEnd(_XUIOBJ*, int32_t&)
{
    // Only states that wait on the popup's own timeline listen, so an end arriving in another
    // state cannot push it forward. StartQuestion runs for Intro and NextQuestion, RefreshText for
    // Retry.
    if (mState == DDS_Intro || mState == DDS_NextQuestion || mState == DDS_Ask || mState == DDS_Retry)
        transEnd(static_cast<unsigned>(mNextAction));
    return XUI_S_OK;
}

void ISDragAndDrop::OnChildTimelineEnded(_XUIOBJ* child)
{
    // Each effect counts only in its own state; the end of any other child's timeline is ignored.
    if ((mState == DDS_RightAnswer && child == mCA) || (mState == DDS_WrongAnswer && child == mWA))
        transEnd(static_cast<unsigned>(mNextAction));
}

// Cart input

XUIRESULT ISDragAndDrop::OnMouseDown(XUIMessageMouse* mouse, int32_t& handled)
{
    handled = 1;
    ISDragAndDropContainer* cart = Container(mCart);
    if (!mouse || !cart || mState != DDS_Falling || mLanded)
        return XUI_S_OK;
    // The bounds hold left, top, right and bottom in x, y, z and w. A press exactly on an edge
    // still grabs the cart.
    const tMath::tVector<float, 4> bounds = cart->GetBounds();
    if (mouse->x < bounds.x || mouse->x > bounds.z || mouse->y < bounds.y || mouse->y > bounds.w)
        return XUI_S_OK;
    mDragging = 1;
    mLastPointerX = mouse->x;
    mLastPointerY = mouse->y;
    cart->PlayCharAnimation("Drag", 0);
    return XUI_S_OK;
}

XUIRESULT ISDragAndDrop::OnMouseMove(XUIMessageMouse* mouse, int32_t& handled)
{
    handled = 1;
    // Landing clears mDragging through StopDraging, so a pointer still held down no longer moves
    // the cart after that.
    if (!mouse || mState != DDS_Falling || !mDragging || !mCart)
        return XUI_S_OK;
    const XUIVector position = ElementPosition(mCart);
    const float x = position.x + (mouse->x - mLastPointerX);
    float width = 0.0f;
    if (Xui::XuiElement* element = Xui::XuiElementFromHandle(mCart))
        width = element->m_Width;
    // A step that would leave the screen is dropped, not clamped: on a 1000 pixel screen a cart
    // 200 wide at 790 ignores a move of 30. The pointer position is stored regardless, so the next
    // step is measured from there.
    if (x >= 0.0f && x + width <= static_cast<float>(GScreenWidth))
        MoveTo(mCart, x, position.y);
    mLastPointerX = mouse->x;
    mLastPointerY = mouse->y;
    return XUI_S_OK;
}

XUIRESULT ISDragAndDrop::OnMouseUp(XUIMessageMouse*, int32_t& handled)
{
    handled = 1;
    if (mState == DDS_Falling)
        StopDraging();
    return XUI_S_OK;
}

XUIRESULT ISDragAndDrop::OnKeyDown(XUIMessageInput* input, int32_t& handled)
{
    handled = 1;
    // Keys are ignored during a drag, and after landing, when the cart must stay with the word it
    // caught.
    if (!input || !mCart || mState != DDS_Falling || mDragging || mLanded)
        return XUI_S_OK;
    // The cart goes to the next stop in the key's direction. With stops at 100, 300 and 500, a
    // right key takes it from 100 to 300, then to 500, where it stays; from a place between stops
    // it goes to the nearer one on that side.
    const XUIVector position = ElementPosition(mCart);
    const float x = position.x;
    float target = x;
    if (IsStepRight(input->dwKeyCode)) {
        if (x < HomeX(1))
            target = HomeX(1);
        else if (x < HomeX(2))
            target = HomeX(2);
    } else if (IsStepLeft(input->dwKeyCode)) {
        if (x > HomeX(1))
            target = HomeX(1);
        else if (x > HomeX(0))
            target = HomeX(0);
    }
    MoveTo(mCart, target, position.y);
    return XUI_S_OK;
}

XUIRESULT ISDragAndDrop::OnKeyUp(XUIMessageInput*, int32_t& handled)
{
    handled = 1;
    return XUI_S_OK;
}

// Cart stops are whole pixels: a slot at 100.6 gives 100. Key steps and snapping both use this
// value, so their comparisons agree.
float ISDragAndDrop::HomeX(int slot) const { return std::trunc(mDropSlots[slot].x); }

// Snaps the cart even when no drag was on, which is what the landing code needs; the animation is
// restored only after a real drag.
void ISDragAndDrop::StopDraging()
{
    if (mDragging) {
        mDragging = 0;
        if (ISDragAndDropContainer* cart = Container(mCart))
            cart->PlayCharAnimation("Normal", 0);
    }
    AdjustCartPosition();
}

// Picks the two stops around the cart and takes the nearer. With stops at 100, 300 and 500, x =
// 180 goes to 100 and x = 200, a tie, to 300. Beyond the outer stops the absolute distances still
// choose the outer one, so 560 goes to 500.
void ISDragAndDrop::AdjustCartPosition()
{
    if (!mCart)
        return;
    const XUIVector position = ElementPosition(mCart);
    const float x = position.x;
    float left = HomeX(1);
    float right = HomeX(1);
    if (x < mDropSlots[1].x) {
        left = HomeX(0);
    } else if (x > mDropSlots[1].x) {
        right = HomeX(2);
    }
    // A tie goes to the right-hand candidate.
    const float snapped = std::fabs(x - left) < std::fabs(right - x) ? left : right;
    MoveTo(mCart, snapped, position.y);
}

// Actions and states

ISDragAndDropContainer* ISDragAndDrop::Container(_XUIOBJ* control) const
{
    return control ? ISObjectCast<ISDragAndDropContainer>(control) : nullptr;
}

// Maps the index of the caught drop text to its word. With two words, index 2 stops at the second
// word, the one BindCurricular also put on the third text. The pointer refers into mAnswers and is
// void once the next question is bound.
const WordWrapper* ISDragAndDrop::CaughtWord() const
{
    if (mCaughtAnswer < 0 || mAnswers.empty())
        return nullptr;
    // With fewer words than drop texts the last word is shown again.
    auto word = mAnswers.begin();
    for (int i = 0; i < mCaughtAnswer && std::next(word) != mAnswers.end(); ++i)
        ++word;
    return &*word;
}

void ISDragAndDrop::ResetCart()
{
    // The first move also restores y, which the flight in Judge changes; the second step brings x
    // to a whole-pixel stop.
    MoveTo(mCart, mDropSlots[1].x, mDropSlots[1].y);
    AdjustCartPosition();
}

void ISDragAndDrop::SetDropOpacity(float opacity)
{
    for (_XUIOBJ* text : mDropTexts)
        if (text)
            XuiElementSetOpacity(text, opacity);
}

// False means the skin has no playable range. No timeline end will then arrive, so the caller has
// to report transEnd itself.
bool ISDragAndDrop::PlayOwnTimeline(const std::string& from, const std::string& to)
{
    return XUI_SUCCEEDED(Xui::XuiElementPlayTimelineB(XuiGetOuter(m_hObj), from.c_str(), to.c_str(), 0, 1));
}

void ISDragAndDrop::HideEffects()
{
    for (_XUIOBJ* effect : {mCA, mWA, mCongradulate})
        if (effect)
            XuiElementSetShow(effect, 0);
}

void ISDragAndDrop::PlayEffect(_XUIOBJ* effect)
{
    // An effect without its range must not stall the popup.
    if (!effect || XUI_FAILED(XuiControlPlayVisualRangeEx(effect, "Normal", nullptr, "EndNormal", 0)))
        transEnd(static_cast<unsigned>(mNextAction));
}

void ISDragAndDrop::SetCurrentState(State s)
{
    // Entering the current state again does nothing, so entry work repeats only after another
    // state has come between.
    if (s == mState)
        return;
    HideEffects();
    // Set before any entry work, because sequences are started with mState and calls made below
    // may read it.
    mState = s;
    if (EnterSharedState(s))
        return;
    _XUIOBJ* outer = XuiGetOuter(m_hObj);
    switch (s) {
    case DDS_LevelIntro:
        ISUI_EnableActivityReplay(0);
        XuiElementSetShow(outer, 0);
        mNextAction = DDS_Intro;
        mHeaderSeqIndex = 0;
        PlayNextIntroSequence();
        // The page plays its level part; the timer sees it stop.
        PlayLevelPart(DDS_Intro);
        break;
    case DDS_Intro:
        ISUI_EnableActivityReplay(0);
        StopPlayingSequence();
        EndLevelPart();
        ResetCart();
        // The follower is set before the intro sequence and BindCurricular, as BindCurricular may
        // report the transition's end at once with mNextAction.
        Await(DDS_Ask);
        mHeaderSeqIndex = 0;
        PlayNextIntroSequence();
        // The question is filled in while the popup is still hidden, so it appears complete.
        BindCurricular();
        XuiElementSetShow(outer, 1);
        break;
    case DDS_NextQuestion:
        Await(DDS_Ask);
        // No sequence belongs to this state, so that half is reported done and only the
        // StartQuestion timeline is waited for.
        seqStop(DDS_Ask);
        SetDropOpacity(1.0f);
        ResetCart();
        BindCurricular();
        break;
    case DDS_Ask: {
        Await(DDS_Falling);
        ISUI_EnableActivityReplay(1);
        PlayPrompt(mQuestion.mPrompt);
        // Nothing moves while the question is asked, so the transition is reported done at once
        // and the prompt is left to finish.
        transEnd(DDS_Falling);
        SetDropOpacity(1.0f);
        // Measured again for each attempt, since landing raises the speed to kLandedFallSpeed.
        // With the cart at y 400 and the third text at -100, it is 500 / 5 = 100 pixels per
        // second. All three words fall at this speed.
        mFallSpeed = (ElementPosition(mCart).y - ElementPosition(mDropTexts[2]).y) / kFallSeconds;
        break;
    }
    case DDS_Falling:
        Await(DDS_Judge);
        seqStop(DDS_Judge);
        // Cleared only now, because Retry still needs the previous catch to name its timeline.
        mCaughtAnswer = -1;
        mDragging = 0;
        mLanded = 0;
        break;
    case DDS_Judge: {
        // No caught word (a skin whose words miss the cart's stops) is a
        // wrong catch, and there is no word to fly.
        const WordWrapper* word = CaughtWord();
        Await(word && mQuestion.IsCaAnswer(word->mWord) ? DDS_RightAnswer : DDS_WrongAnswer);
        seqStop(static_cast<unsigned>(mNextAction));
        // A flight time of 0 makes the next update end the state at once. That is the outcome when
        // there is no word to fly.
        mFlightTime = 0.0f;
        mFlightDirection[0] = mFlightDirection[1] = mFlightDirection[2] = 0.0f;
        if (!word || !mDropTexts[mCaughtAnswer])
            break;
        const ISDragAndDropContainer* cart = Container(mCart);
        const float blank = cart ? cart->m_Anchor.x : 0.0f;
        const XUIVector from = ElementPosition(mDropTexts[mCaughtAnswer]);
        // Aims the word so that the cart's anchor offset is allowed for. On a 1000 by 600 screen
        // with an anchor of 50 and the word at (250, 400), d is (200, -150), the length 250, the
        // direction (0.8, -0.6) and the flight 0.83 seconds.
        const float d[3] = {static_cast<float>(GScreenWidth / 2) - blank - from.x,
                            static_cast<float>(GScreenHeight / 2) - kFlightRise - from.y, 0.0f - from.z};
        const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // Guards the division when the word already sits at the target.
        if (length > 0.0f) {
            mFlightTime = length / kFlightSpeed;
            for (int i = 0; i < 3; ++i)
                mFlightDirection[i] = d[i] / length;
        }
        break;
    }
    case DDS_RightAnswer: {
        Await(DDS_AfterRightAnswer);
        mWrongCount = 0;
        if (mCA) {
            XuiElementSetShow(mCA, 1);
            const XUIVector cart = ElementPosition(mCart);
            const std::string& text = mQuestion.mCartText;
            size_t blank = text.find(kDADBlank);
            if (blank == std::string::npos)
                blank = text.size();
            float width = 0.0f;
            if (Xui::XuiElement* element = Xui::XuiElementFromHandle(mCA))
                width = element->m_Width;
            // Centres the effect over the characters from the blank to the end. Five characters
            // with the blank at index 2 leave three, or 120 pixels, so an effect 100 wide starts
            // 10 to the right of the cart.
            MoveTo(mCA, cart.x + (kCharWidth * static_cast<float>(text.size() - blank) - width) * 0.5f, cart.y);
        }
        const WordWrapper* word = CaughtWord();
        if (!word || word->mSequence.empty())
            seqStop(DDS_AfterRightAnswer);
        else
            PlaySequence(word->mSequence.c_str(), static_cast<unsigned long>(mState));
        MarkQuestion(true);
        // Comes last, since without a playable effect it reports the transition's end at once.
        PlayEffect(mCA);
        break;
    }
    case DDS_WrongAnswer: {
        // The follower is decided first because the sequence handling below and OnSequenceEnded
        // both read it.
        if (RetryLeft())
            mNextAction = DDS_Retry;
        else
            mNextAction = RoundFinished() ? DDS_Outro : DDS_NextQuestion;
        MarkQuestion(false);
        if (mWA) {
            XuiElementSetShow(mWA, 1);
            const XUIVector cart = ElementPosition(mCart);
            MoveTo(mWA, cart.x, cart.y);
        }
        const WordWrapper* word = CaughtWord();
        // When no sequence starts, OnSequenceEnded will not come, so its work is done in this
        // branch. StepToNextQuestion must run in exactly one of the two places, or a question
        // would be skipped or repeated.
        if (!word || word->mSequence.empty() ||
            StartSequence(word->mSequence.c_str(), static_cast<unsigned long>(mState)) < 0) {
            if (mNextAction == DDS_NextQuestion)
                StepToNextQuestion();
            seqStop(static_cast<unsigned>(mNextAction));
        }
        // The calls above may already have moved on to another state, which must not receive this
        // effect's end.
        if (mState == DDS_WrongAnswer)
            PlayEffect(mWA);
        break;
    }
    case DDS_Retry: {
        Await(DDS_Ask);
        seqStop(DDS_Ask);
        ResetCart();
        // The same question stays bound, so only the colours of the last verdict are cleared.
        // Catching the second word (index 1) plays "RefreshText2" to "End_RefreshText2".
        RefreshTextAppearance(0);
        const std::string n = std::to_string(mCaughtAnswer + 1);
        if (!PlayOwnTimeline("RefreshText" + n, "End_RefreshText" + n))
            transEnd(DDS_Ask);
        break;
    }
    case DDS_Outro:
        BeginOutro(DDS_Finish, true);
        StopMusic();
        PlayOutro();
        break;
    default:
        break;
    }
}

void ISDragAndDrop::UpdateCurrentState(float seconds)
{
    if (mState == DDS_LevelIntro) {
        // This timeline belongs to the page, not to the popup, so its end is polled instead of
        // awaited in OnTimelineEnd.
        XUITimeline* timeline = PageTimeline();
        if (timeline && !XUITimeline_IsPlaying(timeline))
            transEnd(static_cast<unsigned>(mNextAction));
        return;
    }
    if (mState == DDS_Falling) {
        const float v = seconds * mFallSpeed;
        const XUIVector cart = ElementPosition(mCart);
        bool over = false;
        for (int i = 0; i < kDropCount; ++i) {
            _XUIOBJ* text = mDropTexts[i];
            if (!text)
                continue;
            XUIVector position = ElementPosition(text);
            if (!mLanded) {
                // Until landing, words just move down. The first one that would reach the cart
                // line ends the drag, snaps the cart and switches all words to the landed rules;
                // the new speed applies from the next update.
                if (position.y + v < cart.y) {
                    MoveTo(text, position.x, position.y + v);
                    continue;
                }
                StopDraging();
                mLanded = 1;
                mCaughtAnswer = -1;
                mFallSpeed = kLandedFallSpeed;
            }
            // The cart may have snapped just now.
            const float cartX = ElementPosition(mCart).x;
            // The comparison is exact and the cart stops on whole pixels, so a word can be caught
            // only if its slot's x is a whole number. The caught word is held on the cart line
            // while the others drop on; the first to pass the screen's bottom ends the fall.
            if (cartX == mDropSlots[i].x || mCaughtAnswer == i) {
                mCaughtAnswer = i;
                MoveTo(text, position.x, cart.y);
            } else {
                MoveTo(text, position.x, position.y + v);
                if (position.y + v > static_cast<float>(GScreenHeight))
                    over = true;
            }
        }
        // Without a cart or words nothing can land: the fall ends at once.
        if (!mCart || (!mDropTexts[0] && !mDropTexts[1] && !mDropTexts[2]))
            over = true;
        if (over) {
            // The verdict colours are set before leaving, so they already show during the flight.
            RefreshTextAppearance(1);
            transEnd(static_cast<unsigned>(mNextAction));
        }
        return;
    }
    if (mState == DDS_Judge) {
        // Cuts the last step to the time left, so the flight does not overshoot: with 0.01 seconds
        // left, a 0.02 second frame moves 3 pixels.
        const float step = std::min(seconds, mFlightTime);
        mFlightTime -= step;
        const float dx = mFlightDirection[0] * kFlightSpeed * step;
        const float dy = mFlightDirection[1] * kFlightSpeed * step;
        _XUIOBJ* word = mCaughtAnswer >= 0 ? mDropTexts[mCaughtAnswer] : nullptr;
        // Cart and word get the same shift, which keeps the word in place on the cart.
        for (_XUIOBJ* moving : {mCart, word}) {
            if (!moving)
                continue;
            const XUIVector position = ElementPosition(moving);
            MoveTo(moving, position.x + dx, position.y + dy);
        }
        if (mFlightTime <= 0.0f)
            transEnd(static_cast<unsigned>(mNextAction));
    }
}

// Sequences

void ISDragAndDrop::OnSequenceEnded()
{
    // Both intro states chain through their header sequences. A wrong answer that leads to a new
    // question advances it before seqStop can change the state.
    switch (mState) {
    case DDS_LevelIntro:
    case DDS_Intro: PlayNextIntroSequence(); break;
    case DDS_WrongAnswer:
        if (mNextAction == DDS_NextQuestion)
            StepToNextQuestion();
        seqStop(static_cast<unsigned>(mNextAction));
        break;
    default: seqStop(static_cast<unsigned>(mNextAction)); break;
    }
}

// Controls

void ISDragAndDrop::BindControls()
{
    // A control that is missing leaves a null handle, which the other methods tolerate. The class
    // is part of the search because Container later casts the cart and texts to it.
    auto find = [this](const char* id, _XUICLASS* cls) { return FindControl(id, cls); };
    mCart = find("Cart", ISDragAndDropContainer::s_hClass);
    for (int i = 0; i < kDropCount; ++i) {
        char id[16];
        snprintf(id, sizeof id, "DropText%d", i + 1);
        mDropTexts[i] = find(id, ISDragAndDropContainer::s_hClass);
    }
    mCA = find("CA", ISNoFocusControl::s_hClass);
    mWA = find("WA", ISNoFocusControl::s_hClass);
    mCongradulate = find("Congradulate", ISNoFocusControl::s_hClass);
}

void ISDragAndDrop::BindCurricular()
{
    if (mCurricula)
        mCurricula->GetQuestion(&mQuestion);
    if (ISDragAndDropContainer* cart = Container(mCart)) {
        cart->SetBackGround("Cart_BG");
        cart->SetText("Cart_", mQuestion.mCartText, "Drop_BG");
    }
    // Kept for the whole question, because drop text i shows word i of this order and CaughtWord
    // counts through the same list.
    mAnswers = mQuestion.GetShufftedAnswerList();
    if (mAnswers.size() < kDropCount)
        TRACE_ALWAYS("Drag And Drop Miss Answer List for Level %d, Question %s\n",
                     mCurricula ? static_cast<int>(mCurricula->mCurLevel) : 0, mQuestion.mCartText.c_str());
    auto answer = mAnswers.begin();
    // Declared outside the loop so that surplus texts repeat the last word; with no words at all
    // they get an empty text.
    std::string word;
    for (_XUIOBJ* text : mDropTexts) {
        if (answer != mAnswers.end())
            word = (answer++)->mWord;
        if (ISDragAndDropContainer* container = Container(text))
            container->SetText("Cart_", word, "Drop_BG");
    }
    if (!PlayOwnTimeline("StartQuestion", "EndStartQuestion"))
        transEnd(static_cast<unsigned>(mNextAction));
    // Only a newly bound question clears the count; Retry does not come through this method, so
    // wrong tries add up.
    mWrongCount = 0;
    RefreshTextAppearance(0);
}

void ISDragAndDrop::RefreshTextAppearance(int caught)
{
    ISDragAndDropContainer* cart = Container(mCart);
    if (caught == 0) {
        if (cart)
            cart->SetTextAppearance(DADSubTextPos_0, DADTextBgColor_White, DADTextBgStyle_1);
        for (_XUIOBJ* text : mDropTexts)
            if (ISDragAndDropContainer* container = Container(text))
                container->SetTextAppearance(DADSubTextPos_0, DADTextBgColor_White, DADTextBgStyle_2);
        return;
    }
    const WordWrapper* word = CaughtWord();
    // The same test as in Judge, made while still falling; the two must agree or the colours would
    // contradict the outcome.
    const bool right = word && mQuestion.IsCaAnswer(word->mWord);
    const DADTextBgColor color = right ? DADTextBgColor_White : DADTextBgColor_Red;
    if (cart)
        cart->SetTextAppearance(DADSubTextPos_0, color, DADTextBgStyle_2);
    // A word exists only when mCaughtAnswer is 0 or more, so testing it also guards the index.
    ISDragAndDropContainer* caughtText = word ? Container(mDropTexts[mCaughtAnswer]) : nullptr;
    if (caughtText) {
        const std::string& text = mQuestion.mCartText;
        // The empty test matters: for an empty text, size() - 1 wraps to npos and would equal a
        // failed rfind. In a five-character text, a blank at index 4 counts as last.
        const bool blankLast = !text.empty() && text.rfind(kDADBlank) == text.size() - 1;
        caughtText->SetTextAppearance(blankLast ? DADSubTextPos_2 : DADSubTextPos_1, color, DADTextBgStyle_2);
    }
    if (right) {
        if (cart)
            cart->PlayCharAnimation("orange", 0);
        if (caughtText)
            caughtText->PlayCharAnimation("orange", 0);
    }
}

// Drawing

XUIRESULT ISDragAndDrop::OnRender(XUIMessageRender* render, int32_t& handled)
{
    handled = 1;
    Xui::XuiElement* element = Xui::XuiElementFromHandle(m_hObj);
    XUIMessageRender data;
    XUIMessage message;
    XuiMessageRender(&message, &data, render ? render->hDC : nullptr, 0xFFFFFFFFu, element ? element->m_BlendMode : 0);
    // The order sets the layers: the base class's drawing first, then the letters before the
    // blank, then the right-answer effect on top.
    XUIRESULT hr = XuiInvokeRender(m_hObj->hBase, &message);
    if (XUI_FAILED(hr))
        return hr;
    // The letters before the blank cover a word lying in it.
    if (element && element->m_Show && element->m_bShowState)
        if (ISDragAndDropContainer* cart = Container(mCart))
            cart->RenderCharsBeforeBlank(&data);
    return RenderFXOnTop(&data);
}

XUIRESULT ISDragAndDrop::RenderFXOnTop(XUIMessageRender* render)
{
    Xui::XuiElement* element = Xui::XuiElementFromHandle(m_hObj);
    Xui::XuiElement* ca = Xui::XuiElementFromHandle(mCA);
    if (!element || !ca || !element->m_Show || !element->m_bShowState ||
        std::fabs(element->m_Opacity) < ttyper<float>::Epsilon)
        return XUI_S_OK;
    // The effect is invoked directly, so the popup's opacity has to be applied by hand. The result
    // is kept until after the pop, so push and pop stay paired even when drawing fails.
    GLPort::tglPushMulAlpha(element->m_Opacity);
    XUIMessageRender data;
    XUIMessage message;
    XuiMessageRender(&message, &data, render ? render->hDC : nullptr, 0xFFFFFFFFu, ca->m_BlendMode);
    const XUIRESULT hr = XuiInvokeRender(mCA, &message);
    GLPort::tglPopAlpha();
    return hr;
}

}  // namespace IStage

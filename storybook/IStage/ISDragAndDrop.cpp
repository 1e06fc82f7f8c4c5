#include "IStage/ISDragAndDrop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "BaseFramework/AppGameManager.h"
#include "DataBase/Curriculum/CurriculaBase.h"
#include "GEBase/trace.h"
#include "GERender/GLPort.h"
#include "IStage/ISActivityMusic.h"
#include "IStage/ISButton.h"
#include "IStage/ISCore.h"
#include "IStage/ISDialog.h"
#include "IStage/ISDragAndDropContainer.h"
#include "IStage/ISObjectCast.h"
#include "IStage/ISScene.h"
#include "IStage/ISSndSequencer.h"
#include "IStage/IStageModule.h"
#include "Tomora/QzEngine.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiMessageBoxClass.h"
#include "xui/Class/XuiVisualClass.h"
#include "xui/Core/XuiTimeline.h"
#include "xui/Core/XuiTimer.h"

namespace IStage {

namespace {

const uint32_t kUpdateTimer = 1;
// The package of the activities' sound cues.
const int kActivityPackage = 4;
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

XUIVector PositionOf(_XUIOBJ* element)
{
    XUIVector position = {0.0f, 0.0f, 0.0f};
    if (element)
        XuiElementGetPosition(element, &position);
    return position;
}

void MoveTo(_XUIOBJ* element, float x, float y)
{
    if (!element)
        return;
    XUIVector position = PositionOf(element);
    position.x = x;
    position.y = y;
    XuiElementSetPosition(element, &position);
}

}  // namespace

ISDragAndDrop::ISDragAndDrop()
{
    mPlayParam = {nullptr, 0, -1, kActivityPackage, 0, nullptr, 1};
    mDelegates.stateDelegate = ISSeqStateDelegate(this, &ISDragAndDrop::SequenceStateChangedCallback);
}

// Messages

XUIRESULT ISDragAndDrop::OnCreate()
{
    XuiRenderDelegate* delegate = nullptr;
    if (XUI_SUCCEEDED(XuiGetRenderDelegate(m_hObj, &delegate)) && delegate)
        delegate->Bind<ISDragAndDrop, &ISDragAndDrop::OnRender>(this);
    mLanded = 0;
    mFallSpeed = 0.0f;
    return XUI_S_OK;
}

XUIRESULT ISDragAndDrop::OnInit(XUIMessageInit* init, int32_t&)
{
    // The activity state hands the address of its curriculum pointer.
    const auto* data = init ? static_cast<const ISActivityInitData*>(init->pvInitData) : nullptr;
    const bool valid = data && data->cbSize == sizeof(ISActivityInitData);
    if (valid && data->pvData && data->cbData >= sizeof(CurriculaBase*))
        mCurricula = *static_cast<CurriculaBase* const*>(data->pvData);
    else
        TRACE_ALWAYS("ISDragAndDrop: opened without a curriculum; no question is asked");
    if (valid && data->szPrefix && *data->szPrefix) {
        mSkinPrefix = data->szPrefix;
        XUIMessageGetSetVisualPrefix prefix = {data->szPrefix};
        XuiSendMessageData(XuiGetOuter(m_hObj), XM_SET_VISUAL_PREFIX, &prefix, sizeof(prefix));
    }
    XuiSetTimer(m_hObj, kUpdateTimer, 0);
    mSeqInstance = kNoInstance;
    mState = DDS_None;
    return XUI_S_OK;
}

XUIRESULT ISDragAndDrop::OnInitResources(XUIMessage* message, int32_t& handled)
{
    handled = 1;
    const XUIRESULT hr = message ? XuiSendMessageToBase(m_hObj, message) : XUI_S_OK;
    if (XUI_FAILED(hr)) {
        TRACE_ALWAYS("ISDragAndDrop::OnInitResources failed!");
        return hr;
    }
    BindControls();
    const XUIVector cart = PositionOf(mCart);
    for (int i = 0; i < kDropCount; ++i)
        mDropSlots[i] = DropSlot{PositionOf(mDropTexts[i]).x, cart.y, 0.0f};
    SetCurrentState(DDS_LevelIntro);
    PlayMusic();
    return hr;
}

XUIRESULT ISDragAndDrop::OnTimer(XUIMessageTimer* timer, int32_t& handled)
{
    if (!timer || timer->nId != kUpdateTimer)
        return XUI_S_OK;
    handled = 1;
    UpdateCurrentState(static_cast<float>(ISCore_GetFrameDeltaTime()) / 1000.0f);
    return XUI_S_OK;
}

XUIRESULT ISDragAndDrop::OnDestroy()
{
    // Sequences still playing would report to a popup that is gone.
    StopPlayingSequence();
    if (mMusicInstance != kNoInstance)
        ISSnd_StopSequenceByInstId(mMusicInstance, 0);
    mMusicInstance = kNoInstance;
    for (_XUIOBJ* text : {mCart, mDropTexts[0], mDropTexts[1], mDropTexts[2]})
        if (ISDragAndDropContainer* container = Container(text))
            container->ClearText();
    // Only the skin this popup loaded: asking the tree could answer the
    // page's prefix when the popup has none.
    if (!mSkinPrefix.empty())
        XuiFreeVisuals(mSkinPrefix.c_str());
    XuiKillTimer(m_hObj, kUpdateTimer);
    return XUI_S_OK;
}

XUIRESULT ISDragAndDrop::OnTimelineEnd(_XUIOBJ*, int32_t&)
{
    if (mState == DDS_Intro || mState == DDS_NextQuestion || mState == DDS_Ask || mState == DDS_Retry)
        transEnd(static_cast<unsigned>(mNextAction));
    return XUI_S_OK;
}

XUIRESULT ISDragAndDrop::OnNotifyTimelineStateChanged(_XUIOBJ* source, ISTimelineStateChanged* changed,
                                                      int32_t& handled)
{
    handled = 1;
    if (!changed || changed->state != 1 || !source)
        return XUI_S_OK;
    _XUIOBJ* from = XuiGetOuter(source);
    if ((mState == DDS_RightAnswer && from == mCA) || (mState == DDS_WrongAnswer && from == mWA))
        transEnd(static_cast<unsigned>(mNextAction));
    return XUI_S_OK;
}

// Cart input

XUIRESULT ISDragAndDrop::OnMouseDown(XUIMessageMouse* mouse, int32_t& handled)
{
    handled = 1;
    ISDragAndDropContainer* cart = Container(mCart);
    if (!mouse || !cart || mState != DDS_Falling || mLanded)
        return XUI_S_OK;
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
    if (!mouse || mState != DDS_Falling || !mDragging || !mCart)
        return XUI_S_OK;
    const XUIVector position = PositionOf(mCart);
    const float x = position.x + (mouse->x - mLastPointerX);
    float width = 0.0f;
    if (Xui::XuiElement* element = Xui::XuiElementFromHandle(mCart))
        width = element->m_Width;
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
    if (!input || !mCart || mState != DDS_Falling || mDragging || mLanded)
        return XUI_S_OK;
    const XUIVector position = PositionOf(mCart);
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

float ISDragAndDrop::HomeX(int slot) const { return std::trunc(mDropSlots[slot].x); }

void ISDragAndDrop::StopDraging()
{
    if (mDragging) {
        mDragging = 0;
        if (ISDragAndDropContainer* cart = Container(mCart))
            cart->PlayCharAnimation("Normal", 0);
    }
    AdjustCartPosition();
}

void ISDragAndDrop::AdjustCartPosition()
{
    if (!mCart)
        return;
    const XUIVector position = PositionOf(mCart);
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

void ISDragAndDrop::tryAction(unsigned int k)
{
    if (!done(k))
        return;
    SetCurrentState(static_cast<State>(k));
    // The popup's own sequences never raise the any-input counter, so it
    // only re-arms the slot: lowering the counter here would take away
    // another holder's raise.
    clearSlot(k);
}

ISDragAndDropContainer* ISDragAndDrop::Container(_XUIOBJ* control) const
{
    return control ? ISObjectCast<ISDragAndDropContainer>(control) : nullptr;
}

CurricularHeader* ISDragAndDrop::Header() const { return mCurricula ? mCurricula->GetCurricularHeader() : nullptr; }

bool ISDragAndDrop::RoundFinished() const { return !mCurricula || mCurricula->IsRoundFinished(); }

void ISDragAndDrop::StepToNextQuestion()
{
    if (mCurricula)
        mCurricula->StepToNextQuestion();
}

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
    MoveTo(mCart, mDropSlots[1].x, mDropSlots[1].y);
    AdjustCartPosition();
}

void ISDragAndDrop::SetDropOpacity(float opacity)
{
    for (_XUIOBJ* text : mDropTexts)
        if (text)
            XuiElementSetOpacity(text, opacity);
}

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

void ISDragAndDrop::PlayNextHeaderSequence()
{
    CurricularHeader* header = Header();
    const std::vector<std::string>* list =
        header ? (mState == DDS_LevelIntro ? &header->mLearning : &header->mIntro) : nullptr;
    if (list && mHeaderSeqIndex >= 0 && mHeaderSeqIndex < static_cast<int>(list->size())) {
        const std::string& name = (*list)[static_cast<size_t>(mHeaderSeqIndex++)];
        PlaySequence(name.c_str(), static_cast<unsigned long>(mState));
        return;
    }
    seqStop(static_cast<unsigned>(mNextAction));
}

void ISDragAndDrop::SetCurrentState(State s)
{
    if (s == mState)
        return;
    HideEffects();
    mState = s;
    _XUIOBJ* outer = XuiGetOuter(m_hObj);
    switch (s) {
    case DDS_LevelIntro: {
        ISUI_EnableActivityReplay(0);
        XuiElementSetShow(outer, 0);
        mNextAction = DDS_Intro;
        mHeaderSeqIndex = 0;
        PlayNextHeaderSequence();
        // The page plays its level part; the timer sees it stop.
        const std::string frame = "Level" + std::to_string(mCurricula ? static_cast<int>(mCurricula->mCurLevel) : 0);
        _XUIOBJ* page = ISCore_CurrentScene(NavID_Book);
        if (!page || XUI_FAILED(Xui::XuiElementPlayTimelineB(page, frame.c_str(), nullptr, 0, 1)))
            transEnd(DDS_Intro);
        break;
    }
    case DDS_Intro: {
        ISUI_EnableActivityReplay(0);
        StopPlayingSequence();
        const std::string frame =
            "EndLevel" + std::to_string(mCurricula ? static_cast<int>(mCurricula->mCurLevel) : 0);
        if (_XUIOBJ* page = ISCore_CurrentScene(NavID_Book))
            Xui::XuiElementPlayTimelineB(page, frame.c_str(), nullptr, 0, 1);
        ResetCart();
        clearSlot(DDS_Ask);
        mNextAction = DDS_Ask;
        mHeaderSeqIndex = 0;
        PlayNextHeaderSequence();
        BindCurricular();
        XuiElementSetShow(outer, 1);
        break;
    }
    case DDS_NextQuestion:
        clearSlot(DDS_Ask);
        mNextAction = DDS_Ask;
        seqStop(DDS_Ask);
        SetDropOpacity(1.0f);
        ResetCart();
        BindCurricular();
        break;
    case DDS_Ask: {
        clearSlot(DDS_Falling);
        mNextAction = DDS_Falling;
        ISUI_EnableActivityReplay(1);
        if (mQuestion.mPrompt.empty())
            seqStop(DDS_Falling);
        else
            PlaySequence(mQuestion.mPrompt.c_str(), static_cast<unsigned long>(mState));
        transEnd(DDS_Falling);
        SetDropOpacity(1.0f);
        mFallSpeed = (PositionOf(mCart).y - PositionOf(mDropTexts[2]).y) / kFallSeconds;
        break;
    }
    case DDS_Falling:
        clearSlot(DDS_Judge);
        mNextAction = DDS_Judge;
        seqStop(DDS_Judge);
        mCaughtAnswer = -1;
        mDragging = 0;
        mLanded = 0;
        break;
    case DDS_Judge: {
        // No caught word (a skin whose words miss the cart's stops) is a
        // wrong catch, and there is no word to fly.
        const WordWrapper* word = CaughtWord();
        mNextAction = word && mQuestion.IsCaAnswer(word->mWord) ? DDS_RightAnswer : DDS_WrongAnswer;
        clearSlot(static_cast<unsigned>(mNextAction));
        seqStop(static_cast<unsigned>(mNextAction));
        mFlightTime = 0.0f;
        mFlightDirection[0] = mFlightDirection[1] = mFlightDirection[2] = 0.0f;
        if (!word || !mDropTexts[mCaughtAnswer])
            break;
        const ISDragAndDropContainer* cart = Container(mCart);
        const float blank = cart ? cart->m_Anchor.x : 0.0f;
        const XUIVector from = PositionOf(mDropTexts[mCaughtAnswer]);
        const float d[3] = {static_cast<float>(GScreenWidth / 2) - blank - from.x,
                            static_cast<float>(GScreenHeight / 2) - kFlightRise - from.y, 0.0f - from.z};
        const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (length > 0.0f) {
            mFlightTime = length / kFlightSpeed;
            for (int i = 0; i < 3; ++i)
                mFlightDirection[i] = d[i] / length;
        }
        break;
    }
    case DDS_RightAnswer: {
        clearSlot(DDS_AfterRightAnswer);
        mNextAction = DDS_AfterRightAnswer;
        mWrongCount = 0;
        if (mCA) {
            XuiElementSetShow(mCA, 1);
            const XUIVector cart = PositionOf(mCart);
            const std::string& text = mQuestion.mCartText;
            size_t blank = text.find(kDADBlank);
            if (blank == std::string::npos)
                blank = text.size();
            float width = 0.0f;
            if (Xui::XuiElement* element = Xui::XuiElementFromHandle(mCA))
                width = element->m_Width;
            MoveTo(mCA, cart.x + (kCharWidth * static_cast<float>(text.size() - blank) - width) * 0.5f, cart.y);
        }
        const WordWrapper* word = CaughtWord();
        if (!word || word->mSequence.empty())
            seqStop(DDS_AfterRightAnswer);
        else
            PlaySequence(word->mSequence.c_str(), static_cast<unsigned long>(mState));
        if (mCurricula)
            mCurricula->MarkCurrentQuestionComplete(Tomora::EAS_Correct);
        PlayEffect(mCA);
        break;
    }
    case DDS_WrongAnswer: {
        ++mWrongCount;
        if (mWrongCount <= 2)
            mNextAction = DDS_Retry;
        else
            mNextAction = RoundFinished() ? DDS_Outro : DDS_NextQuestion;
        if (mCurricula)
            mCurricula->MarkCurrentQuestionComplete(Tomora::EAS_Wrong);
        if (mWA) {
            XuiElementSetShow(mWA, 1);
            const XUIVector cart = PositionOf(mCart);
            MoveTo(mWA, cart.x, cart.y);
        }
        const WordWrapper* word = CaughtWord();
        if (!word || word->mSequence.empty() ||
            StartSequence(word->mSequence.c_str(), static_cast<unsigned long>(mState)) < 0) {
            if (mNextAction == DDS_NextQuestion)
                StepToNextQuestion();
            seqStop(static_cast<unsigned>(mNextAction));
        }
        if (mState == DDS_WrongAnswer)
            PlayEffect(mWA);
        break;
    }
    case DDS_Retry: {
        clearSlot(DDS_Ask);
        mNextAction = DDS_Ask;
        seqStop(DDS_Ask);
        ResetCart();
        RefreshTextAppearance(0);
        const std::string n = std::to_string(mCaughtAnswer + 1);
        if (!PlayOwnTimeline("RefreshText" + n, "End_RefreshText" + n))
            transEnd(DDS_Ask);
        break;
    }
    case DDS_AfterRightAnswer:
        if (RoundFinished()) {
            mNextAction = DDS_Outro;
        } else {
            StepToNextQuestion();
            mNextAction = DDS_NextQuestion;
        }
        clearSlot(static_cast<unsigned>(mNextAction));
        Finish(static_cast<unsigned>(mNextAction));
        break;
    case DDS_Outro: {
        clearSlot(DDS_Finish);
        mNextAction = DDS_Finish;
        transEnd(DDS_Finish);
        StopPlayingSequence();
        StopMusic();
        ISUI_EnableActivityReplay(0);
        CurricularHeader* header = Header();
        // An activity ended early skips the outro.
        if (RoundFinished() && header && !header->mOutro.empty())
            PlaySequence(header->mOutro.front().c_str(), static_cast<unsigned long>(mState));
        else
            seqStop(DDS_Finish);
        break;
    }
    case DDS_Finish:
        StopPlayingSequence();
        StopMusic();
        StepToNextQuestion();
        Tomora::QzEngine::instance().switchTo(Tomora::ESS_Interacting);
        break;
    default:
        break;
    }
}

void ISDragAndDrop::UpdateCurrentState(float seconds)
{
    if (mState == DDS_LevelIntro) {
        _XUIOBJ* page = ISCore_CurrentScene(NavID_Book);
        XUITimeline* timeline = nullptr;
        if (page && XUI_SUCCEEDED(XuiElementGetTimeline(page, &timeline)) && timeline &&
            !XUITimeline_IsPlaying(timeline))
            transEnd(static_cast<unsigned>(mNextAction));
        return;
    }
    if (mState == DDS_Falling) {
        const float v = seconds * mFallSpeed;
        const XUIVector cart = PositionOf(mCart);
        bool over = false;
        for (int i = 0; i < kDropCount; ++i) {
            _XUIOBJ* text = mDropTexts[i];
            if (!text)
                continue;
            XUIVector position = PositionOf(text);
            if (!mLanded) {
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
            const float cartX = PositionOf(mCart).x;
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
            RefreshTextAppearance(1);
            transEnd(static_cast<unsigned>(mNextAction));
        }
        return;
    }
    if (mState == DDS_Judge) {
        const float step = std::min(seconds, mFlightTime);
        mFlightTime -= step;
        const float dx = mFlightDirection[0] * kFlightSpeed * step;
        const float dy = mFlightDirection[1] * kFlightSpeed * step;
        _XUIOBJ* word = mCaughtAnswer >= 0 ? mDropTexts[mCaughtAnswer] : nullptr;
        for (_XUIOBJ* moving : {mCart, word}) {
            if (!moving)
                continue;
            const XUIVector position = PositionOf(moving);
            MoveTo(moving, position.x + dx, position.y + dy);
        }
        if (mFlightTime <= 0.0f)
            transEnd(static_cast<unsigned>(mNextAction));
    }
}

// Sequences and music

int ISDragAndDrop::StartSequence(const char* name, unsigned long id)
{
    mPlayParam.name = name;
    mPlayParam.userValue = static_cast<unsigned>(id);
    unsigned instance = 0;
    const int result = ISSnd_PlaySequenceEx(&mPlayParam, &mDelegates, &instance);
    mPlayParam.name = nullptr;
    mSeqInstance = result < 0 ? kNoInstance : instance;
    return result;
}

int ISDragAndDrop::PlaySequence(const char* name, unsigned long id)
{
    const int result = StartSequence(name, id);
    // A missing sequence must not stall the popup.
    if (result < 0)
        seqStop(static_cast<unsigned>(mNextAction));
    return result;
}

void ISDragAndDrop::StopPlayingSequence()
{
    if (mSeqInstance == kNoInstance)
        return;
    ISSnd_StopSequenceByInstId(mSeqInstance, 0);
    mSeqInstance = kNoInstance;
}

void ISDragAndDrop::SequenceStateChangedCallback(const ISSequencerStateChanged& changed)
{
    if (changed.userValue != static_cast<unsigned>(mState) || changed.newState != ISSequencer::eSS_Stopped)
        return;
    mSeqInstance = kNoInstance;
    switch (mState) {
    case DDS_LevelIntro:
    case DDS_Intro: PlayNextHeaderSequence(); break;
    case DDS_WrongAnswer:
        if (mNextAction == DDS_NextQuestion)
            StepToNextQuestion();
        seqStop(static_cast<unsigned>(mNextAction));
        break;
    default: seqStop(static_cast<unsigned>(mNextAction)); break;
    }
}

void ISDragAndDrop::PlayMusic()
{
    CurricularHeader* header = Header();
    mMusicInstance = ISActivity_PlayMusic(header ? header->mMusic : std::string(),
                                          ISSeqStateDelegate(this, &ISDragAndDrop::MusicStateChangedCallback), "DragAndDrop");
}

void ISDragAndDrop::StopMusic() { ISActivity_StopMusic(mMusicInstance); }

void ISDragAndDrop::MusicStateChangedCallback(const ISSequencerStateChanged& changed)
{
    // The music loops until it is stopped.
    if (changed.newState != ISSequencer::eSS_Stopped || mMusicInstance == kNoInstance)
        return;
    mMusicInstance = kNoInstance;
    PlayMusic();
}

// Controls

void ISDragAndDrop::BindControls()
{
    _XUIOBJ* outer = XuiGetOuter(m_hObj);
    auto find = [outer](const char* id, _XUICLASS* cls) {
        _XUIOBJ* found = Xui::XuiFindChildAll(outer, id, cls);
        if (!found)
            TRACE_ALWAYS("ISDragAndDrop: the popup has no \"%s\"", id);
        return found ? XuiGetOuter(found) : nullptr;
    };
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
    mAnswers = mQuestion.GetShufftedAnswerList();
    if (mAnswers.size() < kDropCount)
        TRACE_ALWAYS("Drag And Drop Miss Answer List for Level %d, Question %s\n",
                     mCurricula ? static_cast<int>(mCurricula->mCurLevel) : 0, mQuestion.mCartText.c_str());
    auto answer = mAnswers.begin();
    std::string word;
    for (_XUIOBJ* text : mDropTexts) {
        if (answer != mAnswers.end())
            word = (answer++)->mWord;
        if (ISDragAndDropContainer* container = Container(text))
            container->SetText("Cart_", word, "Drop_BG");
    }
    if (!PlayOwnTimeline("StartQuestion", "EndStartQuestion"))
        transEnd(static_cast<unsigned>(mNextAction));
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
    const bool right = word && mQuestion.IsCaAnswer(word->mWord);
    const DADTextBgColor color = right ? DADTextBgColor_White : DADTextBgColor_Red;
    if (cart)
        cart->SetTextAppearance(DADSubTextPos_0, color, DADTextBgStyle_2);
    ISDragAndDropContainer* caughtText = word ? Container(mDropTexts[mCaughtAnswer]) : nullptr;
    if (caughtText) {
        const std::string& text = mQuestion.mCartText;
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
    GLPort::tglPushMulAlpha(element->m_Opacity);
    XUIMessageRender data;
    XUIMessage message;
    XuiMessageRender(&message, &data, render ? render->hDC : nullptr, 0xFFFFFFFFu, ca->m_BlendMode);
    const XUIRESULT hr = XuiInvokeRender(mCA, &message);
    GLPort::tglPopAlpha();
    return hr;
}

void ISDragAndDrop::PushDown()
{
    mState = DDS_Finish;
    StopPlayingSequence();
    StopMusic();
    if (_XUIOBJ* page = ISCore_CurrentScene(NavID_Book)) {
        Xui::XuiElementPlayTimelineB(page, "EndPage1", "EndPage1", 0, 1);
        XuiElementStopTimeline(page, 1);
    }
    Xui::XuiMessageBox_Close(XuiGetOuter(m_hObj));
    ISUI_ShowActivityMenu(0, AM_Auto);
    ISUI_ShowMenu(1);
}

}  // namespace IStage

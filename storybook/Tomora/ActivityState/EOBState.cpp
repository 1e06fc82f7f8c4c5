/*
 * Runs a timed quiz on the page's own controls, with one right and two wrong words per question.
 * Updates advance the clock, play the intro and outro and ask the prompt after a pause; most other
 * moves come from stateChangedCallback, where the tag given to a cue tells which sound has
 * stopped. A press enters the respond state, and the end of its sound leads back to the question
 * or to a new one. The clock running out leads to the outro, whose end asks for the interacting
 * page state. mActivityData is set only while the quiz runs, and callbacks are ignored without it.
 */
#include "Tomora/ActivityState/EOBState.h"
#include "Tomora/ActivityState/ActivityCues.h"

#include "BaseFramework/Logging.h"
#include "GEBase/trace.h"
#include "IStage/ISCastTo.h"
#include "IStage/ISCore.h"
#include "IStage/ISEOBAnswer.h"
#include "IStage/ISSndSequencer.h"
#include "Tomora/MusicAndAmbient.h"
#include "Tomora/QzEngine.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiMessage.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace Tomora {

namespace {

using namespace ActivityCues;
// Returned by playSeq when an earlier voice is still playing; callers compare it only with this
// constant.
const int kRefused = static_cast<int>(0x80004005);
// Silence before the prompt is asked, and between its repeats while waiting.
const int kPromptDelayMs = 1000;
const int kPromptRepeatMs = 10000;
// Wrong answers after which the next question comes.
const int kMaxWrongAnswers = 3;
// The test is "greater than", so the 10000th right answer is the first to mark the quiz as done.
const int kQuizDoneCount = 9999;

void SetShow(_XUIOBJ* object, int show)
{
    if (object)
        XuiElementSetShow(object, show);
}

IStage::ISEOBAnswer* AnswerOf(_XUIOBJ* control) { return IStage::ISCastTo<IStage::ISEOBAnswer>(control); }

} // namespace

EOBState::~EOBState()
{
    // The sequencer must not call back into a destroyed state.
    if (mVoiceId)
        ISSnd_StopSequenceByInstId(mVoiceId, 0);
    if (mMusicId)
        ISSnd_StopSequenceByInstId(mMusicId, 0);
}

// Ids are dropped here without stopping their sounds, so a sound must have been stopped before, as
// onExit does.
void EOBState::reset()
{
    mInnerState = eEOB_Intro;
    mTimeLeft = kQuizTimeMs;
    mIdleTime = 0;
    mMusicName.clear();
    mIntroList.clear();
    mOutroList.clear();
    mVoiceId = 0;
    mMusicId = 0;
    mRightCount = 0;
    mWrongCount = 0;
    mQuizDone = false;
    mCanTouch = false;
    mActivityData = nullptr;
    mQuestionItem = QuestionItem_EOB();
    mCurPrompt.clear();
    mWaReactions.clear();
    mCurCa = WordWrapper();
    mCurWaList.clear();
    mTimeLabel = mPressWrong = mPressRight = nullptr;
    for (int k = 0; k < kAnswerCount; ++k)
        mAnswerControls[k] = mClouds[k] = nullptr;
}

void EOBState::onEnter()
{
    mTimeUp = false;
    // Comes before the curriculum is sought: if none is found, the control pointers are null and
    // onExit has nothing to restore.
    reset();
    CurriculaBase* curriculum = enterOwnCurriculum<Curricular_EOB>("EOBState", "end-of-book");
    if (!curriculum)
        return;
    mActivityData = curriculum;
    initXuiControl();
    ISUI_ShowMenu(0);
    ISUI_ShowActivityMenu(1, AM_Top);
    ISUI_EnableActivityReplay(0);
    for (_XUIOBJ* control : mAnswerControls)
        if (IStage::ISEOBAnswer* answer = AnswerOf(control))
            answer->m_SigPressed.connect(sigc::mem_fun(*this, &EOBState::onAnswer));
    beginCurricula();
}

void EOBState::initXuiControl()
{
    _XUIOBJ* scene = QzEngine::instance().curISScene();
    if (!scene) {
        TRACE_ALWAYS("EOBState: no page scene; the quiz shows nothing");
        return;
    }
    auto find = [scene](const char* name) {
        _XUIOBJ* found = Xui::XuiFindChildAll(scene, name, nullptr);
        if (!found)
            TRACE_ALWAYS("EOBState: the page scene has no \"%s\"", name);
        return found;
    };
    mTimeLabel = find("ActivityTime");
    for (int k = 0; k < kAnswerCount; ++k) {
        char name[32];
        snprintf(name, sizeof name, "XuiControl%d", k);
        mAnswerControls[k] = find(name);
        // The home position is read at each entry. setButtonsText shifts the controls, so onExit
        // must put them back, or the shifts would add up over visits.
        XUIVector position = {0.0f, 0.0f, 0.0f};
        if (mAnswerControls[k])
            XuiElementGetPosition(mAnswerControls[k], &position);
        mHomePositions[k][0] = position.x;
        mHomePositions[k][1] = position.y;
        mHomePositions[k][2] = position.z;
        snprintf(name, sizeof name, "Cloud%d", k);
        mClouds[k] = find(name);
    }
    mPressRight = find("PressRight");
    mPressWrong = find("PressWrong");
    for (_XUIOBJ* cloud : mClouds)
        SetShow(cloud, 1);
    SetShow(mPressRight, 1);
    SetShow(mPressWrong, 1);
    SetShow(mTimeLabel, 1);
    setTimerText();
}

void EOBState::beginCurricula()
{
    mActivityData->BeginCurricula();
    if (const CurricularHeader* found = mActivityData->GetCurricularHeader()) {
        const CurricularHeader header = *found;
        // The names are copied because playNextOf removes each one as it plays it.
        mIntroList.insert(mIntroList.end(), header.mIntro.begin(), header.mIntro.end());
        mOutroList.insert(mOutroList.end(), header.mOutro.begin(), header.mOutro.end());
        mMusicName = header.mMusic;
    }
    playMusic();
    doInitQuestion();
    // Answers stay locked until the first prompt has been heard.
    setTouchButton(false);
}

void EOBState::endCurricula()
{
    if (mActivityData)
        mActivityData->EndCurricula();
    // Cleared before the music stops: the stop notice would otherwise pass the check in
    // stateChangedCallback and start the music again.
    mActivityData = nullptr;
    stopMusic();
}

void EOBState::getQuestion()
{
    // Blanked first, so that a failed fetch leaves empty words, which setButtonsText detects, and
    // not the previous question.
    mQuestionItem = QuestionItem_EOB();
    if (mActivityData)
        mActivityData->GetQuestion(&mQuestionItem);
    mCurPrompt = mQuestionItem.mPrompt;
    mCurCa = {mQuestionItem.mCaText, mQuestionItem.mCaSequence};
    mCurWaList = mQuestionItem.mWaList;
}

void EOBState::doInitQuestion()
{
    getQuestion();
    setButtonsText();
}

void EOBState::setButtonsText()
{
    // The reader leaves out questions without three words; a round left
    // without any question shows none.
    if (mCurCa.mWord.empty() || mCurWaList.size() < 2) {
        TRACE_ALWAYS("EOBState: the current question has no three answers to show");
        return;
    }
    std::string texts[kAnswerCount] = {mCurCa.mWord, mCurWaList.front().mWord, std::next(mCurWaList.begin())->mWord};
    // Shuffles in place: word 1 changes with one of 0 to 1, then word 2 with one of 0 to 2. The
    // right word's place is not kept, since checkAnswer compares texts.
    for (int i = 1; i < kAnswerCount; ++i)
        std::swap(texts[i], texts[static_cast<unsigned>(rand()) % static_cast<unsigned>(i + 1)]);
    for (int k = 0; k < kAnswerCount; ++k) {
        IStage::ISEOBAnswer* answer = AnswerOf(mAnswerControls[k]);
        if (!answer)
            continue;
        answer->SetText(texts[k], "");
        const tMath::tVector<float, 4> bounds = answer->GetBounds();
        const size_t n = texts[k].size();
        // Short words sit nearer the middle of the cloud.
        float steps = 0.0f;
        if (n <= 2)
            steps = 2.0f;
        else if (n == 3)
            steps = 1.5f;
        else if (n == 4)
            steps = 0.5f;
        // The control's width shared among the word's bytes. With a width of 120, "cat" gives 40
        // and moves 1.5 * 40 = 60 to the right; five or more bytes do not move. An empty text must
        // not divide by zero.
        const float step = n ? (bounds[2] - bounds[0]) / static_cast<float>(n) : 0.0f;
        // Counted from the home position, so the shift of the previous question does not add to
        // this one.
        const XUIVector position = {mHomePositions[k][0] + steps * step, mHomePositions[k][1], mHomePositions[k][2]};
        XuiElementSetPosition(mAnswerControls[k], &position);
        SetShow(mAnswerControls[k], 1);
    }
}

// Switches the answers and the HUD's replay together and records the setting in mCanTouch;
// disableButtons touches the controls alone.
void EOBState::setTouchButton(bool touch)
{
    ISUI_EnableActivityReplay(touch ? 1 : 0);
    mCanTouch = touch;
    for (_XUIOBJ* control : mAnswerControls)
        if (control)
            XuiControlSetEnable(control, touch ? 1 : 0);
}

void EOBState::disableButtons()
{
    for (_XUIOBJ* control : mAnswerControls)
        if (control)
            XuiControlSetEnable(control, 0);
}

void EOBState::setTimerText()
{
    if (!mTimeLabel)
        return;
    char text[8] = "00";
    // Whole seconds, rounded down: 42700 ms shows 42, and the last 999 ms show 00.
    if (mTimeLeft > 0)
        snprintf(text, sizeof text, "%02d", (mTimeLeft / 1000) % 60);
    XUIMessageSourceText source = {text};
    XuiSendMessageData(XuiGetOuter(XuiGetOuter(mTimeLabel)), XM_SET_SOURCE_DATA_TEXT, &source, sizeof(source));
}

void EOBState::updateTime(int ms)
{
    // The clock stands still during the intro and the outro.
    if (mInnerState != eEOB_Question && mInnerState != eEOB_WaitAnswer && mInnerState != eEOB_Respond)
        return;
    mTimeLeft -= ms;
    setTimerText();
    if (mTimeLeft > 0)
        return;
    disableButtons();
    stopVoice();
    // Remembered until the outro ends, when doChangeState reports the activity as finished.
    mTimeUp = true;
    doChangeState(eEOB_Outro);
}

void EOBState::onUpdate(const int& ms)
{
    if (!mActivityData)
        return;
    // Comes before the switch, so that when time runs out the outro starts in the same update.
    updateTime(ms);
    switch (mInnerState) {
    case eEOB_Intro: doIntro(); break;
    case eEOB_Question: doQuestion(ms); break;
    case eEOB_WaitAnswer: doWaitAnswer(ms); break;
    case eEOB_Outro: doOutro(); break;
    default: break;
    }
}

unsigned EOBState::play(const std::string& name, unsigned tag, int type)
{
    // The tag travels as the user value and comes back in stateChangedCallback.
    ISSndSeqPlayParam param = {name.c_str(), tag, type, kActivityPackage, 0, nullptr, 1};
    ISSndSeqNotifyDelegates delegates;
    delegates.stateDelegate.bind(this, &EOBState::stateChangedCallback);
    unsigned id = 0;
    ISSnd_PlaySequenceEx(&param, &delegates, &id);
    return id;
}

void EOBState::stopVoice()
{
    if (mVoiceId)
        ISSnd_StopSequenceByInstId(mVoiceId, 0);
}

// One voice at a time: a cue is refused, not queued, while another plays. The return value tells
// only this.
int EOBState::playSeq(const std::string& name, unsigned tag)
{
    if (mVoiceId && ISSnd_IsSequencePlayingByInstId(mVoiceId))
        return kRefused;
    mVoiceId = play(name, tag, kPlayTypeAuto);
    return 0;
}

void EOBState::playMusic()
{
    // The book's own music must give way; stopMusic brings the ambient sound back.
    if (MusicAndAmbient* player = QzEngine::instance().getMusicAndAmbient())
        player->stop();
    mMusicId = 0;
    if (!mMusicName.empty())
        mMusicId = play(mMusicName, kTagMusic, kPlayTypeMusic);
}

void EOBState::stopMusic()
{
    if (mMusicId)
        ISSnd_StopSequenceByInstId(mMusicId, 0);
    mMusicId = 0;
    if (MusicAndAmbient* player = QzEngine::instance().getMusicAndAmbient())
        player->playAmbient();
}

void EOBState::doIntro() { playNextOf(mIntroList, kTagIntro); }

void EOBState::doOutro() { playNextOf(mOutroList, kTagOutro); }

// Plays one name per call and does nothing while a voice is heard, so both updates and the
// sound-end callback may call it. An empty list moves the quiz on at once.
void EOBState::playNextOf(std::list<std::string>& list, unsigned tag)
{
    if (mVoiceId && ISSnd_IsSequencePlayingByInstId(mVoiceId))
        return;
    if (list.empty()) {
        doChangeState(eEOB_Next);
        return;
    }
    const std::string name = list.front();
    list.pop_front();
    mVoiceId = play(name, tag, kPlayTypeAuto);
}

void EOBState::doQuestion(int ms)
{
    // Time spent on a voice does not count towards the pause.
    if (mVoiceId && ISSnd_IsSequencePlayingByInstId(mVoiceId))
        return;
    mIdleTime += ms;
    // More than 1000 ms must pass: with updates of 16 ms the prompt comes on the 63rd, at 1008 ms.
    // Its end then opens the answers.
    if (mIdleTime > kPromptDelayMs) {
        mIdleTime = 0;
        playSeq(mCurPrompt, kTagPrompt);
    }
}

void EOBState::doWaitAnswer(int ms)
{
    mIdleTime += ms;
    // The end of the repeated prompt sets the idle time to zero again, so the next wait is counted
    // from there.
    if (mIdleTime > kPromptRepeatMs) {
        mIdleTime = 0;
        playSeq(mCurPrompt, kTagPromptAgain);
    }
}

// eEOB_Next is no state of its own but asks for the one that follows the current state; other
// values are set directly.
void EOBState::doChangeState(eEOBState state)
{
    if (state != eEOB_Next) {
        mInnerState = state;
        return;
    }
    switch (mInnerState) {
    case eEOB_Intro: mInnerState = eEOB_Question; break;
    case eEOB_Question: mInnerState = eEOB_WaitAnswer; break;
    case eEOB_WaitAnswer: mInnerState = eEOB_Question; break;
    case eEOB_Respond:
        if (mQuizDone) {
            mInnerState = eEOB_Outro;
        } else {
            // Zero means that gotoNextQuestion has moved on, so a new question is loaded. After a
            // wrong answer the count is above zero and the same question stays.
            if (mWrongCount == 0)
                doInitQuestion();
            mInnerState = eEOB_Question;
        }
        break;
    case eEOB_Outro:
        // An activity that ends without the clock having run out is not reported as finished here.
        if (mTimeUp && mActivityData)
            mActivityData->NotifyActivityFinish();
        QzEngine::instance().switchTo(ESS_Interacting);
        break;
    default: break;
    }
}

void EOBState::onAnswer(_XUIOBJ* control)
{
    // The count does not include this press yet. With 0 or 1 earlier mistakes the child may press
    // again at once; with 2 this is the last try, and the buttons are locked.
    setTouchButton(mWrongCount <= 1);
    // A new press drops the spoken reaction still waiting from the one before.
    mWaReactions.clear();
    int k = 0;
    while (k < kAnswerCount && mAnswerControls[k] != control)
        ++k;
    if (k == kAnswerCount)
        return;
    // Must come before checkAnswer, which may ask for eEOB_Next itself and needs the respond state
    // as its starting point.
    doChangeState(eEOB_Respond);
    const IStage::ISEOBAnswer* answer = AnswerOf(control);
    if (checkAnswer(answer ? answer->m_Text : std::string()))
        playCloudRange(k, "Right", "EndRight");
    else
        playCloudRange(k, "Wrong", "EndWrong");
}

void EOBState::playCloudRange(int k, const char* range, const char* end)
{
    if (mClouds[k])
        XuiControlPlayVisualRange(mClouds[k], range, range, end);
}

bool EOBState::checkAnswer(const std::string& text)
{
    // Undoes the replay that setTouchButton may just have switched on in onAnswer.
    ISUI_EnableActivityReplay(0);
    stopVoice();
    if (text == mCurCa.mWord) {
        mActivityData->MarkCurrentQuestionComplete(EAS_Correct);
        doRightAnswerRespond();
        return true;
    }
    // The position in the list is passed on to find the wrong word's own reaction.
    int i = 0;
    for (const WordWrapper& wrong : mCurWaList) {
        if (text == wrong.mWord) {
            mActivityData->MarkCurrentQuestionComplete(EAS_Wrong);
            doWrongAnswerRespond(i);
            return false;
        }
        ++i;
    }
    return false;
}

void EOBState::gotoNextQuestion()
{
    // This zero also tells doChangeState to load a new question when the respond state ends.
    mWrongCount = 0;
    if (mActivityData->IsRoundFinished())
        mActivityData->StepToNextRound();
    mActivityData->StepToNextQuestion();
    disableButtons();
}

void EOBState::doRightAnswerRespond()
{
    // Only the curriculum moves on here. mCurCa still holds the answered question, whose sound is
    // played below.
    gotoNextQuestion();
    if (++mRightCount > kQuizDoneCount)
        mQuizDone = true;
    if (mCurCa.mSequence.empty())
        return;
    if (playSeq(mCurCa.mSequence, kTagRight) == kRefused) {
        mIdleTime = 0;
        doChangeState(eEOB_Next);
        setTouchButton(false);
    }
}

// The index must be a valid position in mCurWaList, as checkAnswer ensures.
void EOBState::doWrongAnswerRespond(int index)
{
    ++mWrongCount;
    const CurricularHeader* header = mActivityData->GetCurricularHeader();
    const int result = playSeq(header ? header->mWrongSfx : std::string(), kTagWrong);
    // The first and second mistakes queue the word's reaction behind the effect. The third queues
    // none, so the end of the effect goes straight to the next question.
    if (mWrongCount < kMaxWrongAnswers) {
        auto wrong = std::next(mCurWaList.begin(), index);
        mWaReactions.push_back(wrong->mSequence);
    }
    if (result == kRefused) {
        mIdleTime = 0;
        gotoNextQuestion();
        doChangeState(eEOB_Question);
    }
}

void EOBState::markCurriculaComplete() { mWrongCount = 0; }

bool EOBState::isReplay() const { return mWrongCount != 0; }

bool EOBState::isCanTouchButton() const { return mCanTouch; }

bool EOBState::gotoReplay() { return replay(); }

bool EOBState::gotoTerminate() { return terminate(); }

void EOBState::stateChangedCallback(const ISSequencerStateChanged& change)
{
    // A stop that arrives after endCurricula is ignored.
    if (change.newState != IStage::ISSequencer::eSS_Stopped || !mActivityData)
        return;
    switch (change.userValue) {
    case kTagIntro:
        if (!mIntroList.empty())
            doIntro();
        else
            doChangeState(eEOB_Next);
        break;
    case kTagOutro:
        if (!mOutroList.empty())
            doOutro();
        else
            doChangeState(eEOB_Next);
        break;
    case kTagPrompt:
        doChangeState(eEOB_Next);
        setTouchButton(true);
        break;
    case kTagWrong:
        mIdleTime = 0;
        if (!mWaReactions.empty()) {
            const std::string name = mWaReactions.front();
            mWaReactions.pop_front();
            // Keeps the same tag, so its end returns to this case with the queue empty and falls
            // through to the steps below.
            mVoiceId = play(name, kTagWrong, kPlayTypeAuto);
            break;
        }
        // The third mistake: the clouds go back to normal and a new question is loaded.
        if (mWrongCount >= kMaxWrongAnswers) {
            for (int k = 0; k < kAnswerCount; ++k)
                playCloudRange(k, "Normal", "EndNormal");
            gotoNextQuestion();
            doInitQuestion();
        }
        // Named directly: after the third mistake the count is zero again, and eEOB_Next would
        // load the question a second time.
        doChangeState(eEOB_Question);
        break;
    case kTagPromptAgain: mIdleTime = 0; break;
    // A music that stops while the quiz runs is started again, which makes it loop.
    case kTagMusic: playMusic(); break;
    case kTagRight:
        mIdleTime = 0;
        doChangeState(eEOB_Next);
        // The new question stays locked until its prompt has been heard.
        setTouchButton(false);
        break;
    default: break;
    }
}

bool EOBState::replay()
{
    if (mInnerState != eEOB_Question && mInnerState != eEOB_WaitAnswer)
        return false;
    stopVoice();
    // This tag has no case in stateChangedCallback, so the end of the replayed prompt changes no
    // state; the waiting state is set below instead.
    playSeq(mCurPrompt, kTagPromptReplay);
    mIdleTime = 0;
    mInnerState = eEOB_WaitAnswer;
    return true;
}

bool EOBState::terminate()
{
    ISCore_LogSetActivityExitReason(AER_Terminated);
    // A quiz ended from the HUD must not count as finished by the clock.
    mTimeUp = false;
    return leaveToInteracting();
}

void EOBState::onExit()
{
    notify_callbacks();
    stopVoice();
    mVoiceId = 0;
    for (int k = 0; k < kAnswerCount; ++k) {
        _XUIOBJ* control = mAnswerControls[k];
        if (!control)
            continue;
        SetShow(control, 0);
        const XUIVector home = {mHomePositions[k][0], mHomePositions[k][1], mHomePositions[k][2]};
        XuiElementSetPosition(control, &home);
        // onEnter connects onAnswer at each entry; a connection left behind would answer one press
        // twice.
        if (IStage::ISEOBAnswer* answer = AnswerOf(control))
            answer->m_SigPressed.clear();
    }
    SetShow(mTimeLabel, 0);
    // Only an entry that found its curriculum has changed the menus and started music.
    if (mActivityData) {
        ISUI_ShowActivityMenu(0, AM_Auto);
        endCurricula();
        ISUI_ShowMenu(1);
    }
}

} // namespace Tomora

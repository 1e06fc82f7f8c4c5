/*
 * Runs the word-building activity as a chain of phases: learning, intro, question, waiting for an
 * answer and outro. onUpdate drives the current phase, while the sequencer's stop notifications,
 * told apart by their tag, move the sound chains and phases on. A confirmed answer is read back
 * from the visuals on the board and starts a chain of reaction sequences, whose end either repeats
 * the question or steps to the next one. mActivityData is the common gate: while it is null,
 * updates and notifications do nothing. onEnter must look up the scene's elements before the first
 * phase starts, and onExit undoes the menus, sounds and button connection.
 */
#include "Tomora/ActivityState/WordBuildState.h"
#include "Tomora/ActivityState/ActivityCues.h"

#include "BaseFramework/Logging.h"
#include "GEBase/trace.h"
#include "IStage/ISAnimation.h"
#include "IStage/ISButton.h"
#include "IStage/ISCastTo.h"
#include "IStage/ISCore.h"
#include "IStage/ISAnim.h"
#include "IStage/ISSndSequencer.h"
#include "IStage/ISWordBuildItem.h"
#include "Tomora/MusicAndAmbient.h"
#include "Tomora/QzEngine.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiTimeline.h"

#include <algorithm>
#include <cstdio>

namespace Tomora {

// The step counters are static, so they are shared by all instances and survive an exit; reset()
// has to clear them.
int WordBuildState::sCaStep = 0;
int WordBuildState::sWaStep = 0;

namespace {

using namespace ActivityCues;
const int kIntroPauseMs = 4000;
const int kPromptDelayMs = 1000;
const int kReminderMs = 10000;
// The third wrong answer to a question moves on to the next one.
const int kMaxWrongAnswers = 3;

// The small helpers below accept null, because an element the page scene lacks stays null in the
// member arrays.
void SetShow(_XUIOBJ* element, int show)
{
    if (element)
        XuiElementSetShow(element, show);
}

void SetEnable(_XUIOBJ* element, int enable)
{
    if (element)
        XuiControlSetEnable(element, enable);
}

void SetRole(_XUIOBJ* element, int role)
{
    if (IStage::ISWordBuildItem* item = IStage::ISCastTo<IStage::ISWordBuildItem>(element))
        item->m_Role = role;
}

void UnDock(_XUIOBJ* element)
{
    if (IStage::ISWordBuildItem* item = IStage::ISCastTo<IStage::ISWordBuildItem>(element))
        item->UnDock();
}

void PlayRange(_XUIOBJ* element, const char* range, const char* end)
{
    if (element)
        XuiControlPlayVisualRange(element, range, range, end);
}

// The visual name shown by the element; empty without one.
std::string VisualNameOf(_XUIOBJ* element)
{
    const Xui::XuiControl* control = element ? Xui::XuiControlFromHandle(element) : nullptr;
    return control && control->m_Visual != XUI_NO_VISUAL ? control->m_Visual : std::string();
}

bool HasVisual(_XUIOBJ* element)
{
    const Xui::XuiControl* control = element ? Xui::XuiControlFromHandle(element) : nullptr;
    return control && control->m_hVisual;
}

void SetVisualName(_XUIOBJ* element, const char* name)
{
    if (element)
        Xui::XuiControlSetVisual(element, name);
}

// The first index a row of k items starts at, centred on five places.
int BeginOf(size_t k) { return k <= 5 ? int((5 - k + 1) / 2) : 0; }

} // namespace

WordBuildState::WordBuildState() { reset(); }

WordBuildState::~WordBuildState()
{
    // The sequencer must not call back into a destroyed state.
    stopVoice();
    if (mMusicId)
        ISSnd_StopSequenceByInstId(mMusicId, 0);
}

// Ids and element pointers are dropped here without stopping or hiding anything, so sounds and
// visuals of an earlier run have to be ended by onExit first.
void WordBuildState::reset()
{
    mInnerState = WBS_Learning;
    mIdleTime = 0;
    mIntroDelay = kIntroPauseMs;
    mMusicName.clear();
    mIntroList.clear();
    mLearningList.clear();
    mOutroList.clear();
    mPlayList.clear();
    mVoiceId = 0;
    mMusicId = 0;
    mConfirmButton = nullptr;
    mWrongCount = 0;
    mRoundOver = false;
    mActivityData = nullptr;
    std::fill(std::begin(mLetters), std::end(mLetters), nullptr);
    std::fill(std::begin(mBlanks), std::end(mBlanks), nullptr);
    std::fill(std::begin(mDoubleLetters), std::end(mDoubleLetters), nullptr);
    std::fill(std::begin(mDoubleBlanks), std::end(mDoubleBlanks), nullptr);
    std::fill(std::begin(mFrames), std::end(mFrames), nullptr);
    std::fill(std::begin(mFireworks), std::end(mFireworks), nullptr);
    mLetterFrame = mPictureFrame = mPictureContext = mPictureFireWorks = nullptr;
    mLetterBegin = 0;
    mBlankBegin = 0;
    // A chain left midway by an earlier run starts again at its first step.
    sCaStep = 0;
    sWaStep = 0;
    mCaReactions.clear();
    mWaReactions.clear();
}

void WordBuildState::onEnter()
{
    reset();
    CurriculaBase* curriculum = enterOwnCurriculum<Curricular_WordBuilder>("WordBuildState", "word-builder");
    if (!curriculum)
        return;
    clearAll();
    ISUI_ShowMenu(0);
    ISUI_ShowActivityMenu(1, AM_Top);
    ISUI_EnableActivityReplay(0);
    initXuiResource();
    // Set only after the elements are found; from here on updates and notifications are acted on.
    mActivityData = curriculum;
    beginCurricula();
}

void WordBuildState::beginCurricula()
{
    // Without a header the lists and the music name stay empty as reset() left them, and the
    // phases run on their timelines alone.
    mActivityData->BeginCurricula();
    if (const CurricularHeader* found = mActivityData->GetCurricularHeader()) {
        const CurricularHeader header = *found;
        mIntroList.assign(header.mIntro.begin(), header.mIntro.end());
        mLearningList.assign(header.mLearning.begin(), header.mLearning.end());
        mOutroList.assign(header.mOutro.begin(), header.mOutro.end());
        mMusicName = header.mMusic;
    }
    playMusic();
    onEnterLearning();
}

void WordBuildState::endCurricula()
{
    if (mActivityData)
        mActivityData->EndCurricula();
    // Cleared before the music is stopped: stateChangedCallback ignores notifications without
    // activity data, so this stop does not restart the music through kTagMusic.
    mActivityData = nullptr;
    stopMusic();
}

// Sound

void WordBuildState::playMusic()
{
    if (MusicAndAmbient* player = QzEngine::instance().getMusicAndAmbient())
        player->stop();
    mMusicId = 0;
    ISSndSeqPlayParam param = {mMusicName.c_str(), kTagMusic, kPlayTypeMusic, kActivityPackage, 0, nullptr, 1};
    ISSndSeqNotifyDelegates delegates;
    delegates.stateDelegate.bind(this, &WordBuildState::stateChangedCallback);
    // Music that cannot play stays off: a retry would fail the same way.
    ISSnd_PlaySequenceEx(&param, &delegates, &mMusicId);
}

void WordBuildState::stopMusic()
{
    if (mMusicId)
        ISSnd_StopSequenceByInstId(mMusicId, 0);
    mMusicId = 0;
    if (MusicAndAmbient* player = QzEngine::instance().getMusicAndAmbient())
        player->playAmbient();
}

// An id of 0 means that no voice was started and counts as silence.
bool WordBuildState::voicePlaying() const { return mVoiceId && ISSnd_IsSequencePlayingByInstId(mVoiceId); }

void WordBuildState::stopVoice()
{
    if (mVoiceId)
        ISSnd_StopSequenceByInstId(mVoiceId, 0);
}

// One voice at a time: a request made while another voice plays is dropped, not queued, so callers
// test voicePlaying() or call stopVoice() first. When the sequence cannot play, sequenceStopped()
// runs inside this call, so the phase, lists and counters may have changed on return.
void WordBuildState::playSeq(const std::string& name, unsigned tag)
{
    if (voicePlaying())
        return;
    // Cleared first, so that a value of 0 after the play call shows that nothing started.
    mVoiceId = 0;
    ISSndSeqPlayParam param = {name.c_str(), tag, kPlayTypeAuto, kActivityPackage, 0, nullptr, 1};
    ISSndSeqNotifyDelegates delegates;
    delegates.stateDelegate.bind(this, &WordBuildState::stateChangedCallback);
    ISSnd_PlaySequenceEx(&param, &delegates, &mVoiceId);
    // A sequence that cannot play (an empty optional hint, an unknown name)
    // never sends its stop: it counts as stopped at once, so that the chain
    // or the question goes on.
    if (!mVoiceId)
        sequenceStopped(tag);
}

void WordBuildState::stateChangedCallback(const ISSequencerStateChanged& changed)
{
    if (changed.newState != IStage::ISSequencer::eSS_Stopped || !mActivityData)
        return;
    // userValue is the tag given at play time, which tells which chain the stopped sequence
    // belongs to.
    sequenceStopped(changed.userValue);
}

void WordBuildState::sequenceStopped(unsigned tag)
{
    switch (tag) {
    case kTagMusic: playMusic(); break;
    case kTagOutro:
        if (!mOutroList.empty())
            doOutro();
        else
            doChangeState(WBS_Next);
        break;
    case kTagPrompt: doChangeState(WBS_Next); break;
    case kTagCorrect: doCA(); break;
    case kTagWrong: doWA(); break;
    // The idle time also ran while the reminder was playing; restarting it here gives the child
    // the full ten seconds after its end.
    case kTagReminder: mIdleTime = 0; break;
    default: break;
    }
}

// Phases

void WordBuildState::onUpdate(const int& ms)
{
    if (!mActivityData)
        return;
    switch (mInnerState) {
    case WBS_Learning: doLearning(); break;
    case WBS_Intro: doIntro(ms); break;
    case WBS_Question: doQuestion(ms); break;
    case WBS_WaitAnswer: doWaitAnswer(ms); break;
    case WBS_Outro: doOutro(); break;
    default: break;
    }
}

// Both names are formats with one %d for the current level: at level 2 "Level%d_1" gives
// "Level2_1". The buffers hold 32 characters with the terminator, and snprintf cuts anything
// longer.
void WordBuildState::playLevelTimeline(const char* from, const char* to)
{
    _XUIOBJ* scene = QzEngine::instance().curISScene();
    if (!scene || !mActivityData)
        return;
    char start[32];
    char end[32];
    snprintf(start, sizeof start, from, int(mActivityData->mCurLevel));
    snprintf(end, sizeof end, to, int(mActivityData->mCurLevel));
    Xui::XuiElementPlayTimelineB(scene, start, end, 0, 1);
}

void WordBuildState::onEnterLearning()
{
    clearSlot(0);
    mPlayList = mLearningList;
    playLevelTimeline("Level%d", "EndLevel%d");
}

// Starts at most one voice per update from the play list. The phase goes on through slot 0, which
// collects the end of the timeline and the end of the sequences.
void WordBuildState::doLearning()
{
    if (!voicePlaying() && !mPlayList.empty()) {
        const std::string name = mPlayList.front();
        mPlayList.pop_front();
        playSeq(name, kTagLearning);
    }
    if (mInnerState != WBS_Learning || !ISSpread_TimelineIsStopped(QzEngine::instance().curISScene(), -1))
        return;
    transEnd(0);
    // The phase is tested again because it may have changed during transEnd(); the old slot must
    // not be reported for a phase that is over.
    if (mInnerState == WBS_Learning && mPlayList.empty())
        seqStop(0);
}

void WordBuildState::onEnterIntro()
{
    clearSlot(1);
    mPlayList = mIntroList;
    mIntroDelay = kIntroPauseMs;
}

// The voices start at once, while the level's second timeline waits for the pause: at 20 ms per
// update it starts on the 200th, when 4000 has run down to 0. The countdown is skipped afterwards,
// so the timeline starts once.
void WordBuildState::doIntro(int ms)
{
    if (mIntroDelay > 0) {
        mIntroDelay -= ms;
        if (mIntroDelay <= 0)
            playLevelTimeline("Level%d_1", "EndLevel%d_1");
    }
    if (!voicePlaying() && !mPlayList.empty()) {
        const std::string name = mPlayList.front();
        mPlayList.pop_front();
        playSeq(name, kTagLearning);
    }
    // During the pause the scene may still be at rest from the learning phase, so a stopped
    // timeline means the end of the intro only once the pause is over.
    if (mInnerState != WBS_Intro || mIntroDelay > 0 ||
        !ISSpread_TimelineIsStopped(QzEngine::instance().curISScene(), -1))
        return;
    transEnd(1);
    if (mInnerState == WBS_Intro && mPlayList.empty() && !voicePlaying())
        seqStop(1);
}

// Slots 0 and 1 stand for learning and intro. The slot is cleared before the phase changes, so a
// later report cannot advance the phase a second time.
void WordBuildState::tryAction(unsigned id)
{
    if (!validSlot(id))
        return;
    if (done(id) && (id == 0 || id == 1)) {
        clearSlot(id);
        doChangeState(WBS_Next);
    }
}

void WordBuildState::onEnterQuestion()
{
    ISUI_EnableActivityReplay(1);
    playLevelTimeline("Level%d_2", "EndLevel%d_2");
}

// Waits for silence plus a little over one second, then plays the prompt. The prompt's stop, or
// its failure to play, leads to WBS_WaitAnswer through kTagPrompt.
void WordBuildState::doQuestion(const int& ms)
{
    if (voicePlaying())
        return;
    mIdleTime += ms;
    if (mIdleTime <= kPromptDelayMs)
        return;
    mIdleTime = 0;
    // After a wrong answer the same question stays, and doWA() has already laid out its tiles
    // again.
    if (!isReplay()) {
        getQuestion();
        setButtonsText();
    }
    playSeq(mCurPrompt, kTagPrompt);
}

void WordBuildState::doWaitAnswer(const int& ms)
{
    mIdleTime += ms;
    // Checked on each update, since tiles can be docked or taken away at any moment; the confirm
    // button follows the board.
    isFillAllBlank();
    if (mIdleTime > kReminderMs) {
        mIdleTime = 0;
        playSeq(mCurPrompt, kTagReminder);
    }
}

// Called both from the update and from the stop of each outro sequence. An unplayable name leads
// straight back here through playSeq(), and the recursion ends because each call first removes a
// name from the list.
void WordBuildState::doOutro()
{
    if (voicePlaying())
        return;
    if (!mOutroList.empty()) {
        const std::string name = mOutroList.front();
        mOutroList.pop_front();
        playSeq(name, kTagOutro);
    } else {
        doChangeState(WBS_Next);
    }
}

void WordBuildState::switchToInteracting(bool* held)
{
    QzEngine& engine = QzEngine::instance();
    // Read before the switch; the result tells the caller whether there was a state to go to.
    const bool has = engine.getState(ESS_Interacting) != nullptr;
    if (has)
        engine.switchTo(ESS_Interacting);
    if (held)
        *held = has;
}

// WBS_Next follows the fixed order and runs the entry code of intro and question. A phase named
// directly is only stored, without entry code.
void WordBuildState::doChangeState(eWordBuildState next)
{
    if (next != WBS_Next) {
        mInnerState = next;
        return;
    }
    switch (mInnerState) {
    case WBS_Learning:
        mInnerState = WBS_Intro;
        onEnterIntro();
        break;
    case WBS_Intro:
        mInnerState = WBS_Question;
        onEnterQuestion();
        break;
    // Going back from the answer to WBS_Question skips onEnterQuestion(), so the level's question
    // timeline is not played again for each question.
    case WBS_Question: mInnerState = WBS_WaitAnswer; break;
    case WBS_WaitAnswer: mInnerState = mRoundOver ? WBS_Outro : WBS_Question; break;
    case WBS_Outro: switchToInteracting(nullptr); break;
    default: break;
    }
}

void WordBuildState::getQuestion()
{
    // Starts from an empty item, so nothing of the previous question is left if there is no
    // activity data.
    mQuestionItem = QuestionItem_WordBuilder();
    if (mActivityData)
        mActivityData->GetQuestion(&mQuestionItem);
    mCurPrompt = mQuestionItem.mPrompt;
    mCurCaList = mQuestionItem.mCaList;
    mCurWaList = mQuestionItem.mWaList;
    mCurChoices = mQuestionItem.mChoices;
    mCurPattern = mQuestionItem.mQuestion;
    calculateBeginPos();
}

// Replaces the board's question only: mQuestionItem with its hints and effects, and the prompt,
// keep their values.
void WordBuildState::setQuestion(const std::string& pattern, const std::vector<std::string>& choices,
                                 const std::list<WordWrapper>& correct)
{
    mCurPattern = pattern;
    mCurChoices = choices;
    mCurCaList = correct;
    mCurWaList.clear();
    calculateBeginPos();
}

// Answers

void WordBuildState::onButton(IStage::ISButton*)
{
    // Presses during a voice are ignored. This also keeps a second press from starting another
    // reaction chain while one is being heard.
    if (voicePlaying() || mInnerState != WBS_WaitAnswer)
        return;
    checkAnswer(isDoubleWord() ? getDoubleWordAnswer() : getAnswer());
}

// Compares the answer with the accepted words, prepares the matching reaction list and starts its
// chain. The voice is stopped first because doCA() and doWA() return at once while one plays.
bool WordBuildState::checkAnswer(const std::string& answer)
{
    stopVoice();
    for (const WordWrapper& word : mCurCaList) {
        if (word.mWord == answer) {
            mCaReactions = {mQuestionItem.mCaHint, word.mSequence, mQuestionItem.mCaSfx};
            doCA();
            return true;
        }
    }
    // A count above zero also makes isReplay() true, which keeps the current question for the next
    // try.
    ++mWrongCount;
    mWaReactions = {mQuestionItem.mWaHint};
    for (const WordWrapper& word : mCurWaList) {
        if (word.mWord == answer) {
            mWaReactions.push_back(word.mSequence);
            break;
        }
    }
    // A listed wrong word gives three reactions (hint, word, effect), any other only two (hint,
    // effect).
    mWaReactions.push_back(mQuestionItem.mWaSfx);
    doWA();
    return false;
}

// One call plays one reaction; the stop of each sequence calls it again through kTagCorrect. With
// the hint the word takes its read form, with the word's own sequence come the picture animation
// and fireworks, and the effect has no visuals. The call that finds the list empty closes the
// question.
void WordBuildState::doCA()
{
    if (voicePlaying() || !mActivityData)
        return;
    if (!mCaReactions.empty()) {
        const std::string name = mCaReactions.front();
        mCaReactions.pop_front();
        // The name and the step are taken before playSeq(), which may call this method again
        // before it returns.
        const int step = sCaStep++;
        if (step == 0) {
            playWords();
        } else if (step == 1) {
            playCAAnimation();
            playFireWorks();
        }
        // The visuals go with the sequence they belong to; a sequence that
        // cannot play goes straight on to the next step.
        playSeq(name, kTagCorrect);
        return;
    }
    // The result is recorded before gotoNextQuestion() steps on, so it goes to the question that
    // was answered.
    mActivityData->MarkCurrentQuestionComplete(EAS_Correct);
    sCaStep = 0;
    gotoNextQuestion();
    setVisual(mPictureContext, "burfder");
    // The current lists still describe the answered question until getQuestion() runs, so the same
    // places are cleared that playFireWorks() lit.
    clearFireWorks();
    mIdleTime = 0;
    doChangeState(WBS_Next);
}

void WordBuildState::doWA()
{
    if (voicePlaying() || !mActivityData)
        return;
    if (!mWaReactions.empty()) {
        const std::string name = mWaReactions.front();
        mWaReactions.pop_front();
        // The error visuals go with the second reaction: the word's sequence if the wrong word is
        // listed, otherwise the effect.
        if (sWaStep++ == 1) {
            playWAAnimation();
            playError();
        }
        playSeq(name, kTagWrong);
        return;
    }
    mActivityData->MarkCurrentQuestionComplete(EAS_Wrong);
    sWaStep = 0;
    setVisual(mPictureContext, "burfder");
    clearError();
    // The first and second wrong answers only clear the board for another try; the third gives the
    // question up and sets the count back to 0, so that doQuestion() fetches a new one.
    if (mWrongCount >= kMaxWrongAnswers) {
        gotoNextQuestion();
        mWrongCount = 0;
    } else {
        resetLetterAndBlank();
    }
    setButtonsText();
    mIdleTime = 0;
    // The phase is named directly because a retry goes back to WBS_Question, and only a finished
    // round leads to the outro.
    doChangeState(mRoundOver ? WBS_Outro : WBS_Question);
}

void WordBuildState::gotoNextQuestion()
{
    markCurriculaComplete();
    // Asked before the step, while the answered question is still the current one. The flag is
    // only set here; reset() clears it on the next entry.
    if (mActivityData->IsRoundFinished())
        mRoundOver = true;
    mActivityData->StepToNextQuestion();
    resetLetterAndBlank();
}

// Does no more than clear the wrong-answer count, which makes isReplay() false and lets
// doQuestion() fetch a question.
void WordBuildState::markCurriculaComplete() { mWrongCount = 0; }

bool WordBuildState::isReplay() const { return mWrongCount != 0; }

// Restarts the current phase, not the whole activity. In the outro nothing is replayed and false
// is returned.
bool WordBuildState::replay()
{
    switch (mInnerState) {
    case WBS_Learning:
        stopVoice();
        onEnterLearning();
        return true;
    case WBS_Intro:
        stopVoice();
        onEnterIntro();
        return true;
    case WBS_Question:
    case WBS_WaitAnswer:
        // The old voice has to stop first, or playSeq() would drop the prompt. The question is
        // read again without stepping, so it stays the current one.
        stopVoice();
        getQuestion();
        setButtonsText();
        SetShow(mConfirmButton, 0);
        mInnerState = WBS_Question;
        mIdleTime = 0;
        playSeq(mCurPrompt, kTagPrompt);
        return true;
    default: return false;
    }
}

// During learning or intro this only skips ahead to the first question and returns false. In the
// later phases it leaves the page and returns whether the engine had an interacting state to
// switch to.
bool WordBuildState::terminate()
{
    if (mInnerState == WBS_Learning || mInnerState == WBS_Intro) {
        stopVoice();
        mInnerState = WBS_Question;
        onEnterQuestion();
        return false;
    }
    if (_XUIOBJ* scene = QzEngine::instance().curISScene()) {
        Xui::XuiElementPlayTimelineB(scene, "Page1", "EndPage1", 0, 1);
        XuiElementStopTimeline(scene, 1);
    }
    ISCore_LogSetActivityExitReason(AER_Terminated);
    bool held = false;
    switchToInteracting(&held);
    return held;
}

void WordBuildState::onExit()
{
    resetLetterAndBlank();
    notify_callbacks();
    stopVoice();
    mVoiceId = 0;
    for (_XUIOBJ* element : {mConfirmButton, mLetterFrame, mPictureFrame, mPictureContext})
        SetShow(element, 0);
    if (IStage::ISButton* button = IStage::ISCastTo<IStage::ISButton>(mConfirmButton))
        button->m_SigPressWithButton.clear();
    // Null when onEnter() found no curriculum. In that case the menus were never changed and no
    // music was started, so there is nothing to restore.
    if (mActivityData) {
        endCurricula();
        ISUI_ShowActivityMenu(0, AM_Auto);
        ISUI_ShowMenu(1);
    }
}

// Board

void WordBuildState::initXuiResource()
{
    _XUIOBJ* scene = QzEngine::instance().curISScene();
    if (!scene) {
        TRACE_ALWAYS("WordBuildState: no page scene; the board shows nothing");
        return;
    }
    auto find = [scene](const char* name, _XUICLASS* hClass) {
        _XUIOBJ* found = Xui::XuiFindChildAll(scene, name, hClass);
        return found ? XuiGetOuter(found) : nullptr;
    };
    auto findEach = [&](const char* format, _XUIOBJ** out, int count, _XUICLASS* hClass) {
        for (int i = 0; i < count; ++i) {
            char name[48];
            snprintf(name, sizeof name, format, i);
            out[i] = find(name, hClass);
        }
    };
    _XUICLASS* control = Xui::XuiControl::s_hClass;
    _XUICLASS* animation = IStage::ISAnimation::s_hClass;
    findEach("WordBuildLetter%d", mLetters, kLetters, control);
    findEach("WordBuildBlank%d", mBlanks, kBlanks, control);
    findEach("WordBuildLetter_double_%d", mDoubleLetters, kDoubleLetters, control);
    findEach("WordBuildBlank_double_%d", mDoubleBlanks, kDoubleBlanks, control);
    findEach("Frame%d", mFrames, kBlanks, animation);
    findEach("Fireworks%d", mFireworks, kBlanks, animation);
    mLetterFrame = find("Letter_Frame", animation);
    mPictureFrame = find("Picture_Frame", animation);
    mPictureContext = find("Picture_Context", animation);
    mPictureFireWorks = find("Picture_FireWorks", animation);
    mConfirmButton = find("WordBuildConfirm", IStage::ISButton::s_hClass);
    if (IStage::ISButton* button = IStage::ISCastTo<IStage::ISButton>(mConfirmButton))
        button->m_SigPressWithButton.connect(sigc::mem_fun(*this, &WordBuildState::onButton));
    else
        TRACE_ALWAYS("WordBuildState: the page scene has no \"WordBuildConfirm\" button");
    SetShow(mPictureFrame, 0);
    SetShow(mPictureContext, 0);
    SetShow(mLetterFrame, 1);
    SetShow(mConfirmButton, 0);
}

// One choice of two or more characters is enough to switch the whole question to the pair tiles
// and pair gaps.
bool WordBuildState::isDoubleWord() const
{
    return std::any_of(mCurChoices.begin(), mCurChoices.end(), [](const std::string& c) { return c.size() > 1; });
}

void WordBuildState::calculateBeginPos()
{
    const size_t n = mCurChoices.size();
    const size_t m = mCurPattern.size();
    if (isDoubleWord()) {
        // One or two pair tiles start at place 1, three or more at place 0. The blanks of a pair
        // question are never centred.
        mLetterBegin = n < 3 ? 1 : 0;
        mBlankBegin = 0;
        return;
    }
    mLetterBegin = BeginOf(n);
    mBlankBegin = BeginOf(m);
    if (n > 5)
        TRACE_ALWAYS("WordBuild has too much letters");
    if (m > 5)
        TRACE_ALWAYS("WordBuild has too much Blanks");
}

void WordBuildState::setVisual(_XUIOBJ* element, const char* name)
{
    if (!element || !name)
        return;
    SetShow(element, 1);
    Xui::XuiControlSetVisual(element, name);
}

// Lays out the current question. The place on the board minus the begin index gives the index in
// the question: three choices begin at 1, so places 1 to 3 show choices 0 to 2 and place 0 is
// hidden.
void WordBuildState::setButtonsText()
{
    SetShow(mPictureFrame, 1);
    SetShow(mPictureContext, 1);
    if (isDoubleWord()) {
        setDoubleWordButtionText();
        return;
    }
    // The reader keeps only questions that fit the board; the clipping keeps
    // any other within the element arrays.
    const int n = int(mCurChoices.size());
    for (int t = 0; t < kLetters; ++t) {
        const int i = t - mLetterBegin;
        if (i < 0 || i >= n) {
            SetShow(mLetters[t], 0);
            continue;
        }
        SetRole(mLetters[t], IStage::ISWordBuildItem::Role_Movable);
        // The suffix "1" names the tile form of a letter; playWords() later changes to the form
        // with "2".
        setVisual(mLetters[t], (mCurChoices[i] + "1").c_str());
        SetEnable(mLetters[t], 1);
    }
    const int m = int(mCurPattern.size());
    for (int k = 0; k < kBlanks; ++k) {
        const int l = k - mBlankBegin;
        if (l < 0 || l >= m) {
            SetShow(mBlanks[k], 0);
            SetShow(mFrames[k], 0);
            continue;
        }
        SetShow(mBlanks[k], 1);
        SetShow(mFrames[k], 1);
        // A '#' in the pattern is a gap to fill, any other character a fixed letter. In "c#t",
        // centred from place 1, places 1 and 3 are fixed and place 2 is the gap.
        if (mCurPattern[l] == '#') {
            SetVisualName(mBlanks[k], XUI_NO_VISUAL);
            SetRole(mBlanks[k], IStage::ISWordBuildItem::Role_EmptyGap);
            SetEnable(mBlanks[k], 1);
        } else {
            SetVisualName(mBlanks[k], std::string(1, mCurPattern[l]).c_str());
            SetEnable(mBlanks[k], 0);
            SetRole(mBlanks[k], IStage::ISWordBuildItem::Role_Fixed);
        }
    }
}

// Each two '#' share one pair gap, so their single blanks are hidden. For "##ip" blanks 0 and 1
// are hidden, 2 and 3 show "i" and "p", and the one pair (2 / 2) shows pair gap 0.
void WordBuildState::setDoubleWordButtionText()
{
    const int n = int(mCurChoices.size());
    for (int i = 0; i < n && mLetterBegin + i < kDoubleLetters; ++i) {
        _XUIOBJ* tile = mDoubleLetters[mLetterBegin + i];
        SetRole(tile, IStage::ISWordBuildItem::Role_Movable);
        setVisual(tile, (mCurChoices[i] + "1").c_str());
    }
    for (int t = mLetterBegin + n; t < kDoubleLetters; ++t)
        SetShow(mDoubleLetters[t], 0);
    const int m = int(mCurPattern.size());
    int gaps = 0;
    for (int k = 0; k < m && k < kBlanks; ++k) {
        SetShow(mBlanks[k], 1);
        SetShow(mFrames[k], 1);
        if (mCurPattern[k] == '#') {
            SetShow(mBlanks[k], 0);
            SetEnable(mBlanks[k], 1);
            ++gaps;
        } else {
            SetVisualName(mBlanks[k], std::string(1, mCurPattern[k]).c_str());
            SetEnable(mBlanks[k], 0);
            SetRole(mBlanks[k], IStage::ISWordBuildItem::Role_Fixed);
        }
    }
    for (int k = m; k < kBlanks; ++k)
        SetShow(mBlanks[k], 0);
    if (gaps > 3)
        TRACE_ALWAYS("Not support mulit word pair!");
    const int pairs = gaps / 2;
    for (int p = 0; p < kDoubleBlanks; ++p) {
        if (p >= pairs) {
            SetShow(mDoubleBlanks[p], 0);
            continue;
        }
        SetShow(mDoubleBlanks[p], 1);
        SetVisualName(mDoubleBlanks[p], XUI_NO_VISUAL);
        SetRole(mDoubleBlanks[p], IStage::ISWordBuildItem::Role_EmptyGap);
    }
}

// Hides the board and undocks the tiles as well, so that no gap keeps its tile into the next
// layout. setButtonsText() has to run before the board can be used again.
void WordBuildState::resetLetterAndBlank()
{
    for (_XUIOBJ* tile : mLetters) {
        SetShow(tile, 0);
        UnDock(tile);
    }
    for (int k = 0; k < kBlanks; ++k) {
        SetShow(mBlanks[k], 0);
        SetShow(mFrames[k], 0);
        UnDock(mBlanks[k]);
    }
    for (int p = 0; p < kDoubleBlanks; ++p) {
        SetShow(mDoubleBlanks[p], 0);
        UnDock(mDoubleBlanks[p]);
        SetShow(mDoubleLetters[p], 0);
        UnDock(mDoubleLetters[p]);
    }
    SetShow(mConfirmButton, 0);
}

// One past the last blank of the word, measured on the first accepted word. Without one it equals
// mBlankBegin, so loops over the range do nothing.
int WordBuildState::filledEnd() const
{
    const int w = mCurCaList.empty() ? 0 : int(mCurCaList.front().mWord.size());
    return std::min(mBlankBegin + w, int(kBlanks));
}

// Shows the confirm button while the gaps are filled and allows replay only while they are not.
// The result is always true and does not tell whether the board is full.
bool WordBuildState::isFillAllBlank()
{
    bool filled = true;
    if (isDoubleWord()) {
        filled = mBlankBegin < kDoubleBlanks && HasVisual(mDoubleBlanks[mBlankBegin]);
    } else {
        // Fixed letters have a visual too, so the whole word can be tested without picking out the
        // gaps.
        for (int k = mBlankBegin; k < filledEnd(); ++k)
            filled = filled && HasVisual(mBlanks[k]);
    }
    ISUI_EnableActivityReplay(filled ? 0 : 1);
    SetShow(mConfirmButton, filled ? 1 : 0);
    return true;
}

void WordBuildState::removePostFix(std::string& text) { IStage::ISWordBuildItem::RemovePostFix(text); }

std::string WordBuildState::getAnswer()
{
    std::string answer;
    const int end = std::min(mBlankBegin + int(mCurPattern.size()), int(kBlanks));
    // Fixed letters and filled gaps are read alike, by visual name, from left to right. A tile's
    // name can carry the form suffix, so the joined text is cleaned before it is compared.
    for (int k = mBlankBegin; k < end; ++k)
        answer += VisualNameOf(mBlanks[k]);
    removePostFix(answer);
    return answer;
}

// Walks the pattern, since the letters lie in two arrays. For "##ip" the first '#' adds nothing,
// the second reads pair gap 0, and then blanks 2 and 3 add "i" and "p".
std::string WordBuildState::getDoubleWordAnswer()
{
    std::string answer;
    int hashes = 0;
    int pair = 0;
    for (size_t l = 0; l < mCurPattern.size(); ++l) {
        if (mCurPattern[l] != '#') {
            if (mBlankBegin + int(l) < kBlanks)
                answer += VisualNameOf(mBlanks[mBlankBegin + l]);
            continue;
        }
        // The second '#' of each two stands for the next pair gap.
        if (++hashes % 2 == 0) {
            const int p = mBlankBegin + pair++;
            if (p < kDoubleBlanks)
                answer += VisualNameOf(mDoubleBlanks[p]);
        }
    }
    removePostFix(answer);
    return answer;
}

// Turns the answered word into its read form and locks all tiles and gaps in use, so the word
// stays as it is while the reactions play.
void WordBuildState::playWords()
{
    auto readForm = [](_XUIOBJ* element) {
        if (!element)
            return;
        std::string name = VisualNameOf(element);
        removePostFix(name);
        // A gap that holds no tile (an unused pair gap) has no read form.
        if (!name.empty())
            Xui::XuiControlSetVisual(element, (name + "2").c_str());
        SetRole(element, IStage::ISWordBuildItem::Role_Locked);
    };
    const int end = std::min(mBlankBegin + int(mCurPattern.size()), int(kBlanks));
    for (int k = mBlankBegin; k < end; ++k)
        readForm(mBlanks[k]);
    for (int t = mLetterBegin; t < kLetters; ++t)
        SetRole(mLetters[t], IStage::ISWordBuildItem::Role_Locked);
    for (int p = mBlankBegin; p < kDoubleBlanks; ++p)
        readForm(mDoubleBlanks[p]);
    for (int t = mLetterBegin; t < kDoubleLetters; ++t)
        SetRole(mDoubleLetters[t], IStage::ISWordBuildItem::Role_Locked);
}

void WordBuildState::playCAAnimation()
{
    SetShow(mPictureContext, 1);
    PlayRange(mPictureContext, "CA", "EndCA");
    SetShow(mPictureFireWorks, 1);
}

void WordBuildState::playFireWorks()
{
    SetShow(mPictureFireWorks, 1);
    PlayRange(mPictureFireWorks, "Normal", "EndNormal");
    // Fireworks and frames are numbered like the blanks, so the same index range covers the
    // letters of the word.
    for (int k = mBlankBegin; k < filledEnd(); ++k) {
        SetShow(mFireworks[k], 1);
        PlayRange(mFireworks[k], "Normal", "EndNormal");
    }
}

void WordBuildState::clearFireWorks()
{
    for (int k = mBlankBegin; k < filledEnd(); ++k)
        SetShow(mFireworks[k], 0);
}

void WordBuildState::playWAAnimation() { PlayRange(mPictureContext, "WA", "EndWA"); }

void WordBuildState::playError()
{
    for (int k = mBlankBegin; k < filledEnd(); ++k)
        PlayRange(mFrames[k], "WA", "EndWA");
}

// Puts the frames back to their normal look over the same range as playError(), so it has to run
// before another question is read.
void WordBuildState::clearError()
{
    for (int k = mBlankBegin; k < filledEnd(); ++k)
        PlayRange(mFrames[k], "Normal", "EndNormal");
}

} // namespace Tomora

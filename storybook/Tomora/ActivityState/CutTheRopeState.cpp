/*
 * Runs the activity as a small state machine driven by page updates, sound-end callbacks and popup
 * signals. SetState clears the two flags mSeqEnded and mStepDone and runs the new state's entry
 * handler; a state without an update handler is left through GoNextState once both flags are set.
 * Sounds set the first flag, handlers and the popup's settled signal the second. A drop in a box
 * leads out of game play into the good or bad answer, and those lead back to the prompt or on to
 * the outro. mCurricula is non-null only while the activity runs, and updates, music restarts and
 * HUD replay check it.
 */
#include "Tomora/ActivityState/CutTheRopeState.h"
#include "Tomora/ActivityState/ActivityCues.h"

#include "BaseFramework/Logging.h"
#include "GEBase/trace.h"
#include "IStage/ISCastTo.h"
#include "IStage/ISCore.h"
#include "IStage/ISCutTheRope.h"
#include "IStage/ISDialog.h"
#include "IStage/ISSndSequencer.h"
#include "IStage/IStageModule.h"
#include "Tomora/ActivityState/ActivityKinds.h"
#include "Tomora/MusicAndAmbient.h"
#include "Tomora/QzEngine.h"
#include "xui/Class/XuiVisualClass.h"
#include "xui/Core/XuiTimeline.h"

#include <sigc++/functors/mem_fun.h>

#include <vector>

namespace Tomora {

namespace {

using namespace ActivityCues;
const char kSkinFile[] = "Skin_CutTheRope.xui";
// Wrong drops after which the next question comes.
const int kMaxWrongDrops = 2;
// The outro is two names with the score between them.
const size_t kOutroNames = 2;

// Starts the music as if it had just stopped playing.
const ISSequencerStateChanged NullParam = {unsigned(-1), 1, -1, 1};

// A missing scene or timeline counts as stopped, so that a page without an animation cannot hold
// up the learning sequence.
bool TimelineStopped(_XUIOBJ* scene)
{
    XUITimeline* timeline = nullptr;
    if (!scene || XUI_FAILED(XuiElementGetTimeline(scene, &timeline)) || !timeline)
        return true;
    return XUITimeline_IsStopped(timeline) != 0;
}

} // namespace

// Indexed by CTR_InnerState, so the order must match the enum's values.
const std::array<CutTheRopeState::Handler, CTR_StateCount> CutTheRopeState::CHANGESTATE_FUNCTION = {
    &CutTheRopeState::ChangetoLearningSeq, &CutTheRopeState::ChangetoIntroduction, &CutTheRopeState::ChangetoIntro,
    &CutTheRopeState::ChangetoPrompt,      &CutTheRopeState::ChangetoGamePlay,     &CutTheRopeState::ChangetoGoodAnswer,
    &CutTheRopeState::ChangetoGoodAnswer2, &CutTheRopeState::ChangetoBadAnswer,    &CutTheRopeState::ChangetoOutro,
    &CutTheRopeState::ChangetoInvalid,
};

// A null entry means that the state waits for both flags. The three states with a handler decide
// for themselves, and onUpdate never calls GoNextState for them.
const std::array<CutTheRopeState::Handler, CTR_StateCount> CutTheRopeState::UPDATESTATE_FUNCTION = {
    &CutTheRopeState::UpdateLearningSeq, nullptr, nullptr, nullptr, &CutTheRopeState::UpdateGamePlay,
    nullptr, nullptr, nullptr, nullptr, &CutTheRopeState::UpdateInvalid,
};

CutTheRopeState::CutTheRopeState() : mQuestion(new QuestionItem_CutTheRope()) {}

CutTheRopeState::~CutTheRopeState()
{
    // The sequencer must not call back into a destroyed state.
    mCurricula = nullptr;
    // Emptied before the stops, so that a callback during them finds no further name to play.
    std::queue<std::string>().swap(mSeqQueue);
    if (mSeqInstId)
        ISSnd_StopSequenceByInstId(mSeqInstId, 0);
    if (mMusicInstId)
        ISSnd_StopSequenceByInstId(mMusicInstId, 0);
    delete mQuestion;
}

// Handlers use the result without a null check, so they may run only while mCurricula is set to
// the cut-the-rope curriculum.
Curricular_CutTheRope* CutTheRopeState::Curriculum() const { return dynamic_cast<Curricular_CutTheRope*>(mCurricula); }

IStage::ISCutTheRope* CutTheRopeState::popup() const
{
    if (!mPopup)
        return nullptr;
    // The popup may have been closed under the state: only the one still
    // shown is used.
    _XUIOBJ* shown = ISCore_GetCurrentPopupPageEx(IStage::NavID_PopUp_Aux, IStage::ISCutTheRope::s_hClass);
    return IStage::ISCastTo<IStage::ISCutTheRope>(shown) == mPopup ? mPopup : nullptr;
}

// Without a curriculum of its own kind the state stays idle: mCurricula remains null, and onUpdate
// and replay return at once.
void CutTheRopeState::onEnter()
{
    mCurricula = nullptr;
    mPopup = nullptr;
    CurriculaBase* curriculum = enterOwnCurriculum<Curricular_CutTheRope>("CutTheRopeState", "cut-the-rope");
    if (!curriculum)
        return;
    ISUI_ShowMenu(0);
    mCurricula = curriculum;
    mCurricula->BeginCurricula();
    mWrongCount = 0;
    // False makes the next prompt fetch its question, unless the introduction has fetched it
    // first.
    mPromptReady = false;
    *mQuestion = QuestionItem_CutTheRope();
    SetState(CTR_LearningSeq);
}

void CutTheRopeState::onUpdate(const int&)
{
    if (!mCurricula)
        return;
    if (Handler update = UPDATESTATE_FUNCTION[mInnerState]) {
        (this->*update)();
        return;
    }
    // Both are needed: the sound may end before the animation or after it.
    if (mSeqEnded && mStepDone)
        GoNextState();
}

void CutTheRopeState::SetState(CTR_InnerState s)
{
    // Cleared before the handler runs, because a handler may set either flag itself when it has
    // nothing to wait for.
    mSeqEnded = false;
    mStepDone = false;
    mInnerState = s;
    (this->*CHANGESTATE_FUNCTION[s])();
}

void CutTheRopeState::GoNextState()
{
    switch (mInnerState) {
    // These steps rely on the enum's numbering: 1, 2 and 3 lead on to game play at 4, good answer
    // 5 to 6, and outro 8 to 9, which leaves the activity.
    case CTR_Introduction:
    case CTR_Intro:
    case CTR_Prompt:
    case CTR_GoodAnswer:
    case CTR_Outro: SetState(static_cast<CTR_InnerState>(mInnerState + 1)); break;
    case CTR_GoodAnswer2: {
        ISUI_EnableActivityReplay(1);
        // Read before the step, which moves the curriculum off the question that the answer
        // belongs to.
        const bool finished = mCurricula->IsRoundFinished();
        mCurricula->StepToNextQuestion();
        SetState(finished ? CTR_Outro : CTR_Prompt);
        break;
    }
    case CTR_BadAnswer:
        // The drop has been counted already, so with a limit of 2 the first and second wrong drops
        // repeat the question and the third moves on.
        if (mWrongCount > kMaxWrongDrops) {
            if (mCurricula->IsRoundFinished()) {
                mCurricula->StepToNextQuestion();
                SetState(CTR_Outro);
                break;
            }
            mCurricula->StepToNextQuestion();
            mWrongCount = 0;
        }
        PlaySequence(mQuestion->mReplay);
        SetState(CTR_Prompt);
        break;
    default: break;
    }
}

void CutTheRopeState::ChangetoLearningSeq()
{
    // Level 2 plays the page's timeline from "Level2" to "EndLevel2".
    const std::string level = "Level" + std::to_string(int(mCurricula->mCurLevel));
    if (_XUIOBJ* page = ISCore_CurrentScene(IStage::NavID_Book))
        Xui::XuiElementPlayTimelineB(page, level.c_str(), ("End" + level).c_str(), 0, 1);
    PlaySequenceList(Curriculum()->GetCurrientLearningSeq());
    ISUI_ShowActivityMenu(1, AM_Top);
    ISUI_EnableActivityReplay(0);
}

void CutTheRopeState::UpdateLearningSeq()
{
    // Waits for the page's own timeline as well as the sounds; mStepDone plays no part in this
    // state.
    if (TimelineStopped(ISCore_CurrentScene(IStage::NavID_Book)) && mSeqEnded)
        SetState(CTR_Introduction);
}

void CutTheRopeState::ChangetoIntroduction()
{
    // The skin is looked for beside the curriculum file: "a/b/c.txt" gives
    // "a/b/Skin_CutTheRope.xui", and a path without a slash gives the bare file name.
    const std::string& file = mCurricula->mBaseFilePath;
    const size_t slash = file.find_last_of('/');
    const std::string skin = (slash == std::string::npos ? std::string() : file.substr(0, slash + 1)) + kSkinFile;
    const char* generated = Xui::XuiGenAutoVisualPrefix();
    mVisualPrefix = generated ? generated : "";
    // Points into mVisualPrefix, so it must be set to null when that string is cleared below. The
    // popup is then opened without a prefix.
    const char* prefix = mVisualPrefix.c_str();
    if (XUI_FAILED(XuiLoadVisualFromText(skin.c_str(), prefix))) {
        TRACE_ALWAYS("XuiLoadVisualFromText failed : %s\n", skin.c_str());
        mVisualPrefix.clear();
        prefix = nullptr;
    }
    const char* visual = ActivityPopupVisual(EACTS_CUTTHEROPE);
    ISUI_ShowActivity(visual, ISCore_CurrentScene(IStage::NavID_PopUp_Aux), nullptr, 0, prefix);
    mPopup = IStage::ISCastTo<IStage::ISCutTheRope>(
        ISCore_GetCurrentPopupPageEx(IStage::NavID_PopUp_Aux, IStage::ISCutTheRope::s_hClass));
    // Connected before Prompt fills in the answers, so that no signal raised from then on is
    // missed.
    if (IStage::ISCutTheRope* shown = popup()) {
        shown->mSigDropped.connect(sigc::mem_fun(*this, &CutTheRopeState::OnDroppedInBox));
        shown->mSigSettled.connect(sigc::mem_fun(*this, &CutTheRopeState::AniEndNotify));
    } else {
        TRACE_ALWAYS("CutTheRopeState: no \"%s\" popup; the activity shows nothing", visual);
    }
    Prompt();
    mSeqEnded = true;
    // The first question is fetched here to fill the popup; this keeps ChangetoPrompt from
    // fetching it a second time.
    mPromptReady = true;
    // A music that is still playing is left alone, so that two do not run together.
    if (!mMusicInstId || !ISSnd_IsSequencePlayingByInstId(mMusicInstId))
        PlayMusic(NullParam);
    mStepDone = true;
}

void CutTheRopeState::ChangetoIntro()
{
    PlaySequenceList(Curriculum()->GetCurrientIntroList());
    mStepDone = true;
}

void CutTheRopeState::ChangetoPrompt()
{
    if (!mPromptReady)
        Prompt();
    // Used up: each later entry into the prompt, a replay included, fetches the question and shows
    // its answers again.
    mPromptReady = false;
    PlaySequence(mQuestion->mPrompt);
    ISUI_EnableActivityReplay(1);
    // No rope can be cut while the prompt is spoken; UpdateGamePlay allows it later.
    if (IStage::ISCutTheRope* shown = popup())
        shown->DisableCut();
    mStepDone = true;
}

void CutTheRopeState::ChangetoGamePlay()
{
    if (IStage::ISCutTheRope* shown = popup()) {
        shown->mTimelineEnded = true;
        shown->mBoxesSettled = true;
    }
}

void CutTheRopeState::UpdateGamePlay()
{
    // Set by the popup's settled signal. Until then the ropes stay locked, afterwards each update
    // enables cutting.
    if (!mStepDone)
        return;
    if (IStage::ISCutTheRope* shown = popup())
        shown->EnableCut();
}

void CutTheRopeState::ChangetoGoodAnswer()
{
    if (IStage::ISCutTheRope* shown = popup())
        shown->ShowGood();
    TRACE_ALWAYS("Good1, SeqPath: %s", mQuestion->mCaSequence.c_str());
    PlaySequence(mQuestion->mCaSequence);
    // This step waits only for the animation. The voice may run on into the second good-answer
    // step, which waits for its end.
    mSeqEnded = true;
    ISUI_EnableActivityReplay(0);
}

void CutTheRopeState::ChangetoGoodAnswer2()
{
    TRACE_ALWAYS("Good2, mbSeqEnd: %d", int(mSeqEnded));
    if (IStage::ISCutTheRope* shown = popup())
        shown->ShowGood2();
    // SetState has cleared the flag. A voice that ended during the first step sends no further
    // notice, so the flag must be set here; one still playing sets it through SeqEndNotify.
    if (!mSeqInstId || !ISSnd_IsSequencePlayingByInstId(mSeqInstId))
        mSeqEnded = true;
}

void CutTheRopeState::ChangetoBadAnswer()
{
    if (IStage::ISCutTheRope* shown = popup())
        shown->ShowBad();
    bool played = false;
    for (const WordWrapper& wrong : mQuestion->mWaList) {
        if (wrong.mWord != mDroppedAnswer)
            continue;
        // The effect, the entry's own reaction and the hint are played one after another.
        PlaySequenceList({mQuestion->mWaSfx, wrong.mSequence, mQuestion->mWaHint});
        played = true;
    }
    // An answer of no wrong entry has nothing to say; waiting for its end
    // would stall the activity.
    if (!played)
        mSeqEnded = true;
}

void CutTheRopeState::ChangetoOutro()
{
    if (IStage::ISCutTheRope* shown = popup())
        shown->ShowOutro();
    std::list<std::string> outro = Curriculum()->GetCurrientOutroList();
    if (outro.size() != kOutroNames)
        TRACE_ALWAYS("CTR: outroList != 2!\n");
    // With no question solved at the first try there is no score to speak, and the outro's names
    // are left out too.
    if (mFirstTryCount == 0) {
        mSeqEnded = true;
    } else {
        // The score goes after the first name: with outro a, b, prefix "P" and 3 first tries the
        // order is a, P3, b. An empty outro leaves just the score.
        auto at = outro.begin();
        if (at != outro.end())
            ++at;
        outro.insert(at, Curriculum()->GetScorePrefix() + std::to_string(mFirstTryCount));
        PlaySequenceList(outro);
        mFirstTryCount = 0;
    }
    mStepDone = true;
}

void CutTheRopeState::ChangetoInvalid() { LeaveActivity(); }

bool CutTheRopeState::LeaveActivity()
{
    return leaveToInteracting();
}

void CutTheRopeState::Prompt()
{
    *mQuestion = QuestionItem_CutTheRope();
    // The item was blanked first, so nothing of the previous question remains if the curriculum
    // fills in only part of it.
    mCurricula->GetQuestion(mQuestion);
    // The right answer comes first. The pointers lead into the strings of mQuestion and hold only
    // until that item is changed.
    std::vector<const char*> answers = {mQuestion->mCaText.c_str()};
    for (const WordWrapper& wrong : mQuestion->mWaList)
        answers.push_back(wrong.mWord.c_str());
    if (IStage::ISCutTheRope* shown = popup())
        shown->ShowAnswers(answers);
}

void CutTheRopeState::OnDroppedInBox(const char* answer)
{
    mDroppedAnswer = answer ? answer : "";
    if (mDroppedAnswer == mQuestion->mCaText) {
        SetState(CTR_GoodAnswer);
        // A point is given only if no wrong drop came before on this question, so the count must
        // be tested before it is zeroed.
        if (mWrongCount == 0)
            ++mFirstTryCount;
        mWrongCount = 0;
        mCurricula->MarkCurrentQuestionComplete(EAS_Correct);
        return;
    }
    // Counted before GoNextState compares it with the limit.
    ++mWrongCount;
    SetState(CTR_BadAnswer);
    mCurricula->MarkCurrentQuestionComplete(EAS_Wrong);
}

void CutTheRopeState::AniEndNotify() { mStepDone = true; }

unsigned CutTheRopeState::Play(const std::string& name, unsigned userValue, int type,
                               void (CutTheRopeState::*callback)(const ISSequencerStateChanged&))
{
    if (name.empty())
        return 0;
    ISSndSeqPlayParam param = {name.c_str(), userValue, type, kActivityPackage, 0, nullptr, 1};
    ISSndSeqNotifyDelegates delegates;
    // The delegate keeps a pointer to this object, which is why the destructor stops both
    // instances.
    delegates.stateDelegate.bind(this, callback);
    unsigned id = 0;
    if (ISSnd_PlaySequenceEx(&param, &delegates, &id) < 0)
        return 0;
    return id;
}

void CutTheRopeState::PlaySequence(const std::string& name)
{
    mSeqInstId = Play(name, 0, kPlayTypeAuto, &CutTheRopeState::SeqEndNotify);
    // Nothing was started, so no end notice would come; the flag is set here to keep the activity
    // moving.
    if (!mSeqInstId)
        mSeqEnded = true;
}

// The user value carries the number of names left after the one playing. For a, b, c the values
// are 2, 1 and 0; each stop starts the next name, and the stop of the last sets mSeqEnded. Names
// are added behind any still queued.
void CutTheRopeState::PlaySequenceList(const std::list<std::string>& names)
{
    for (const std::string& name : names)
        mSeqQueue.push(name);
    // An empty list has ended at once.
    if (mSeqQueue.empty()) {
        mSeqEnded = true;
        return;
    }
    const std::string name = mSeqQueue.front();
    mSeqQueue.pop();
    mSeqInstId = Play(name, unsigned(mSeqQueue.size()), kPlayTypeAuto, &CutTheRopeState::PlayNextSeq);
    // An empty or refused name ends the whole list, as no stop notice would come to start the
    // rest.
    if (!mSeqInstId) {
        mSeqEnded = true;
        std::queue<std::string>().swap(mSeqQueue);
    }
}

void CutTheRopeState::PlayNextSeq(const ISSequencerStateChanged& n)
{
    // A stop whose count does not match the queue belongs to an earlier list and must not advance
    // this one.
    if (n.newState != IStage::ISSequencer::eSS_Stopped || n.userValue != unsigned(mSeqQueue.size()))
        return;
    if (mSeqQueue.empty()) {
        mSeqEnded = true;
        return;
    }
    const std::string name = mSeqQueue.front();
    mSeqQueue.pop();
    const bool last = mSeqQueue.empty();
    mSeqInstId = Play(name, unsigned(mSeqQueue.size()), kPlayTypeAuto,
                      last ? &CutTheRopeState::SeqEndNotify : &CutTheRopeState::PlayNextSeq);
    if (!mSeqInstId) {
        mSeqEnded = true;
        std::queue<std::string>().swap(mSeqQueue);
    }
}

void CutTheRopeState::SeqEndNotify(const ISSequencerStateChanged& n)
{
    if (n.newState == IStage::ISSequencer::eSS_Stopped && n.userValue == 0)
        mSeqEnded = true;
}

void CutTheRopeState::StopCurrSequence()
{
    // Emptied first, so that the stop notice of a name with others behind it no longer matches and
    // starts nothing.
    std::queue<std::string>().swap(mSeqQueue);
    if (mSeqInstId)
        ISSnd_StopSequenceByInstId(mSeqInstId, 1);
}

void CutTheRopeState::PlayMusic(const ISSequencerStateChanged& n)
{
    // Restarted each time it stops, while the activity runs.
    if (n.oldState != IStage::ISSequencer::eSS_Playing || !mCurricula)
        return;
    // The book's own music gives way to the activity's; StopMusic brings the ambient sound back.
    if (MusicAndAmbient* player = QzEngine::instance().getMusicAndAmbient())
        player->stop();
    const std::string music = Curriculum()->GetCurrientMusic();
    mMusicInstId = Play(music, 0, kPlayTypeMusic, &CutTheRopeState::PlayMusic);
    if (!mMusicInstId)
        TRACE_ALWAYS("Cut The Rope: Play Music Failed: %s!\n", music.c_str());
}

void CutTheRopeState::StopMusic()
{
    if (mMusicInstId)
        ISSnd_StopSequenceByInstId(mMusicInstId, 0);
    mMusicInstId = 0;
    if (MusicAndAmbient* player = QzEngine::instance().getMusicAndAmbient())
        player->playAmbient();
}

bool CutTheRopeState::replay()
{
    if (!mCurricula)
        return false;
    StopCurrSequence();
    SetState(CTR_Prompt);
    return true;
}

bool CutTheRopeState::terminate()
{
    // During the learning sequence the HUD's terminate only skips it: the page jumps to its end
    // range, such as "EndLevel2", and the activity goes on with the introduction.
    if (mCurricula && mInnerState == CTR_LearningSeq) {
        StopCurrSequence();
        if (_XUIOBJ* page = ISCore_CurrentScene(IStage::NavID_Book)) {
            XuiElementStopTimeline(page, 1);
            const std::string end = "EndLevel" + std::to_string(int(mCurricula->mCurLevel));
            Xui::XuiElementPlayTimelineB(page, end.c_str(), "", 0, 1);
        }
        SetState(CTR_Introduction);
        return true;
    }
    // Set before leaving, so that the reason is in place when the activity's exit is logged.
    ISCore_LogSetActivityExitReason(AER_Terminated);
    return LeaveActivity();
}

void CutTheRopeState::onExit()
{
    ISUI_ShowMenu(1);
    notify_callbacks();
    // An entry that found no curriculum has opened nothing, so only the menu and the callbacks
    // need attention.
    if (!mCurricula)
        return;
    std::queue<std::string>().swap(mSeqQueue);
    if (mSeqInstId)
        ISSnd_StopSequenceByInstId(mSeqInstId, 0);
    mCurricula->EndCurricula();
    ISUI_ShowActivityMenu(0, AM_Auto);
    // Must come before mPopup is cleared, as popup() compares against it.
    if (IStage::ISCutTheRope* shown = popup())
        shown->Close();
    mPopup = nullptr;
    mCurricula->StepToNextQuestion();
    // The music's stop must not start it again.
    mCurricula = nullptr;
    StopMusic();
}

} // namespace Tomora

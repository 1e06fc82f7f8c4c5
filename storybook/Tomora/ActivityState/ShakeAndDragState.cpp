/*
 * Runs an activity in two phases: a learning part, which is a page timeline with an instruction
 * sequence, then a question in a popup with repeating music. onUpdate moves from the first to the
 * second once the timeline stops, then plays a hint whenever the screen has gone untouched for too
 * long. Sounds go through play, which gives each an id by its key; stateChangedCallback uses that
 * id at a natural end to choose what follows. onExit steps the curriculum on only if the story
 * text is all right, then ends the run.
 */
#include "Tomora/ActivityState/ShakeAndDragState.h"
#include "Tomora/ActivityState/ActivityCues.h"

#include "BaseFramework/Logging.h"
#include "GEBase/trace.h"
#include "GeneralLibrary/InputSystem/InputManager.h"
#include "IStage/ISCore.h"
#include "IStage/ISDialog.h"
#include "IStage/ISMediaText.h"
#include "IStage/ISShakeAndDrag.h"
#include "IStage/ISSndSequencer.h"
#include "IStage/ISText.h"
#include "IStage/IStageModule.h"
#include "Tomora/ActivityState/ActivityKinds.h"
#include "Tomora/QzEngine.h"
#include "xui/Core/XuiMessage.h"
#include "xui/Core/XuiTimeline.h"

#include <cstring>
#include <string>

namespace Tomora {

// These are lookup keys, not sequence names: play finds the name to each in the curriculum's
// global sequences or in the current question's own.
const char* const sSequenceLearning = "Instruction";
const char* const sSequenceMUS = "MUS";
const char* const sSequenceFinished = "Q2";
const char* const sSequenceIAPOne = "Q1_IAP";
const char* const sSequenceIAPTwo = "Q2_IAP";
const char* const sSequenceFIB = "Word_";
const char* const sSequenceCA = "CA";
const char* const sSequenceConfirm = "Confirm";
const char* const sShakeDevice = "Instruction_shake";

namespace {

using namespace ActivityCues;
// The longest sequence name played.
const size_t kMaxSequenceName = 255;
// The learning part is always the first level's.
const int kLearningLevel = 1;

// The one shake-and-drag state of the program.
ShakeAndDragState* sCurrent = nullptr;

// Folds ASCII letters only and leaves other bytes as they are; null gives an empty string.
std::string Lower(const char* text)
{
    std::string out = text ? text : "";
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

// The match ignores case and may lie anywhere in the key, so "Word_cat" and "my_WORD_2" both
// count.
bool IsWordKey(const char* key) { return Lower(key).find("word_") != std::string::npos; }

void ShowStoryText(_XUIOBJ* scene, int32_t show)
{
    if (IStage::ISMediaText* text = ISText_GetCurrentStory(-1, scene))
        XuiSendMessageData(XuiGetOuter(text->m_hObj), XM_SET_SHOW_STATE, &show, sizeof(show));
}

// Gives "Level1", the start frame of the learning part; with "End" in front, "EndLevel1", it names
// the last one.
std::string LevelFrame() { return "Level" + std::to_string(kLearningLevel); }

} // namespace

ShakeAndDragState::ShakeAndDragState() { sCurrent = this; }

ShakeAndDragState::~ShakeAndDragState()
{
    // The check keeps an older instance, destroyed late, from clearing the entry of a newer one.
    if (sCurrent == this)
        sCurrent = nullptr;
}

void ShakeAndDragState::onEnter()
{
    mLeaving = false;
    // Stays null when entering fails, which tells onExit that no run was begun and there is
    // nothing to stop or close.
    mCurricula = nullptr;
    CurriculaBase* curriculum = enterOwnCurriculum<Curricular_ShakeAndDrag>("ShakeAndDragState", "shake-and-drag");
    if (!curriculum)
        return;
    mCurricula = curriculum;
    mCurricula->BeginCurricula();
    ShowStoryText(ISCore_CurrentScene(IStage::NavID_Book), 0);
    ISUI_ShowMenu(0);
    ISUI_ShowActivityMenu(1, AM_Top);
    ISUI_EnableActivityReplay(0);
    switchToState(SDS_Learning);
}

// Asking for the state already set starts that phase again; replay depends on this.
void ShakeAndDragState::switchToState(InternalShakeAndDragState s)
{
    mInnerState = s;
    if (s == SDS_Learning)
        playLearningSequence();
    else if (s == SDS_ShakeAndDrag)
        beginShakeAndDrag();
}

void ShakeAndDragState::playLearningSequence()
{
    const std::string level = LevelFrame();
    if (_XUIOBJ* page = ISCore_CurrentScene(IStage::NavID_Book))
        Xui::XuiElementPlayTimelineB(page, level.c_str(), ("End" + level).c_str(), 0, 1);
    play(sSequenceLearning, true);
}

// Goes by the page's timeline alone, so the instruction sequence may still be playing when the
// question begins.
bool ShakeAndDragState::isLearningSequenceFinished()
{
    if (mInnerState != SDS_Learning)
        return true;
    // A page without a timeline has no learning part to wait for.
    XUITimeline* timeline = nullptr;
    _XUIOBJ* page = ISCore_CurrentScene(IStage::NavID_Book);
    if (!page || XUI_FAILED(XuiElementGetTimeline(page, &timeline)) || !timeline)
        return true;
    return XUITimeline_IsStopped(timeline) != 0;
}

void ShakeAndDragState::onUpdate(const int& ms)
{
    if (mInnerState == SDS_Learning) {
        if (isLearningSequenceFinished())
            switchToState(SDS_ShakeAndDrag);
        return;
    }
    if (mInnerState != SDS_ShakeAndDrag)
        return;
    // A touch held down keeps the idle time at zero, so no hint plays during a drag.
    if (InputManager::instance().getTouchScreen().isDown()) {
        mIdleTime = 0;
        return;
    }
    IStage::ISMediaText* text = ISText_GetCurrentStory(-1, nullptr);
    if (!text)
        return;
    mIdleTime += ms;
    if (mIdleTime < mIdleLimit || text->m_bAllRight)
        return;
    // Full rectangles that are not all right get the second hint, and any gap gets the first.
    // Clearing the idle time afterwards makes the hint return after each further mIdleLimit of
    // idling.
    play(text->IsAllRectangleFull() ? sSequenceIAPTwo : sSequenceIAPOne, true);
    mIdleTime = 0;
}

void ShakeAndDragState::beginShakeAndDrag()
{
    play(sSequenceMUS, true);
    resetValue();
    QuestionItem_ShakeAndDrag question;
    getCurrentQuestion(&question);
    ShakeAndDragInfo info{question.mDragWords, question.mText};
    ISUI_ShowShakeAndDrag(ActivityPopupVisual(EACTS_SHAKEANDDRAG), ISCore_CurrentScene(IStage::NavID_PopUp), &info);
}

void ShakeAndDragState::resetValue()
{
    mIdleTime = 0;
    mIdleLimit = kIdleLimitMs;
}

// Without a curriculum the question is left as the caller built it.
void ShakeAndDragState::getCurrentQuestion(QuestionItem_ShakeAndDrag* q)
{
    if (mCurricula && q)
        mCurricula->GetQuestion(q);
}

int ShakeAndDragState::playSequence(const char* key, bool global)
{
    if (!sCurrent) {
        TRACE_ALWAYS("ShakeAndDragState: no activity to play \"%s\"", key ? key : "");
        return -1;
    }
    return sCurrent->play(key, global);
}

// Turns a key into a sequence name, picks the id that decides what follows its end, and starts it
// with this state's callback.
int ShakeAndDragState::play(const char* key, bool global)
{
    const std::string given = key ? key : "";
    mSeqId = kIdOther;
    std::string name;
    if (global) {
        if (auto* curriculum = dynamic_cast<Curricular_ShakeAndDrag*>(mCurricula))
            name = curriculum->mGlobalSequences[given];
    } else {
        QuestionItem_ShakeAndDrag question;
        getCurrentQuestion(&question);
        if (IsWordKey(given.c_str())) {
            const std::string wanted = Lower(given.c_str());
            for (const auto& entry : question.mSequences) {
                // The first entry whose key contains the wanted text wins: "Word_cat" finds
                // "Q1_word_CAT".
                if (Lower(entry.first.c_str()).find(wanted) != std::string::npos) {
                    name = entry.second;
                    break;
                }
            }
        } else {
            name = question.mSequences[given];
        }
    }
    if (name.size() > kMaxSequenceName)
        name.resize(kMaxSequenceName);
    if (name.empty())
        TRACE_ALWAYS("ShakeAndDragState: \"%s\" names no sequence", given.c_str());

    const bool music = given == sSequenceMUS;
    // Starting the music skips this stop, so an instruction still playing is not cut off when the
    // question begins.
    if (!music)
        ISSnd_StopSequence(0, kIdOther, kActivityPackage);
    IStage::ISShakeAndDrag* popup = IStage::ISShakeAndDrag::Current();
    // The id is chosen at the start, not at the end. "Word_cat" played with all rectangles full
    // gets kIdWordFull, and its end leads to "Q2"; with a gap left it keeps kIdOther and nothing
    // follows.
    unsigned id = kIdOther;
    int type = kPlayTypeAuto;
    if (given == sSequenceCA)
        id = kIdCorrect;
    else if (IsWordKey(given.c_str()) && popup && popup->mStoryText && popup->mStoryText->IsAllRectangleFull())
        id = kIdWordFull;
    else if (given == sSequenceConfirm)
        id = kIdConfirm;
    else if (music) {
        id = kIdMusic;
        type = kPlayTypeMusic;
    }
    // Music and voice ids are kept apart so that replay can stop the music alone and onExit can
    // stop both.
    if (music)
        mMusicId = id;
    else
        mSeqId = id;

    ISSndSeqPlayParam param = {name.c_str(), id, type, kActivityPackage, 0, nullptr, 1};
    ISSndSeqNotifyDelegates delegates;
    delegates.stateDelegate.bind(this, &ShakeAndDragState::stateChangedCallback);
    unsigned instance = 0;
    return ISSnd_PlaySequenceEx(&param, &delegates, &instance);
}

void ShakeAndDragState::stateChangedCallback(const ISSequencerStateChanged& record)
{
    // Only natural ends lead on: a stop the state asked for (value 1), or
    // anything once the activity has been left, must not start sounds or
    // switch the page.
    if (record.newState != IStage::ISSequencer::eSS_Stopped || record.value != 0 || mLeaving ||
        mInnerState == SDS_None)
        return;
    // The music repeats by being played again at each natural end. Ids not listed here, such as
    // kIdConfirm, lead to nothing.
    switch (record.userValue) {
    case kIdCorrect: QzEngine::instance().switchTo(ESS_Interacting); break;
    case kIdWordFull: play(sSequenceFinished, true); break;
    case kIdMusic: play(sSequenceMUS, true); break;
    default: break;
    }
}

void ShakeAndDragState::onExit()
{
    // Set before the stops below, so that a notice arriving during the exit starts no sound and
    // switches no page.
    mLeaving = true;
    notify_callbacks();
    if (!mCurricula) {
        mInnerState = SDS_None;
        return;
    }
    ISSnd_StopSequence(0, mSeqId, kActivityPackage);
    ISSnd_StopSequence(0, mMusicId, kActivityPackage);
    ISUI_ShowActivityMenu(0, AM_Auto);
    // The result is read before the popup closes, and the step is made before the run ends. A
    // question that is not all right is not stepped past.
    IStage::ISMediaText* top = ISText_GetCurrentStory(-1, nullptr);
    if (top && top->m_bAllRight)
        mCurricula->StepToNextQuestion();
    mCurricula->EndCurricula();
    ISUI_CloseShakeAndDrag();
    ShowStoryText(ISCore_CurrentScene(IStage::NavID_Book), 1);
    mInnerState = SDS_None;
    mCurricula = nullptr;
}

bool ShakeAndDragState::skipped()
{
    const std::string end = "End" + LevelFrame();
    if (_XUIOBJ* page = ISCore_CurrentScene(IStage::NavID_Book)) {
        int32_t frame = 0;
        // If the page lacks the end frame, its timeline runs on and only the sound is stopped.
        if (XUI_SUCCEEDED(XuiElementFindNamedFrame(page, end.c_str(), &frame))) {
            XuiElementGotoTimeline(page, frame, 1);
            // Stopped there, the learning part counts as finished at the next
            // update.
            XuiElementStopTimeline_(page, 1);
        }
    }
    ISSnd_StopSequence(0, mSeqId, kActivityPackage);
    return true;
}

// Restarts the question only; the learning part is not played again.
bool ShakeAndDragState::replay()
{
    if (IStage::ISShakeAndDrag* popup = IStage::ISShakeAndDrag::Current()) {
        int32_t show = 0;
        XuiSendMessageData(XuiGetOuter(popup->m_hObj), XM_SET_SHOW_STATE, &show, sizeof(show));
    }
    ISUI_CloseShakeAndDrag();
    ISUI_ShowActivityMenu(0, AM_Auto);
    // The restart plays the music again: the one still looping is stopped
    // first, quietly. Two loops of one music each cut the other off, and
    // each cut-off end started the music again: a new start every frame and
    // no tune heard.
    ISSnd_StopSequence(0, mMusicId, kActivityPackage);
    switchToState(SDS_ShakeAndDrag);
    return true;
}

bool ShakeAndDragState::terminate()
{
    // In the learning part this only skips ahead: the state stays SDS_Learning until the next
    // update finds the timeline stopped and opens the question.
    if (mInnerState == SDS_Learning) {
        skipped();
        return true;
    }
    ISCore_LogSetActivityExitReason(AER_Terminated);
    ISUI_ShowActivityMenu(0, AM_Auto);
    // Closing the popup, stopping the sounds and ending the run are left to onExit.
    QzEngine::instance().switchTo(ESS_Interacting);
    return true;
}

} // namespace Tomora

/*
 * Carries an activity popup through its round: it takes the curriculum, plays sequences and level
 * music, and moves from question to question. A sequence is started under the current mState, and
 * when it ends the derived kind decides what follows, usually by completing the slot held in
 * mNextAction. PlaySequence and PlayLevelPart complete their part at once when nothing can play,
 * so the round goes on without the sound or the page animation. InitPopup has to run before the
 * round steps, and ReleasePopup has to run before the object goes, because the sound callbacks are
 * bound to it.
 */
#include "IStage/ISActivityPopup.h"

#include "DataBase/Curriculum/CurriculaBase.h"
#include "GEBase/trace.h"
#include "IStage/ISActivityMusic.h"
#include "IStage/ISCore.h"
#include "IStage/ISDialog.h"
#include "IStage/ISScene.h"
#include "IStage/ISSndSequencer.h"
#include "IStage/IStageModule.h"
#include "Tomora/QzEngine.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiMessageBoxClass.h"
#include "xui/Class/XuiVisualClass.h"
#include "xui/Core/XuiTimeline.h"
#include "xui/Core/XuiTimer.h"

namespace IStage {

ISActivityPopup::ISActivityPopup(const char* className, const char* musicOwner, const RoundStates& states,
                                 bool ownSkin)
    : mRound(states), mClassName(className), mMusicOwner(musicOwner), mOwnSkin(ownSkin)
{
    // StartSequence fills in the name and the user value for each play; the package and the other
    // settings stay as they are set here.
    mPlayParam = {nullptr, 0, -1, kActivityPackage, 0, nullptr, 1};
    mDelegates.stateDelegate = ISSeqStateDelegate(this, &ISActivityPopup::SequenceStateChangedCallback);
}

void ISActivityPopup::InitPopup(XUIMessageInit* init)
{
    _XUIOBJ* popup = PopupObject();
    XuiSetTimer(popup, kUpdateTimer, 0);
    // The activity state hands the address of its curriculum pointer.
    const auto* data = init ? static_cast<const ISActivityInitData*>(init->pvInitData) : nullptr;
    // The size check rejects init data of another layout before any other field is read. The
    // curriculum then needs cbData to cover a whole pointer, since pvData is dereferenced to get
    // it.
    const bool valid = data && data->cbSize == sizeof(ISActivityInitData);
    if (valid && data->pvData && data->cbData >= sizeof(CurriculaBase*))
        mCurricula = *static_cast<CurriculaBase* const*>(data->pvData);
    else
        TRACE_ALWAYS("%s: opened without a curriculum; no question is asked", mClassName);
    if (mOwnSkin && valid && data->szPrefix && *data->szPrefix) {
        // Kept because ReleasePopup frees visuals only under a prefix stored here; a kind that
        // does not load its own skin leaves it empty and frees nothing.
        mSkinPrefix = data->szPrefix;
        XUIMessageGetSetVisualPrefix prefix = {data->szPrefix};
        XuiSendMessageData(XuiGetOuter(popup), XM_SET_VISUAL_PREFIX, &prefix, sizeof(prefix));
    }
    mSeqInstance = kNoInstance;
    mState = 0;
}

void ISActivityPopup::ReleasePopup()
{
    XuiKillTimer(PopupObject(), kUpdateTimer);
    StopPlayingSequence();
    if (mMusicInstance != kNoInstance)
        ISSnd_StopSequenceByInstId(mMusicInstance, 0);
    mMusicInstance = kNoInstance;
    ReleaseControls();
    // Only the skin this popup loaded: asking the tree could answer the
    // page's prefix when the popup has none.
    if (!mSkinPrefix.empty())
        XuiFreeVisuals(mSkinPrefix.c_str());
}

bool ISActivityPopup::IsUpdateTick(const XUIMessageTimer* timer, int32_t& handled)
{
    // A tick of another timer leaves handled untouched, so that other code can still answer it.
    if (!timer || timer->nId != kUpdateTimer)
        return false;
    handled = 1;
    return true;
}

// The frame delta is divided by 1000, so a delta of 50 gives 0.05.
float ISActivityPopup::FrameSeconds() { return static_cast<float>(ISCore_GetFrameDeltaTime()) / 1000.0f; }

_XUIOBJ* ISActivityPopup::FindControl(const char* id, _XUICLASS* cls) const
{
    _XUIOBJ* found = Xui::XuiFindChildAll(XuiGetOuter(PopupObject()), id, cls);
    if (!found)
        TRACE_ALWAYS("%s: the popup has no \"%s\"", mClassName, id);
    // The outer handle is returned because OnChildTimelineEnded also receives outer handles, so a
    // kind can compare the two directly.
    return found ? XuiGetOuter(found) : nullptr;
}

// The round

CurricularHeader* ISActivityPopup::Header() const
{
    return mCurricula ? mCurricula->GetCurricularHeader() : nullptr;
}

// A missing curriculum counts as a finished round, so MoveOn then leads to the outro and not to a
// question that cannot be asked.
bool ISActivityPopup::RoundFinished() const { return !mCurricula || mCurricula->IsRoundFinished(); }

void ISActivityPopup::StepToNextQuestion()
{
    if (mCurricula)
        mCurricula->StepToNextQuestion();
}

int ISActivityPopup::MoveOn()
{
    // The round is tested before the step: once it is finished, MoveOn leaves the current question
    // alone and LeaveActivity makes the last step.
    if (RoundFinished())
        return mRound.outro;
    StepToNextQuestion();
    return mRound.nextQuestion;
}

void ISActivityPopup::MarkQuestion(bool right)
{
    if (mCurricula)
        mCurricula->MarkCurrentQuestionComplete(right ? Tomora::EAS_Correct : Tomora::EAS_Wrong);
}

void ISActivityPopup::LeaveActivity()
{
    StopPlayingSequence();
    // StopMusic also brings back the page's ambient sound, even with no instance to stop, so a
    // kind without level music must not call it here.
    if (mMusicOwner)
        StopMusic();
    StepToNextQuestion();
    Tomora::QzEngine::instance().switchTo(Tomora::ESS_Interacting);
}

// The page's level part

void ISActivityPopup::PlayLevelPart(unsigned introState)
{
    // Level 2 gives the frame "Level2"; without a curriculum the name is "Level0".
    const std::string frame = "Level" + std::to_string(mCurricula ? static_cast<int>(mCurricula->mCurLevel) : 0);
    _XUIOBJ* page = ISCore_CurrentScene(NavID_Book);
    // No timeline end will arrive from a page that did not start playing, so the transition part
    // is completed here; otherwise introState would wait for it forever.
    if (!page || XUI_FAILED(Xui::XuiElementPlayTimelineB(page, frame.c_str(), nullptr, 0, 1)))
        TransitionPartDone(introState);
}

void ISActivityPopup::EndLevelPart()
{
    const std::string frame = "EndLevel" + std::to_string(mCurricula ? static_cast<int>(mCurricula->mCurLevel) : 0);
    if (_XUIOBJ* page = ISCore_CurrentScene(NavID_Book))
        Xui::XuiElementPlayTimelineB(page, frame.c_str(), nullptr, 0, 1);
}

XUITimeline* ISActivityPopup::PageTimeline() const
{
    _XUIOBJ* page = ISCore_CurrentScene(NavID_Book);
    XUITimeline* timeline = nullptr;
    if (!page || XUI_FAILED(XuiElementGetTimeline(page, &timeline)))
        return nullptr;
    return timeline;
}

// Sequences and music

void ISActivityPopup::PlayNextHeaderSequence(const std::vector<std::string>* list)
{
    if (list && mHeaderSeqIndex >= 0 && mHeaderSeqIndex < static_cast<int>(list->size())) {
        // The index moves on before the sequence plays, so the next call takes the next entry.
        // With two entries and the index at 0, two calls play entries 0 and 1, and a third finds
        // index 2 and ends the sequence part.
        const std::string& name = (*list)[static_cast<size_t>(mHeaderSeqIndex++)];
        PlaySequence(name.c_str(), static_cast<unsigned long>(mState));
        return;
    }
    SequencePartDone(static_cast<unsigned>(mNextAction));
}

void ISActivityPopup::PlayNextIntroSequence()
{
    CurricularHeader* header = Header();
    // Without a header the list is null, which ends the sequence part at once.
    PlayNextHeaderSequence(header ? (mState == mRound.levelIntro ? &header->mLearning : &header->mIntro) : nullptr);
}

void ISActivityPopup::StopForOutro()
{
    StopPlayingSequence();
    ISUI_EnableActivityReplay(0);
}

void ISActivityPopup::PlayOutro()
{
    CurricularHeader* header = Header();
    if (RoundFinished() && header && !header->mOutro.empty())
        PlaySequence(header->mOutro.front().c_str(), static_cast<unsigned long>(mState));
    else
        SequencePartDone(static_cast<unsigned>(mNextAction));
}

int ISActivityPopup::StartSequence(const char* name, unsigned long id)
{
    mPlayParam.name = name;
    // The id comes back as userValue in the state callback, which compares it with mState to tell
    // whether the sequence still belongs to the current state.
    mPlayParam.userValue = static_cast<unsigned>(id);
    unsigned instance = 0;
    const int result = ISSnd_PlaySequenceEx(&mPlayParam, &mDelegates, &instance);
    // The name is borrowed from the caller for this call only; clearing it keeps no pointer to a
    // string that may be gone later.
    mPlayParam.name = nullptr;
    mSeqInstance = result < 0 ? kNoInstance : instance;
    return result;
}

void ISActivityPopup::PlayPrompt(const std::string& prompt)
{
    if (prompt.empty())
        SequencePartDone(static_cast<unsigned>(mNextAction));
    else
        PlaySequence(prompt.c_str(), static_cast<unsigned long>(mState));
}

int ISActivityPopup::PlaySequence(const char* name, unsigned long id)
{
    const int result = StartSequence(name, id);
    // A missing sequence must not stall the popup.
    if (result < 0)
        SequencePartDone(static_cast<unsigned>(mNextAction));
    return result;
}

void ISActivityPopup::StopPlayingSequence()
{
    if (mSeqInstance == kNoInstance)
        return;
    ISSnd_StopSequenceByInstId(mSeqInstance, 0);
    mSeqInstance = kNoInstance;
}

void ISActivityPopup::SequenceStateChangedCallback(const ISSequencerStateChanged& changed)
{
    // A stop that arrives late is dropped. If state 3 started the sequence and the popup is now in
    // state 5, the user value 3 no longer matches and state 5 is not ended by it.
    if (changed.userValue != static_cast<unsigned>(mState) || changed.newState != ISSequencer::eSS_Stopped)
        return;
    // Cleared before OnSequenceEnded, because the kind may start the next sequence there and its
    // new instance must not be overwritten.
    mSeqInstance = kNoInstance;
    OnSequenceEnded();
}

void ISActivityPopup::PlayMusic()
{
    CurricularHeader* header = Header();
    // Without a header the name is empty, so nothing plays and the instance becomes kNoMusic,
    // which has the same value as kNoInstance.
    mMusicInstance = ISActivity_PlayMusic(header ? header->mMusic : std::string(),
                                          ISSeqStateDelegate(this, &ISActivityPopup::MusicStateChangedCallback),
                                          mMusicOwner ? mMusicOwner : mClassName);
}

void ISActivityPopup::StopMusic() { ISActivity_StopMusic(mMusicInstance); }

void ISActivityPopup::MusicStateChangedCallback(const ISSequencerStateChanged& changed)
{
    // The music loops until it is stopped.
    if (changed.newState != ISSequencer::eSS_Stopped || mMusicInstance == kNoInstance)
        return;
    mMusicInstance = kNoInstance;
    PlayMusic();
}

void ISActivityPopup::PushDown()
{
    // The state is set directly, without SetCurrentState, so LeaveActivity does not run and the
    // round is not stepped. Setting it first also makes a stop reported for an earlier state's
    // sequence fail the callback's match.
    mState = mRound.finish;
    StopPlayingSequence();
    if (mMusicOwner)
        StopMusic();
    if (_XUIOBJ* page = ISCore_CurrentScene(NavID_Book)) {
        Xui::XuiElementPlayTimelineB(page, "EndPage1", "EndPage1", 0, 1);
        XuiElementStopTimeline(page, 1);
    }
    Xui::XuiMessageBox_Close(XuiGetOuter(PopupObject()));
    ISUI_ShowActivityMenu(0, AM_Auto);
    ISUI_ShowMenu(1);
}

}  // namespace IStage

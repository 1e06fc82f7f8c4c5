/*
 * Drives a page through intro, read story and outro, and handles loading and mini-games beside
 * them. The three page states start their graph, tick it in onUpdate and end it in onExit;
 * checkTrans_impl answers with the state's own id to stay or with another id to move on. A change
 * of page has two steps: a destination is marked in the engine, then launched, by the outro in the
 * ordinary case. The resume prompt answers through a free function, which finds the waiting intro
 * in the global introState.
 */
#include "Tomora/PageStates.h"

#include "ConfigSystem/ConfigFile.h"
#include "DataBase/Curriculum/CurriculaBase.h"
#include "GEBase/File.h"
#include "GEBase/trace.h"
#include "IStage/ISBranchPopup.h"
#include "IStage/ISCore.h"
#include "IStage/ISSndSequencer.h"
#include "IStage/ISSound.h"
#include "IStage/ISStageContext.h"
#include "Sequence/Sequence.h"
#include "Tomora/MiniGamingState.h"
#include "Tomora/MusicAndAmbient.h"
#include "Tomora/PageResource.h"
#include "Tomora/QzEngine.h"
#include "Tomora/ScriptEvents.h"
#include "UserProfile/ArchiveMess.h"
#include "UserProfile/PlayerProfile.h"
#include "ZuziDor/ZuziDorConfig.h"
#include "xui/Class/XuiMessageBoxClass.h"

namespace Tomora {

bool bFirstView = true;
IntroState* introState = nullptr;
bool _waitingForMusicFinished = false;

namespace {

QzEngine& engine() { return QzEngine::instance(); }

MusicAndAmbient& music() { return *engine().getMusicAndAmbient(); }

// The current page's graph of that kind, started; null when it has none.
Sequence* beginGraph(ESequencePackageType type)
{
    Sequence* graph = engine().getSequencePkg(type);
    if (graph)
        graph->BeginPlay();
    return graph;
}

// Takes the caller's pointer by reference and nulls it, so a second call does nothing and later
// ticks skip the ended graph.
void endGraph(Sequence*& graph)
{
    if (graph)
        graph->EndPlay();
    graph = nullptr;
}

// A missing graph counts as not running, so a page without one passes straight through the state.
bool graphRunning(const Sequence* graph) { return graph && graph->IsRunning(); }

} // namespace

// Intro.

void IntroState::onEnter()
{
    ISSnd_StopAllSpeechSequencer();
    clearScriptEvents();
    // Every graph of the page is reset, not just the intro's, because the page may have been
    // visited before.
    for (int type = ESPT_Intro; type < ESPT_Count; ++type)
        if (Sequence* graph = engine().getSequencePkg(static_cast<ESequencePackageType>(type)))
            graph->Reset();
    mStage = EIS_Running;

    if (bFirstView) {
        BranchPath::_NodeInfo first;
        // The question is asked on the book's first page alone, and only if the saved spread is
        // another one. With the first page on spread 0, a saved spread of 3 asks; 0 or -1 (nothing
        // saved) starts the intro directly.
        if (engine().getFirstPageNode(first) && first.spreadIndex == engine().getCurSpreadIndex() &&
            first.pageIndex == engine().getCurPageIndex()) {
            const ArchiveMess* saved = GetTitleArchiver()->data_of<ArchiveMess>();
            if (saved->mLastSpread != -1 && saved->mLastSpread != first.spreadIndex) {
                mStage = EIS_WaitResume;
                // Set before the box opens, as the answer handler finds the waiting intro through
                // this pointer.
                introState = this;
                // Without the box nobody could answer: the intro starts.
                if (!popResumePrompt()) {
                    mStage = EIS_Running;
                    introState = nullptr;
                }
            }
        }
        // Cleared on the first entry of any page, so coming back to the first page later does not
        // ask again.
        bFirstView = false;
        // While the box is open the graph stays unstarted; changeState starts it after the answer.
        // The page music below does not wait for that answer.
        if (mStage == EIS_Running)
            runSequence();
    } else {
        runSequence();
    }
    ISUI_ShowMenu(0);

    if (const PageResource* page = engine().getCurPage()) {
        music().set(page->music, page->ambient);
        music().playMusic();
    }
    engine().clearScriptDelegateTag();
}

void IntroState::onExit() { endGraph(mSequence); }

void IntroState::onUpdate(const int& ms)
{
    if (mSequence)
        mSequence->TickSequence(static_cast<float>(ms));
}

ESpreadState IntroState::checkTrans_impl() const
{
    // The stage is tested along with the graph: while the prompt is open or the fade runs there
    // may be no running graph, yet the page must not move on.
    if (graphRunning(mSequence) || mStage != EIS_Running)
        return getId();
    QzEngine& e = engine();
    if (e.hasActivity()) {
        // The activity state receives the curriculum's type as its enter value, so it has to be
        // stored before the change of state.
        e.getEnterParam().assign(e.getCurPage()->activityCurriculum->mType);
        return ESS_Activity;
    }
    // Each page entered is read to the child who asked for it: the wish
    // comes back here even when the mode was paused on the way (the compact
    // HUD going out while a spread loads, after the launch restored it).
    if (e.getReadToMeWish() && e.getReadMode() != ERM_ReadToMe && e.isReadToMeAllowable())
        e.refreshReadMode(static_cast<EReadMode>(-1));
    // The cast to unsigned below turns a negative mode into a very large number, so it fails the
    // test and leads to interacting.
    e.refreshReadModeWithoutBehaviour();
    // Read to me and read with me are read to the child.
    if (static_cast<unsigned>(e.getReadMode()) <= ERM_ReadWithMe)
        return ESS_ReadStory;
    return ESS_Interacting;
}

void IntroState::runSequence()
{
    mSequence = beginGraph(ESPT_Intro);
    mSigPageIntroStart.emit();
    // A tick of 0 ms gives the graph its first step in this same call, after the start signal has
    // gone out, instead of at the next update.
    if (mSequence)
        mSequence->TickSequence(0.0f);
}

void IntroState::interrupt()
{
    // Ignored while the resume prompt is open, while an earlier interrupt is pending and while
    // another fade runs.
    if (mStage != EIS_Running || engine().isFadeEffectRunning())
        return;
    // Set before the fade begins, because notify drops any call that arrives in another stage.
    mStage = EIS_Interrupting;
    // A fade that does not start would hold the intro for good.
    if (!engine().beginFadeEffect(200.0f, this))
        mStage = EIS_Running;
}

void IntroState::notify(EFadeStage stage)
{
    if (mStage != EIS_Interrupting || stage != EFS_Full)
        return;
    // The graph restarts only if it is still running under the covered screen. One that ended
    // during the fade stays ended, and with the stage back at running the next check can leave the
    // intro.
    if (graphRunning(mSequence)) {
        mSequence->EndPlay();
        mSequence->BeginPlay();
        mSigPageIntroInterrupt.emit();
    }
    mStage = EIS_Running;
}

void IntroState::changeState(_EIntroStage stage)
{
    // Any other pair of stages is ignored, so a late or repeated answer cannot start the graph
    // twice.
    if (mStage == EIS_WaitResume && stage == EIS_Running) {
        runSequence();
        mStage = EIS_Running;
    }
}

bool IntroState::popResumePrompt()
{
    // The configured text is shown from its second character on.
    std::string configured;
    gConfigFile.getProperty_String("Root.TitlePopupText", configured);
    // The test for empty is needed: substr(1) on an empty string throws.
    const std::string text = configured.empty() ? std::string() : configured.substr(1);

    bool withSound = true;
    ZuziDorConfig::GetBookParam(withSound, "ShowTitlePopup", engine().getBookName());

    static const char* const kButtons[] = {"Yes", "No"};
    _XUIOBJ* box = nullptr;
    const XUIRESULT result =
        XuiShowMessageBoxEx("XuiMessageBox_YesNo", 0, ISCore_GetPopupPage(), ISCore_GetBookName(), text.c_str(), 2,
                            const_cast<const char**>(kButtons), 1, 0, &box, &AskForFirstVisitHandle,
                            &AskForFirstVisitSoundPlayHandle, &AskForFirstVisitTransitionHandle);
    // The box pointer decides whether the prompt is up; the result code only decides about the
    // sound.
    if (!box) {
        TRACE_ALWAYS("IntroState: the resume prompt cannot be shown; the intro starts");
        return false;
    }
    if (withSound && static_cast<int32_t>(result) >= 0)
        ISSnd_PlaySequenceUI("UI_HUD_ResumeGame", 0, 0);
    return true;
}

void AskForFirstVisitHandle(_XUIOBJ*, int32_t button, void*, uint32_t)
{
    // The global is cleared before anything else, so one prompt wakes the intro at most once.
    IntroState* asking = introState;
    introState = nullptr;
    if (button == 0) {
        ArchiveMess* saved = GetTitleArchiver()->data_of<ArchiveMess>();
        QzEngine& e = engine();
        const PageResource* page = e.getPageResource(saved->mLastSpread, saved->mLastPage);
        // An ordinary page is marked and launched, a mini-game page starts its game. Both
        // successful ways return without waking the intro, which stays in its waiting stage until
        // the launch moves the engine on. Every other case falls through to changeState.
        if (page && page->miniGameID == MGID_INVALID) {
            e.markDestinationPage(saved->mLastSpread, saved->mLastPage, e.getReadMode());
            e.launchDestinationPage(nullptr);
            return;
        }
        if (page && e.launchMiniGame(page->miniGameID, false, true))
            return;
        // The saved page has gone from the book, or its game did not start.
        TRACE_ALWAYS("IntroState: the saved page %d of spread %d cannot be opened; the intro starts",
                     saved->mLastPage, saved->mLastSpread);
    }
    if (asking)
        asking->changeState(IntroState::EIS_Running);
}

void AskForFirstVisitSoundPlayHandle(_XUIOBJ*, int32_t, _XUIOBJ*) { ISSnd_PlaySequenceUI("UI_HUD_Icon_RedX_RedX", 0, 0); }

void AskForFirstVisitTransitionHandle(_XUIOBJ*, uint32_t, int32_t) {}

// Read story.

void ReadStoryState::onEnter()
{
    QzEngine& e = engine();
    mKidVoiceHandle = -1;
    mKidVoicePath = e.getCurrentKidVoiceFullPath();
    mKidVoiceExists = !mKidVoicePath.empty() && File::isFileExist(mKidVoicePath.c_str());
    // Connected on each entry, so the connection has to be dropped again on exit.
    e.mSigReadStory.connect(sigc::mem_fun(*this, &ReadStoryState::onReplay));
    mSequence = beginGraph(ESPT_Story);
    // The recording replaces only the start signal; the story graph has begun in both cases. It
    // needs recording to be enabled and the file to exist, otherwise the handle stays -1.
    if (ISCore_IsUserRecordEnable() && mKidVoiceExists) {
        ISSndPlayPayload payload;
        payload.userValue = -1;
        payload.volume = 255;
        mKidVoiceHandle = ISSnd_Play(mKidVoicePath.c_str(), GESound::eSoundType_Normal, &payload);
    } else {
        mSigReadStoryStart.emit();
    }
    // isAmbientDone means that the ambient was started, not that it ended. Ambient that already
    // began in the intro is therefore not started over.
    if (!music().isMusicPlaying() && !music().isAmbientDone())
        music().playAmbient();
    _waitingForMusicFinished = false;
}

void ReadStoryState::onExit()
{
    endGraph(mSequence);
    if (mKidVoiceHandle != -1)
        ISSnd_Stop(mKidVoiceHandle, 0);
    mKidVoiceHandle = -1;
    mKidVoicePath.clear();
    mKidVoiceExists = false;
    // Drops the replay connection made in onEnter; otherwise every visit would add one more call
    // of onReplay.
    notify_callbacks();
}

void ReadStoryState::onUpdate(const int& ms)
{
    if (mSequence)
        mSequence->TickSequence(static_cast<float>(ms));
}

ESpreadState ReadStoryState::checkTrans_impl() const
{
    QzEngine& e = engine();
    // Works in two phases. First the narration must end, judged by the recording if one is used
    // and by the graph if not. In read to me the page music must end next: if narration takes 20 s
    // and music 30 s, the flag is set at 20 s and the page turn is tried at 30 s.
    if (!_waitingForMusicFinished) {
        const bool finished = ISCore_IsUserRecordEnable() && mKidVoiceExists ? !ISSnd_IsPlaying(mKidVoiceHandle)
                                                                            : !graphRunning(mSequence);
        if (!finished)
            return getId();
        if (e.getReadMode() != ERM_ReadToMe)
            return ESS_Interacting;
        if (music().isMusicPlaying()) {
            // Remembered across checks, so the narration is not tested again while the music plays
            // out.
            _waitingForMusicFinished = true;
            return getId();
        }
        music().stop();
    } else if (music().isMusicPlaying()) {
        return getId();
    }
    // False keeps the state, and the next check tries again.
    if (!e.internal_GotoNextPage())
        return getId();
    // A page to turn to goes through the outro. Otherwise the walk opened a
    // branch box (which may come after pages passed over) or the book has
    // ended: the child stays on the page.
    return e.hasDestinationPage() ? ESS_Outro : ESS_Interacting;
}

void ReadStoryState::interrupt()
{
    if (engine().getReadMode() == ERM_ReadToMe)
        engine().setReadMode(ERM_ReadOnMyOwn, true);
}

bool ReadStoryState::onReplay()
{
    // Without a graph there is nothing to restart, and no signal goes out.
    if (!mSequence)
        return true;
    mSequence->EndPlay();
    mSequence->BeginPlay();
    if (ISCore_IsUserRecordEnable())
        mSigReadKidVoice.emit();
    else
        mSigReadStoryStart.emit();
    return true;
}

// Outro.

void OutroState::onEnter()
{
    ISSnd_StopAllSpeechSequencer();
    music().stop();
    mSequence = beginGraph(ESPT_Outro);
    mSigPageOutroStart.emit();
    ISUI_ShowMenu(0);
    mWaitingForMiniGame = false;
}

void OutroState::onExit()
{
    endGraph(mSequence);
    music().stop();
}

void OutroState::onUpdate(const int& ms)
{
    if (mSequence)
        mSequence->TickSequence(static_cast<float>(ms));
}

ESpreadState OutroState::checkTrans_impl() const
{
    if (graphRunning(mSequence) || mWaitingForMiniGame || ISUI_IsShowingBadgePopUp())
        return getId();
    // With no page to go to the outro would wait for good: the page stays.
    if (!engine().hasDestinationPage()) {
        TRACE_ALWAYS("QzEngine: the outro of page %d of spread %d has no page to go to; the page stays",
                     engine().getCurPageIndex(), engine().getCurSpreadIndex());
        return ESS_Interacting;
    }
    // Starts as the outro's own id, so a launch that writes no state leaves the outro in place.
    ESpreadState next = getId();
    engine().launchDestinationPage(&next);
    if (next == ESS_MiniGame) {
        // Holds the outro at the test above, so later checks do not launch the destination again
        // while the game starts. The next onEnter clears it.
        mWaitingForMiniGame = true;
        return getId();
    }
    return next;
}

// Loading.

void LoadingState::onEnter()
{
    ISSnd_StopAllSpeechSequencer();
    music().stop();
    ISUI_ShowMenu(0);
    // The spread and page come from the enter value, which must be stored before the engine enters
    // this state.
    LoadingStateParam param;
    engine().getEnterParam().read(param);
    ISCore_LoadXuiResource(param.spreadIndex, param.pageIndex, 1);
}

// Done on leaving, when the stage has loaded the spread whose objects are cached.
void LoadingState::onExit() { engine().internal_CacheStageObjects(); }

// Mini-game.

void MiniGamingState::onEnter()
{
    LoadingStateParam param;
    engine().getEnterParam().read(param);
    engine().internal_LoadSpreadData(param.spreadIndex, param.pageIndex);
    mGameExited = false;
}

void MiniGamingState::onUpdate(const int&)
{
    if (!mGameExited)
        return;
    // One launch per exit: a return page that cannot be launched is traced
    // once, not every frame.
    mGameExited = false;
    int spread = -1;
    int page = -1;
    engine().backFromMiniGameDestination(spread, page);
    // The look-up covers both a pair left at -1 and a page that the book does not hold.
    if (!engine().getPageResource(spread, page)) {
        // No page follows the game's: the game's own page opens again as a
        // page, rather than leaving a closed book with no way on.
        TRACE_ALWAYS("QzEngine: no page follows mini-game page %d of spread %d; it opens as a page",
                     engine().getCurPageIndex(), engine().getCurSpreadIndex());
        engine().openPage(engine().getCurSpreadIndex(), engine().getCurPageIndex(), static_cast<EReadMode>(-1), true);
        return;
    }
    // The launch takes its target from the mark, so the order of these two calls matters.
    engine().markDestinationPage(spread, page, static_cast<EReadMode>(-1));
    engine().launchDestinationPage(nullptr);
}

} // namespace Tomora

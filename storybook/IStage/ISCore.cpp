/*
 * Offers the stage module, the reading engine, the saved archives and the usage log as plain
 * functions with int results, next to a few switches kept in this file. Stage calls look the
 * module up each time and fall back to a neutral or failing result when there is none. Engine
 * calls go to the one engine instance, with page numbers from 1 here and from 0 there. Log calls
 * do nothing until ISCore_CreateLogging has run.
 */
#include "IStage/ISCore.h"

#include <cstdio>

#include "BaseFramework/ZuLogging.h"
#include "GEBase/File.h"
#include "GEBase/trace.h"
#include "IStage/ISAnim.h"
#include "IStage/ISGlossaryManager.h"
#include "IStage/ISMediaText.h"
#include "IStage/ISMiniGameScene.h"
#include "IStage/ISObjectCast.h"
#include "IStage/ISSceneInitData.h"
#include "IStage/ISStageContext.h"
#include "IStage/ISText.h"
#include "IStage/IStageModule.h"
#include "PKM/PlayerProfile.h"
#include "PKM/System.h"
#include "Platform/Quorvel/EgApp.h"
#include "Selk/SystemData.h"
#include "Tomora/QzEngine.h"
#include "UserProfile/ArchiveLevel.h"
#include "UserProfile/ArchiveMess.h"
#include "UserProfile/ArchiveReadingPath.h"
#include "UserProfile/PlayerProfile.h"
#include "xui/Core/XuiMessage.h"
#include "xui/Core/XuiObject.h"

namespace {
ZuLogging* gLogging = nullptr;
// Kept as a plain int that any caller may set; it becomes the enumeration when the exit is logged.
int gTitleExitReason = TER_Normal;
// What the next activity-exit record carries.
ActivityExitReason gActivityExitReason = AER_Normal;
// Set ahead of time by the activity's code and used up by ISCore_LogActivityExit.
int gActivityScore = 0;
int gInputSkipOneFrame = 0;
int gInputSweepEnabled = 1;
int gAsyncLoadingEnabled = 1;
// Number of loads in progress; nonzero means loading.
int gAsyncLoadingCount = 0;
int gLoadingScreenShown = 1;

Tomora::QzEngine& Engine() { return Tomora::QzEngine::instance(); }

IStage::IStageContext* Context() { return IStage::g_pIStageContext; }

// Writes a usage-log record through the logger; nothing without one.
template <class... Params, class... Args>
void Record(bool (Logging::*record)(Params...), Args... args)
{
    // The member pointer's parameters and the arguments are deduced apart, so arguments may
    // convert at the call. The logger's bool result is dropped.
    if (gLogging)
        (gLogging->*record)(args...);
}

// Points into the live archive, so a write through it changes the saved data directly.
ArchiveReadingPath* ReadingPath() { return GetTitleArchiver()->data_of<ArchiveReadingPath>(); }

// Spreads with page records, and the spreads and pages a 32-bit set holds.
bool HasPageRecord(int spread) { return spread >= 0 && spread < ArchiveReadingPath::kPageRecords; }
// Keeps the shift counts below in range; shifting a 32-bit value by 32 or more is undefined.
// HasPageRecord guards the array index in the same way.
bool InSet(int index) { return index >= 0 && index < ArchiveReadingPath::kSetBits; }

// The current mini-game's played mark, null outside 0 to 2.
// Read modes and levels come from scripts: a value outside its enumeration is
// refused with a trace, never handed on to the engine.
bool ReadModeValid(int mode, const char* function)
{
    // The cast to the engine's enumeration happens in the callers, after this test has passed.
    if (mode >= Tomora::ERM_ReadToMe && mode <= Tomora::ERM_ReadOnMyOwn)
        return true;
    TRACE_ALWAYS("%s: read mode %d is not 0, 1 or 2\n", function, mode);
    return false;
}

bool ReadLevelValid(int level, const char* function)
{
    if (level >= Tomora::ELI_AllLevel && level <= Tomora::ELI_Level3)
        return true;
    TRACE_ALWAYS("%s: reading level %d is not 0 to 3\n", function, level);
    return false;
}

// Returns the mark's address so that one function serves both the query and the setter. The index
// -1, meaning no current game, also gives null.
bool* CurrentMiniGameMark()
{
    ArchiveMess* mess = GetTitleArchiver()->data_of<ArchiveMess>();
    if (mess->mCurrentMiniGame < 0 || mess->mCurrentMiniGame >= ArchiveMess::kMiniGames)
        return nullptr;
    return &mess->mMiniGamePlayed[mess->mCurrentMiniGame];
}
} // namespace

void ISCore_CreateLogging()
{
    // A second call keeps the existing logger and leaves the exit reason as it is.
    if (gLogging)
        return;
    gLogging = new ZuLogging();
    // From here on a title exit counts as the user's own unless another reason is set before it is
    // logged.
    gTitleExitReason = TER_User;
}

void ISCore_DestroyLogging()
{
    delete gLogging;
    // Cleared so that later log calls become no-ops and a new logger can be created.
    gLogging = nullptr;
}

void ISCore_LogTitleStart() { Record(&Logging::logTitleStart); }

// The reason stays in place after logging, unlike the activity's reason and score.
void ISCore_LogTitleExit() { Record(&Logging::logTitleExit, static_cast<TitleExitReason>(gTitleExitReason)); }

void ISCore_LogSetTitleExitReason(int reason) { gTitleExitReason = reason; }

int ISCore_LogGetTitleExitReason() { return gTitleExitReason; }

void ISCore_LogGameStart(const char* name) { Record(&Logging::logGameStart, name); }

void ISCore_LogGameExit() { Record(&Logging::logGameExit); }

void ISCore_LogGameAreaStart(const char* name) { Record(&Logging::logGameAreaStart, name); }

void ISCore_LogGameAreaExit() { Record(&Logging::logGameAreaExit); }

void ISCore_LogActivityStart(const char* activity, const char* mode, const char* level)
{
    Record(&Logging::logActivityStart, activity, mode, level);
}

void ISCore_LogActivityExit()
{
    // Score and reason must be set before this call. Both then go back to their defaults, even
    // without a logger, so that one activity's result cannot reach the next: a score of 80 is
    // logged once and the following exit reports 0.
    Record(&Logging::logActivityExit, gActivityScore, gActivityExitReason);
    gActivityExitReason = AER_Normal;
    gActivityScore = 0;
}

void ISCore_LogCyoStart(const char* id, const char* sublevel) { Record(&Logging::logCyoStart, id, sublevel); }

void ISCore_LogCyoExit(const char* id, const char* sublevel) { Record(&Logging::logCyoExit, id, sublevel); }

void ISCore_LogLevelUp(const char* level) { Record(&Logging::logLevelUp, level); }

void ISCore_LogLevelDown(const char* level) { Record(&Logging::logLevelDown, level); }

void ISCore_LogTutorialStart(const char* name) { Record(&Logging::logTutorialStart, name); }

void ISCore_LogTutorialExit() { Record(&Logging::logTutorialExit); }

void ISCore_LogAchievementEarned(unsigned short id, bool badge) { Record(&Logging::logAchievementEarned, id, badge); }

void ISCore_LogHintRequest(int questionId, const char* params) { Record(&Logging::logHintRequest, questionId, params); }

void ISCore_LogQuestion(AnswerType type, int questionId, const char* params, const char* answer, int time)
{
    // The log gets no half-right answers: a semi-correct one is recorded as wrong.
    Record(&Logging::logQuestion, type == AT_SemiCorrect ? AT_Wrong : type, questionId, params, answer, time);
}

void ISCore_LogSetActivityExitReason(ActivityExitReason reason) { gActivityExitReason = reason; }

void ISCore_LogSetActivityExitScore(int score) { gActivityScore = score; }

int ISCore_IsReadToMeEnable()
{
    Tomora::QzEngine& engine = Tomora::QzEngine::instance();
    // Either is enough: the wish for read-to-me, or the mode already being that one.
    return engine.getReadToMeWish() || engine.getReadMode() == Tomora::ERM_ReadToMe ? 1 : 0;
}

IStage::IStageModule* ISCore_GetModule()
{
    // The context may be missing as well as its module, so callers test the result on each use.
    // Their fallbacks are 0 for times, null for objects and kISCoreFail for actions.
    IStage::IStageContext* context = Context();
    return context ? context->m_pModule : nullptr;
}

int ISCore_GetFrameDeltaTime()
{
    IStage::IStageModule* module = ISCore_GetModule();
    return module ? module->GetFrameDeltaTime() : 0;
}

int ISCore_GetFrameTotalTime()
{
    IStage::IStageModule* module = ISCore_GetModule();
    return module ? module->GetFrameTotalTime() : 0;
}

int ISCore_Resize(int width, int height)
{
    IStage::IStageModule* module = ISCore_GetModule();
    return module ? module->Resize(width, height) : kISCoreFail;
}

_XUIOBJ* ISCore_GetCanvas()
{
    IStage::IStageModule* module = ISCore_GetModule();
    return module ? module->GetCanvas() : nullptr;
}

int ISCore_GetBookMode()
{
    // Nonzero for a portrait book, 0 for landscape or when there is no context.
    return Context() ? Context()->m_bPortrait : 0;
}

_XUIOBJ* ISCore_CurrentScene(unsigned layer)
{
    IStage::IStageModule* module = ISCore_GetModule();
    return module ? module->ISCurrentScene(layer) : nullptr;
}

_XUIOBJ* ISCore_GetSpread() { return ISCore_CurrentScene(IStage::NavID_Book); }

_XUIOBJ* ISCore_GetPopupPage() { return ISCore_CurrentScene(IStage::NavID_PopUp); }

int ISCore_InTransition(unsigned layer)
{
    IStage::IStageModule* module = ISCore_GetModule();
    return module && module->ISInTransition(layer) ? 1 : 0;
}

int ISCore_NavigateNewPage(unsigned layer, ISSceneInitData* init)
{
    IStage::IStageModule* module = ISCore_GetModule();
    // The init record is handed on as a pointer, so it has to live as long as the navigation reads
    // it. ISCore_LoadXuiResource keeps its records static for this reason.
    return module ? module->ISNavigateNewPage(layer, init) : kISCoreFail;
}

int ISCore_NavigateForward(unsigned layer, ISSceneInitData* init)
{
    IStage::IStageModule* module = ISCore_GetModule();
    return module ? module->ISNavigateForward(layer, init) : kISCoreFail;
}

int ISCore_NavigateBack(unsigned layer)
{
    IStage::IStageModule* module = ISCore_GetModule();
    return module ? module->ISNavigateBack(layer) : kISCoreFail;
}

int ISCore_NavigateOneByOne(unsigned layer, ISSceneInitData* init)
{
    IStage::IStageModule* module = ISCore_GetModule();
    return module ? module->ISNavigateOneByOne(layer, init) : kISCoreFail;
}

int ISCore_LoadFirstScene(unsigned layer, ISSceneInitData* init)
{
    IStage::IStageModule* module = ISCore_GetModule();
    return module ? module->ISLoadFirstScene(layer, init) : kISCoreFail;
}

int ISCore_LoadLoadingPage(unsigned layer, ISSceneInitData* scene, ISSceneInitData* loading)
{
    IStage::IStageModule* module = ISCore_GetModule();
    return module ? module->ISLoadLoadingPage(layer, scene, loading) : kISCoreFail;
}

int ISCore_Render()
{
    IStage::IStageModule* module = ISCore_GetModule();
    // After a failed start-up the book runs without a stage.
    if (!module)
        return 0;
    // The stage draws first, so whatever the engine does in onRender comes after it.
    module->Render();
    Engine().onRender();
    return 0;
}

void XuiMessageInit(XUIMessage* message, void** slot, ISSceneInitData* init)
{
    XuiMessage(message, XM_INIT);
    message->cbData = sizeof(*slot);
    // The message carries the slot's address, not the record: the receiver reads a pointer through
    // pvData. The slot therefore has to outlive the sending of the message.
    message->pvData = slot;
    *slot = init;
}

int ISCore_SetReadMode(int mode, int keep)
{
    if (!ReadModeValid(mode, "ISCore_SetReadMode"))
        return 0;
    // A result of 0 can mean a refused mode or an engine that declined.
    return Engine().setReadMode(static_cast<Tomora::EReadMode>(mode), keep != 0) ? 1 : 0;
}

int ISCore_GetReadMode() { return Engine().getReadMode(); }

int ISCore_SetReadLevel(int level)
{
    if (!ReadLevelValid(level, "ISCore_SetReadLevel"))
        return 0;
    // Unlike the cheat page, which calls storeReadLevel, this goes through the engine's
    // setReadLevel.
    return Engine().setReadLevel(static_cast<Tomora::ELevelId>(level)) ? 1 : 0;
}

int ISCore_GetReadLevel() { return Engine().getReadLevel(); }

int ISCore_GetPlayerLevel() { return Engine().getPlayerLevel(); }

int ISCore_GetPlayerOriginalLevel() { return Engine().getPlayerOriginalLevel(); }

void ISCore_EnableReadToMe(int enable) { Engine().setReadToMeWish(enable != 0); }

int ISCore_IsReadToMeAllowable() { return Engine().isReadToMeAllowable() ? 1 : 0; }

void ISCore_SetUserRecordEnable(int enable) { Engine().setUserRecordEnable(enable != 0); }

int ISCore_IsUserRecordEnable() { return Engine().isUserRecordEnabled() ? 1 : 0; }

int ISCore_AssessAnswers(const std::vector<Tomora::AnswerPool>& answers)
{
    return Engine().assessAnswers(answers) ? 1 : 0;
}

int ISCore_IsReadToMeInterruptable() { return 0; }

int ISCore_IsInterruptable() { return 0; }

int ISCore_Interrupt() { return kISCoreFail; }

void ISCore_UnifyPlayerLevel() {}

void ISCore_LevelingAssessResult() {}

int ISCore_GetSpreadIndex() { return Engine().getCurSpreadIndex(); }

// The engine counts pages from 0, callers from 1: index 0 is page 1.
int ISCore_GetPageId() { return Engine().getCurPageIndex() + 1; }

// Page numbers count from 1; a lower one names no page (and 1 less than the
// lowest int does not exist).
int ISCore_SetPageId(int pageId) { return pageId >= 1 && Engine().setPage(pageId - 1) ? 1 : 0; }

int ISCore_GotoPage(int pageId) { return ISCore_SetPageId(pageId); }

int ISCore_GetTotalPageNum() { return Engine().pageNum(); }

int ISCore_HasPrevSpread() { return Engine().getCurSpreadIndex() != 0 ? 1 : 0; }

int ISCore_HasPrevPage() { return Engine().getCurPageIndex() != 0 ? 1 : 0; }

// On the first page of spread 3 there is no earlier page but there is an earlier spread, so this
// gives 1. It gives 0 on the first page of spread 0.
int ISCore_IsPrevValid() { return ISCore_HasPrevPage() || ISCore_HasPrevSpread() ? 1 : 0; }

int ISCore_HasNexSpread() { return Engine().hasNextSpread() ? 1 : 0; }

int ISCore_HasNextPage() { return Engine().hasNextPage() ? 1 : 0; }

int ISCore_IsNextValid() { return Engine().hasNextPage() || Engine().hasNextSpread() ? 1 : 0; }

int ISCore_IsOnTitlePage() { return Engine().getCurSpreadIndex() == 0 ? 1 : 0; }

// Compares the engine's own id, while ISCore_GetRewardSpreadId below reads the one held in the
// context.
int ISCore_IsRewardSpread() { return Engine().rewardSpreadId() == Engine().getCurSpreadIndex() ? 1 : 0; }

int ISCore_IsGlossarySpread() { return Engine().glossarySpreadId() == Engine().getCurSpreadIndex() ? 1 : 0; }

// Without a context this is the largest int, which no ordinary spread number equals.
int ISCore_GetRewardSpreadId() { return Context() ? Context()->m_nRewardSpreadId : 0x7FFFFFFF; }

int ISCore_GetGlossarySpreadId() { return Context() ? Context()->m_nGlossarySpreadId : 0x7FFFFFFF; }

int ISCore_IsReadingSpread() { return 0; }

int ISCore_OpenSpread(int spread, int pageId, int readMode, int fromHUD)
{
    Tomora::QzEngine& engine = Engine();
    // The page is tested first, so pageId - 1 cannot overflow, and the mode is checked before it
    // is cast. Nothing in the engine has been marked yet when this fails.
    if (pageId < 1 || !ReadModeValid(readMode, "ISCore_OpenSpread") || !engine.validCheck(spread, pageId - 1))
        return kISCoreFail;
    // The destination and its HUD flag are marked before the launch, which takes no destination of
    // its own.
    engine.markDestinationPage(spread, pageId - 1, static_cast<Tomora::EReadMode>(readMode));
    engine.markPageLoadFromHUD(fromHUD != 0);
    engine.launchDestinationPage(nullptr);
    return 0;
}

int ISCore_OpenCurrentSpread() { return kISCoreFail; }

int ISCore_OpenNextSpread() { return kISCoreFail; }

int ISCore_OpenPrevSpread() { return kISCoreFail; }

int ISCore_OpenFirstSpread() { return kISCoreFail; }

int ISCore_CloseSpread()
{
    IStage::IStageModule* module = ISCore_GetModule();
    if (!module || !module->ISCurrentScene(IStage::NavID_Book))
        return kISCoreFail;
    // Navigating to a null record takes the current scene off the layer without naming a next one.
    return module->ISNavigateNewPage(IStage::NavID_Book, nullptr);
}

int ISCore_LoadXuiResource(int spread, int page, int withLoading)
{
    // The records keep the names' pointers until the navigation (or the
    // loading scene) has loaded the scene, so the names stay here.
    static std::string sScene, sSkin, sDefaultSkin, sLoadingScene, sLoadingSkin;
    static ISSceneInitData sSceneData, sLoadingData;
    Tomora::QzEngine& engine = Engine();
    // The strings are assigned before their c_str pointers go into the records, since assigning
    // may move the text. Each call reuses the same strings and records, so the previous call's
    // contents are overwritten.
    sScene = engine.getXuiPath(spread);
    sSkin = engine.getXuiSkinPath(spread);
    sDefaultSkin = engine.getDefaultSkinFile();
    // The scene's record carries -1 for both spread and page; the loading record below carries the
    // real numbers. Without a loading scene the page argument is therefore not used.
    ISSceneInitDataInit(&sSceneData, nullptr, sScene.c_str(), sSkin.c_str(), sDefaultSkin.c_str(), 0, -1, -1);
    if (withLoading) {
        sLoadingScene = engine.getLoadingSceneFile();
        sLoadingSkin = engine.getLoadingSceneSkinFile();
        ISSceneInitDataInit(&sLoadingData, nullptr, sLoadingScene.c_str(), sLoadingSkin.c_str(),
                            sDefaultSkin.c_str(), 1, spread, page);
        return ISCore_LoadLoadingPage(IStage::NavID_Book, &sSceneData, &sLoadingData);
    }
    return ISCore_NavigateNewPage(IStage::NavID_Book, &sSceneData);
}

int ISCore_SetBookName(const char* name)
{
    // A null name is stored as an empty one, as a string cannot be built from a null pointer.
    Engine().setBookName(name ? name : "");
    return 0;
}

int ISCore_HUDCommand(int command)
{
    _XUIOBJ* spread = ISCore_GetSpread();
    // While the spread animates the command stops here and the nonzero result goes back to the
    // caller. The transition test below works the same way, so neither case reaches the page
    // turning or the engine.
    if (int playing = ISAnim_IsPlaying(spread, -1))
        return playing;
    if (int transition = ISCore_InTransition(IStage::NavID_Book))
        return transition;
    const bool back = command == Tomora::EHCMD_PrevPage;
    const bool forward = command == Tomora::EHCMD_NextPage;
    if (back || forward) {
        // The story text and the glossary turn their own pages first.
        if (IStage::ISMediaText* text = ISText_GetCurrentStory(-1, nullptr)) {
            // A text that turned its own page uses the command up. At its last page TurnForward
            // gives 0, and the command moves on to the glossary and then to the engine.
            if (int turned = back ? text->TurnBack() : text->TurnForward())
                return turned;
        }
        // The cast gives null when the current spread is no glossary.
        if (IStage::ISGlossaryManager* glossary = IStage::ISObjectCast<IStage::ISGlossaryManager>(spread)) {
            if (back ? glossary->TurnBack() : glossary->TurnForward())
                return 1;
        }
    }
    // Reached by the other commands at once, and by the page commands when neither text nor
    // glossary had a page to turn.
    return Engine().processHUDCommand(static_cast<Tomora::EHUDCommand>(command)) ? 1 : 0;
}

void ISCore_SetAsyncLoadingEnable(int enable) { gAsyncLoadingEnabled = enable; }

int ISCore_IsAsyncLoadingEnable() { return gAsyncLoadingEnabled; }

// Returns the new count, so the first load gets 1.
int ISCore_AsyncLoadingAddCount() { return ++gAsyncLoadingCount; }

// Each call must pair with one ISCore_AsyncLoadingAddCount. The count is not held at 0, and -1
// would read as loading too.
int ISCore_AsyncLoadingReleaseCount() { return --gAsyncLoadingCount; }

int ISCore_GetAsyncLoadingCount() { return gAsyncLoadingCount; }

int ISCore_IsLoading() { return gAsyncLoadingCount != 0 ? 1 : 0; }

void ISCore_SetLoadingScreenShown(int shown) { gLoadingScreenShown = shown; }

int ISCore_IsLoadingScreenShown() { return gLoadingScreenShown; }

int ISCore_CreateBookImageList() { return 0; }

namespace {

// The scene of the mini-game layer when it hosts a game; null otherwise.
IStage::ISMiniGameScene* CurrentMiniGameScene()
{
    return IStage::ISObjectCast<IStage::ISMiniGameScene>(ISCore_CurrentScene(IStage::NavID_MiniGame));
}

}  // namespace

int ISCore_MiniGamePause(int pause)
{
    if (IStage::ISMiniGameScene* scene = CurrentMiniGameScene())
        scene->PauseGame(pause != 0);
    // Gives the argument back whether or not a game was there to pause.
    return pause;
}

void ISCore_MiniGameReplay()
{
    if (IStage::ISMiniGameScene* scene = CurrentMiniGameScene())
        scene->ReplayGame();
}

int ISCore_IsMiniGameRunning() { return Engine().getCurrentStateId() == Tomora::ESS_MiniGame ? 1 : 0; }

int ISCore_IsMiniGameFromHUD()
{
    // Both flags have to be set; one alone does not count as a start from the HUD.
    return Context() && Context()->m_MiniGameFromHUD[0] && Context()->m_MiniGameFromHUD[1] ? 1 : 0;
}

int ISCore_GetCurrentMiniGameCount() { return 3; }

// Without a context the spread is -1, meaning none, while the page below falls back to 1, the
// first page.
int ISCore_GetSpreadIdForMiniGameReturn() { return Context() ? Context()->m_nSpreadForMiniGameReturn : -1; }

int ISCore_GetSpreadPageIdForMiniGameReturn() { return Context() ? Context()->m_nPageForMiniGameReturn : 1; }

void ISCore_CheckMiniGameAchievement() {}

int ISCore_UnloadMicrophoneWidget() { return 1; }

int ISCore_GetCurrentMiniGameId() { return GetTitleArchiver()->data_of<ArchiveMess>()->mCurrentMiniGame; }

void ISCore_SetCurrentMiniGameId(int game)
{
    const bool marked = game >= 0 && game < ArchiveMess::kMiniGames;
    // A number outside the marks is stored as -1, so the played mark can be neither read nor set
    // until a valid game is chosen.
    GetTitleArchiver()->data_of<ArchiveMess>()->mCurrentMiniGame = marked ? game : -1;
}

int ISCore_HasCurrentMiniGamePlayed()
{
    const bool* mark = CurrentMiniGameMark();
    return mark && *mark ? 1 : 0;
}

int ISCore_MarkCurrentMiniGameHasPlayed()
{
    bool* mark = CurrentMiniGameMark();
    // Reports failure to the caller and in the trace when no valid game is current.
    if (!mark) {
        TRACE_ALWAYS("ISCore: Mark current mini-game failed!");
        return 0;
    }
    *mark = true;
    return 1;
}

int ISCore_IsSpreadVisited(int spread)
{
    if (!InSet(spread))
        return 0;
    // One bit per spread: with a set of 5 (binary 101) spreads 0 and 2 are visited and spread 1 is
    // not.
    return (ReadingPath()->mVisitedSpreads >> spread) & 1u ? 1 : 0;
}

int ISCore_IsPageVisited(int spread, int page)
{
    if (!HasPageRecord(spread) || !InSet(page))
        return 0;
    // Needs both guards: the spread indexes the array of records, the page is a bit in that
    // record's set.
    return (ReadingPath()->mSpreadPages[spread].visitedPages >> page) & 1u ? 1 : 0;
}

int ISCore_SetPageVisited(int spread, int page) { return ReadingPath()->setPageVisited(spread, page) ? 1 : 0; }

void ISCore_SetPageNumOnSpread(int spread, int count)
{
    if (HasPageRecord(spread))
        ReadingPath()->mSpreadPages[spread].pageCount = count;
}

void ISCore_ClearSpreadVisitData(int spread)
{
    if (!HasPageRecord(spread))
        return;
    ArchiveReadingPath* path = ReadingPath();
    // Clears this spread's bit alone: for spread 2 the mask drops 4, so 7 becomes 3. The page bits
    // go as well, but the page count set earlier stays.
    path->mVisitedSpreads &= ~(1u << spread);
    path->mSpreadPages[spread].visitedPages = 0;
}

int ISCore_GetClueIndex() { return ReadingPath()->mClueIndex; }

// Lets the archive make the choice, whereas ISCore_GetClueIndex just reads the stored index.
int ISCore_DecideClueIndex() { return ReadingPath()->decideCurStoryClueIndex(); }

void ISActivity_SetQuestionID(int, int) { GetTitleArchiver()->data_of<ArchiveLevel>(); }

int ISActivity_GetQuestionID(int)
{
    GetTitleArchiver()->data_of<ArchiveLevel>();
    return 0;
}

int ISCore_GetPlayerId()
{
    return Quorvel::Selk::CSystemData::Instance().GetCurrentPlayerID();
}

std::string ISCore_GetAudioNameBySpread()
{
    const Tomora::QzEngine& engine = Tomora::QzEngine::instance();
    char name[1024] = {};
    // The spread counts from 0 and the page from 1, so the first page of spread 4 gives "4_1.wav".
    snprintf(name, sizeof(name), "%d_%d.wav", engine.getCurSpreadIndex(), engine.getCurPageIndex() + 1);
    return name;
}

int ISCore_GetPlayerProfileGrade()
{
    // A profile object is made for the current player on each call, so a change of player shows at
    // once.
    return PKM::CPlayerProfile(ISCore_GetPlayerId()).GetGrade();
}

int ISCore_IsCheatEnableInDevice()
{
    EgApp* app = GetTheApp();
    // App and system may each be missing, for instance early in start-up; cheats then count as
    // off.
    PKM::CSystem* system = app ? app->getSystem() : nullptr;
    return system && system->AreCheatsEnabled() ? 1 : 0;
}

int ISCore_IsFileExisted(const std::string& path)
{
    return File::isFileExist(path.c_str()) ? 1 : 0;
}

int ISInput_PreProcess(const void*)
{
    // Ends the skip asked for by ISInput_SkipOneFrame. The flag holds from that request until the
    // next call here, and input code asks ISInput_IsSkipOneFrame in between.
    gInputSkipOneFrame = 0;
    return 0;
}

int ISInput_Process(const void* message)
{
    IStage::IStageModule* module = ISCore_GetModule();
    // A touch while the HUD changes scene would reach a scene on its way out.
    if (!module || module->ISInTransition(IStage::NavID_Menu))
        return 0;
    return module->ProcessInput(message);
}

void ISInput_SkipOneFrame() { gInputSkipOneFrame = 1; }

int ISInput_IsSkipOneFrame() { return gInputSkipOneFrame; }

void ISInput_SweepEnable(int enable) { gInputSweepEnabled = enable; }

int ISInput_IsSweepEnabled() { return gInputSweepEnabled; }

void ISAnim_GetDefaultAmbientIdleTimeRange(int* min, int* max)
{
    // Either pointer may be null when the caller wants just one end of the range.
    if (min)
        *min = 2000;
    if (max)
        *max = 5000;
}

int ISAnim_GetAmbientIdleTimeRange(int* min, int* max)
{
    const int low = IStage::GAmbientAnimIdleTimeRangeMin;
    const int high = IStage::GAmbientAnimIdleTimeRangeMax;
    // Both ends at 0 mean that no range was set. A range of 0 to 3000 counts as set and is handed
    // out as it is. The result tells the two apart: 1 for a set range, 0 for the default.
    if (low == 0 && high == 0) {
        ISAnim_GetDefaultAmbientIdleTimeRange(min, max);
        return 0;
    }
    if (min)
        *min = low;
    if (max)
        *max = high;
    return 1;
}

int Comm_PlayAnimationOnControl(const char* name, _XUIOBJ* object)
{
    // The range is fixed here, so the named animation needs "Play" and "EndPlay" as its start and
    // end names.
    return ISAnim_PlaySFX(0, 0, name, "Play", "EndPlay", object, nullptr);
}

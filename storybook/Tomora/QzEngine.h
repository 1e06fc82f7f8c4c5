// The book engine: the one object that owns the loaded book, knows the current
// spread, page, read mode and reading level, and runs the page states once per
// stage frame.
#pragma once
#include "DataBase/BranchPath.h"
#include "Tomora/TomoraTypes.h"
#include "Tomora/tSpreadState.h"

#include <sigc++/signal.h>

#include <cstdint>

#include <string>
#include <vector>

struct _XUIOBJ;
class Sequence;
class SlidingSisiBase;
class SlidingWord;
class StoryText;
class VideoPlayer;

namespace tMath {
template <typename T, int N>
struct tVector;
}

namespace IStage {
struct ISMBVisualDictionary;
}

namespace Tomora {

class MusicAndAmbient;
class PageResource;
class SequencePackage;
class SpreadResource;
struct BranchParams;

template <class T>
class tFactory {};

class QzEngine : public SpreadStateMachine, public tFactory<QzEngine> {
public:
    // The engine, created (with its states initialised) on first use; a call
    // after shutDown is a programming error.
    static QzEngine& instance();
    // Creates the engine and starts the book: its configuration, structure,
    // sound, sequencer, book script, words, story texts and levels.
    static void startUp();
    // Stops the sequences, the sequencer and the sound system, closes the
    // story texts and the book script and deletes the engine.
    static void shutDown();

    ~QzEngine() override;
    QzEngine(const QzEngine&) = delete;
    QzEngine& operator=(const QzEngine&) = delete;

    // The engine's own part of a machine step: the movie, the page-independent
    // sequence package and the fade.
    void onUpdate(const int& ms) override;
    // The movie or the current page state, then the fade.
    void onRender() override;
    // Called on every touch or key before the input reaches the UI; depends
    // on the page state. Always true.
    bool interrupt();

    // The id of the running page state; the default state's before the first
    // step.
    ESpreadState getCurrentStateId() const;

    // Book.
    void setBookName(const std::string& name);
    const std::string& getBookName() const { return mBookName; }
    // Reads the book: its sliding-phoneme settings, its spreads with their
    // page lists (from the book cache beside the file when it can be read,
    // else from the XML files), its reading path and its visual-dictionary
    // graphs. False for a missing book file, or one that does not parse or
    // has no "Book" root.
    bool loadBook(const std::string& bookPath);
    void unloadBook();
    void setBookBasePath(const std::string& path);
    const std::string& getBookBasePath() const { return mBookBasePath; }
    // The spread's scene and skin paths; empty for an index outside the book.
    std::string getXuiPath(int spread) const;
    std::string getXuiSkinPath(int spread) const;
    std::string getDefaultSkinFile() const;
    std::string getLoadingScenePath() const;
    std::string getLoadingSceneFile() const;
    std::string getLoadingSceneSkinFile() const;
    int getSISIType() const { return mSISIType; }

    // Spreads and pages; null, 0 or false out of range.
    SpreadResource* getSpreadResource(int spread) const;
    PageResource* getPageResource(int spread, int page) const;
    PageResource* getPageByIndex(int spread, int page) const;
    int getCurSpreadIndex() const { return mCurSpreadIndex; }
    int getCurPageIndex() const { return mCurPageIndex; }
    SpreadResource* getCurSpread() const { return mCurSpread; }
    PageResource* getCurPage() const { return mCurPage; }
    int spreadNum() const { return static_cast<int>(mSpreads.size()); }
    int pageNum() const;
    int pageNum(int spread) const;
    bool hasNextPage() const;
    bool hasNextSpread() const;
    // The next spread, 0 past the last; the previous one, 0 before the first.
    int getNextSpreadIndex() const;
    int getPrevSpreadIndex() const;
    bool hasActivity() const;
    bool isPageLaunchFromHUD() const;
    int rewardSpreadId() const;
    int glossarySpreadId() const;
    // Both indexes (-1 = current) lie inside the book.
    bool validCheck(int spread, int page);
    // The current page's graph of that kind; null without a current page.
    Sequence* getSequencePkg(ESequencePackageType type);
    // The stage scene of the running page state: the book layer's in states
    // 2, 3, 4, 5 and 7, the mini-game layer's in state 8, else null.
    _XUIOBJ* curISScene() const;
    // The activity state's current sub-state in state 7, else 1.
    EActivityType getCurrentActivityState();

    // Current spread and page.
    bool internal_LoadSpreadData(int spread, int page);
    bool internal_ChangePage(int page);
    // Makes a page of the current spread current and enters its intro.
    bool setPage(int pageIndex);
    bool internal_StepIntoNextPage();
    // Goes to another spread through the loading state.
    void launchSpread(int spread, int page, EReadMode mode);

    // Destination; (-1, -1, -1) clears it.
    void markDestinationPage(int spread, int page, EReadMode mode);
    void markPageLoadFromHUD(bool fromHUD);
    // Goes to the marked destination; out (may be null) receives the state.
    void launchDestinationPage(ESpreadState* out);
    // Opens a page as a page: one of the current spread through its intro,
    // any other (or any after a game) through the loading state; the state
    // entered.
    ESpreadState openPage(int spread, int page, EReadMode mode, bool afterGame);

    // Reading path.
    bool internal_GotoNextPage();
    bool internal_GotoNextPage_Dest();
    bool internal_GotoPrevPage();
    // The candidates that follow a node (-1: the current page's); never
    // empty, the path's first page after its last. atPathEnd (may be null)
    // is set when the node is the path's last.
    void queryNextPageNodes(std::vector<BranchPath::_NodeInfo>& out, int nodeId, bool* atPathEnd = nullptr) const;
    // False without a reading path or such a node.
    bool queryPageNode(BranchPath::_NodeInfo& out, int nodeId) const;
    bool getFirstPageNode(BranchPath::_NodeInfo& out) const;
    bool isNextPageBranching() const;
    void markStepNode(int spread, int page);
    void launchBranchByReservedParams(int choice);
    // The choices of the last branch offered; null without a reading path.
    const BranchParams* getBranchParams() const { return mBranchParams; }
    // A page of the book is marked as the destination.
    bool hasDestinationPage() const { return getPageResource(mDestSpread, mDestPage) != nullptr; }
    int getDestSpread() const { return mDestSpread; }
    int getDestPage() const { return mDestPage; }

    // Page filters of the reading-path walk.
    bool condition_SkipCheatPage(int spread, int page);
    bool condition_RtmPage(int spread, int page);
    bool condition_SkipPreTurning(int spread, int page);

    // Cheat pages and the page turns a script takes over.
    // The first page marked becomes the cheat page; cheat pages may be
    // visited when the device's cheats are on.
    void markCheatPage(PageResource* page);
    PageResource* getCheatPage() const { return mCheatPage; }
    void addScriptDelegateTag(int tag) { mScriptDelegateTags |= tag; }
    void removeScriptDelegateTag(int tag) { mScriptDelegateTags &= ~tag; }
    bool hasScriptDelegateTag(int tag) const { return (mScriptDelegateTags & tag) != 0; }
    void clearScriptDelegateTag() { mScriptDelegateTags = 0; }

    // Read mode.
    EReadMode getReadMode() const { return mReadMode; }
    // False when nothing changed; keep leaves the read-to-me wish as it is.
    bool setReadMode(EReadMode mode, bool keep);
    bool internal_ChangeReadMode(EReadMode mode);
    // -1 restores the read-to-me wish.
    bool refreshReadMode(EReadMode mode);
    bool refreshReadModeWithoutBehaviour();
    bool getReadToMeWish() const { return mReadToMeWish; }
    void setReadToMeWish(bool wish) { mReadToMeWish = wish; }
    bool isReadToMeAllowable() const;
    bool isReadToMeAllowable(int spread, int page) const;
    // Read to me has read the book to its end: the mode becomes read on my
    // own, so the device may sleep again; the wish stays for the pages the
    // child turns back to.
    void endReadToMe();
    bool isUserRecordEnabled() const { return mUserRecordEnable; }
    void setUserRecordEnable(bool enable) { mUserRecordEnable = enable; }

    // Reading level.
    ELevelId getReadLevel() const { return mReadLevel; }
    // The usage log's name of a reading level; empty outside 1 to 3.
    std::string getLevelName(ELevelId level) const;
    bool setReadLevel(ELevelId level);
    // Only the value: nobody is told (the testers' settings page).
    void storeReadLevel(ELevelId level) { mReadLevel = level; }
    bool internal_ChangeReadLevel(ELevelId level);
    int getPlayerLevel() const;
    int getPlayerOriginalLevel() const;
    int getBookLvRangeLow() const { return mBookLevelOffset + 1; }
    int getBookLvRangeHigh() const { return mBookLevelOffset + 3; }
    int getCurrentBookLvRange() const { return mBookLevelOffset + mTitleLevel; }
    // A title-wide level as a book level 1 to 3, and back.
    int clampToBookLv(int globalLevel) const;
    int transToLevelRange(ELevelId level) const;
    static int retrieveSuggestLevelFromUserGrade(EUserGrade grade);

    // Leveling.
    void initLeveling();
    bool assessAnswers(const std::vector<AnswerPool>& answers);
    bool levelingCorrectA();
    bool levelingWrongA();
    bool assessLevelingResult();
    bool updateCrossLevel(ELevelId level, bool up);
    void updateTitleLevelToArchive();
    void updateUserGradeToArchive();
    void updateLevelingRuntimeToArchive();
    // Title level and counters into the level archive, before a save.
    void updateLevelingToArchive();

    // HUD commands 1 to 6 emit their request and answer true; 7 emits the
    // skip request, and 7 and anything else step the page states once with
    // 0 ms and answer false.
    bool processHUDCommand(EHUDCommand command);
    bool internal_ReadStory();

    // Mini-games.
    // Ignored for node -1 and, with a trace, for a game outside the three
    // slots.
    void markMiniGameToPathPair(EMiniGameID game, int nodeId);
    // -1 for MGID_INVALID, a game outside the slots or without a node.
    int getMiniGamePath(EMiniGameID game) const;
    // Starts the game on the stage and enters the mini-game state, or, when
    // the skin has the game transition and useTransition is set, queues the
    // transition that does so. False (the engine stays where it is) for a
    // game without a page in the book or a stage that refuses it.
    bool launchMiniGame(EMiniGameID game, bool fromHUD, bool useTransition);
    // The game's page opened as a page, as for a game that does not start:
    // what the transition does when the stage refuses the game it covered.
    // False when the game has no page in the book.
    bool openMiniGamePageAsPage(EMiniGameID game);
    // Leaves the running game directly or behind the transition; false when
    // the stage refused or no game runs for the transition to leave.
    bool exitMiniGame(bool useTransition);
    // The page after a game: the page the HUD was used on when the game was
    // started from it, else the page after the game's page.
    void backFromMiniGameDestination(int& spread, int& page);
    // The reading-path node that was current before the last step was
    // marked (where a HUD jump came from), else the path's first node.
    BranchPath::_NodeInfo nodeBeforeHUDJump() const;

    // Story text; -1 arguments mean the current page, level and spread.
    StoryText* getStoryText(int page, ELevelId level, int spread);
    _XUIOBJ* getStoryTextPresenter(int page, ELevelId level);
    void setStoryTextContent(int page, ELevelId level, int spread, const char* text);
    void setStoryTextSize(int page, ELevelId level, int spread, const tMath::tVector<float, 2>& size);
    void setStoryTextPosition(int page, ELevelId level, int spread, const tMath::tVector<float, 2>& position);
    void setStoryTextDirty(bool dirty);
    bool getStoryTextIsDirty() const;
    void setStoryTextLeading(int leading);
    int getStoryTextLeading() const;
    void saveStoryText() const;
    StoryText* getTextData(const std::string& key);
    // The main story text's database handle.
    unsigned int* getTextDatabase();
    std::string getStoryTextExtendPath() const;

    // Visual dictionary and other word data.
    bool isVisualDictionary(const std::string& word);
    const std::vector<std::string>& getVisualDictionaryList();
    const char* getVDSequence(const std::string& word);
    StoryText* getVdWord(const std::string& word);
    StoryText* getGlobalWordText(const std::string& word);
    StoryText* getVDDescription(const std::string& word);
    void playVdSequence(const char* name);
    void stopVdSequence();
    bool getSlidingWord(const std::string& word, const SlidingWord*& out);
    // The lock states of the words a child can read into the progress data,
    // before a save.
    void saveIcrDatabase();
    std::string getCurrentKidVoiceFullPath() const;

    // Fade, movie and stage objects.
    bool beginFadeEffect(float duration, FadeEffectCallback* callback);
    bool isFadeEffectRunning() const { return mFadeStage != 0; }
    void tickFadeEffect(float ms);
    void renderFadeFffect();
    bool playMovie(const std::string& file);
    bool isMoviePlaying();
    bool isMovieStop() const { return mMoviePlayer == nullptr; }
    void stopMoviePlaying();
    void renderMovie();
    bool internal_CacheStageObjects();

    MusicAndAmbient* getMusicAndAmbient() const { return mMusicAndAmbient; }

    // Requests, emitted by the engine and connected by the page state that is
    // current.
    sigc::signal<bool> mSigGotoNextPage;
    sigc::signal<bool> mSigGotoPrevPage;
    sigc::signal<bool> mSigReadStory;
    sigc::signal<void, EReadMode, bool> mSigChangeReadMode;
    sigc::signal<void, ELevelId> mSigChangeReadLevel;
    // Notifications.
    sigc::signal<void> mSigReadModeChanged;
    sigc::signal<void> mSigReadLevelChanged;
    sigc::signal<void> mSigPageChanged;
    sigc::signal<void> mSigSpreadChanged;
    // Activity requests (HUD commands 4 to 7).
    sigc::signal<bool> mSigLaunchActivity;
    sigc::signal<bool> mSigActivityTerminate;
    sigc::signal<bool> mSigActivityReplay;
    sigc::signal<bool> mSigActivitySkip;
    sigc::signal<void, const IStage::ISMBVisualDictionary*> mSigVisualDictionary;

    // An intro-interrupt event node is registered on the page.
    bool mIntroInterruptible = false;
    // The UI skin offers the in-book game transition visuals.
    bool mInBookGameTransition = false;
    // The title is suspended for a voice recording.
    bool mSuspended = false;
    // Cheat pages may be visited.
    bool mCheatPageEnabled = false;

private:
    QzEngine();

    // Book loading.
    void loadSisiSettings();
    // True when the cache held a book, which is then the engine's.
    bool loadBookCache(const std::string& cachePath);
    void takeCachedSpreads(std::vector<SpreadResource*>& spreads);
    void createReadingPath(const std::string& flowChartPath);
    void createVisualDictionary(const std::string& packagePath);
    void releaseSpreads();
    void releaseReadingPath();
    void releaseVisualDictionary();
    void releaseSlidingDatabase();
    // The most steps a walk along the reading path takes.
    int walkBound() const;
    // The spread and page of a game's reading-path node; false (traced) for
    // a game without a slot or node, or a node outside the path or book.
    bool findMiniGamePage(EMiniGameID game, int& spread, int& page) const;

    int mSpreadCount = 0;
    int mPageCount = 0;
    bool mReadToMeWish = false;
    EReadMode mReadMode = ERM_ReadWithMe;
    int mSISIType = -1;
    std::string mBookName;
    std::string mBookBasePath;
    std::vector<SpreadResource*> mSpreads;
    SpreadResource* mCurSpread = nullptr;
    PageResource* mCurPage = nullptr;
    int mCurSpreadIndex = -1;
    int mCurPageIndex = -1;
    SlidingSisiBase* mSlidingDatabase = nullptr;
    MusicAndAmbient* mMusicAndAmbient = nullptr;
    SequencePackage* mVDSequencePackage = nullptr;
    BranchPath* mBranchPath = nullptr;
    int mDestSpread = -1;
    int mDestPage = -1;
    int mDestReadMode = -1;
    BranchParams* mBranchParams = nullptr;
    // The last result of the next-page search; the branch parameters point
    // into it.
    std::vector<BranchPath::_NodeInfo> mNextPageCandidates;
    int mMiniGamePathNodes[MGID_MAX] = {-1, -1, -1};
    bool mPageLoadFromHUD = false;
    int mScriptDelegateTags = 0;
    VideoPlayer* mMoviePlayer = nullptr;
    int mBookLevelOffset = 0;
    char mStoryKeyLetter = 'L';
    ELevelId mReadLevel = ELI_Invalid;
    int mTitleLevel = -1;
    int mPrevTitleLevel = -1;
    std::string mLevelNames[3];
    EUserGrade mUserGrade = 0;
    int mAnsweredCount = 0;
    int mCorrectCount = 0;
    int mWrongCount = 0;
    int mAssessmentSize = 0;
    float mLvUpThreshold = 0.0f;
    float mLvDownThreshold = 0.0f;
    bool mCrossLeveling = false;
    int mLvRangeLow = 0;
    int mLvRangeHigh = 0;
    uint32_t mBookVersion = 0;
    uint16_t mBookVerHigh = 0;
    uint16_t mBookVerLow = 0;
    int mFadeStage = 0;
    float mFadeRate = 0.0f;
    float mFadeAlpha = 0.0f;
    float mFadeHoldTime = 0.0f;
    FadeEffectCallback* mFadeCallback = nullptr;
    PageResource* mCheatPage = nullptr;
    bool mUserRecordEnable = false;
};

} // namespace Tomora

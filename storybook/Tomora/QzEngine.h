// The book engine: the one object that owns the loaded book, knows the current
// spread, page, read mode and reading level, and runs the page states once per
// stage frame.
#pragma once
#include "Tomora/TomoraTypes.h"

#include <string>
#include <vector>

namespace Tomora {

class MusicAndAmbient;
class PageResource;
class SpreadResource;

class QzEngine {
public:
    // The engine, created on first use.
    static QzEngine& instance();
    // Creates the engine and loads the book, its sound, words, texts and script:
    // the book name from "Root.StartBook", the book's folder "Data/<book>/",
    // the sound system and the sound-cue sequencer.
    static void startUp();
    // Stops the sequencer and the sound system and deletes the engine;
    // instance() must not follow.
    static void shutDown();

    virtual ~QzEngine();
    QzEngine(const QzEngine&) = delete;
    QzEngine& operator=(const QzEngine&) = delete;

    // One stage frame: the engine's own update, then one step of the page
    // states.
    void step(const int& ms);
    virtual void onUpdate(const int& ms);
    virtual void onRender();

    // The id of the running page state.
    ESpreadState getCurrentStateId() const;

    // Book.
    void setBookName(const std::string& name);
    const std::string& getBookName() const { return mBookName; }
    void setBookBasePath(const std::string& path);
    const std::string& getBookBasePath() const { return mBookBasePath; }
    std::string getXuiPath(int spread) const;
    std::string getXuiSkinPath(int spread) const;
    std::string getDefaultSkinFile() const;
    std::string getLoadingScenePath() const;
    std::string getLoadingSceneFile() const;
    std::string getLoadingSceneSkinFile() const;

    // Spreads and pages; null or 0 out of range.
    SpreadResource* getSpreadResource(int spread) const;
    PageResource* getPageResource(int spread, int page) const;
    int getCurSpreadIndex() const { return mCurSpreadIndex; }
    int getCurPageIndex() const { return mCurPageIndex; }
    int pageNum() const;
    bool hasNextPage() const;
    bool hasNextSpread() const;
    bool hasActivity() const;
    int rewardSpreadId() const;
    int glossarySpreadId() const;
    // Both indexes (-1 = current) lie inside the book.
    bool validCheck(int spread, int page);

    // Navigation.
    void setPage(int pageIndex);
    void markDestinationPage(int spread, int page, EReadMode mode);
    void markPageLoadFromHUD(bool fromHUD);
    // Goes to the marked destination; out (may be null) receives the state.
    void launchDestinationPage(ESpreadState* out);

    // Read mode and level.
    EReadMode getReadMode() const { return mReadMode; }
    // False when nothing changed; keep leaves the read-to-me wish as it is.
    bool setReadMode(EReadMode mode, bool keep);
    bool getReadToMeWish() const { return mReadToMeWish; }
    void setReadToMeWish(bool wish) { mReadToMeWish = wish; }
    bool isReadToMeAllowable() const;
    ELevelId getReadLevel() const { return mReadLevel; }
    bool setReadLevel(ELevelId level);
    int getPlayerLevel() const;
    int getPlayerOriginalLevel() const;
    bool isUserRecordEnabled() const { return mUserRecordEnable; }
    void setUserRecordEnable(bool enable) { mUserRecordEnable = enable; }

    // Leveling.
    bool assessAnswers(const std::vector<AnswerPool>& answers);
    // Title level and counters into the level archive, before a save.
    void updateLevelingToArchive();
    // The lock states of the words a child can read into the progress data,
    // before a save.
    void saveIcrDatabase();

    // HUD commands 1 to 6 emit their request and answer true; anything else
    // steps the page states once and answers false.
    bool processHUDCommand(EHUDCommand command);

    // Mini-games.
    void exitMiniGame(bool toBook);
    // Ignored for node -1.
    void markMiniGameToPathPair(EMiniGameID game, int nodeId);

    MusicAndAmbient* getMusicAndAmbient() const { return mMusicAndAmbient; }

private:
    QzEngine();

    int mSpreadCount = 0;
    int mPageCount = 0;
    bool mReadToMeWish = false;
    EReadMode mReadMode = ERM_ReadWithMe;
    std::string mBookName;
    std::string mBookBasePath;
    std::vector<SpreadResource*> mSpreads;
    SpreadResource* mCurSpread = nullptr;
    PageResource* mCurPage = nullptr;
    int mCurSpreadIndex = -1;
    int mCurPageIndex = -1;
    MusicAndAmbient* mMusicAndAmbient = nullptr;
    int mDestSpread = -1;
    int mDestPage = -1;
    int mDestReadMode = -1;
    int mMiniGamePathNodes[MGID_MAX] = {-1, -1, -1};
    bool mPageLoadFromHUD = false;
    ELevelId mReadLevel = ELI_Invalid;
    int mTitleLevel = -1;
    int mPrevTitleLevel = -1;
    bool mUserRecordEnable = false;
};

} // namespace Tomora

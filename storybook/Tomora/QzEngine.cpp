#include "Tomora/QzEngine.h"

#include "GESound/GESoundAPI.h"
#include "IStage/ISSndSequencer.h"
#include "IStage/ISStageContext.h"
#include "Tomora/MusicAndAmbient.h"
#include "Tomora/PageResource.h"
#include "Tomora/SpreadResource.h"

#include "GEBase/trace.h"

namespace Tomora {

namespace {
QzEngine* gEngine = nullptr;
bool gShutDown = false;
} // namespace

QzEngine& QzEngine::instance()
{
    // A shut-down engine is never made again: its users have gone with it.
    FATAL_CHECK(!gShutDown && "instance_");
    if (!gEngine)
        gEngine = new QzEngine();
    return *gEngine;
}

void QzEngine::startUp()
{
    QzEngine& engine = instance();
    const std::string book = ISCore_GetBookName();
    engine.setBookName(book);
    engine.setBookBasePath("Data/" + book + "/");
    GESound::sndInit();
    ISSnd_InitSequencer();
}

void QzEngine::shutDown()
{
    ISSnd_DestroySequencer();
    GESound::sndUnInit();
    delete gEngine;
    gEngine = nullptr;
    gShutDown = true;
}

QzEngine::QzEngine() : mMusicAndAmbient(new MusicAndAmbient()) {}

QzEngine::~QzEngine()
{
    delete mMusicAndAmbient;
    for (SpreadResource* spread : mSpreads)
        delete spread;
}

void QzEngine::step(const int& ms) { onUpdate(ms); }

void QzEngine::onUpdate(const int&) {}

void QzEngine::onRender() {}

ESpreadState QzEngine::getCurrentStateId() const { return ESS_Dummy; }

void QzEngine::setBookName(const std::string& name)
{
    mBookName = name;
    ISCore_LoadGlobalConfigs();
}

void QzEngine::setBookBasePath(const std::string& path) { mBookBasePath = path; }

std::string QzEngine::getXuiPath(int) const { return std::string(); }
std::string QzEngine::getXuiSkinPath(int) const { return std::string(); }
std::string QzEngine::getDefaultSkinFile() const { return std::string(); }
std::string QzEngine::getLoadingScenePath() const { return std::string(); }
std::string QzEngine::getLoadingSceneFile() const { return std::string(); }
std::string QzEngine::getLoadingSceneSkinFile() const { return std::string(); }

SpreadResource* QzEngine::getSpreadResource(int spread) const
{
    if (spread < 0 || spread >= static_cast<int>(mSpreads.size()))
        return nullptr;
    return mSpreads[spread];
}

PageResource* QzEngine::getPageResource(int spread, int page) const
{
    SpreadResource* record = getSpreadResource(spread);
    if (!record || page < 0 || page >= static_cast<int>(record->pageList.size()))
        return nullptr;
    return record->pageList[page];
}

int QzEngine::pageNum() const
{
    if (!mCurSpread || !mCurPage)
        return 0;
    return static_cast<int>(mCurSpread->pageList.size());
}

bool QzEngine::hasNextPage() const
{
    return mCurSpread && mCurPage && mCurPageIndex + 1 < static_cast<int>(mCurSpread->pageList.size());
}

bool QzEngine::hasNextSpread() const { return true; }

bool QzEngine::hasActivity() const { return false; }

int QzEngine::rewardSpreadId() const { return -1; }

int QzEngine::glossarySpreadId() const { return -1; }

bool QzEngine::validCheck(int spread, int page)
{
    if (spread == -1)
        spread = mCurSpreadIndex;
    if (page == -1)
        page = mCurPageIndex;
    return getPageResource(spread, page) != nullptr;
}

void QzEngine::setPage(int) {}

void QzEngine::markDestinationPage(int spread, int page, EReadMode mode)
{
    mDestSpread = spread;
    mDestPage = page;
    mDestReadMode = mode;
}

void QzEngine::markPageLoadFromHUD(bool fromHUD) { mPageLoadFromHUD = fromHUD; }

void QzEngine::launchDestinationPage(ESpreadState* out)
{
    if (out)
        *out = getCurrentStateId();
}

bool QzEngine::setReadMode(EReadMode mode, bool keep)
{
    if (!keep)
        mReadToMeWish = mode == ERM_ReadToMe;
    if (mode == mReadMode)
        return false;
    mReadMode = mode;
    return true;
}

bool QzEngine::isReadToMeAllowable() const { return false; }

bool QzEngine::setReadLevel(ELevelId level)
{
    if (level == mReadLevel)
        return false;
    mReadLevel = level;
    return true;
}

int QzEngine::getPlayerLevel() const { return mTitleLevel; }

int QzEngine::getPlayerOriginalLevel() const { return mPrevTitleLevel; }

bool QzEngine::assessAnswers(const std::vector<AnswerPool>&) { return false; }

void QzEngine::updateLevelingToArchive() {}

void QzEngine::saveIcrDatabase() {}

bool QzEngine::processHUDCommand(EHUDCommand command)
{
    if (command >= EHCMD_PrevPage && command <= EHCMD_ReplayActivity)
        return true;
    step(0);
    return false;
}

void QzEngine::exitMiniGame(bool) {}

void QzEngine::markMiniGameToPathPair(EMiniGameID game, int nodeId)
{
    if (nodeId == -1 || game < MGID_ONE || game >= MGID_MAX)
        return;
    mMiniGamePathNodes[game] = nodeId;
}

} // namespace Tomora

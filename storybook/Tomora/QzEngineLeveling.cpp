// Read modes, reading levels and the automatic leveling of the book engine,
// with the title-wide level file that carries a reached level to the other
// books of the title.
#include "Tomora/QzEngine.h"

#include "GEBase/BinaryAccess.h"
#include "GEBase/File.h"
#include "GEBase/sys.h"
#include "GEBase/trace.h"
#include "IStage/ISAchievement.h"
#include "IStage/ISCore.h"
#include "IStage/ISMessageIds.h"
#include "IStage/ISStageContext.h"
#include "Tomora/PageResource.h"
#include "Tomora/SpreadResource.h"
#include "UserProfile/ArchiveLevel.h"
#include "UserProfile/PlayerProfile.h"
#include "ZuziDor/ZuziDorConfig.h"
#include "xui/Core/XuiMessage.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Tomora {

namespace {

// "BOK2" read as a little-endian word.
const uint32_t kGlobalMagic = 0x324B4F42u;
// A level word that holds no level.
const uint32_t kNoLevel = 0xEFFFFFFFu;
// The player whose progress is never saved.
const int kGuestPlayer = 3;
// The answered-question set holds this many ids.
const int kQuestionIds = 1024;

// Sixteen bytes on disk, four little-endian words in this order. updateCrossLevel fills either up
// or down and leaves the other at kNoLevel.
struct GlobalLevelFile {
    uint32_t magic = 0;
    uint32_t version = 0;
    uint32_t up = kNoLevel;
    uint32_t down = kNoLevel;
};

// The fields the file holds; a field the file is too short for keeps its
// default. False when there is no file.
bool readGlobalLevelFile(const std::string& path, GlobalLevelFile& out)
{
    File file;
    if (!file.open(path.c_str(), "rb"))
        return false;
    unsigned char bytes[16] = {};
    const size_t length = file.read(bytes, 1, sizeof(bytes));
    file.close();
    // Bytes are joined by hand so the layout does not depend on the device. A file of 10 bytes
    // fills magic and version and leaves both levels at kNoLevel; an empty one still returns true,
    // so callers must check magic and version.
    uint32_t* const fields[] = {&out.magic, &out.version, &out.up, &out.down};
    for (size_t i = 0; i < 4 && (i + 1) * 4 <= length; ++i)
        *fields[i] = static_cast<uint32_t>(bytes[i * 4]) | static_cast<uint32_t>(bytes[i * 4 + 1]) << 8 |
                     static_cast<uint32_t>(bytes[i * 4 + 2]) << 16 | static_cast<uint32_t>(bytes[i * 4 + 3]) << 24;
    return true;
}

// Replaces the file as a whole; the old one stays when anything fails.
bool writeGlobalLevelFile(const std::string& path, const GlobalLevelFile& data)
{
    // The file's folder is made only where the file may be written; the
    // folder is judged by its name without the slashes that end it.
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos) {
        std::string folder = path.substr(0, slash);
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        if (!File::mayChange(folder.c_str())) {
            TRACE_ALWAYS("QzEngine: %s lies outside the title and player folders: writing refused", path.c_str());
            return false;
        }
        // The result is not looked at: mkdir also fails when the folder exists, and a folder that
        // could not be made shows up as a failed save below.
        mkdir(folder.c_str(), 0755);
    }
    std::vector<uint8_t> bytes(16);
    const uint32_t fields[] = {data.magic, data.version, data.up, data.down};
    for (size_t i = 0; i < 4; ++i)
        for (size_t b = 0; b < 4; ++b)
            bytes[i * 4 + b] = static_cast<uint8_t>(fields[i] >> (8 * b));
    if (!BinaryAccess::SaveDiskFile::Save(path, bytes, 16)) {
        TRACE_ALWAYS("QzEngine: the level file %s is not replaced", path.c_str());
        return false;
    }
    return true;
}

bool inRange(uint32_t word, int low, int high)
{
    // Widened so that the unsigned word and the signed bounds compare by value: kNoLevel stays a
    // large positive number, above any int, and never counts as a level.
    const int64_t value = word;
    return value >= low && value <= high;
}

ArchiveLevel* levelArchive() { return GetTitleArchiver()->data_of<ArchiveLevel>(); }

// Sends a stage message to the current spread's scene and does nothing without one. The callers
// pass the address of a local, so data is valid only while the broadcast runs.
void broadcastToSpread(unsigned id, void* data, unsigned size)
{
    _XUIOBJ* scene = ISCore_GetSpread();
    if (!scene)
        return;
    XUIMessage message;
    XuiMessage(&message, id);
    message.cbData = size;
    message.pvData = data;
    XuiBroadcastMessage(scene, &message);
}

} // namespace

bool QzEngine::internal_ChangeReadMode(EReadMode mode)
{
    if (mode == mReadMode)
        return false;
    // Stored before the signal and the broadcast, so a listener that asks for the read mode
    // already gets the new one.
    mReadMode = mode;
    sys::enableInactivity(mode != ERM_ReadToMe);
    mSigReadModeChanged.emit();
    int value = mode;
    broadcastToSpread(XM_IS_STAGE_READ_MODE_CHANGED, &value, sizeof(value));
    return true;
}

bool QzEngine::setReadMode(EReadMode mode, bool keep)
{
    if (!keep)
        mReadToMeWish = mode == ERM_ReadToMe;
    // A page that does not allow read to me turns the request into read on my own, but the wish is
    // recorded even when keep is set, so refreshReadMode(-1) can bring the mode back on a later
    // page.
    if (mode == ERM_ReadToMe && !isReadToMeAllowable()) {
        mReadToMeWish = true;
        mode = ERM_ReadOnMyOwn;
    }
    // Compared after the downgrade: asking for read to me on a barred page while already reading
    // on my own returns false, with only the wish changed.
    if (!internal_ChangeReadMode(mode))
        return false;
    if (mode == ERM_ReadOnMyOwn)
        ISCore_AchievementCheckROMO();
    else
        switchTo(ESS_ReadStory);
    return true;
}

// Unlike setReadMode, neither asks whether the page allows the mode nor switches the page state; a
// caller that needs the page's consent must check it first. When the mode is already the current
// one, the wish stays as it was.
bool QzEngine::refreshReadMode(EReadMode mode)
{
    if (mode == static_cast<EReadMode>(-1))
        return mReadToMeWish && internal_ChangeReadMode(ERM_ReadToMe);
    if (!internal_ChangeReadMode(mode))
        return false;
    mReadToMeWish = mode == ERM_ReadToMe;
    return true;
}

// Drops read to me on a page that does not allow it, keeping the wish. The result is false only
// when the page bars read to me and the mode was already another one; a drop returns true.
bool QzEngine::refreshReadModeWithoutBehaviour()
{
    const bool allowed = isReadToMeAllowable();
    if (mReadMode != ERM_ReadToMe || allowed)
        return allowed;
    mReadToMeWish = true;
    return internal_ChangeReadMode(ERM_ReadOnMyOwn);
}

void QzEngine::endReadToMe()
{
    TRACE_ALWAYS("QzEngine: read to me has reached the end of the book at page %s",
                 mCurPage ? mCurPage->pageName.c_str() : "");
    mReadToMeWish = true;
    // Bypasses setReadMode, which would clear the wish and run the read-on-my-own achievement
    // check.
    internal_ChangeReadMode(ERM_ReadOnMyOwn);
}

bool QzEngine::isReadToMeAllowable() const
{
    if (!mCurSpread || !mCurPage)
        return false;
    return isReadToMeAllowable(mCurSpread->spreadIndex, mCurPage->pageIndex);
}

bool QzEngine::isReadToMeAllowable(int spread, int page) const
{
    const PageResource* record = getPageResource(spread, page);
    return record && record->miniGameID == MGID_INVALID && !record->activityCurriculum && record->bEnableRTM;
}

bool QzEngine::internal_ChangeReadLevel(ELevelId level)
{
    if (level == mReadLevel)
        return false;
    // Old level first, new level second; taken before mReadLevel is overwritten, because the
    // message carries both.
    int levels[2] = {mReadLevel, level};
    mReadLevel = level;
    mSigReadLevelChanged.emit();
    broadcastToSpread(XM_IS_STAGE_LEVEL_CHANGED, levels, sizeof(levels));
    return true;
}

bool QzEngine::setReadLevel(ELevelId level)
{
    if (!internal_ChangeReadLevel(level))
        return false;
    // The wish is tried again on each level change. If read to me is already running and allowed,
    // setReadMode finds no change and switches nothing, so the check below is what enters the
    // read-story state.
    if (mReadToMeWish || mReadMode == ERM_ReadToMe)
        setReadMode(ERM_ReadToMe, false);
    if (mReadMode != ERM_ReadOnMyOwn)
        switchTo(ESS_ReadStory);
    return true;
}

int QzEngine::getPlayerLevel() const { return mTitleLevel; }

std::string QzEngine::getLevelName(ELevelId level) const
{
    return level >= ELI_Level1 && level <= ELI_Level3 ? mLevelNames[level - 1] : std::string();
}

int QzEngine::getPlayerOriginalLevel() const { return mPrevTitleLevel; }

// With an offset of 3 the book covers title-wide levels 4 to 6: 5 becomes 2, while 1 is raised to
// 4 and becomes 1, and 9 is lowered to 6 and becomes 3.
int QzEngine::clampToBookLv(int globalLevel) const
{
    return std::min(std::max(globalLevel, getBookLvRangeLow()), getBookLvRangeHigh()) - mBookLevelOffset;
}

int QzEngine::transToLevelRange(ELevelId level) const
{
    // Clamped before the offset is added, so the result stays in the book's range: level 2 with
    // offset 3 gives 5.
    return std::min(std::max(static_cast<int>(level), 1), 3) + mBookLevelOffset;
}

// The result lies within 1 to 3, so initLeveling can use it as a book level without clamping.
int QzEngine::retrieveSuggestLevelFromUserGrade(EUserGrade grade)
{
    if (grade == 0)
        return 2;
    if (grade == 254 || grade == 255)
        return 1;
    return 3;
}

// Order matters here: the level offset, book version and level range must be read before the
// title-wide file is judged, and the archive is written back only once the level is final.
void QzEngine::initLeveling()
{
    std::string levelSet;
    ZuziDorConfig::GetBookParam(levelSet, "BookLevelSet", mBookName);
    // "b3" gives key letter B and offset 3, so the book covers levels 4 to 6. Clearing bit 0x20
    // turns a lower-case ASCII letter into upper case; a letter outside the list leaves the key
    // letter alone.
    if (levelSet.size() >= 2) {
        const char letter = levelSet[0];
        if (std::strchr("lLbBxX", letter))
            mStoryKeyLetter = static_cast<char>(letter & ~0x20);
        if (levelSet[1] >= '0' && levelSet[1] <= '9')
            mBookLevelOffset = levelSet[1] - '0';
        else
            TRACE_ALWAYS("QzEngine: BookLevelSet \"%s\" has no level offset digit; the offset stays %d",
                         levelSet.c_str(), mBookLevelOffset);
    }
    ArchiveLevel* archive = levelArchive();

    std::string names;
    ZuziDorConfig::GetBookParam(names, "BookLvString", mBookName);
    std::vector<std::string> parts;
    tSplitA(names.c_str(), " ,", parts);
    // The names are taken together or not at all: with fewer than three parts the levels are
    // called "1", "2" and "3".
    for (int i = 0; i < 3; ++i)
        mLevelNames[i] = parts.size() >= 3 ? parts[i] : std::to_string(i + 1);

    ZuziDorConfig::GetParam(mBookVerHigh, "Root.BookVerHigh");
    ZuziDorConfig::GetParam(mBookVerLow, "Root.BookVerLow");
    mBookVersion = static_cast<uint32_t>(mBookVerHigh) * 65536u + mBookVerLow;
    ZuziDorConfig::GetParam(mLvRangeHigh, "Root.LvRangeHigh");
    ZuziDorConfig::GetParam(mLvRangeLow, "Root.LvRangeLow");

    mAnsweredCount = static_cast<int>(archive->mAnswerCount);
    mCorrectCount = static_cast<int>(archive->mCorrectCount);
    mWrongCount = static_cast<int>(archive->mWrongCount);

    const EUserGrade grade = ISCore_GetPlayerProfileGrade();
    // A title level of -1 means this archive has had no level yet. The grade then suggests one,
    // unless cross leveling is on and the title-wide file matches this book version.
    if (archive->mTitleLevel == -1) {
        ZuziDorConfig::GetBookParam(mCrossLeveling, "CrossLeveling", mBookName);
        GlobalLevelFile global;
        int level = retrieveSuggestLevelFromUserGrade(grade);
        if (mCrossLeveling && readGlobalLevelFile(ISCore_GetGlobalBookArchivePathWithName(), global) &&
            global.magic == kGlobalMagic && global.version == mBookVersion) {
            // A level reached by going up starts this book one level lower, a level reached by
            // going down is taken as it is. With offset 2 and both bounds wide enough, up 5 gives
            // 4 and so book level 2; down 5 gives book level 3.
            if (inRange(global.up, mLvRangeLow, mLvRangeHigh))
                level = clampToBookLv(static_cast<int>(global.up) - 1);
            else if (inRange(global.down, mLvRangeLow, mLvRangeHigh))
                level = clampToBookLv(static_cast<int>(global.down));
            else
                level = clampToBookLv(mLvRangeLow);
        }
        mTitleLevel = mPrevTitleLevel = level;
        mReadLevel = static_cast<ELevelId>(level);
        mUserGrade = grade;
    } else {
        mTitleLevel = archive->mTitleLevel;
        mReadLevel = static_cast<ELevelId>(archive->mReadLevel);
        mPrevTitleLevel = archive->mPrevTitleLevel;
        mUserGrade = archive->mUserGrade;
        // A changed grade restarts the leveling only while no level change has been earned; after
        // one, the earned level outweighs the new grade's suggestion.
        if (grade != mUserGrade && !archive->IsLevelingOccured()) {
            const int level = retrieveSuggestLevelFromUserGrade(grade);
            mTitleLevel = mPrevTitleLevel = level;
            mReadLevel = static_cast<ELevelId>(level);
            mUserGrade = grade;
            mAnsweredCount = mCorrectCount = mWrongCount = 0;
            // Must come before the update calls below, which then write the new level, grade and
            // counters into the reset archive.
            archive->ResetAll();
        }
    }
    // The book opens at the title level, even if the child last read at another one.
    mReadLevel = static_cast<ELevelId>(mTitleLevel);
    if (ISCore_GetPlayerId() == kGuestPlayer) {
        mTitleLevel = mPrevTitleLevel = 1;
        mReadLevel = ELI_Level1;
    }
    updateTitleLevelToArchive();
    updateUserGradeToArchive();
    updateLevelingRuntimeToArchive();

    const std::string bookKey = "Book." + mBookName;
    ZuziDorConfig::GetParam(mAssessmentSize, bookKey + ".LvAssessment");
    ZuziDorConfig::GetParam(mLvUpThreshold, bookKey + ".LvUpThreshold");
    ZuziDorConfig::GetParam(mLvDownThreshold, bookKey + ".LvDownThreshold");
}

bool QzEngine::assessAnswers(const std::vector<AnswerPool>& answers)
{
    ArchiveLevel* archive = levelArchive();
    bool assessed = false;
    for (const AnswerPool& answer : answers) {
        // Ids outside the answered-question set would index past it.
        if (answer.mId < 0 || answer.mId >= kQuestionIds) {
            TRACE_ALWAYS("Invalid quesiont id %d", answer.mId);
            continue;
        }
        // One bit for each question, 32 to a word: id 70 is bit 6 of word 2. A question already
        // marked is not counted twice.
        uint32_t& word = archive->mAssessedQuestions[answer.mId / 32];
        const uint32_t bit = 1u << (answer.mId % 32);
        if (word & bit)
            continue;
        // Marked before the answer is counted, because counting may complete an assessment that
        // clears the whole set, this bit included.
        word |= bit;
        if (answer.mState == EAS_Correct)
            assessed = levelingCorrectA();
        else if (answer.mState == EAS_Wrong)
            assessed = levelingWrongA();
        // Answers after the one that completed the assessment are dropped: they are neither marked
        // nor counted towards the next round.
        if (assessed)
            break;
    }
    // The answer that completes an assessment empties the counters, so a
    // closing assessment would find too few answers and report none: the
    // call reports the one that happened.
    if (!assessed)
        assessed = assessLevelingResult();
    // Runs even when the title level stayed at its limit, which brings a read level the child had
    // picked back to the title level.
    if (assessed)
        internal_ChangeReadLevel(static_cast<ELevelId>(mTitleLevel));
    return assessed;
}

bool QzEngine::levelingCorrectA()
{
    // The count stops at the assessment size. While a level-up waits for unchecked activities,
    // further answers change nothing, but each call tries the assessment again.
    if (mAnsweredCount < mAssessmentSize) {
        ++mAnsweredCount;
        ++mCorrectCount;
    }
    return assessLevelingResult();
}

bool QzEngine::levelingWrongA()
{
    // The same cap means that wrong answers cannot spoil a level-up that is already waiting.
    if (mAnsweredCount < mAssessmentSize) {
        ++mAnsweredCount;
        ++mWrongCount;
    }
    return assessLevelingResult();
}

bool QzEngine::assessLevelingResult()
{
    // The second test keeps the divisions below from a zero count, which is what an assessment
    // size of 0 leads to.
    if (mAnsweredCount < mAssessmentSize || mAnsweredCount <= 0)
        return false;
    ArchiveLevel* archive = levelArchive();
    const bool allChecked = archive->IsAllActivityChecked();
    const float answered = static_cast<float>(mAnsweredCount);
    bool up = false;
    char levelText[16];
    // The upward test comes first and wins when both would hold. With thresholds 0.75 and 0.5 and
    // 8 answers, 6 correct go up, 4 wrong go down, and 5 correct with 3 wrong change nothing.
    if (static_cast<float>(mCorrectCount) / answered >= mLvUpThreshold) {
        // Returns with counters and question marks intact, so the result is kept until the
        // activities are checked.
        if (!allChecked)
            return false;
        if (mTitleLevel <= 2) {
            mPrevTitleLevel = mTitleLevel;
            ++mTitleLevel;
            ISCore_LogLevelUp(mTitleLevel == 2 ? mLevelNames[1].c_str()
                                               : mTitleLevel == 3 ? mLevelNames[2].c_str() : "");
            std::snprintf(levelText, sizeof(levelText), "%d", mTitleLevel);
            ISCore_CheckAchievement(EAT_LevelUp, levelText);
            archive->ClearActivityChecked();
            archive->MarkLevelingOccured(true);
        }
        // Set at level 3 too: the result still counts as an assessment and is offered to the
        // title-wide file, though the level cannot rise.
        up = true;
    } else if (static_cast<float>(mWrongCount) / answered >= mLvDownThreshold) {
        if (mTitleLevel > 1) {
            mPrevTitleLevel = mTitleLevel;
            mTitleLevel = std::max(mTitleLevel - 1, 1);
            ISCore_LogLevelDown(mTitleLevel == 1 ? mLevelNames[0].c_str()
                                                 : mTitleLevel == 2 ? mLevelNames[1].c_str() : "");
            std::snprintf(levelText, sizeof(levelText), "%d", mTitleLevel);
            ISCore_CheckAchievement(EAT_LevelDown, levelText);
            archive->ClearActivityChecked();
            archive->MarkLevelingOccured(true);
        }
    } else {
        // Neither threshold was reached: a new round starts at the same level, and the same
        // questions may count again.
        std::fill(std::begin(archive->mAssessedQuestions), std::end(archive->mAssessedQuestions), 0u);
        mAnsweredCount = mCorrectCount = mWrongCount = 0;
        return false;
    }
    // Needs the level after its change. The result is ignored: a title-wide file that could not be
    // written does not undo the level in this book.
    updateCrossLevel(static_cast<ELevelId>(mTitleLevel), up);
    std::fill(std::begin(archive->mAssessedQuestions), std::end(archive->mAssessedQuestions), 0u);
    mAnsweredCount = mCorrectCount = mWrongCount = 0;
    return true;
}

bool QzEngine::updateCrossLevel(ELevelId level, bool up)
{
    if (!mCrossLeveling || ISCore_GetPlayerId() == kGuestPlayer)
        return false;
    const uint32_t global = static_cast<uint32_t>(transToLevelRange(level));
    const std::string path = ISCore_GetGlobalBookArchivePathWithName();
    GlobalLevelFile stored;
    if (readGlobalLevelFile(path, stored) && stored.magic == kGlobalMagic && stored.version == mBookVersion) {
        // A stored level is kept when it already says as much in the same direction. With up 5
        // stored, going up to 4 leaves the file alone, but going down to 4 replaces it.
        if (inRange(stored.up, mLvRangeLow, mLvRangeHigh)) {
            if (up && global <= stored.up)
                return true;
        } else if (inRange(stored.down, mLvRangeLow, mLvRangeHigh)) {
            if (!up && global >= stored.down)
                return true;
        }
    }
    // Started empty instead of from the stored values, since initLeveling looks at up first and an
    // old up would hide a newer down.
    GlobalLevelFile written;
    written.magic = kGlobalMagic;
    written.version = mBookVersion;
    (up ? written.up : written.down) = global;
    return writeGlobalLevelFile(path, written);
}

void QzEngine::updateTitleLevelToArchive()
{
    ArchiveLevel* archive = levelArchive();
    archive->mTitleLevel = mTitleLevel;
    archive->mPrevTitleLevel = mPrevTitleLevel;
    archive->mReadLevel = mReadLevel;
}

// The stored grade is what initLeveling compares with the profile's grade at the next start.
void QzEngine::updateUserGradeToArchive() { levelArchive()->mUserGrade = mUserGrade; }

void QzEngine::updateLevelingRuntimeToArchive()
{
    ArchiveLevel* archive = levelArchive();
    archive->mAnswerCount = static_cast<uint32_t>(mAnsweredCount);
    archive->mCorrectCount = static_cast<uint32_t>(mCorrectCount);
    archive->mWrongCount = static_cast<uint32_t>(mWrongCount);
}

// The grade is left out because initLeveling stores it, and the question marks because
// assessAnswers sets them directly in the archive.
void QzEngine::updateLevelingToArchive()
{
    updateTitleLevelToArchive();
    updateLevelingRuntimeToArchive();
}

} // namespace Tomora

/*
 * Exercises the progress file of a player from both sides: the bytes a save writes, and what a
 * load makes of whole, cut, oversized and unreadable files. The tests build profiles over one
 * shared path in a fresh folder, so what one profile saves the next one loads. Load results are
 * read from the printed trace and then checked archive by archive, against a profile that was
 * never loaded or against the one that was saved. A load that fails also decides what the next
 * save does: it first moves the file it could not read to a numbered name, and writes nothing when
 * that move fails.
 */
#include "ProfileTestSupport.h"

#include "Selk/SystemData.h"
#include "UserProfile/ArchiveAchievement.h"
#include "UserProfile/ArchiveLevel.h"
#include "UserProfile/ArchiveMess.h"
#include "UserProfile/ArchiveReadingPath.h"
#include "UserProfile/ArchiveTutorial.h"

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The length is given because the sixth byte is zero: without it the string would end after five
// bytes. The first four bytes are the magic, the last four the schema, and load checks them in
// that order.
const std::string kHeader("\x42\x4F\x4F\x4B\x25\x00\x29\x18", 8);

class PlayerProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to run before a test builds a profile: the two achievement entries of a default file
        // and their goals of 1 come from this configuration.
        loadFixtureConfig();
        folder = freshTestFolder("UserProfile");
    }
    std::string folder;
};

// Every archive field that a non-default value can show.
void changeEverything(PlayerProfile& profile)
{
    // Neighbouring counters get different values, so two fields swapped between writer and reader
    // show up. Arrays are changed at a high index, which shows that the record reaches that far
    // and not just to its first elements.
    ArchiveLevel* level = profile.data_of<ArchiveLevel>();
    level->mTitleLevel = 2;
    level->mReadLevel = 3;
    level->mPrevTitleLevel = 1;
    level->mAnswerCount = 7;
    level->mCorrectCount = 5;
    level->mWrongCount = 2;
    level->mUserGrade = 4;
    // Sets the highest and the lowest bit of the word, so a value narrowed on its way to or from
    // the file does not come back equal.
    level->mAssessedQuestions[31] = 0x80000001u;
    level->mActivityBlocks[15].checked = true;
    level->mActivityBlocks[15].level = 3;
    level->mActivityBlocks[15].round = 2;
    level->mActivityBlocks[15].progress[0] = 9;
    level->mLevelingOccured = true;

    ArchiveAchievement* achievements = profile.data_of<ArchiveAchievement>();
    EXPECT_TRUE(achievements->checkAchievement(2, "1-250.0"));
    achievements->setAchievementNotified(2, true);
    // The configuration has no achievement 9, so the index operator creates the entry here. It
    // must survive a round trip although nothing configured asks for it, with both ids in their
    // order.
    achievements->mStates[9].ids = {"stray", "kept"};

    ArchiveMess* mess = profile.data_of<ArchiveMess>();
    mess->mLastSpread = 4;
    mess->mLastPage = 1;
    mess->mUpArrowHintDone = true;
    mess->mRepeatInstructionsHeard = true;
    mess->mMiniGamePlayed[2] = true;
    mess->mMiniGameTexts[1] = "fox";
    mess->mCurrentMiniGame = 1;
    mess->mReservedFlags[1] = 0xAB;
    mess->mReservedValues[3] = 77;
    mess->mSavedReadMode = 1;
    mess->mUserRecordEnable = 0;
    // The test of cut files searches the saved bytes for this word, its length 3 followed by
    // "cat". Changing the word here means changing that search too.
    mess->mIcrWords.push_back(ICRWord{"seq", "cat", false});
    mess->mDictionary["key"] = "value";

    profile.data_of<ArchiveTutorial>()->SetTutorialChecked(ETT_RewardPage);

    ArchiveReadingPath* path = profile.data_of<ArchiveReadingPath>();
    path->mReserved = 5;
    path->mVisitedSpreads = 0x11;
    path->mVisitedSpreadsAlt = 0x2;
    path->mSpreadPages[15] = {3, 5};
    path->mClueIndex = 6;
    path->mBranchCount = 1;
    // Unused targets are -1, as in the entry of a new archive.
    path->mBranches[0] = {3, 4, {4, 6, -1, -1}, 2};
    // Lies beyond the branch count of 1 set above: entries past the count are stored and restored
    // as well.
    path->mBranches[31].selectedSpread = 12;
    path->mMiniGameChoices[7] = 2;
    path->mUsedClues = 0x41;
}

// Compares with EXPECT where it can, so one run names each field that differs. The ASSERTs on
// sizes leave only this helper: the calling test goes on, with the archives after that point not
// compared.
void expectSameArchives(PlayerProfile& a, PlayerProfile& b)
{
    ArchiveLevel* la = a.data_of<ArchiveLevel>();
    ArchiveLevel* lb = b.data_of<ArchiveLevel>();
    EXPECT_EQ(la->mTitleLevel, lb->mTitleLevel);
    EXPECT_EQ(la->mReadLevel, lb->mReadLevel);
    EXPECT_EQ(la->mPrevTitleLevel, lb->mPrevTitleLevel);
    EXPECT_EQ(la->mAnswerCount, lb->mAnswerCount);
    EXPECT_EQ(la->mCorrectCount, lb->mCorrectCount);
    EXPECT_EQ(la->mWrongCount, lb->mWrongCount);
    EXPECT_EQ(la->mUserGrade, lb->mUserGrade);
    // sizeof covers the whole array only while the member is a real array. Turned into a pointer
    // or a vector, it would compare the handle and not the values.
    EXPECT_EQ(0, memcmp(la->mAssessedQuestions, lb->mAssessedQuestions, sizeof la->mAssessedQuestions));
    for (int i = 0; i < ArchiveLevel::kActivitySlots; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(la->mActivityBlocks[i].checked, lb->mActivityBlocks[i].checked);
        EXPECT_EQ(la->mActivityBlocks[i].level, lb->mActivityBlocks[i].level);
        EXPECT_EQ(la->mActivityBlocks[i].round, lb->mActivityBlocks[i].round);
        EXPECT_EQ(0, memcmp(la->mActivityBlocks[i].progress, lb->mActivityBlocks[i].progress,
                            sizeof la->mActivityBlocks[i].progress));
    }
    EXPECT_EQ(la->mLevelingOccured, lb->mLevelingOccured);

    auto& sa = a.data_of<ArchiveAchievement>()->mStates;
    auto& sb = b.data_of<ArchiveAchievement>()->mStates;
    // The walk below tests only the end of the first map, so a shorter second one would be read
    // past its end.
    ASSERT_EQ(sa.size(), sb.size());
    for (auto ia = sa.begin(), ib = sb.begin(); ia != sa.end(); ++ia, ++ib) {
        EXPECT_EQ(ia->first, ib->first);
        EXPECT_EQ(ia->second.ids, ib->second.ids);
        EXPECT_EQ(ia->second.count, ib->second.count);
        EXPECT_EQ(ia->second.goal, ib->second.goal);
        EXPECT_EQ(ia->second.achieved, ib->second.achieved);
        EXPECT_EQ(ia->second.rank, ib->second.rank);
        EXPECT_EQ(ia->second.notified, ib->second.notified);
    }

    ArchiveMess* ma = a.data_of<ArchiveMess>();
    ArchiveMess* mb = b.data_of<ArchiveMess>();
    EXPECT_EQ(ma->mLastSpread, mb->mLastSpread);
    EXPECT_EQ(ma->mLastPage, mb->mLastPage);
    EXPECT_EQ(ma->mNextArrowHintDone, mb->mNextArrowHintDone);
    EXPECT_EQ(ma->mUpArrowHintDone, mb->mUpArrowHintDone);
    EXPECT_EQ(ma->mActivityInstructionsHeard, mb->mActivityInstructionsHeard);
    EXPECT_EQ(ma->mRepeatInstructionsHeard, mb->mRepeatInstructionsHeard);
    for (int g = 0; g < ArchiveMess::kMiniGames; ++g) {
        EXPECT_EQ(ma->mMiniGamePlayed[g], mb->mMiniGamePlayed[g]);
        EXPECT_EQ(ma->mMiniGameTexts[g], mb->mMiniGameTexts[g]);
    }
    EXPECT_EQ(ma->mCurrentMiniGame, mb->mCurrentMiniGame);
    EXPECT_EQ(ma->mReservedFlags[0], mb->mReservedFlags[0]);
    EXPECT_EQ(ma->mReservedFlags[1], mb->mReservedFlags[1]);
    EXPECT_EQ(0, memcmp(ma->mReservedValues, mb->mReservedValues, sizeof ma->mReservedValues));
    EXPECT_EQ(ma->mSavedReadMode, mb->mSavedReadMode);
    EXPECT_EQ(ma->mUserRecordEnable, mb->mUserRecordEnable);
    // Guards the indexing below. Of each word the name and the locked flag are compared.
    ASSERT_EQ(ma->mIcrWords.size(), mb->mIcrWords.size());
    for (size_t i = 0; i < ma->mIcrWords.size(); ++i) {
        EXPECT_EQ(ma->mIcrWords[i].name, mb->mIcrWords[i].name);
        EXPECT_EQ(ma->mIcrWords[i].locked, mb->mIcrWords[i].locked);
    }
    EXPECT_EQ(ma->mDictionary, mb->mDictionary);

    EXPECT_EQ(a.data_of<ArchiveTutorial>()->mTutorialBits, b.data_of<ArchiveTutorial>()->mTutorialBits);

    ArchiveReadingPath* pa = a.data_of<ArchiveReadingPath>();
    ArchiveReadingPath* pb = b.data_of<ArchiveReadingPath>();
    EXPECT_EQ(pa->mReserved, pb->mReserved);
    EXPECT_EQ(pa->mVisitedSpreads, pb->mVisitedSpreads);
    EXPECT_EQ(pa->mVisitedSpreadsAlt, pb->mVisitedSpreadsAlt);
    EXPECT_EQ(0, memcmp(pa->mSpreadPages, pb->mSpreadPages, sizeof pa->mSpreadPages));
    EXPECT_EQ(pa->mClueIndex, pb->mClueIndex);
    EXPECT_EQ(pa->mBranchCount, pb->mBranchCount);
    // Compares raw memory, so a branch entry must stay free of pointers and of padding with
    // undefined content, or equal entries would differ.
    EXPECT_EQ(0, memcmp(pa->mBranches, pb->mBranches, sizeof pa->mBranches));
    EXPECT_EQ(0, memcmp(pa->mMiniGameChoices, pb->mMiniGameChoices, sizeof pa->mMiniGameChoices));
    EXPECT_EQ(pa->mUsedClues, pb->mUsedClues);
}

// The printed trace is what the tests judge a load by. Only one capture of standard output can be
// open at a time, so a caller must close its own before calling this.
std::string loadCapturingTrace(PlayerProfile& profile)
{
    testing::internal::CaptureStdout();
    profile.load();
    return testing::internal::GetCapturedStdout();
}

TEST_F(PlayerProfileTest, BadHeadersLeaveEveryArchiveAtItsDefaults)
{
    // Never loaded or saved, so it holds what a new profile starts with.
    TestProfile reference(folder);
    // The cases stop at successive checks. Three bytes are too few for the magic; the magic alone
    // passes that check and fails at the schema; a complete header passes both and fails at record
    // 0, which finds no data. The 64 bytes of 7 behind a bad header would put visible values into
    // the archives if load read on.
    struct Case {
        const char* name;
        bool exists;
        std::string bytes;
        const char* trace;
    } cases[] = {
        {"no file", false, "", "Saved data not available.\n"},
        {"three bytes", true, "BOO", "Invalid file header. Abort loading.\n"},
        {"wrong magic", true, std::string("KOOB\x25\x00\x29\x18", 8) + std::string(64, '\x07'),
         "Invalid file header. Abort loading.\n"},
        {"other schema", true, "BOOK" + std::string("\x26\x00\x29\x18", 4) + std::string(64, '\x07'),
         "Different profile schema. Abort loading.\n"},
        {"magic alone", true, "BOOK", "Different profile schema. Abort loading.\n"},
        {"exactly the header", true, kHeader, "Deserialize player profile data [0] failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestProfile test(folder);
        // The cases share one path, so the file of the case before is removed; a case without a
        // file then finds none wherever it stands in the table. With nothing to remove the call
        // fails harmlessly.
        unlink(test.path.c_str());
        if (c.exists)
            writeFileBytes(test.path, c.bytes);
        std::string out = loadCapturingTrace(test.profile);
        EXPECT_NE(out.find(std::string("UserProfile/PlayerProfile(")), std::string::npos) << out;
        EXPECT_NE(out.find(c.trace), std::string::npos) << out;
        // The clue of a new archive is chosen at random: compare it as stored.
        test.profile.data_of<ArchiveReadingPath>()->mClueIndex =
            reference.profile.data_of<ArchiveReadingPath>()->mClueIndex;
        test.profile.data_of<ArchiveReadingPath>()->mUsedClues =
            reference.profile.data_of<ArchiveReadingPath>()->mUsedClues;
        expectSameArchives(reference.profile, test.profile);
    }
}

// Pins the file format slot by slot, with slots of four bytes. A changed offset or default here
// means that files already saved would be read differently, which the schema in the header exists
// to tell apart.
TEST_F(PlayerProfileTest, DefaultProfileLayout)
{
    TestProfile test(folder);
    ASSERT_TRUE(test.profile.save());
    std::string bytes = readFileBytes(test.path);
    // Header, level 600 slots, two achievement entries of 7 slots behind their
    // count, misc 23 slots, tutorial 1, reading path 270.
    ASSERT_EQ(bytes.size(), 8u + 2400 + 60 + 92 + 4 + 1080);
    EXPECT_EQ(bytes.substr(0, 8), kHeader);

    // Level record: title, read and previous levels -1, counters 0, grade 255.
    EXPECT_EQ(wordAt(bytes, 8), 0xFFFFFFFFu);
    // The grade is the seventh slot of the level record, at byte 8 + 24 = 32. wordAt joins the
    // bytes lowest first, so the expected numbers do not depend on the machine's byte order.
    EXPECT_EQ(wordAt(bytes, 8 + 6 * 4), 255u);

    // Achievements 1 and 2 with their configured goals of 1.
    const size_t achievements = 8 + 2400;
    // The leading 2 is the number of entries. Each entry then takes seven slots, beginning with
    // its id and holding the goal in the fifth: 1, 0, 0, 0, 1, 0, 0 for the first.
    uint32_t expectedAchievements[] = {2, 1, 0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 1, 0, 0};
    for (size_t i = 0; i < 15; ++i)
        EXPECT_EQ(wordAt(bytes, achievements + 4 * i), expectedAchievements[i]) << i;

    // The misc record alone is its 23 default slots.
    const size_t misc = achievements + 60;
    // 8 + 2400 + 60. The test of the title's own profile uses this offset as a plain number, so
    // both have to change together.
    ASSERT_EQ(misc, 2468u);
    uint32_t expectedMisc[] = {0xFFFFFFFF, 0xFFFFFFFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFFFF, 0, 0,
                               0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0};
    for (size_t i = 0; i < 23; ++i)
        EXPECT_EQ(wordAt(bytes, misc + 4 * i), expectedMisc[i]) << i;
    // The tutorial record is the single slot behind the 92 bytes of the misc record; 0 means that
    // no tutorial has been checked yet.
    EXPECT_EQ(wordAt(bytes, misc + 92), 0u);

    // Reading path: an unused branch entry is 0, 0, count 0, four times -1.
    const size_t branches = misc + 92 + 4 + 4 * (3 + 32 + 2);
    uint32_t expectedEntry[] = {0, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(wordAt(bytes, branches + 4 * i), expectedEntry[i]) << i;
}

// The comparison by field finds values that were lost or mixed up. The comparison of bytes also
// covers what is stored but not looked at by field.
TEST_F(PlayerProfileTest, RoundTripRestoresEveryStoredFieldAndSavesTheSameBytes)
{
    TestProfile first(folder);
    changeEverything(first.profile);
    ASSERT_TRUE(first.profile.save());
    std::string saved = readFileBytes(first.path);

    TestProfile second(folder);
    EXPECT_NE(loadCapturingTrace(second.profile).find("Save data loaded.\n"), std::string::npos);
    expectSameArchives(first.profile, second.profile);

    ASSERT_TRUE(second.profile.save());
    EXPECT_EQ(readFileBytes(second.path), saved);
    // A second save from the same profile must not add to what the first one wrote, as it would if
    // output were left over between saves.
    ASSERT_TRUE(second.profile.save());
    EXPECT_EQ(readFileBytes(second.path), saved);
}

// A saved profile cut short loads nothing: the child starts with the defaults,
// and the next save keeps the cut file as "Book.dat.bad.1" (the newest) before
// it writes the new one.
TEST_F(PlayerProfileTest, AFileCutShortStartsFreshAndIsKeptOnTheNextSave)
{
    TestProfile reference(folder);
    // Its values differ from the defaults, so a part taken over from a cut file would show against
    // the reference.
    TestProfile first(folder);
    changeEverything(first.profile);
    ASSERT_TRUE(first.profile.save());
    const std::string saved = readFileBytes(first.path);
    // A stored text is its length in four bytes, lowest first, and then its characters. The
    // explicit 7 keeps the zero bytes in the search. Cutting at words + 5 leaves the full length
    // and only the "c" of "cat".
    const size_t words = saved.find(std::string("\x03\0\0\0cat", 7));
    ASSERT_NE(words, std::string::npos);
    const size_t achievements = 8 + 2400;

    // Most cuts fall inside a record or right behind one. Length 12 is the header and one slot of
    // the level record; achievements + 20 = 2428 leaves the entry count and four slots of the
    // first entry. The last two show that even a missing final byte rejects the whole file.
    struct Case {
        const char* name;
        size_t length;
    } cases[] = {
        {"empty", 0},
        {"inside the magic", 3},
        {"the header alone", 8},
        {"inside the level record", 12},
        {"after the level record", achievements},
        {"inside the achievements", achievements + 20},
        {"inside a word's name", words + 5},
        {"one slot short", saved.size() - 4},
        {"one byte short", saved.size() - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string cut = saved.substr(0, c.length);
        writeFileBytes(first.path, cut);
        TestProfile second(folder);
        const std::string out = loadCapturingTrace(second.profile);
        EXPECT_EQ(out.find("Save data loaded."), std::string::npos) << out;
        // The clue of a new profile is random, so the two would differ here without any fault in
        // loading.
        second.profile.data_of<ArchiveReadingPath>()->mClueIndex =
            reference.profile.data_of<ArchiveReadingPath>()->mClueIndex;
        second.profile.data_of<ArchiveReadingPath>()->mUsedClues =
            reference.profile.data_of<ArchiveReadingPath>()->mUsedClues;
        expectSameArchives(reference.profile, second.profile);

        testing::internal::CaptureStdout();
        ASSERT_TRUE(second.profile.save());
        const std::string saving = testing::internal::GetCapturedStdout();
        EXPECT_NE(saving.find("kept as " + first.path + ".bad.1"), std::string::npos) << saving;
        // The nine cases keep their files under the same four names, so from the fifth case on an
        // older copy is dropped. The newest is the one to look at.
        EXPECT_EQ(readFileBytes(first.path + ".bad.1"), cut);
        const std::string fresh = readFileBytes(first.path);
        EXPECT_EQ(fresh.size(), 8u + 2400 + 60 + 92 + 4 + 1080);
        // A new profile loads the file just written, so the following save has nothing to set
        // aside and the cut copy must remain under number 1.
        TestProfile third(folder);
        EXPECT_NE(loadCapturingTrace(third.profile).find("Save data loaded.\n"), std::string::npos);
        // A file read whole is replaced without a copy.
        ASSERT_TRUE(third.profile.save());
        EXPECT_EQ(readFileBytes(first.path + ".bad.1"), cut);
    }

    // The whole file still loads.
    writeFileBytes(first.path, saved);
    TestProfile whole(folder);
    EXPECT_NE(loadCapturingTrace(whole.profile).find("Save data loaded.\n"), std::string::npos);
    expectSameArchives(first.profile, whole.profile);
}

// A file that cannot be read at all is kept the same way.
TEST_F(PlayerProfileTest, AnUnreadableFileIsKeptOnTheNextSave)
{
    TestProfile test(folder);
    ASSERT_EQ(mkdir(test.path.c_str(), 0755), 0);   // a folder has no bytes to read
    writeFileBytes(test.path + "/inside", "x");
    // The trace is the same as for a missing file, yet the save must treat the two differently:
    // here something occupies the path and has to be moved away first.
    EXPECT_NE(loadCapturingTrace(test.profile).find("Saved data not available.\n"), std::string::npos);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(test.profile.save());
    testing::internal::GetCapturedStdout();
    // The folder is moved with its content, not replaced by an empty one.
    EXPECT_EQ(readFileBytes(test.path + ".bad.1/inside"), "x");
    EXPECT_EQ(readFileBytes(test.path).size(), 8u + 2400 + 60 + 92 + 4 + 1080);

    if (geteuid() != 0) {   // permissions do not bind root
        writeFileBytes(test.path, "BOOK");
        ASSERT_EQ(chmod(test.path.c_str(), 0), 0);
        // Moving a file needs rights on its folder, not on the file, so a file that cannot be
        // opened can still be kept.
        TestProfile locked(folder);
        EXPECT_NE(loadCapturingTrace(locked.profile).find("Saved data not available.\n"), std::string::npos);
        testing::internal::CaptureStdout();
        ASSERT_TRUE(locked.profile.save());
        testing::internal::GetCapturedStdout();
        // The kept file still has the mode 0 it was moved with; it must be readable again for the
        // comparison below.
        chmod((test.path + ".bad.1").c_str(), 0644);
        EXPECT_EQ(readFileBytes(test.path + ".bad.1"), "BOOK");
    }
}

// A progress file over its cap is refused unread (a huge one would keep the
// title from starting for that player) and kept aside as any unreadable one;
// one of exactly the cap, its records followed by nothing, still loads.
TEST_F(PlayerProfileTest, AFileOverTheCapIsKeptAsideUnread)
{
    TestProfile first(folder);
    changeEverything(first.profile);
    ASSERT_TRUE(first.profile.save());
    const std::string saved = readFileBytes(first.path);
    struct Case {
        off_t size;
        bool loads;
    };
    // The two sizes lie on either side of the limit: the cap itself is accepted, one byte more is
    // not.
    const Case cases[] = {{off_t(kMaxProgressFileBytes), true}, {off_t(kMaxProgressFileBytes) + 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::filesystem::remove(first.path + ".bad.1");
        writeFileBytes(first.path, saved);
        // Growing a file this way fills it with zero bytes, so the valid records stay in front and
        // only the size decides between the two cases.
        ASSERT_EQ(truncate(first.path.c_str(), c.size), 0);
        TestProfile second(folder);
        const std::string out = loadCapturingTrace(second.profile);
        EXPECT_EQ(out.find("Save data loaded.") != std::string::npos, c.loads) << out;
        if (!c.loads) {
            EXPECT_NE(out.find(first.path + " holds"), std::string::npos) << out;
        }
        testing::internal::CaptureStdout();
        ASSERT_TRUE(second.profile.save());
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(std::filesystem::exists(first.path + ".bad.1"), !c.loads);
        if (!c.loads) {
            // The full size shows that the file was moved as it was, neither shortened to the cap
            // nor written anew.
            EXPECT_EQ(std::filesystem::file_size(first.path + ".bad.1"), uintmax_t(c.size));
        }
        if (c.loads) {
            // Saving writes only the records, so the zero bytes added above are gone and the file
            // has its first length again.
            EXPECT_EQ(readFileBytes(first.path), saved);
        } else {
            EXPECT_EQ(readFileBytes(first.path).size(), 8u + 2400 + 60 + 92 + 4 + 1080);
        }
    }
}

// Each unreadable file gets a name of its own: a file from a newer version
// is not lost when a later one cannot be read either. The four newest are
// kept, ".bad.1" the newest; a fifth drops the oldest, which may be a folder.
TEST_F(PlayerProfileTest, SuccessiveUnreadableFilesAreEachKept)
{
    TestProfile reference(folder);
    ASSERT_TRUE(reference.profile.save());
    const size_t whole = readFileBytes(reference.path).size();
    // Differs from the current header in the first schema byte only, 0x26 for 0x25, so it gets
    // past the magic and is refused for its schema.
    const std::string newer = kHeader.substr(0, 4) + std::string("\x26\x00\x29\x18", 4) + "progress of a newer version";

    // The first unreadable "file" is a folder; every later one a file of its
    // own bytes.
    ASSERT_EQ(unlink(reference.path.c_str()), 0);
    ASSERT_EQ(mkdir(reference.path.c_str(), 0755), 0);
    writeFileBytes(reference.path + "/inside", "x");
    const std::string unreadable[] = {newer, "BOO", "", "BOOKcut", "last"};
    // Round 0 meets the folder; round r meets unreadable[r - 1], which the round before wrote at
    // its end. Six rounds against four names make two drops.
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        TestProfile test(folder);
        EXPECT_EQ(loadCapturingTrace(test.profile).find("Save data loaded."), std::string::npos);
        testing::internal::CaptureStdout();
        ASSERT_TRUE(test.profile.save());
        const std::string saving = testing::internal::GetCapturedStdout();
        EXPECT_EQ(readFileBytes(test.path).size(), whole);
        // Rounds 0 to 3 fill the four names. Round 4 is the first to drop something, the folder,
        // and round 5 drops the file of the newer schema.
        EXPECT_EQ(saving.find("is dropped") != std::string::npos, round >= 4) << saving;
        // Newest first: the files of the rounds before this one, then the
        // folder while it is among the four.
        for (int number = 1; number <= 4; ++number) {
            const std::string kept = test.path + ".bad." + std::to_string(number);
            // Tells which round's file should carry this number; 0 stands for the folder and less
            // than 0 for a name not used yet. In round 3, number 4 gives 0, the folder. In round
            // 5, number 1 gives 5, so unreadable[4], and number 4 gives 2, so unreadable[1].
            const int from = round - number + 1;
            if (from < 0)
                EXPECT_FALSE(std::filesystem::exists(kept)) << kept;
            else if (from == 0)
                EXPECT_EQ(readFileBytes(kept + "/inside"), "x") << kept;
            else
                EXPECT_EQ(readFileBytes(kept), unreadable[from - 1]) << kept;
        }
        // The oldest is dropped before the others move up, so the numbering does not run past 4.
        EXPECT_FALSE(std::filesystem::exists(test.path + ".bad.5"));
        if (round < 5)
            writeFileBytes(test.path, unreadable[round]);
    }

    // A file read whole is replaced and nothing kept moves.
    TestProfile readable(folder);
    EXPECT_NE(loadCapturingTrace(readable.profile).find("Save data loaded.\n"), std::string::npos);
    ASSERT_TRUE(readable.profile.save());
    // As round 5 left them: "last" is the newest and "BOO" the oldest.
    EXPECT_EQ(readFileBytes(readable.path + ".bad.1"), unreadable[4]);
    EXPECT_EQ(readFileBytes(readable.path + ".bad.4"), unreadable[1]);
}

// Numbers kept before with a gap between them: only the names below the gap
// move up, and no kept file is replaced. When a kept file cannot be moved,
// the unreadable one stays where it is and nothing is written.
TEST_F(PlayerProfileTest, KeepingAnUnreadableFileReplacesNoKeptOne)
{
    // Number 2 is free. Number 1 moves there and makes room for the new file, while number 3 has
    // no reason to move.
    TestProfile test(folder);
    writeFileBytes(test.path + ".bad.1", "one");
    writeFileBytes(test.path + ".bad.3", "three");
    writeFileBytes(test.path, "BOO");
    loadCapturingTrace(test.profile);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(test.profile.save());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(readFileBytes(test.path + ".bad.1"), "BOO");
    EXPECT_EQ(readFileBytes(test.path + ".bad.2"), "one");
    EXPECT_EQ(readFileBytes(test.path + ".bad.3"), "three");
    EXPECT_FALSE(std::filesystem::exists(test.path + ".bad.4"));

    if (geteuid() != 0) {   // permissions do not bind root
        // A folder of the folder's own kept files that may not be changed.
        const std::string locked = folder + "/locked";
        ASSERT_EQ(mkdir(locked.c_str(), 0755), 0);
        TestProfile inLocked(locked);
        // With all four names taken, keeping another file would need a drop and three moves, and
        // the folder's mode set below forbids each of them.
        for (int number = 1; number <= 4; ++number)
            writeFileBytes(inLocked.path + ".bad." + std::to_string(number), std::to_string(number));
        writeFileBytes(inLocked.path, "BOO");
        loadCapturingTrace(inLocked.profile);
        ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
        testing::internal::CaptureStdout();
        // EXPECT and not ASSERT, so a failure still reaches the line that makes the folder
        // writable again; a locked folder could not be cleared afterwards.
        EXPECT_FALSE(inLocked.profile.save());
        const std::string saving = testing::internal::GetCapturedStdout();
        chmod(locked.c_str(), 0755);
        EXPECT_NE(saving.find("could not be kept"), std::string::npos) << saving;
        EXPECT_EQ(readFileBytes(inLocked.path), "BOO");
        for (int number = 1; number <= 4; ++number)
            EXPECT_EQ(readFileBytes(inLocked.path + ".bad." + std::to_string(number)), std::to_string(number));
    }
}

TEST_F(PlayerProfileTest, AFailedSaveReportsFalseAndLeavesTheOldFile)
{
    TestProfile test(folder);
    ASSERT_TRUE(test.profile.save());
    std::string old = readFileBytes(test.path);
    // Makes the new content differ from the file on disk, so the comparisons with the old bytes
    // would notice a save that got through.
    test.profile.data_of<ArchiveMess>()->mLastSpread = 9;

    // The write itself fails: files may not grow past 1000 bytes (the
    // captured output stays below that).
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    // A default file of 3644 bytes cannot fit. Only the soft limit is lowered, because a process
    // without privileges may raise that one again but not the hard limit.
    small.rlim_cur = 1000;
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that save can report.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    testing::internal::CaptureStdout();
    bool written = test.profile.save();
    std::string out = testing::internal::GetCapturedStdout();
    // Limit and handler are put back before the first check, so the messages of a failing check
    // are not cut off by them.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_NE(out.find("An error has occurred when saving player profile data. Incorrect size saved.\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(readFileBytes(test.path), old);

    // A folder the title may not write into (permissions do not bind root).
    if (geteuid() != 0) {
        // Stops files from being created or renamed in the folder, but leaves the mode of Book.dat
        // alone. A save that wrote straight into the old file would still succeed here and change
        // it.
        ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
        testing::internal::CaptureStdout();
        written = test.profile.save();
        testing::internal::GetCapturedStdout();
        chmod(folder.c_str(), 0755);
        EXPECT_FALSE(written);
        EXPECT_EQ(readFileBytes(test.path), old);
    }
    // Only the file is left: no temporary file stays behind.
    EXPECT_EQ(system(("test $(ls -A '" + folder + "' | wc -l) -eq 1").c_str()), 0);
}

// The title's own profile: the player's data folder under a temporary player
// root, loaded from and saved to "Book.dat" there.
TEST_F(PlayerProfileTest, TitleProfileLivesInThePlayersDataFolder)
{
    Quorvel::Selk::CSystemData& sys = Quorvel::Selk::CSystemData::Instance();
    // Comes before the first use of the profile in this test, so that its path lies in the test's
    // folder and not among real players' data.
    sys.SetPlayerRoot(folder + "/players");
    std::string data = sys.GetLocalDataPath(sys.GetCurrentPlayerID(), sys.GetCurrentPackageID());
    // The path has several levels that do not exist yet. It ends in a slash, as the file name is
    // simply appended to it below.
    ASSERT_EQ(system(("mkdir -p '" + data + "'").c_str()), 0);

    PlayerProfile* profile = GetTitleArchiver();
    // Repeated calls answer the same profile, so the whole title works on one set of archives.
    ASSERT_EQ(profile, GetTitleArchiver());
    ASSERT_EQ(profile->getFilePath(), data + "Book.dat");
    ArchiveLevel* level = profile->data_of<ArchiveLevel>();
    ASSERT_TRUE(profile->save());

    std::string bytes = readFileBytes(data + "Book.dat");
    // The same sum as in the layout test: 8 + 2400 + 60 + 92 + 4 + 1080.
    ASSERT_EQ(bytes.size(), 3644u);
    EXPECT_EQ(bytes.substr(0, 8), kHeader);
    // The first two slots of the misc record, both -1 in a new profile.
    EXPECT_EQ(bytes.substr(2468, 8), std::string(8, '\xFF'));

    TestProfile copy(folder);
    writeFileBytes(copy.path, bytes);
    EXPECT_NE(loadCapturingTrace(copy.profile).find("Save data loaded.\n"), std::string::npos);
    // The clue needs no adjusting here: it was stored by the save and read back by the copy.
    expectSameArchives(*profile, copy.profile);
    // Saving does not replace the archive objects, so the pointer taken before the save still
    // names the same one.
    EXPECT_EQ(level, profile->data_of<ArchiveLevel>());
}

} // namespace

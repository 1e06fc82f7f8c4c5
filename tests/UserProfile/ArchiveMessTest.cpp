/*
 * Checks the record of ArchiveMess: a run of fixed slots, then a counted list of words and a
 * counted dictionary. Expected records are built by hand from kDefaultMisc, which ends with the
 * two counts, so tests cut 4 or 8 bytes off its end and append their own tail. One written slot
 * also depends on the read mode of the QzEngine singleton, which the fixture sets before each
 * test.
 */
#include "ProfileTestSupport.h"

#include "Tomora/QzEngine.h"
#include "UserProfile/ArchiveMess.h"

namespace {

// These are 24 slots, or 96 bytes. Slot 19 is the saved read mode, -1 by default, and slots 22 and
// 23 are the word count and the dictionary count.
const std::string kDefaultMisc =
    slots({0xFFFFFFFF, 0xFFFFFFFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFFFF, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF,
           0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0});

class ArchiveMessTest : public ::testing::Test {
protected:
    // The engine outlives a single test, and SavedReadModeFollowsReadToMe leaves it in another
    // mode, so mode and wish are set anew here.
    void SetUp() override
    {
        folder = freshTestFolder("UserProfile");
        Tomora::QzEngine& engine = Tomora::QzEngine::instance();
        engine.internal_ChangeReadMode(Tomora::ERM_ReadWithMe);
        engine.setReadToMeWish(false);
    }
    std::string folder;
};

TEST_F(ArchiveMessTest, NewArchiveIsItsTwentyThreeSlots)
{
    ArchiveMess archive;
    EXPECT_EQ(recordOf(archive), kDefaultMisc);
}

TEST_F(ArchiveMessTest, DictionaryIsWrittenInKeyOrder)
{
    ArchiveMess archive;
    archive.mDictionary["b"] = "2";
    archive.mDictionary["a"] = "1";
    std::string record = recordOf(archive);
    // Without words the dictionary count is the last default slot, so the comparison starts 4
    // bytes before the end. The key b was inserted first, but std::map iterates in key order.
    EXPECT_EQ(record.substr(kDefaultMisc.size() - 4),
              slots({2}) + stringSlot("a") + stringSlot("1") + stringSlot("b") + stringSlot("2"));
}

TEST_F(ArchiveMessTest, SavedReadModeFollowsReadToMe)
{
    // Of these saved modes only 2 is affected: it is written as 0 when the engine is in read-to-me
    // mode or the wish is set, and as 2 otherwise. 1 and -1 are written unchanged.
    struct Case {
        int saved;
        Tomora::EReadMode engineMode;
        bool wish;
        uint32_t written;
    } cases[] = {
        {2, Tomora::ERM_ReadWithMe, true, 0},
        {2, Tomora::ERM_ReadToMe, false, 0},
        {2, Tomora::ERM_ReadWithMe, false, 2},
        {1, Tomora::ERM_ReadToMe, true, 1},
        {-1, Tomora::ERM_ReadToMe, true, 0xFFFFFFFF},
    };
    Tomora::QzEngine& engine = Tomora::QzEngine::instance();
    for (const Case& c : cases) {
        engine.internal_ChangeReadMode(c.engineMode);
        engine.setReadToMeWish(c.wish);
        ArchiveMess archive;
        archive.mSavedReadMode = c.saved;
        EXPECT_EQ(wordAt(recordOf(archive), 4 * 19), c.written) << c.saved << " " << c.engineMode << " " << c.wish;
        // The archive itself keeps what it holds.
        EXPECT_EQ(archive.mSavedReadMode, c.saved);
    }
}

TEST_F(ArchiveMessTest, LoadedWordsAreAppendedAndEntriesReplaced)
{
    ArchiveMess archive;
    archive.mIcrWords.push_back(ICRWord{"say_dog", "dog", true});
    archive.mDictionary["a"] = "old";
    // Dropping 8 bytes removes both counts. A word is stored as its name and a lock slot, a
    // dictionary entry as its key and value.
    std::string record = kDefaultMisc.substr(0, kDefaultMisc.size() - 8) +
                         slots({2}) + stringSlot("cat") + slots({0}) + stringSlot("sun") + slots({1}) +
                         slots({2}) + stringSlot("a") + stringSlot("new") + stringSlot("c") + stringSlot("3");
    ProfileReader reader = readerOver(folder, record);
    EXPECT_TRUE(archive.deserialize(reader));
    ASSERT_EQ(archive.mIcrWords.size(), 3u);
    EXPECT_EQ(archive.mIcrWords[0].name, "dog");
    EXPECT_EQ(archive.mIcrWords[1].name, "cat");
    EXPECT_FALSE(archive.mIcrWords[1].locked);
    EXPECT_EQ(archive.mIcrWords[2].name, "sun");
    EXPECT_TRUE(archive.mIcrWords[2].locked);
    EXPECT_EQ(archive.mDictionary, (std::map<std::string, std::string>{{"a", "new"}, {"c", "3"}}));
}

TEST_F(ArchiveMessTest, EveryFieldReadsBackAndByteSlotsKeepTheirValue)
{
    ArchiveMess archive;
    archive.mLastSpread = 3;
    archive.mNextArrowHintDone = true;
    archive.mMiniGamePlayed[1] = true;
    archive.mMiniGameTexts[2] = "racing";
    // With 7, a slot reduced to 0 or 1 on the way would be noticed.
    archive.mReservedFlags[0] = 7;
    archive.mUserRecordEnable = 1;
    ArchiveMess loaded;
    ProfileReader reader = readerOver(folder, recordOf(archive));
    EXPECT_TRUE(loaded.deserialize(reader));
    EXPECT_EQ(loaded.mLastSpread, 3);
    EXPECT_TRUE(loaded.mNextArrowHintDone);
    EXPECT_FALSE(loaded.mUpArrowHintDone);
    EXPECT_TRUE(loaded.mMiniGamePlayed[1]);
    EXPECT_EQ(loaded.mMiniGameTexts[2], "racing");
    EXPECT_EQ(loaded.mReservedFlags[0], 7);
    EXPECT_EQ(loaded.mUserRecordEnable, 1);
    EXPECT_EQ(reader.remaining(), 0u);
}

TEST_F(ArchiveMessTest, DamagedCountsStopAtTheEndOfTheData)
{
    // A count of 0xFFFFFFFF ends with the data, after the one item present. A word whose name was
    // read is kept even if its lock slot is missing, but a name that claims 200 bytes where 2 are
    // left adds no word.
    struct Case {
        const char* name;
        std::string tail;
        size_t words;
        size_t entries;
    } cases[] = {
        {"word count", slots({0xFFFFFFFF}) + stringSlot("cat") + slots({1}), 1, 0},
        {"word cut after its name", slots({0xFFFFFFFF}) + stringSlot("cat"), 1, 0},
        {"dictionary count", slots({0, 0xFFFFFFFF}) + stringSlot("k") + stringSlot("v"), 0, 1},
        {"string past the data", slots({1, 200}) + "ab", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArchiveMess archive;
        std::string record = kDefaultMisc.substr(0, kDefaultMisc.size() - 8) + c.tail;
        readDamaged(archive, folder, record);
        EXPECT_EQ(archive.mIcrWords.size(), c.words);
        EXPECT_EQ(archive.mDictionary.size(), c.entries);
    }
}

} // namespace

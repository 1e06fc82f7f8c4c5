/*
 * Checks how ArchiveReadingPath records visits, steps between spreads, picks story clues and
 * stores itself. Visits are bit sets: page bits gather until they cover the spread's page count,
 * and then the spread's own bit is set. Branch entries, recorded only while mBranchEnabled is set,
 * override the plain spread order and decide which visits are forgotten. Many cases check that
 * numbers outside the tables, or a damaged count, do no more than give a default answer.
 */
#include "ProfileTestSupport.h"

#include "UserProfile/ArchiveReadingPath.h"

#include <cstdlib>

namespace {

// The setters take the enum, so the cast lets tests pass numbers outside the accepted types.
ArchiveReadingPath::MINIGAME_CHOICE_TYPE choice(int type)
{
    return static_cast<ArchiveReadingPath::MINIGAME_CHOICE_TYPE>(type);
}

TEST(ArchiveReadingPath, SpreadIsCompleteOnceEveryPageIsVisited)
{
    ArchiveReadingPath path;
    path.mSpreadPages[2].pageCount = 3;
    EXPECT_FALSE(path.setPageVisited(2, 0));
    EXPECT_FALSE(path.setPageVisited(2, 2));
    // Pages 0, 2 and 1 give the bits 1 | 4 | 2 = 7, the full set for three pages. Their order does
    // not matter, and repeating a page still answers true without changing the visited spreads.
    EXPECT_TRUE(path.setPageVisited(2, 1));
    EXPECT_EQ(path.mVisitedSpreads, 1u << 2);
    EXPECT_TRUE(path.setPageVisited(2, 1));
    EXPECT_EQ(path.mVisitedSpreads, 1u << 2);

    // No page count: never visited; a negative one: visited at once.
    EXPECT_FALSE(path.setPageVisited(5, 0));
    path.mSpreadPages[6].pageCount = -1;
    EXPECT_TRUE(path.checkIfSpreadVisited(6));
    // 32 pages use every bit of the page set.
    path.mSpreadPages[7].pageCount = 32;
    // Shifting a 32-bit 1 by 32 is undefined, which makes this count the edge case for a page
    // mask: 31 pages must not be enough.
    for (int page = 0; page < 31; ++page)
        EXPECT_FALSE(path.setPageVisited(7, page));
    EXPECT_TRUE(path.setPageVisited(7, 31));
}

TEST(ArchiveReadingPath, NumbersOutsideTheRecordsDoNothing)
{
    ArchiveReadingPath path;
    path.mSpreadPages[15].pageCount = 1;
    ArchiveReadingPath before = path;
    // Spread 31 would still fit a 32-bit set, but page records exist only for 0 to 15. Spread 15
    // is valid and has one page, so its cases are refused for the page number alone.
    struct Case {
        int spread;
        int page;
    } cases[] = {{-1, 0}, {0, -1}, {16, 0}, {31, 0}, {1000000, 0}, {15, 32}, {15, 1 << 30}};
    for (const Case& c : cases)
        EXPECT_FALSE(path.setPageVisited(c.spread, c.page)) << c.spread << " " << c.page;
    for (int spread : {-1, 16, 31, 1000000})
        EXPECT_FALSE(path.checkIfSpreadVisited(spread)) << spread;
    EXPECT_EQ(0, memcmp(&before.mSpreadPages, &path.mSpreadPages, sizeof path.mSpreadPages));
    EXPECT_EQ(path.mVisitedSpreads, 0u);

    path.setMinigameChoiceId(choice(8), 5);
    path.setMinigameChoiceIdForce(choice(-1), 5);
    path.setMinigameChoiceIdForce(choice(9), 5);
    EXPECT_EQ(0, memcmp(before.mMiniGameChoices, path.mMiniGameChoices, sizeof path.mMiniGameChoices));
    path.setMinigameChoiceId(choice(7), 5);
    path.setMinigameChoiceIdForce(choice(0), 4);
    EXPECT_EQ(path.mMiniGameChoices[7], 5);
    EXPECT_EQ(path.mMiniGameChoices[0], 4);
}

TEST(ArchiveReadingPath, WithoutBranchesThePathIsTheSpreadOrder)
{
    ArchiveReadingPath path;
    int candidates[] = {4, 6};
    // mBranchEnabled is false by default, so this call stores nothing.
    path.pushBranchSelectionInfo(3, 4, 2, candidates);
    EXPECT_EQ(path.mBranchCount, 0);
    EXPECT_EQ(path.getNextSpreadId(4), 5);
    EXPECT_EQ(path.getPreviousSpreadId(4), 3);
    EXPECT_EQ(path.getBranchSelectSpreadId(3), -1);
    EXPECT_FALSE(path.hasBranchPopupOnSpread(3));
}

TEST(ArchiveReadingPath, BranchesChooseTheNextSpreadAndForgetTheOtherBranch)
{
    ArchiveReadingPath path;
    path.mBranchEnabled = true;
    int candidates[] = {4, 6};
    path.pushBranchSelectionInfo(3, 4, 2, candidates);
    EXPECT_EQ(path.mBranchCount, 1);
    EXPECT_EQ(path.mBranches[0].candidateCount, 2);
    EXPECT_TRUE(path.hasBranchPopupOnSpread(3));
    EXPECT_EQ(path.getBranchSelectSpreadId(3), 4);
    EXPECT_EQ(path.getNextSpreadId(3), 4);
    // 4 is a candidate of the branch at 3, so the next spread lies past both candidates: 6 + 1 =
    // 7. Spread 9 belongs to no branch and simply leads to 10.
    EXPECT_EQ(path.getNextSpreadId(4), 7);
    EXPECT_EQ(path.getNextSpreadId(9), 10);

    for (int spread : {3, 4, 6})
        path.mSpreadPages[spread].pageCount = 1;
    EXPECT_TRUE(path.setPageVisited(3, 0));
    EXPECT_TRUE(path.setPageVisited(6, 0));
    path.mVisitedSpreadsAlt = 1u << 6;
    // Visiting 4 drops its sibling 6 from both visited sets and clears its pages, so bits 3 and 6
    // turn into bits 3 and 4. The page count of 6 is kept, so that spread can be completed again.
    EXPECT_TRUE(path.setPageVisited(4, 0));
    EXPECT_EQ(path.mVisitedSpreads, (1u << 3) | (1u << 4));
    EXPECT_EQ(path.mVisitedSpreadsAlt, 0u);
    EXPECT_EQ(path.mSpreadPages[6].visitedPages, 0u);
    EXPECT_EQ(path.mSpreadPages[6].pageCount, 1);
    EXPECT_EQ(path.getPreviousSpreadId(4), 3);

    // Another choice at the same branch replaces the entry.
    int other[] = {6, 4};
    path.pushBranchSelectionInfo(3, 6, 2, other);
    EXPECT_EQ(path.mBranchCount, 1);
    EXPECT_EQ(path.getBranchSelectSpreadId(3), 6);
}

TEST(ArchiveReadingPath, PreviousSpreadLooksAtBothSetsThenBackwards)
{
    ArchiveReadingPath path;
    path.mBranchEnabled = true;
    int candidates[] = {4, 6};
    path.pushBranchSelectionInfo(3, 4, 2, candidates);
    // Spread 6 is a candidate of the branch at 3, but 3 has not been visited yet. A bit for 3 in
    // mVisitedSpreadsAlt alone is enough to make it the answer.
    EXPECT_EQ(path.getPreviousSpreadId(6), -1);
    path.mVisitedSpreadsAlt = 1u << 3;
    EXPECT_EQ(path.getPreviousSpreadId(6), 3);
    path.mVisitedSpreadsAlt = 0;
    path.mVisitedSpreads = 1u << 1;
    EXPECT_EQ(path.getPreviousSpreadId(9), 1);
    // The backward search has to be bounded: the set has 32 bits, and a shift by a number this
    // large would be undefined.
    EXPECT_EQ(path.getPreviousSpreadId(2000000000), 1);
    EXPECT_EQ(path.getPreviousSpreadId(0), -1);
}

TEST(ArchiveReadingPath, BranchTableLimits)
{
    ArchiveReadingPath path;
    path.mBranchEnabled = true;
    int many[] = {1, 2, 3, 4, 5, 6};
    // An entry holds four candidates: of these six the first four are kept, and a negative count
    // becomes 0.
    path.pushBranchSelectionInfo(0, 1, 6, many);
    EXPECT_EQ(path.mBranches[0].candidateCount, 4);
    EXPECT_EQ(path.mBranches[0].candidates[3], 4);
    path.pushBranchSelectionInfo(1, 1, -3, many);
    EXPECT_EQ(path.mBranches[1].candidateCount, 0);

    for (int spread = 2; spread < 32; ++spread)
        path.pushBranchSelectionInfo(spread, spread, 0, nullptr);
    EXPECT_EQ(path.mBranchCount, 32);
    testing::internal::CaptureStdout();
    path.pushBranchSelectionInfo(40, 41, 1, many);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(path.mBranchCount, 32);
    EXPECT_FALSE(path.hasBranchPopupOnSpread(40));
    EXPECT_NE(out.find("spread 40"), std::string::npos) << out;

    // A damaged count from a file reaches no entry past the table.
    path.mBranchCount = 1000;
    // Lookups stop at 32 entries whatever the count says. The last entry, for spread 31, is still
    // found, while a negative count finds none, not even entry 0.
    EXPECT_EQ(path.getBranchSelectSpreadId(31), 31);
    EXPECT_EQ(path.getNextSpreadId(45), 46);
    path.mBranchCount = -5;
    EXPECT_FALSE(path.hasBranchPopupOnSpread(0));
}

TEST(ArchiveReadingPath, EightCluesUseEveryClueOnceAndSevenLast)
{
    testing::internal::CaptureStdout();
    // The checks are rules that hold for each seed, not fixed sequences, because rand() differs
    // between C libraries.
    for (unsigned seed : {1u, 7u, 12345u}) {
        srand(seed);
        ArchiveReadingPath path;
        path.mUsedClues = 0;
        std::vector<int> clues;
        for (int i = 0; i < 8; ++i)
            clues.push_back(path.decideCurStoryClueIndex());
        EXPECT_EQ(clues.back(), 7);
        std::vector<int> sorted = clues;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
        EXPECT_EQ(path.mUsedClues, 0xFFu);
        EXPECT_EQ(path.mClueIndex, 7);
        // All used: a new round that does not start with clue 7.
        int next = path.decideCurStoryClueIndex();
        EXPECT_GE(next, 0);
        EXPECT_LE(next, 6);
        // The full set 0xFF was cleared before this draw, so only the new clue's bit is set.
        EXPECT_EQ(path.mUsedClues, 1u << next);
    }
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Clue Index: 7"), std::string::npos);
}

TEST(ArchiveReadingPath, RecordIsTwoHundredSeventySlots)
{
    std::string folder = freshTestFolder("UserProfile");
    ArchiveReadingPath path;
    path.mSpreadPages[4] = {2, 3};
    path.mBranches[1] = {5, 6, {6, 8, -1, -1}, 2};
    path.mCulpritIndex = 3;
    path.mBranchEnabled = true;
    std::string record = recordOf(path);
    ASSERT_EQ(record.size(), 1080u);
    // Inside an entry the count comes before the candidates.
    const size_t entry1 = 4 * (3 + 32 + 2 + 7);
    // Entry 1 follows three slots, 16 spreads of two slots, two more slots and the seven slots of
    // entry 0, so it starts at slot 44, byte 176.
    EXPECT_EQ(record.substr(entry1, 28), slots({5, 6, 2, 6, 8, 0xFFFFFFFF, 0xFFFFFFFF}));

    // A spread's two values are taken together: a record cut between them
    // keeps that spread's defaults, and the cut record answers false.
    ArchiveReadingPath cut;
    // Twelve slots remain: the three leading ones, spreads 0 to 3, and half of spread 4.
    ProfileReader reader = readerOver(folder, record.substr(0, 4 * (3 + 2 * 4 + 1)));
    EXPECT_FALSE(cut.deserialize(reader));
    EXPECT_EQ(cut.mSpreadPages[3].pageCount, 0);
    EXPECT_EQ(cut.mSpreadPages[4].pageCount, 0);

    ArchiveReadingPath loaded;
    reader = readerOver(folder, record);
    EXPECT_TRUE(loaded.deserialize(reader));
    EXPECT_EQ(loaded.mSpreadPages[4].visitedPages, 3u);
    EXPECT_EQ(loaded.mBranches[1].candidates[1], 8);
    EXPECT_EQ(loaded.mClueIndex, path.mClueIndex);
    EXPECT_EQ(loaded.mUsedClues, path.mUsedClues);
    // The culprit index and the branch switch were set before saving but do not come back, so a
    // loaded path follows the plain spread order until branches are enabled again.
    EXPECT_EQ(loaded.mCulpritIndex, 0);
    EXPECT_FALSE(loaded.mBranchEnabled);
}

} // namespace

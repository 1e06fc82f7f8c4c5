/*
 * Tracks visited pages as bits per spread and derives from them which spreads are complete; a
 * completed branch spread clears its sibling branches. pushBranchSelectionInfo fills the branch
 * table that getNextSpreadId and getPreviousSpreadId use to leave plain numeric order, and that
 * checkIfSpreadVisited uses to find siblings. The branch queries and pushes do nothing useful
 * until mBranchEnabled is set, which the record does not store. Clue choice is separate and works
 * on its own bit set, drawing clues without repeats within a round.
 */
#include "UserProfile/ArchiveReadingPath.h"

#include "GEBase/trace.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Spread and page numbers index a 16-entry table and 32-bit sets: numbers
// outside them are refused instead of reaching past either.
bool inSet(int n) { return n >= 0 && n < ArchiveReadingPath::kSetBits; }
bool hasPages(int spread) { return spread >= 0 && spread < ArchiveReadingPath::kPageRecords; }
// Callers check the range first, as shifting a 32-bit value by 32 or more, or by a negative
// number, is undefined.
uint32_t bit(int n) { return 1u << n; }

// Searches all four places whatever candidateCount says; places never filled hold -1, which equals
// no real spread.
bool isCandidate(const ArchiveReadingPath::BranchEntry& entry, int spread)
{
    return std::find(entry.candidates, entry.candidates + ArchiveReadingPath::kBranchCandidates, spread) !=
           entry.candidates + ArchiveReadingPath::kBranchCandidates;
}

} // namespace

ArchiveReadingPath::ArchiveReadingPath()
    : mReserved(0), mVisitedSpreads(0), mVisitedSpreadsAlt(0), mSpreadPages(), mClueIndex(0), mCulpritIndex(0),
      mBranchEnabled(false), mBranchCount(0), mMiniGameChoices(), mUsedClues(0)
{
    for (BranchEntry& entry : mBranches)
        entry = BranchEntry{0, 0, {-1, -1, -1, -1}, 0};
    // Needs mUsedClues already at 0. A record read later replaces both this clue and the used set.
    decideCurStoryClueIndex();
}

// Loops over the table use this instead of mBranchCount: a stored -3 gives 0 and a stored 40 gives
// 32.
int ArchiveReadingPath::usedBranches() const { return std::min(std::max(mBranchCount, 0), int(kBranchEntries)); }

bool ArchiveReadingPath::setPageVisited(int spread, int page)
{
    if (!hasPages(spread) || !inSet(page))
        return false;
    mSpreadPages[spread].visitedPages |= bit(page);
    return checkIfSpreadVisited(spread);
}

bool ArchiveReadingPath::checkIfSpreadVisited(int spread)
{
    if (!hasPages(spread))
        return false;
    const SpreadPages& pages = mSpreadPages[spread];
    bool complete;
    if (pages.pageCount == 0)
        return false;
    // A negative page count makes the spread complete without any page visited, while 0 above
    // never completes.
    if (pages.pageCount < 0) {
        complete = true;
    } else if (pages.pageCount > kSetBits) {
        // Pages past 31 have no bit, so such a spread could never be shown to be complete.
        complete = false;
    } else {
        // Five pages give (1 << 5) - 1 = 31, the bits of pages 0 to 4; bits of higher pages are
        // ignored. 32 pages need their own case because the shift would be by 32.
        uint32_t all = pages.pageCount == kSetBits ? ~0u : bit(pages.pageCount) - 1;
        complete = (pages.visitedPages & all) == all;
    }
    // The clearing below runs only when the spread newly becomes visited; calling again for a
    // visited spread changes nothing.
    if ((mVisitedSpreads & bit(spread)) || !complete)
        return complete;
    mVisitedSpreads |= bit(spread);

    // Completing one branch forgets the progress made on the other branches
    // of its group.
    for (int i = 0; i < usedBranches(); ++i) {
        const BranchEntry& entry = mBranches[i];
        if (!isCandidate(entry, spread))
            continue;
        // With candidates 4, 5 and 6, completing 5 clears the visited bits and pages of 4 and 6,
        // so those must be read again in full to count.
        for (int other : entry.candidates) {
            if (other == -1 || other == spread)
                continue;
            // Two separate tests, because spreads 16 to 31 have a visited bit but no page record.
            if (inSet(other)) {
                mVisitedSpreads &= ~bit(other);
                mVisitedSpreadsAlt &= ~bit(other);
            }
            if (hasPages(other))
                mSpreadPages[other].visitedPages = 0;
        }
    }
    return true;
}

int ArchiveReadingPath::decideCurStoryClueIndex()
{
    int unused[kClues];
    int n = 0;
    for (int clue = 0; clue < kClues; ++clue) {
        if (!(mUsedClues & bit(clue)))
            unused[n++] = clue;
    }
    // r in [0, 1): a float product of rand() could round up to 1.
    double r = rand() / 2147483648.0;
    int clue;
    // With clues 2 and 7 left, n is 2 and r * 1 stays below 1, so index 0 picks clue 2; clue 7
    // follows once n is 1.
    if (n == 0) {
        // A new round of clues never starts with the last clue.
        mUsedClues = 0;
        clue = static_cast<int>(r * (kClues - 1));
    } else {
        // n - 1: the highest unused clue is taken only when it is the last one.
        clue = unused[static_cast<int>(r * (n - 1))];
    }
    mClueIndex = clue;
    mUsedClues |= bit(clue);
    printf("Clue Index: %i\n", clue);
    return clue;
}

void ArchiveReadingPath::pushBranchSelectionInfo(int branchSpread, int selectedSpread, int count, int* candidates)
{
    if (!mBranchEnabled)
        return;
    count = std::min(std::max(count, 0), int(kBranchCandidates));
    int used = usedBranches();
    BranchEntry* entry = nullptr;
    // Looking for an existing entry first lets a known branch change its choice even when the
    // table is full.
    for (int i = 0; i < used && !entry; ++i) {
        if (mBranches[i].branchSpread == branchSpread)
            entry = &mBranches[i];
    }
    if (!entry) {
        if (used == kBranchEntries) {
            TRACE_ALWAYS("No room for the branch of spread %d: the table holds %d branches.", branchSpread,
                         int(kBranchEntries));
            return;
        }
        entry = &mBranches[used];
        // Counting from the clamped value also turns a negative stored count into a valid one.
        mBranchCount = used + 1;
    }
    entry->selectedSpread = selectedSpread;
    entry->branchSpread = branchSpread;
    entry->candidateCount = count;
    for (int i = 0; i < count && candidates; ++i)
        entry->candidates[i] = candidates[i];
}

int ArchiveReadingPath::getBranchSelectSpreadId(int spread)
{
    if (!mBranchEnabled)
        return -1;
    // The answer -1 means either that tracking is off or that the spread has no entry.
    for (int i = 0; i < usedBranches(); ++i) {
        if (mBranches[i].branchSpread == spread)
            return mBranches[i].selectedSpread;
    }
    return -1;
}

bool ArchiveReadingPath::hasBranchPopupOnSpread(int spread)
{
    if (!mBranchEnabled)
        return false;
    for (int i = 0; i < usedBranches(); ++i) {
        if (mBranches[i].branchSpread == spread)
            return true;
    }
    return false;
}

int ArchiveReadingPath::getNextSpreadId(int spread)
{
    if (!mBranchEnabled || mBranchCount <= 0)
        return spread + 1;
    // A spread's own branch wins over its membership in a group, so the loop goes on after a
    // candidate match. If several groups hold the spread, the last one counts.
    const BranchEntry* group = nullptr;
    for (int i = 0; i < usedBranches(); ++i) {
        if (mBranches[i].branchSpread == spread)
            return mBranches[i].selectedSpread;
        if (isCandidate(mBranches[i], spread))
            group = &mBranches[i];
    }
    if (!group)
        return spread + 1;
    // The path goes on after the last spread of the branch group.
    int next = spread + 1;
    // From spread 5 in a group of 4, 5 and 6 the next is 7; an unfilled -1 contributes only 0.
    for (int candidate : group->candidates)
        next = std::max(next, candidate + 1);
    return next;
}

int ArchiveReadingPath::getPreviousSpreadId(int spread)
{
    if (!mBranchEnabled)
        return spread - 1;
    // Going back from a branch leads to its branch spread, if visited. The whole table is tried
    // against the first set before the second, newest entries first.
    for (uint32_t visited : {mVisitedSpreads, mVisitedSpreadsAlt}) {
        for (int i = usedBranches() - 1; i >= 0; --i) {
            const BranchEntry& entry = mBranches[i];
            if (isCandidate(entry, spread) && inSet(entry.branchSpread) && (visited & bit(entry.branchSpread)))
                return entry.branchSpread;
        }
    }
    // Otherwise the nearest lower visited spread is taken: from 9 with 2 and 6 visited, that is 6.
    // The start is capped at 31, the highest bit.
    for (int t = std::min(spread - 1, kSetBits - 1); t >= 0; --t) {
        if ((mVisitedSpreads | mVisitedSpreadsAlt) & bit(t))
            return t;
    }
    return -1;
}

void ArchiveReadingPath::setMinigameChoiceId(MINIGAME_CHOICE_TYPE type, int id)
{
    // The enum is backed by int, so a cast can bring in any number, including a negative one.
    if (int(type) >= 0 && int(type) < MINIGAME_CHOICE_MAX)
        mMiniGameChoices[type] = id;
}

// The table has eight entries whatever the caller promises, so the range test
// stays.
void ArchiveReadingPath::setMinigameChoiceIdForce(MINIGAME_CHOICE_TYPE type, int id) { setMinigameChoiceId(type, id); }

void ArchiveReadingPath::serialize(ProfileWriter& writer)
{
    writer << mReserved << mVisitedSpreads << mVisitedSpreadsAlt;
    for (const SpreadPages& pages : mSpreadPages)
        writer << pages.pageCount << pages.visitedPages;
    writer << mClueIndex << mBranchCount;
    // All 32 entries are written, used or not, which keeps the record at 270 values.
    // candidateCount goes before the candidates, unlike in the struct.
    for (const BranchEntry& entry : mBranches) {
        writer << entry.branchSpread << entry.selectedSpread << entry.candidateCount;
        for (int candidate : entry.candidates)
            writer << candidate;
    }
    for (int choice : mMiniGameChoices)
        writer << choice;
    writer << mUsedClues;
}

bool ArchiveReadingPath::deserialize(ProfileReader& reader)
{
    reader >> mReserved >> mVisitedSpreads >> mVisitedSpreadsAlt;
    for (SpreadPages& pages : mSpreadPages) {
        // The two values of a spread come together or not at all.
        if (reader.remaining() >= 2 * sizeof(uint32_t))
            reader >> pages.pageCount >> pages.visitedPages;
    }
    // The count is taken as read; usedBranches limits it at each use.
    reader >> mClueIndex >> mBranchCount;
    for (BranchEntry& entry : mBranches) {
        reader >> entry.branchSpread >> entry.selectedSpread >> entry.candidateCount;
        for (int& candidate : entry.candidates)
            reader >> candidate;
    }
    for (int& choice : mMiniGameChoices)
        reader >> choice;
    reader >> mUsedClues;
    return !reader.endedEarly();
}

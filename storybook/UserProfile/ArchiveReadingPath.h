// Archive 4 of the player's progress: where the player has been on the book's
// reading path (visited spreads and pages, branch choices, mini-game choices)
// and which of the story's eight clues is the current one.
#pragma once
#include "UserProfile/ISerializable.h"

#include <cstdint>

class ArchiveReadingPath : public CopyableArchive<ArchiveReadingPath>, public ProfileData<4> {
public:
    // The mini-game choices 0 to 7.
    enum MINIGAME_CHOICE_TYPE : int { MINIGAME_CHOICE_MAX = 8 };
    // Spreads 0 to 15 have page records; the sets hold spreads and pages 0 to 31.
    enum { kPageRecords = 16, kSetBits = 32, kBranchEntries = 32, kBranchCandidates = 4, kClues = 8 };

    struct SpreadPages {
        int pageCount;
        uint32_t visitedPages;
    };

    struct BranchEntry {
        int branchSpread;
        int selectedSpread;
        int candidates[kBranchCandidates];
        int candidateCount;
    };

    // Every field at its default, then a first clue is chosen.
    ArchiveReadingPath();

    // Marks the page and answers whether its spread is now complete; false and
    // no change for numbers outside the records.
    bool setPageVisited(int spread, int page);
    // Whether every page of the spread has been visited, marking the spread
    // visited when that becomes true.
    bool checkIfSpreadVisited(int spread);
    int decideCurStoryClueIndex();
    // While branch tracking is on: the branch spread's entry takes the choice;
    // a new branch spread takes the next free entry (none past 32). At most 4
    // candidates are kept.
    void pushBranchSelectionInfo(int branchSpread, int selectedSpread, int count, int* candidates);
    int getBranchSelectSpreadId(int spread);
    bool hasBranchPopupOnSpread(int spread);
    int getNextSpreadId(int spread);
    int getPreviousSpreadId(int spread);
    void setMinigameChoiceId(MINIGAME_CHOICE_TYPE type, int id);
    void setMinigameChoiceIdForce(MINIGAME_CHOICE_TYPE type, int id);

    void serialize(ProfileWriter& writer) override;
    bool deserialize(ProfileReader& reader) override;

    int mReserved;
    uint32_t mVisitedSpreads;
    // Consulted when looking for the previous spread; cleared with the first set.
    uint32_t mVisitedSpreadsAlt;
    SpreadPages mSpreadPages[kPageRecords];
    int mClueIndex;
    // Set from the book configuration at start-up; not stored.
    int mCulpritIndex;
    bool mBranchEnabled;
    int mBranchCount;
    BranchEntry mBranches[kBranchEntries];
    int mMiniGameChoices[MINIGAME_CHOICE_MAX];
    uint32_t mUsedClues;

private:
    // mBranchCount within the table, whatever a file held.
    int usedBranches() const;
};

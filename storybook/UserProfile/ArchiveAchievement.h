// Archive 1 of the player's progress: the book's achievements as configured
// under "Book.<name>.Achievements" and, for each, the player's state (the
// distinct items counted, earned, rank, notified). Only the state is stored.
#pragma once
#include "UserProfile/ISerializable.h"

#include <map>
#include <string>
#include <vector>

// The events the stage reports, each with the item text made by its format.
enum EAchievementType {
    EAT_None = 0,
    EAT_ReadOnMyOwn = 1,       // "%d-%d": spread, page
    EAT_SlidingPhoneme = 2,
    EAT_AccessStory = 3,       // "%d": spread
    EAT_ICanRead = 4,
    EAT_ActivityFinished = 5,  // "Activity%d"
    EAT_LevelUp = 6,           // "%d": new level
    EAT_CorrectAnswer = 7,     // "%d-%d-%d-%d": activity, level, round, question
    EAT_ThreeInARow = 8,
    EAT_RoundAllCorrect = 9,
    EAT_MiniGameScore = 10,    // "%d-%f": game, score
    EAT_HiddenLetter = 11,     // "%d-%s": number, letter text
    EAT_Interactable = 12,     // "%s:%s": interactable, target
    EAT_TitleResumed = 13,
    EAT_LevelDown = 14,        // "%d": new level
};

struct AchievementConfig {
    int id = 0;
    std::string title;
    std::string description;
    int goal = 0;
    int type = EAT_None;
    int slot = -1;
    // The type's own settings, kept as text.
    std::map<std::string, std::string> params;
    // The spread lists among them, read once as numbers.
    std::map<std::string, std::vector<int>> lists;

    // Resets the record to the defaults of number n and reads its settings.
    void GetAchievementConfig(std::string book, int n);
};

struct AchievementData {
    // Distinct items counted, lower-cased, in counting order.
    std::vector<std::string> ids;
    int count = 0;
    int goal = 1;
    bool achieved = false;
    // 0, or 1 and 2 for better mini-game scores.
    int rank = 0;
    bool notified = false;
};

class ArchiveAchievement : public CopyableArchive<ArchiveAchievement>, public ProfileData<1> {
public:
    // Reads the configured achievements of the start book.
    ArchiveAchievement();

    void initAchievementData(int number, int goal);
    // Number 1 to the configured count.
    AchievementConfig* GetAchievementConfig(int number);
    // The state of every achievement configured with that type, by number.
    std::map<int, AchievementData*> GetAchievementDataByType(EAchievementType type);
    // Counts an event for a configured achievement; true when it is earned, or
    // earned at a better rank, by this event. The item ends lower-cased.
    bool checkAchievement(int number, std::string item);
    bool getAchievementState(int number);
    int getAchievementRank(int number);
    bool isAchievementNotified(int number);
    void setAchievementNotified(int number, bool notified);
    void resetAchievementCount(int number);
    // Every record back to not earned and nothing counted; the goals stay.
    void clearAll();
    void traceAchievementData();

    void serialize(ProfileWriter& writer) override;
    bool deserialize(ProfileReader& reader) override;

    std::vector<AchievementConfig> mConfigs;
    int mAchievementCount;
    std::map<int, AchievementData> mStates;
};

// "1-3, 7" gives 1, 2, 3, 7: pieces cut at commas and blanks, a piece with '-'
// a range (nothing when it runs backwards; nothing when it holds more than
// kMaxRangeNumbers numbers, such ranges traced once for the list), anything
// unreadable -1. A list that would hold more than kMaxListNumbers numbers in
// all, a range left out for its length counting as one, is refused whole:
// nothing, and false from ReadNumberList.
extern const int kMaxRangeNumbers;
extern const int kMaxListNumbers;
bool ReadNumberList(const std::string& text, std::vector<int>& numbers);
// The most achievements a book's "AchievementCount" may name; more are clipped.
extern const int kMaxAchievements;
std::vector<int> ParseNumbersFromString(std::string text);

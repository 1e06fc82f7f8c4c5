/*
 * Turns stage events into earned achievements of the start book and carries the progress to and
 * from the profile data. The constructor reads the settings into mConfigs and makes a record for
 * each number in mStates; deserialize then lays stored records over these. checkAchievement joins
 * the two: itemCounts applies the rule of the type and may rewrite the item, which is then
 * lower-cased, compared with the items counted before and set against goal and rank.
 */
#include "UserProfile/ArchiveAchievement.h"

#include "GEBase/trace.h"
#include "UserProfile/ArchiveSlots.h"
#include "ZuziDor/ZuziDorConfig.h"

#include <algorithm>
#include <cstdio>

namespace {

// Item texts and configuration keys live in fixed rooms: longer ones are cut.
const size_t kItemRoom = 64;
const size_t kKeyRoom = 128;

// Numbers a type-7 item within this run, so that every answer is a new item.
int gAnswerCounter = 0;

std::string configString(const char* key)
{
    std::string value;
    ZuziDorConfig::GetValue(gConfigFile.findPropertyNodeFrom(key, nullptr), value);
    return value;
}

void configInt(const char* key, int& value)
{
    ZuziDorConfig::GetValue(gConfigFile.findPropertyNodeFrom(key, nullptr), value);
}

std::string startBook() { return configString("Root.StartBook"); }

// Book.<book>.Achievements.<n>.<suffix>
std::string achievementKey(const std::string& book, int n, const char* suffix)
{
    char key[kKeyRoom];
    snprintf(key, sizeof key, "%s.%s.%s.%d.%s", "Book", book.c_str(), "Achievements", n, suffix);
    return key;
}

std::string param(const AchievementConfig& config, const char* name)
{
    auto it = config.params.find(name);
    return it == config.params.end() ? std::string() : it->second;
}

// n is in the number list read for the setting name.
bool listed(const AchievementConfig& config, const char* name, int n)
{
    auto it = config.lists.find(name);
    return it != config.lists.end() && std::find(it->second.begin(), it->second.end(), n) != it->second.end();
}

// Reads the number at the start and ignores what follows: "12-3" gives 12, while "Activity5" and
// empty text give -1.
int leadingNumber(const std::string& text)
{
    int n = -1;
    sscanf(text.c_str(), "%d", &n);
    return n;
}

float numberOrZero(const std::string& text)
{
    float n = 0;
    sscanf(text.c_str(), "%f", &n);
    return n;
}

// Applies the rule of the achievement's type to the item, which some types
// replace; false when the event does not count. rank receives the rank the
// event would earn.
bool itemCounts(const AchievementConfig& config, std::string& item, int& rank)
{
    // The text left in item is what the caller compares with earlier items, so a rewrite below
    // decides which events count as the same. The event's own type is not passed in: the item must
    // already have the format of this achievement's type.
    switch (config.type) {
    case EAT_ReadOnMyOwn: {
        // Only the spread is looked up, but the item keeps its page: with spread 4 listed, "4-7"
        // and "4-8" are two items.
        int spread = -1;
        int page = -1;
        sscanf(item.c_str(), "%d-%d", &spread, &page);
        return listed(config, "spread", spread);
    }
    case EAT_AccessStory: {
        int spread = leadingNumber(item);
        bool inFirst = listed(config, "story1Spread", spread);
        bool inSecond = listed(config, "story2Spread", spread);
        // Counts the distinct stories opened, not the spreads.
        if (inSecond)
            item = "story2Spread";
        else if (inFirst)
            item = "story1Spread";
        return inFirst || inSecond;
    }
    case EAT_LevelUp:
    case EAT_LevelDown:
        // Without a target any level counts, and each new level is a further item; with
        // targetLevel 3, "3" passes and "4" does not.
        if (!config.params.count("targetLevel"))
            return true;
        return leadingNumber(item) == leadingNumber(param(config, "targetLevel"));
    case EAT_CorrectAnswer: {
        char numbered[kItemRoom];
        snprintf(numbered, sizeof numbered, "%s-%d", item.c_str(), ++gAnswerCounter);
        item = numbered;
        return true;
    }
    case EAT_MiniGameScore: {
        // The grades assume thresholds in rising order. With rank1 50, rank2 100 and rank3 150, a
        // score of 40 does not count, 50 gives "low" and leaves rank at the caller's 0, and 120
        // gives "middle" with rank 1. As the item is only the grade, a second score of the same
        // grade is a repeat.
        int game = -1;
        float score = 0;
        sscanf(item.c_str(), "%d-%f", &game, &score);
        char gameText[16];
        // The game number goes back to text for the comparison, so the setting must be written
        // plainly: "7" matches game 7, "07" does not.
        snprintf(gameText, sizeof gameText, "%d", game);
        if (param(config, "minigame") != gameText)
            return false;
        if (score < numberOrZero(param(config, "rank1")))
            return false;
        item = "low";
        if (score >= numberOrZero(param(config, "rank2"))) {
            item = "middle";
            rank = 1;
        }
        if (score >= numberOrZero(param(config, "rank3"))) {
            item = "high";
            rank = 2;
        }
        return true;
    }
    case EAT_HiddenLetter:
        // Only the first character of the item is compared, so the setting has to be a single
        // character. The test for an empty item keeps it from matching an empty setting.
        return !item.empty() && item.substr(0, 1) == param(config, "story");
    case EAT_Interactable: {
        size_t colon = item.find(':');
        std::string name = item.substr(0, colon);
        std::string target = colon == std::string::npos ? std::string() : item.substr(colon + 1);
        if (name != param(config, "interactable"))
            return false;
        std::string wanted = param(config, "target");
        return wanted.empty() || target == wanted;
    }
    default:
        return true;
    }
}

void lowerAsciiLetters(std::string& text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
}

} // namespace

const int kMaxRangeNumbers = 1000;
const int kMaxListNumbers = 4096;
const int kMaxAchievements = 1000;

bool ReadNumberList(const std::string& text, std::vector<int>& numbers)
{
    numbers.clear();
    std::vector<std::string> pieces;
    tSplitA(text.c_str(), ", ", pieces);
    // A range left out for its length takes one place of the list's bound,
    // so that a list of many such ranges is refused as a whole, and the list
    // traces them once.
    size_t leftOut = 0;
    std::string firstLeftOut;
    for (const std::string& piece : pieces) {
        // Counted before anything is added, so that a list of many short
        // ranges never grows past the bound.
        const size_t counted = numbers.size() + leftOut;
        if (counted >= static_cast<size_t>(kMaxListNumbers)) {
            numbers.clear();
            return false;
        }
        if (piece.find('-') != std::string::npos) {
            // Both ends start at -1, so "3-" reads as 3 to -1, a backward range that adds nothing.
            int first = -1;
            int last = -1;
            sscanf(piece.c_str(), "%d-%d", &first, &last);
            // Ranges name spreads and pages: a longer one is a mistake in the
            // configuration and would allocate without bound.
            if (static_cast<long long>(last) - first >= kMaxRangeNumbers) {
                if (leftOut++ == 0)
                    firstLeftOut = piece;
                continue;
            }
            // last - first is one less than the range's length: with 4000 numbers counted, "1-96"
            // just fits and "1-97" refuses the list. The wider type keeps the subtraction from
            // overflowing int.
            if (static_cast<long long>(last) - first >= kMaxListNumbers - static_cast<long long>(counted)) {
                numbers.clear();
                return false;
            }
            for (long n = first; n <= last; ++n)
                numbers.push_back(static_cast<int>(n));
        } else {
            numbers.push_back(leadingNumber(piece));
        }
    }
    if (leftOut > 0)
        TRACE_ALWAYS("achievement list: %zu range(s) hold more than %d numbers (the first \"%s\"); they are left out",
                     leftOut, kMaxRangeNumbers, firstLeftOut.c_str());
    return true;
}

std::vector<int> ParseNumbersFromString(std::string text)
{
    std::vector<int> numbers;
    ReadNumberList(text, numbers);
    return numbers;
}

void AchievementConfig::GetAchievementConfig(std::string book, int n)
{
    *this = AchievementConfig();
    id = n;
    title = configString(achievementKey(book, n, "title").c_str());
    description = configString(achievementKey(book, n, "discription").c_str());
    configInt(achievementKey(book, n, "goal").c_str(), goal);
    configInt(achievementKey(book, n, "type").c_str(), type);
    configInt(achievementKey(book, n, "slot").c_str(), slot);

    auto always = [&](const char* name) { params[name] = configString(achievementKey(book, n, name).c_str()); };
    // Spread lists are read here once, not at every check of the achievement.
    auto numberList = [&](const char* name) {
        always(name);
        if (!ReadNumberList(params[name], lists[name]))
            TRACE_ALWAYS("%s holds more than %d numbers; the list is refused", achievementKey(book, n, name).c_str(),
                         kMaxListNumbers);
    };
    // Leaves no entry for an empty value. itemCounts relies on this: it takes a missing
    // targetLevel as any level, whereas an entry with empty text would read as level -1.
    auto whenSet = [&](const char* name) {
        std::string value = configString(achievementKey(book, n, name).c_str());
        if (!value.empty())
            params[name] = value;
    };
    switch (type) {
    case EAT_ReadOnMyOwn:
        numberList("spread");
        break;
    case EAT_AccessStory:
        numberList("story1Spread");
        numberList("story2Spread");
        break;
    case EAT_LevelUp:
    case EAT_LevelDown:
        whenSet("targetLevel");
        break;
    case EAT_MiniGameScore:
        always("minigame");
        always("rank1");
        always("rank2");
        always("rank3");
        break;
    case EAT_HiddenLetter:
        always("story");
        break;
    case EAT_Interactable:
        always("interactable");
        whenSet("target");
        break;
    default:
        break;
    }
}

ArchiveAchievement::ArchiveAchievement() : mAchievementCount(0)
{
    std::string book = startBook();
    char countKey[kKeyRoom];
    snprintf(countKey, sizeof countKey, "%s.%s.%s.%s", "Book", book.c_str(), "Achievements", "AchievementCount");
    configInt(countKey, mAchievementCount);
    // Each achievement is read from the configuration and kept in the
    // progress file: a count past the bound is a mistake and is clipped.
    if (mAchievementCount > kMaxAchievements) {
        TRACE_ALWAYS("%s is %d; only the first %d achievements are read", countKey, mAchievementCount,
                     kMaxAchievements);
        mAchievementCount = kMaxAchievements;
    }
    // mConfigs and mStates are filled together in number order; GetAchievementConfig needs this,
    // as it finds number n at index n - 1.
    for (int n = 1; n <= mAchievementCount; ++n) {
        AchievementConfig config;
        config.GetAchievementConfig(book, n);
        initAchievementData(n, config.goal);
        mConfigs.push_back(config);
    }
}

void ArchiveAchievement::initAchievementData(int number, int goal)
{
    AchievementData data;
    data.goal = goal;
    mStates[number] = data;
}

AchievementConfig* ArchiveAchievement::GetAchievementConfig(int number)
{
    if (number < 1 || number > static_cast<int>(mConfigs.size()))
        return nullptr;
    return &mConfigs[number - 1];
}

// The pointers lead to the live records, so writing through them changes the progress. Adding
// other numbers to the map does not move them.
std::map<int, AchievementData*> ArchiveAchievement::GetAchievementDataByType(EAchievementType type)
{
    std::map<int, AchievementData*> found;
    for (const AchievementConfig& config : mConfigs) {
        if (config.type == type)
            found[config.id] = &mStates[config.id];
    }
    return found;
}

bool ArchiveAchievement::checkAchievement(int number, std::string item)
{
    const AchievementConfig* config = GetAchievementConfig(number);
    if (!config)
        return false;
    // Cut to 63 characters, which with the terminator fill a buffer of kItemRoom. Items that
    // differ only after that point count as one.
    if (item.size() >= kItemRoom)
        item.resize(kItemRoom - 1);
    int rank = 0;
    if (!itemCounts(*config, item, rank))
        return false;
    auto state = mStates.find(number);
    if (state == mStates.end())
        return false;
    AchievementData& data = state->second;
    // Already earned at this rank or a better one.
    if (data.achieved && unsigned(rank) <= unsigned(data.rank))
        return false;
    // Lower-cased only after itemCounts, whose rules compare with the configured text
    // case-sensitively; repeats are found whatever the case of ASCII letters.
    lowerAsciiLetters(item);
    if (std::find(data.ids.begin(), data.ids.end(), item) != data.ids.end())
        return false;
    // An empty item is not kept, so the next empty one is not seen as a repeat: each raises count,
    // which can then exceed the number of ids.
    if (!item.empty())
        data.ids.push_back(item);
    ++data.count;
    // With goal 3, the items "4-7", "4-8", "4-7" and "4-9" bring count to 1, 2, 2 and 3, so the
    // fourth event earns the achievement. A rank above the stored one earns it at once, even short
    // of the goal. A goal of 0 is met by the first counted item; a negative one compares as a very
    // large number.
    if (unsigned(data.count) < unsigned(data.goal) && unsigned(rank) <= unsigned(data.rank))
        return false;
    data.rank = rank;
    data.notified = false;
    data.achieved = true;
    return true;
}

bool ArchiveAchievement::getAchievementState(int number)
{
    auto it = mStates.find(number);
    return it != mStates.end() && it->second.achieved;
}

int ArchiveAchievement::getAchievementRank(int number)
{
    auto it = mStates.find(number);
    return it == mStates.end() ? 0 : it->second.rank;
}

bool ArchiveAchievement::isAchievementNotified(int number)
{
    auto it = mStates.find(number);
    return it != mStates.end() && it->second.notified;
}

void ArchiveAchievement::setAchievementNotified(int number, bool notified)
{
    auto it = mStates.find(number);
    if (it != mStates.end())
        it->second.notified = notified;
}

// Items and count are emptied together, so the same items can be counted again. The earned mark
// and rank stay, so an earned achievement still reacts only to a better rank.
void ArchiveAchievement::resetAchievementCount(int number)
{
    auto it = mStates.find(number);
    if (it == mStates.end())
        return;
    it->second.ids.clear();
    it->second.count = 0;
}

void ArchiveAchievement::clearAll()
{
    for (auto& entry : mStates) {
        AchievementData& data = entry.second;
        data.achieved = false;
        data.notified = false;
        data.rank = 0;
        data.count = 0;
        data.ids.clear();
    }
}

// With Root.OpenAllAchievementF9 set, this also marks every record achieved, and the next
// serialize stores that. Count, rank and notified stay as they were.
void ArchiveAchievement::traceAchievementData()
{
    bool openAll = false;
    ZuziDorConfig::GetValue(gConfigFile.findPropertyNodeFrom("Root.OpenAllAchievementF9", nullptr), openAll);
    TRACE_ALWAYS("-------traceAchievementData.start---------\n");
    TRACE_ALWAYS("Achievement Num:%d\n", static_cast<int>(mStates.size()));
    for (auto& entry : mStates) {
        AchievementData& data = entry.second;
        if (openAll)
            data.achieved = true;
        TRACE_ALWAYS("\tid:%d cmp:%d goal:%d\n", entry.first, data.achieved ? 1 : 0, data.goal);
        TRACE_ALWAYS("\tIdNum:%d\n", static_cast<int>(data.ids.size()));
        for (const std::string& id : data.ids)
            TRACE_ALWAYS("\t\tid:%s\n", id.c_str());
    }
    TRACE_ALWAYS("-------traceAchievementData.end-----------\n");
}

// The order of the fields is the stored format: deserialize reads them in this same order, so both
// must change together.
void ArchiveAchievement::serialize(ProfileWriter& writer)
{
    writer << static_cast<uint32_t>(mStates.size());
    for (const auto& entry : mStates) {
        const AchievementData& data = entry.second;
        writer << entry.first << data.notified << data.rank << data.achieved << data.goal << data.count
               << static_cast<uint32_t>(data.ids.size());
        for (const std::string& id : data.ids)
            writer << id;
    }
}

// Stored records replace those of the same number, goal included, so the stored goal wins over the
// configured one. Numbers the data does not name keep their present state.
bool ArchiveAchievement::deserialize(ProfileReader& reader)
{
    using ArchiveSlots::readBool;
    uint32_t entries = 0;
    if (!reader.Read(entries))
        return false;
    // Counts can only announce what the data holds: a damaged one stops at the
    // end of the data instead of looping on.
    bool cut = false;
    for (uint32_t i = 0; i < entries && !cut; ++i) {
        int number = 0;
        if (!reader.Read(number)) {
            cut = true;
            break;
        }
        AchievementData data;
        readBool(reader, data.notified);
        reader >> data.rank;
        readBool(reader, data.achieved);
        reader >> data.goal >> data.count;
        uint32_t ids = 0;
        reader.Read(ids);
        for (uint32_t k = 0; k < ids; ++k) {
            std::string id;
            if (!ArchiveSlots::readString(reader, id)) {
                cut = true;
                // Leaves only the loop over the ids: the record is still stored below with the ids
                // read so far, then cut ends the outer loop.
                break;
            }
            data.ids.push_back(id);
        }
        mStates[number] = data;
    }
    if (cut)
        TRACE_ALWAYS("The achievement record ends before its last entry.");
    // The reads of rank, goal and count are not tested singly; the reader is asked once, here.
    // Records read before a failure stay in mStates.
    return !reader.endedEarly();
}

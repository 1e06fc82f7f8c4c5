// Archive 2 of the player's progress: the small pieces of state the book
// shell, the stage and the word base keep from one run to the next (last
// page, hint flags, mini-game marks, read mode and recording switch for the
// next start, unlocked words, the scripts' dictionary).
#pragma once
#include "DataBase/ICRWordBase.h"
#include "UserProfile/ISerializable.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class ArchiveMess : public CopyableArchive<ArchiveMess>, public ProfileData<2> {
public:
    enum { kMiniGames = 3 };

    ArchiveMess();

    void serialize(ProfileWriter& writer) override;
    bool deserialize(ProfileReader& reader) override;

    int mLastSpread;
    int mLastPage;
    bool mNextArrowHintDone;
    bool mUpArrowHintDone;
    bool mActivityInstructionsHeard;
    bool mRepeatInstructionsHeard;
    bool mMiniGamePlayed[kMiniGames];
    std::string mMiniGameTexts[kMiniGames];
    int mCurrentMiniGame;
    uint8_t mReservedFlags[2];
    int mReservedValues[4];
    // 0 (read to me) switches read-to-me on at the next start.
    int mSavedReadMode;
    // 0 or 1 is applied at the next start; other values leave the switch.
    int mUserRecordEnable;
    // Of each word only its name and locked flag are stored.
    std::vector<ICRWord> mIcrWords;
    std::map<std::string, std::string> mDictionary;
};

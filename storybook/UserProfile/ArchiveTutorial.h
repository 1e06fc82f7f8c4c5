// Archive 3 of the player's progress: which of the title's spoken tutorials
// the player has heard, so that each plays once.
#pragma once
#include "UserProfile/ISerializable.h"

#include <cstdint>

enum ETutorialType : int {
    ETT_ReadingLevel = 0,
    ETT_ReadingMode = 1,
    ETT_ReadToMe = 2,
    ETT_ReadWithMe = 3,
    ETT_ReadOnMyOwn = 4,
    ETT_StoryMap = 5,
    ETT_Unused6 = 6,
    ETT_Game = 7,
    ETT_Microphone = 8,
    ETT_MicrophoneAppLaunch = 9,
    ETT_RewardPage = 10,
    ETT_Unused11 = 11,
    ETT_Count = 12,
};

class ArchiveTutorial : public CopyableArchive<ArchiveTutorial>, public ProfileData<3> {
public:
    ArchiveTutorial();

    // False, and no change, for types outside 0 to 11.
    bool IsTutorialChecked(ETutorialType type) const;
    void SetTutorialChecked(ETutorialType type);
    void SetTutorialUnChecked(ETutorialType type);

    void serialize(ProfileWriter& writer) override;
    bool deserialize(ProfileReader& reader) override;

    uint32_t mTutorialBits;
};

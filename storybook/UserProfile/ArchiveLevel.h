// Archive 0 of the player's progress: the state of automatic levelling and the
// progress of up to 16 page activities, each in a block bound to the
// activity's curriculum.
#pragma once
#include "UserProfile/ISerializable.h"

#include <cstdint>

class CurriculaBase;

// The progress of one activity slot.
struct _activityBlock {
    bool checked;
    int level;
    int round;
    uint32_t progress[32];
    // Not owned and never stored.
    CurriculaBase* curricula;
};

class ArchiveLevel : public CopyableArchive<ArchiveLevel>, public ProfileData<0> {
public:
    enum { kActivitySlots = 16 };

    ArchiveLevel();

    // Everything but the answer counters back to its start, every curriculum
    // detached, and the two "AutoLeveling" settings read again.
    void ResetAll();
    // The first free slot, told to the curriculum; -1 when all 16 are taken.
    int AttachActivityCurriculum(CurriculaBase* curricula);
    // Null outside 0 to 15.
    _activityBlock* GetActivityProgressBlock(int slot);
    // Only for a slot with a curriculum attached.
    void SetActivityChecked(unsigned slot);
    void ClearActivityChecked();
    bool IsAllActivityChecked() const;
    bool IsLevelingOccured() const { return mLevelingOccured; }
    void MarkLevelingOccured(bool occured) { mLevelingOccured = occured; }

    void serialize(ProfileWriter& writer) override;
    bool deserialize(ProfileReader& reader) override;

    int mPrevTitleLevel;
    int mTitleLevel;
    int mReadLevel;
    int mUserGrade;
    uint32_t mAnswerCount;
    uint32_t mCorrectCount;
    uint32_t mWrongCount;
    uint32_t mAssessedQuestions[32];
    // From the configuration, never stored.
    uint32_t mNumActivity;
    _activityBlock mActivityBlocks[kActivitySlots];
    // From the configuration, never stored: the level may only rise once every
    // attached activity has been started.
    bool mAccessEachActivity;
    bool mLevelingOccured;
};

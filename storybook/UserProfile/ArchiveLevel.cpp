/*
 * Binds each curriculum to the first free block and tells it that block's index, so its progress
 * can be marked and stored by slot. While a curriculum is attached, serialize takes level, round
 * and progress from it, whereas deserialize fills only the blocks. ResetAll empties every block,
 * so curricula have to be attached after it. The record carries no field names, so serialize and
 * deserialize must keep the same order.
 */
#include "UserProfile/ArchiveLevel.h"

#include "ConfigSystem/ConfigFile.h"
#include "DataBase/Curriculum/CurriculaBase.h"
#include "UserProfile/ArchiveSlots.h"

#include <cstring>

// The answer counters are set here because ResetAll leaves them alone.
ArchiveLevel::ArchiveLevel() : mAnswerCount(0), mCorrectCount(0), mWrongCount(0) { ResetAll(); }

void ArchiveLevel::ResetAll()
{
    mUserGrade = 255;
    mPrevTitleLevel = -1;
    mTitleLevel = -1;
    mReadLevel = -1;
    mLevelingOccured = false;
    memset(mAssessedQuestions, 0, sizeof mAssessedQuestions);
    for (_activityBlock& block : mActivityBlocks)
        block = _activityBlock();

    // The current path belongs to the shared gConfigFile, so it is copied first and put back after
    // the two reads; otherwise later relative reads would look under "AutoLeveling".
    std::string savedPath = gConfigFile.getCurrentPath();
    gConfigFile.setCurrentPath("AutoLeveling");
    gConfigFile.getProperty_UInt("NumActivity", mNumActivity);
    gConfigFile.getProperty_Bool("bAccessEachActivity", mAccessEachActivity);
    gConfigFile.setCurrentPath(savedPath.c_str());
}

int ArchiveLevel::AttachActivityCurriculum(CurriculaBase* curricula)
{
    if (!curricula)
        return -1;
    for (int slot = 0; slot < kActivitySlots; ++slot) {
        if (!mActivityBlocks[slot].curricula) {
            mActivityBlocks[slot].curricula = curricula;
            curricula->SetArchiveIndex(slot);
            return slot;
        }
    }
    return -1;
}

_activityBlock* ArchiveLevel::GetActivityProgressBlock(int slot)
{
    if (slot < 0 || slot >= kActivitySlots)
        return nullptr;
    return &mActivityBlocks[slot];
}

void ArchiveLevel::SetActivityChecked(unsigned slot)
{
    // A negative index passed in turns into a huge unsigned value and fails this test too.
    if (slot < kActivitySlots && mActivityBlocks[slot].curricula)
        mActivityBlocks[slot].checked = true;
}

void ArchiveLevel::ClearActivityChecked()
{
    for (_activityBlock& block : mActivityBlocks)
        block.checked = false;
}

bool ArchiveLevel::IsAllActivityChecked() const
{
    if (!mAccessEachActivity)
        return true;
    for (const _activityBlock& block : mActivityBlocks) {
        // Free slots are skipped, so with no curriculum attached the answer is true.
        if (block.curricula && !block.checked)
            return false;
    }
    return true;
}

void ArchiveLevel::serialize(ProfileWriter& writer)
{
    writer << mTitleLevel << mReadLevel << mPrevTitleLevel << mAnswerCount << mCorrectCount << mWrongCount
           << mUserGrade;
    for (uint32_t word : mAssessedQuestions)
        writer << word;
    for (const _activityBlock& block : mActivityBlocks) {
        writer << block.checked;
        // An attached curriculum's live progress is what counts.
        if (block.curricula) {
            writer << static_cast<int>(block.curricula->mCurLevel) << block.curricula->GetCurrentRound();
            // deserialize reads exactly 32 words per block, so the curriculum must supply 32 here
            // or every later field shifts.
            for (uint32_t word : block.curricula->GetCurrentRoundProgress())
                writer << word;
        } else {
            writer << block.level << block.round;
            for (uint32_t word : block.progress)
                writer << word;
        }
    }
    writer << mLevelingOccured;
}

bool ArchiveLevel::deserialize(ProfileReader& reader)
{
    reader >> mTitleLevel >> mReadLevel >> mPrevTitleLevel >> mAnswerCount >> mCorrectCount >> mWrongCount >>
        mUserGrade;
    for (uint32_t& word : mAssessedQuestions)
        reader >> word;
    for (_activityBlock& block : mActivityBlocks) {
        ArchiveSlots::readBool(reader, block.checked);
        reader >> block.level >> block.round;
        for (uint32_t& word : block.progress)
            reader >> word;
    }
    ArchiveSlots::readBool(reader, mLevelingOccured);
    return !reader.endedEarly();
}

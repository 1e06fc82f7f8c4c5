/*
 * Writes and reads back a record of fixed fields followed by two lists, each preceded by its
 * length. Both methods go through the fields in the same order, since nothing in the data marks
 * where one begins. When the data ends early, fields not reached keep their values and deserialize
 * returns false, which lets a caller try a record on a copy first.
 */
#include "UserProfile/ArchiveMess.h"

#include "GEBase/trace.h"
#include "IStage/ISCore.h"
#include "Tomora/TomoraTypes.h"
#include "UserProfile/ArchiveSlots.h"

// The read mode and recording switch start at -1 because 0 is already a real choice for both.
ArchiveMess::ArchiveMess()
    : mLastSpread(-1), mLastPage(-1), mNextArrowHintDone(false), mUpArrowHintDone(false),
      mActivityInstructionsHeard(false), mRepeatInstructionsHeard(false), mMiniGamePlayed{false, false, false},
      mCurrentMiniGame(-1), mReservedFlags{0, 0}, mReservedValues{-1, -1, -1, -1}, mSavedReadMode(-1),
      mUserRecordEnable(-1)
{
}

void ArchiveMess::serialize(ProfileWriter& writer)
{
    writer << mLastSpread << mLastPage << mNextArrowHintDone << mUpArrowHintDone << mActivityInstructionsHeard
           << mRepeatInstructionsHeard;
    for (int game = 0; game < kMiniGames; ++game)
        writer << mMiniGamePlayed[game] << mMiniGameTexts[game];
    writer << mCurrentMiniGame << mReservedFlags[0] << mReservedFlags[1];
    for (int value : mReservedValues)
        writer << value;
    // Read on my own with read-to-me on is stored as read to me: the next
    // start then switches read-to-me on again.
    int readMode = mSavedReadMode;
    // Only the local copy is changed; mSavedReadMode keeps the current mode for the rest of this
    // run.
    if (readMode == Tomora::ERM_ReadOnMyOwn && ISCore_IsReadToMeEnable())
        readMode = Tomora::ERM_ReadToMe;
    writer << readMode << mUserRecordEnable;

    writer << static_cast<uint32_t>(mIcrWords.size());
    for (const ICRWord& word : mIcrWords)
        writer << word.name << word.locked;
    writer << static_cast<uint32_t>(mDictionary.size());
    for (const auto& entry : mDictionary)
        writer << entry.first << entry.second;
}

bool ArchiveMess::deserialize(ProfileReader& reader)
{
    using ArchiveSlots::readBool;
    using ArchiveSlots::readString;

    reader >> mLastSpread >> mLastPage;
    readBool(reader, mNextArrowHintDone);
    readBool(reader, mUpArrowHintDone);
    readBool(reader, mActivityInstructionsHeard);
    readBool(reader, mRepeatInstructionsHeard);
    for (int game = 0; game < kMiniGames; ++game) {
        readBool(reader, mMiniGamePlayed[game]);
        readString(reader, mMiniGameTexts[game]);
    }
    reader >> mCurrentMiniGame >> mReservedFlags[0] >> mReservedFlags[1];
    for (int& value : mReservedValues)
        reader >> value;
    reader >> mSavedReadMode >> mUserRecordEnable;

    // A count can only announce what the data holds: a damaged one stops at
    // the end of the data instead of appending empty entries.
    uint32_t count = 0;
    if (reader.Read(count)) {
        for (uint32_t i = 0; i < count; ++i) {
            ICRWord word;
            // Set before reading, so a word whose flag slot is missing counts as unlocked.
            word.locked = false;
            // With a count of 1000 but data for three words, the fourth name fails at i = 3 and
            // the loop stops there.
            if (!readString(reader, word.name)) {
                TRACE_ALWAYS("The word list ends after %u of %u words.", i, count);
                break;
            }
            readBool(reader, word.locked);
            mIcrWords.push_back(word);
        }
    }
    count = 0;
    if (reader.Read(count)) {
        for (uint32_t i = 0; i < count; ++i) {
            std::string key;
            std::string value;
            if (!readString(reader, key)) {
                TRACE_ALWAYS("The dictionary ends after %u of %u entries.", i, count);
                break;
            }
            // The result is not tested: an entry with a cut value is still added, but readString
            // has then skipped to the end, so a further key fails and ends the loop.
            readString(reader, value);
            // Assigning through the key means that a repeated key keeps its last value.
            mDictionary[key] = value;
        }
    }
    return !reader.endedEarly();
}

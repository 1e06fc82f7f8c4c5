/*
 * Keeps one bit per tutorial type in a single word, which is also the whole stored record.
 */
#include "UserProfile/ArchiveTutorial.h"

namespace {
// Keeps every shift below within the word, as a cast could bring in a type outside the enum.
bool isTutorial(ETutorialType type) { return type >= 0 && type < ETT_Count; }
} // namespace

ArchiveTutorial::ArchiveTutorial() : mTutorialBits(0) {}

bool ArchiveTutorial::IsTutorialChecked(ETutorialType type) const
{
    return isTutorial(type) && (mTutorialBits & (1u << type)) != 0;
}

void ArchiveTutorial::SetTutorialChecked(ETutorialType type)
{
    if (isTutorial(type))
        mTutorialBits |= 1u << type;
}

void ArchiveTutorial::SetTutorialUnChecked(ETutorialType type)
{
    if (isTutorial(type))
        mTutorialBits &= ~(1u << type);
}

void ArchiveTutorial::serialize(ProfileWriter& writer) { writer << mTutorialBits; }

bool ArchiveTutorial::deserialize(ProfileReader& reader)
{
    // With no data left the bits stay as they were, and the return value reports it.
    reader.Read(mTutorialBits);
    return !reader.endedEarly();
}

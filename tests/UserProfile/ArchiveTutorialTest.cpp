/*
 * Checks that ArchiveTutorial keeps one bit per tutorial type in a single word, which is also its
 * whole record.
 */
#include "ProfileTestSupport.h"

#include "UserProfile/ArchiveTutorial.h"

namespace {

TEST(ArchiveTutorial, BitsPerTutorialAndNothingPastEleven)
{
    ArchiveTutorial archive;
    for (int t = 0; t < ETT_Count; ++t)
        EXPECT_FALSE(archive.IsTutorialChecked(ETutorialType(t)));
    archive.SetTutorialChecked(ETT_StoryMap);
    EXPECT_TRUE(archive.IsTutorialChecked(ETT_StoryMap));
    // ETT_StoryMap uses bit 5, so the word is 1 << 5 = 32.
    EXPECT_EQ(recordOf(archive), slots({32}));

    archive.SetTutorialChecked(ETutorialType(12));
    archive.SetTutorialChecked(ETutorialType(-1));
    EXPECT_FALSE(archive.IsTutorialChecked(ETutorialType(12)));
    EXPECT_EQ(archive.mTutorialBits, 32u);
    archive.SetTutorialUnChecked(ETT_StoryMap);
    EXPECT_EQ(archive.mTutorialBits, 0u);

    std::string folder = freshTestFolder("UserProfile");
    ProfileReader reader = readerOver(folder, slots({0xFFFFFFFF}));
    EXPECT_TRUE(archive.deserialize(reader));
    for (int t = 0; t < ETT_Count; ++t)
        EXPECT_TRUE(archive.IsTutorialChecked(ETutorialType(t)));
    // Bit 31 is set in the loaded word, but the type is out of range, and the range check decides
    // before the bit does.
    EXPECT_FALSE(archive.IsTutorialChecked(ETutorialType(31)));
    // Nothing left: the bits stay, and the record answers false.
    EXPECT_FALSE(archive.deserialize(reader));
    EXPECT_EQ(archive.mTutorialBits, 0xFFFFFFFFu);
}

} // namespace

// The book HUD on the sample title: its menus opened and chosen through UI
// notifications while the stage runs frames on the virtual clock.
#include "BookHUDTestSupport.h"

#include <vector>

namespace {

using hudtest::BookHUDOnSample;

// The level buttons' face (orange, lit yellow when checked) against the
// shade and the book behind the HUD.
bool IsButtonFace(const gltest::Rgba& c) { return c.r > 200 && c.g > 120 && c.b < 140; }

// The centres of the left halves of the three level buttons once their menu
// is up (group at 100,150; buttons 80 x 48 every 100 px), and a point
// between the first two.
const int kLevelButtonX[] = {120, 220, 320};
const int kLevelButtonY = 174;
const int kGapX = 190;

gltest::Rgba At(const std::vector<gltest::Rgba>& screen, int x, int y) { return screen[size_t(y) * 480 + x]; }

// The level chosen in the menu becomes the reading level only in the frame
// after both its spoken name and the HUD's slide-out have ended; the open
// menu shows the three level buttons.
TEST_F(BookHUDOnSample, ReadingLevelThreeTakesEffectAfterItsCueAndTheSlideOut)
{
    ASSERT_EQ(1, ISCore_SetReadLevel(1));
    ASSERT_EQ(1, ISCore_GetReadLevel());

    const std::vector<gltest::Rgba> closed = stagetest::DrawAndReadScreen(mScene);
    for (int x : kLevelButtonX)
        EXPECT_FALSE(IsButtonFace(At(closed, x, kLevelButtonY))) << x;

    Notify("ReadingLevel", XN_PRESS);
    EXPECT_EQ("ReadingLevel", mHud->m_OpenMenu);
    // The first opening speaks the tutorial on slot 10; input reaches the
    // book only as any-input messages meanwhile.
    EXPECT_EQ(1, ISSnd_IsSequencePlaying(10));
    EXPECT_EQ(1, Counter());
    for (int f = 0; f < 120 && ISSnd_IsSequencePlaying(10); ++f)
        Frame();
    EXPECT_EQ(0, ISSnd_IsSequencePlaying(10));
    EXPECT_EQ(0, Counter());

    const std::vector<gltest::Rgba> open = stagetest::DrawAndReadScreen(mScene);
    stagetest::WriteScreenPng(mDir + "/level_menu.png", open);
    for (int x : kLevelButtonX)
        EXPECT_TRUE(IsButtonFace(At(open, x, kLevelButtonY))) << x << " " << At(open, x, kLevelButtonY);
    EXPECT_FALSE(IsButtonFace(At(open, kGapX, kLevelButtonY))) << At(open, kGapX, kLevelButtonY);

    Notify("ReadingLevel_3", XN_PRESS_RELEASE);
    EXPECT_EQ(1, ISSnd_IsSequencePlaying(3));
    EXPECT_EQ(1, ISCore_InTransition(IStage::NavID_Menu));
    EXPECT_EQ(1, Counter());
    bool sawCueOutlastTheSlide = false;
    int framesAfterBoth = -1;
    for (int f = 0; f < 200 && framesAfterBoth < 0; ++f) {
        Frame();
        const bool playing = ISSnd_IsSequencePlaying(3) != 0;
        const bool sliding = ISCore_InTransition(IStage::NavID_Menu) != 0;
        sawCueOutlastTheSlide = sawCueOutlastTheSlide || (playing && !sliding);
        if (playing || sliding)
            ASSERT_EQ(1, ISCore_GetReadLevel()) << "frame " << f;
        else
            framesAfterBoth = f;
    }
    ASSERT_GE(framesAfterBoth, 0);
    EXPECT_TRUE(sawCueOutlastTheSlide);
    EXPECT_EQ(3, ISCore_GetReadLevel());
    EXPECT_EQ(0, Counter());
    EXPECT_EQ(nullptr, IStage::ISObjectCast<ZuziDorHUD>(ISCore_CurrentScene(IStage::NavID_Menu)));
}

}  // namespace

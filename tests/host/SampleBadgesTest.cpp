// The sample's badges in the host. A fresh player earns nothing by starting
// the title: sample/input/bell.txt touches Page3's bell, which rings and
// earns badge 1, whose pop-up says "New Badge" once, between the HUD's page
// arrows, clear of the page's sentence. The badge page, started on directly
// with that player, shows badge 1 unlocked; sample/input/badges.txt then
// pans the page right and back and taps badge 1 and the locked badge 2. The
// frames show the pop-up, the badges' states, the panned page and the tapped
// badge's bounce; the mixes hold the ring, the alert, the one-time tutorial
// and the badges' narration, told apart by their tones.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"

#ifdef STORYBOOK_MODULE

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace sample_badges_test {
namespace {

using hostrun::countNear;
using hostrun::Image;
using hostrun::Rgb;

const std::string kBadges = std::string(SB_SAMPLE_DIR) + "/input/badges.txt";
const std::string kBellInput = std::string(SB_SAMPLE_DIR) + "/input/bell.txt";

// The sample's own colours (scripts/make-sample-images).
const Rgb kRibbon{255, 216, 96};
// The pop-up's inks (Skin.xui's "RewardPage"): its title and the light
// shadow that its second text gives the title.
const Rgb kTitleInk{96, 48, 0};
const Rgb kShadowInk{255, 244, 200};
const Rgb kBell{96, 176, 240};
const Rgb kLocked{168, 168, 176};
const Rgb kFirstSky{200, 232, 255};
const Rgb kSecondSky{255, 224, 200};
// Page3's light story ink on the evening sky.
const Rgb kPage3Ink{240, 240, 224};

// Where the pop-up shows: between the HUD's page arrows at the bottom.
const int kRibbonLeft = 172, kRibbonTop = 214, kRibbonRight = 308, kRibbonBottom = 266;

int ribbon(const Image& image)
{
    return countNear(image, kRibbonLeft, kRibbonTop, kRibbonRight, kRibbonBottom, kRibbon, 12);
}

// The amplitude of the tone of that frequency in the left channel over the
// 0.1 s from `from` seconds (Goertzel).
double toneAt(const std::vector<int16_t>& samples, double frequency, double from)
{
    const int rate = 44100, n = rate / 10;
    const size_t begin = size_t(from * rate) * 2;
    if (begin + size_t(n) * 2 > samples.size())
        return 0;
    const double w = 2 * M_PI * frequency / rate, c = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (int i = 0; i < n; ++i) {
        const double s = samples[begin + size_t(i) * 2] + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return 2 * std::sqrt(s1 * s1 + s2 * s2 - c * s1 * s2) / n;
}

// The loudest the tone is in any 0.1 s window between the two times.
double loudest(const std::vector<int16_t>& samples, double frequency, double from, double to)
{
    double most = 0;
    for (double t = from; t < to; t += 0.05)
        most = std::max(most, toneAt(samples, frequency, t));
    return most;
}

class SampleBadges : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // One players' folder for both runs: the badge earned on Page3 is
        // the player's on the badge page.
        const std::string players = hostrun::makeTempDir();
        hostrun::TitleCopy page3;
        page3.startSpread = "Spread2";
        page3.startPage = 2;
        sBellTitle = hostrun::linkedSampleTitle(page3);
        sBellRun = hostrun::runHost(HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + sBellTitle + " --out " +
                                                  sBellTitle + "/out --player " + players +
                                                  " --frames 900 --shots 300,390,480 --quiet --input " + kBellInput +
                                                  " --audio " + sBellTitle + "/out/run.wav");
        hostrun::TitleCopy copy;
        copy.startSpread = "Badges";
        sTitle = hostrun::linkedSampleTitle(copy);
        sRun = hostrun::runHost(HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + sTitle + " --out " + sTitle +
                                              "/out --player " + players +
                                              " --frames 1800 --shot-every 30 --quiet --input " + kBadges +
                                              " --audio " + sTitle + "/out/run.wav");
    }

    static Image Frame(int number) { return hostrun::frame(sTitle + "/out", number); }

    static std::string sBellTitle, sTitle;
    static hostrun::HostResult sBellRun, sRun;
};
std::string SampleBadges::sBellTitle;
std::string SampleBadges::sTitle;
hostrun::HostResult SampleBadges::sBellRun;
hostrun::HostResult SampleBadges::sRun;

TEST_F(SampleBadges, TheBellEarnsBadgeOneAndItsPopUpAnnouncesIt)
{
    ASSERT_EQ(sBellRun.status, 0) << sBellRun.output;
    // Nothing is earned before the touch at frame 400: no pop-up.
    const std::string out = sBellTitle + "/out";
    EXPECT_EQ(ribbon(hostrun::frame(out, 390)), 0);
    // Earned once, by the touch.
    const size_t earned = sBellRun.output.find("Achievement 1, Bell ringer");
    ASSERT_NE(earned, std::string::npos) << sBellRun.output;
    EXPECT_EQ(sBellRun.output.find("Achievement ", earned + 1), std::string::npos) << sBellRun.output;
    // The pop-up: the ribbon and its two texts, both "New Badge", as one
    // line in its middle (the second the first's shadow), with nothing
    // written above or below it.
    const Image popUp = hostrun::frame(out, 480);
    EXPECT_GT(ribbon(popUp), 4000);
    EXPECT_GT(countNear(popUp, 176, 222, 304, 258, kTitleInk, 40), 300);
    EXPECT_GT(countNear(popUp, 176, 222, 306, 260, kShadowInk, 30), 80);
    for (const int top : {219, 251})
        EXPECT_EQ(countNear(popUp, 180, top, 300, top + 8, kTitleInk, 60), 0) << top;
    // Page3's text lies clear of the HUD's top row: no button covers it;
    // and the pop-up covers none of it (its two lines at level 3 reach
    // down to about 160): the sentence reads as before the pop-up.
    const Image page = hostrun::frame(out, 300);
    const int ink = countNear(page, 64, 112, 440, 136, kPage3Ink, 12);
    EXPECT_GT(ink, 300);
    EXPECT_EQ(countNear(popUp, 60, 108, 410, 166, kRibbon, 12), 0);
    EXPECT_EQ(countNear(popUp, 64, 112, 440, 136, kPage3Ink, 12), ink);
    // The ring (1480 Hz) with the touch (6.7 s), well above what the page
    // played of that pitch before it; then the alert's top note.
    const std::vector<int16_t> mix = hostrun::wavSamples(sBellTitle + "/out/run.wav");
    EXPECT_GT(loudest(mix, 1480, 6.6, 7.4), 2 * loudest(mix, 1480, 0.0, 6.6));
    EXPECT_GT(loudest(mix, 1319, 6.7, 9.0), 3000);
}

TEST_F(SampleBadges, ThePopUpTheBadgesThePanAndTheTap)
{
    ASSERT_EQ(sRun.status, 0) << sRun.output;
    // The badge was earned before: the page announces nothing.
    EXPECT_EQ(sRun.output.find("Achievement"), std::string::npos) << sRun.output;
    for (int shot : {90, 120, 300})
        EXPECT_EQ(ribbon(Frame(shot)), 0) << shot;

    // Badge 1 (120..200) unlocked, badge 2 (280..360) locked.
    const Image still = Frame(300);
    EXPECT_GT(countNear(still, 120, 96, 200, 176, kBell, 12), 1000);
    EXPECT_EQ(countNear(still, 120, 96, 200, 176, kLocked, 12), 0);
    EXPECT_GT(countNear(still, 280, 96, 360, 176, kLocked, 12), 1000);
    EXPECT_TRUE(hostrun::near(still, 200, 20, kFirstSky, 12));

    // Panned 360 pixels to the right: the badges have left the screen and
    // the second hill's sky shows, with the picture of the bell badge beside
    // the words that say how it is won, never an empty page; back at the
    // start by frame 510.
    const Image panned = Frame(390);
    EXPECT_EQ(countNear(panned, 0, 96, 300, 176, kBell, 12), 0);
    EXPECT_GT(countNear(panned, 320, 96, 400, 176, kBell, 12), 1000);
    EXPECT_TRUE(hostrun::near(panned, 200, 20, kSecondSky, 12));
    const Image back = Frame(510);
    EXPECT_TRUE(hostrun::near(back, 200, 20, kFirstSky, 12));
    EXPECT_GT(countNear(back, 120, 96, 200, 176, kBell, 12), 1000);

    // Tapped at frame 606: badge 1 swells past its 80 pixels, and is back
    // to them a second later.
    EXPECT_GT(countNear(Frame(630), 200, 96, 230, 176, kBell, 12), 50);
    EXPECT_EQ(countNear(Frame(720), 200, 96, 230, 176, kBell, 12), 0);

    // The mix: no alert, the tutorial's top note in the first seconds and
    // never again, badge 1's narration after the tap (10.1 s) and badge 2's
    // after its tap (15.1 s).
    const std::vector<int16_t> mix = hostrun::wavSamples(sTitle + "/out/run.wav");
    ASSERT_GT(mix.size(), size_t(44100) * 2 * 29);
    EXPECT_LT(loudest(mix, 1319, 0.0, 29.0), 500);
    EXPECT_GT(loudest(mix, 659, 0.0, 4.0), 3000);
    EXPECT_LT(loudest(mix, 659, 4.0, 29.0), 500);
    EXPECT_GT(loudest(mix, 1175, 10.0, 11.0), 3000);
    EXPECT_LT(loudest(mix, 1175, 0.0, 9.9), 500);
    EXPECT_GT(loudest(mix, 294, 15.0, 16.0), 3000);
}

}  // namespace
} // namespace sample_badges_test

#endif

// The sample's I-can-read page in the host, played with
// sample/input/icanread.txt on a title copy that starts on its spread: the
// strip with "a" chosen by itself, the right arrow's slide and click, the
// words of "c" (locked: gray) with the letter's locked look, each look with
// its letter on the disc, the letter under
// the finger said when "cat" is tapped, the strip gliding after a drag and snapping once it rests, and the
// sign "I can read!" popping up when it is tapped. And
// the testers' settings page (sample/input/cheats.txt): "two" chosen, "one"
// and "three" not.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"

#ifdef STORYBOOK_MODULE

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace sample_i_can_read_test {
namespace {

using hostrun::countNear;
using hostrun::Image;
using hostrun::near;
using hostrun::Rgb;

const Rgb kTile{250, 250, 250};
const Rgb kTileFocus{240, 160, 48};
const Rgb kLocked{150, 150, 150};
const Rgb kComplete{80, 180, 80};
const Rgb kGrayInk{144, 144, 144};
const Rgb kBlackInk{32, 32, 32};
const Rgb kSelect{60, 180, 90};
const Rgb kKillSelect{170, 170, 170};
const Rgb kLetterInk{255, 255, 255};
const Rgb kSign{40, 120, 200};

// The sign drawn above where it rests (its top at 217): it pops up there.
int signAboveItsPlace(const Image& image)
{
    return countNear(image, 160, 190, 320, 214, kSign, 12);
}

// The white letter drawn on the letter animation's disc, around its middle.
int letterInk(const Image& image)
{
    return countNear(image, 340, 120, 400, 180, kLetterInk, 24);
}

// The strip's window on screen and a row of the tiles above their letters.
const int kViewLeft = 50;
const int kViewRight = 430;
const int kTileRow = 53;

bool face(const Image& image, int x)
{
    return near(image, x, kTileRow, kTile, 12) || near(image, x, kTileRow, kTileFocus, 12);
}

// Where the first tile face that starts inside the window starts, from the
// window's left edge: 1 while a tile stands at that edge (faces start a
// pixel or two into their tile), up to 20 as the strip moves left; -1 when
// none shows.
int firstFace(const Image& image)
{
    for (int x = kViewLeft + 1; x < kViewRight; ++x)
        if (face(image, x) && !face(image, x - 1))
            return x - kViewLeft;
    return -1;
}

// How far apart two of those places are, a tile's width round.
int apart(int a, int b)
{
    const int d = ((a - b) % 20 + 20) % 20;
    return std::min(d, 20 - d);
}

std::vector<int16_t> wavSamples(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples;
    if (bytes.size() > 44) {
        samples.resize((bytes.size() - 44) / 2);
        memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
    }
    return samples;
}

// The loudness of the mix over the frames [from, to) (735 stereo samples a
// frame).
double rms(const std::vector<int16_t>& samples, int from, int to)
{
    const size_t begin = size_t(from) * 735 * 2, end = std::min(samples.size(), size_t(to) * 735 * 2);
    double sum = 0;
    for (size_t i = begin; i < end; ++i)
        sum += double(samples[i]) * samples[i];
    return end > begin ? std::sqrt(sum / double(end - begin)) : 0;
}

TEST(SampleICanRead, TheStripChoosesALetterShowsItsWordsSaysThemAndGlides)
{
    hostrun::TitleCopy copy;
    copy.startSpread = "ICanRead";
    const std::string title = hostrun::linkedSampleTitle(copy);
    const std::string out = title + "/out";
    std::string shots = "--shots 390,430,500,890,910,945";
    for (int f = 640; f <= 800; f += 4)
        shots += "," + std::to_string(f);
    const hostrun::HostResult run = hostrun::runHost(
        HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title + " --out " + out +
                      " --frames 1200 --quiet --shot-every 60 --audio " + out + "/run.wav --input " +
                      SB_SAMPLE_DIR + "/input/icanread.txt " + shots);
    ASSERT_EQ(run.status, 0) << run.output;

    // "a" chosen by itself: the first tile orange, at the window's edge;
    // "a" has no words, so its look is complete.
    const Image start = hostrun::frame(out, 390);
    EXPECT_LE(firstFace(start), 2);
    EXPECT_TRUE(near(start, kViewLeft + 10, kTileRow, kTileFocus, 12));
    EXPECT_TRUE(near(start, kViewLeft + 30, kTileRow, kTile, 12));
    EXPECT_TRUE(near(start, 330, 150, kComplete, 12));
    EXPECT_GT(letterInk(start), 60);

    // The right arrow slid the strip by one tile: "b" at the edge, then
    // "c" chosen.
    const Image slid = hostrun::frame(out, 430);
    EXPECT_LE(firstFace(slid), 2);
    EXPECT_TRUE(near(slid, kViewLeft + 10, kTileRow, kTile, 12));
    EXPECT_TRUE(near(slid, kViewLeft + 30, kTileRow, kTile, 12));

    // After the tap on "c": its tile orange, its two words in gray ink (both
    // locked) and none in black, the letter's locked look.
    const Image words = hostrun::frame(out, 500);
    EXPECT_TRUE(near(words, kViewLeft + 30, kTileRow, kTileFocus, 12));
    EXPECT_TRUE(near(words, kViewLeft + 10, kTileRow, kTile, 12));
    EXPECT_GT(countNear(words, 40, 110, 140, 136, kGrayInk, 24), 20);
    EXPECT_GT(countNear(words, 142, 110, 242, 136, kGrayInk, 24), 20);
    EXPECT_EQ(0, countNear(words, 40, 110, 242, 136, kBlackInk, 24));
    EXPECT_TRUE(near(words, 330, 150, kLocked, 12));
    EXPECT_GT(letterInk(words), 60);

    // Let go at frame 621, the strip glides on and slows down; nearly at
    // rest it snaps the tile cut by the window's edge in or out, and stays.
    std::vector<int> faces;
    for (int f = 640; f <= 800; f += 4)
        faces.push_back(firstFace(hostrun::frame(out, f)));
    ASSERT_EQ(41u, faces.size());
    int moving = 0;
    for (size_t i = 1; i < faces.size(); ++i)
        moving += apart(faces[i], faces[i - 1]) != 0;
    EXPECT_GE(moving, 5);
    const int rest = faces.back();
    EXPECT_GE(rest, 0);
    EXPECT_LE(rest, 2);
    size_t snap = faces.size() - 1;
    while (snap > 0 && faces[snap - 1] == rest)
        --snap;
    ASSERT_GE(snap, 4u);
    EXPECT_GE(apart(faces[snap], faces[snap - 1]), 3) << "frame " << 640 + 4 * snap;
    for (size_t i = snap - 3; i < snap; ++i)
        EXPECT_LE(apart(faces[i], faces[i - 1]), 1) << "frame " << 640 + 4 * i;
    EXPECT_LT(snap, faces.size() - 5);

    // The sign, tapped at frame 900, pops up and then settles back.
    EXPECT_EQ(0, signAboveItsPlace(hostrun::frame(out, 890)));
    EXPECT_GT(signAboveItsPlace(hostrun::frame(out, 910)), 1000);
    EXPECT_EQ(0, signAboveItsPlace(hostrun::frame(out, 945)));

    // The selector's click right after the arrow's tap, over before the
    // tap on "cat", which says the letter under the finger as it lands.
    const std::vector<int16_t> mix = wavSamples(out + "/run.wav");
    ASSERT_EQ(mix.size(), size_t(1200) * 735 * 2);
    const double quiet = rms(mix, 380, 398);
    EXPECT_GT(rms(mix, 400, 405), 4 * quiet + 50);
    EXPECT_LT(rms(mix, 406, 455), 2 * quiet + 50);
    EXPECT_GT(rms(mix, 521, 526), 4 * quiet + 50);
}

TEST(SampleICanRead, TheCheatPageChoosesTheTappedLevel)
{
    hostrun::TitleCopy copy;
    copy.startSpread = "Cheats";
    const std::string title = hostrun::linkedSampleTitle(copy);
    const std::string out = title + "/out";
    const hostrun::HostResult run = hostrun::runHost(
        HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title + " --out " + out +
                      " --frames 600 --quiet --shot-every 60 --shots 390,430,500 --input " + SB_SAMPLE_DIR +
                      "/input/cheats.txt");
    ASSERT_EQ(run.status, 0) << run.output;

    // Buttons "open", "closed" on the upper row, "one", "two", "three" on
    // the lower one; each is sampled at its face's left part, clear of its
    // word.
    struct Look {
        int frame;
        bool open, closed, one, two, three;
    };
    const Look looks[] = {
        // The flag off and the title's level 2.
        {390, false, true, false, true, false},
        {430, false, true, false, false, true},
        {500, false, true, false, true, false},
    };
    for (const Look& l : looks) {
        const Image image = hostrun::frame(out, l.frame);
        const int xs[] = {45, 145, 45, 145, 245};
        const int ys[] = {65, 65, 145, 145, 145};
        const bool chosen[] = {l.open, l.closed, l.one, l.two, l.three};
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(near(image, xs[i], ys[i], chosen[i] ? kSelect : kKillSelect, 12))
                << "frame " << l.frame << ", button " << i;
    }
}

}  // namespace
} // namespace sample_i_can_read_test

#endif  // STORYBOOK_MODULE

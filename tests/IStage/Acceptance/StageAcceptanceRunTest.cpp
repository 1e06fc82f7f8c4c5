// Runs the stage acceptance module through the host on a copy of the sample
// title: the start-up script runs inside the stage's first step, the three
// steps succeed, the compact HUD's right arrow shows over the empty book layer
// (its left arrow stays hidden: there is no page before), and
// the progress file is written on exit; the stage's message box comes up on
// the popup layer over the HUD and goes with a tap on its "No"; the usage log
// holds the title's records; and the sample's scripts, through the stage's
// script functions, name the book and play the "UI_Click" cue within the
// first second, earning no badge (badges are the child's to earn).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "xui/Acceptance/AcceptanceRunSupport.h"

namespace {

using acceptance::Near;
using acceptance::Rgb;

const Rgb kBlack = {0, 0, 0};
// The skin's button face and its text colour.
const Rgb kButtonFace = {240, 160, 48};
const Rgb kButtonText = {0x20, 0x28, 0x78};
// The message box's panel, title and message colours.
const Rgb kPanel = {40, 48, 120};
const Rgb kTitle = {255, 255, 255};
const Rgb kMessage = {0xc8, 0xd0, 0xff};

// Pixels inside the rectangle that the test accepts.
template <class Test>
int CountWhere(int left, int top, int right, int bottom, Test test)
{
    int count = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x)
            count += test(x, y) ? 1 : 0;
    }
    return count;
}

// Pixels of the colour inside the rectangle.
int Count(const hostrun::Image& image, int left, int top, int right, int bottom, const Rgb& colour)
{
    return CountWhere(left, top, right, bottom, [&](int x, int y) { return Near(image, x, y, colour); });
}

class StageAcceptanceRun : public acceptance::AcceptanceRunTest {
protected:
    // Runs the module on the title copy with the input script and the run
    // arguments; frames go to "out".
    hostrun::HostResult RunWithInput(const std::string& input, const std::string& args)
    {
        std::ofstream(mDir + "/in.txt") << input;
        return hostrun::runHost(hostrun::quoted(HOST_EXE), hostrun::quoted(STAGE_ACCEPTANCE_MODULE) + " --title " + mDir + " --input " +
                                              mDir + "/in.txt " + args + " --out " + mDir + "/out --quiet");
    }
};

TEST_F(StageAcceptanceRun, StartsInThreeStepsShowsTheHudAndSavesTheProgressFile)
{
    hostrun::HostResult run = hostrun::runHost(hostrun::quoted(HOST_EXE), hostrun::quoted(STAGE_ACCEPTANCE_MODULE) +
                                                             " --frames 60 --shots 9 --title " + mDir + " --out " +
                                                             mDir + "/out --quiet");
    ASSERT_EQ(0, run.status) << run.output;
    const std::string& out = run.output;
    const size_t script = out.find("ScriptApi: Initialize");
    const size_t context = out.find("stage: ISCore_Init_Context 0x00000000");
    ASSERT_NE(std::string::npos, script) << out;
    ASSERT_NE(std::string::npos, context) << out;
    // The start-up script runs inside the first step.
    EXPECT_LT(script, context);
    EXPECT_NE(std::string::npos, out.find("stage: ISCore_Init_ZuziDorWithGL 0x00000000")) << out;
    EXPECT_NE(std::string::npos, out.find("stage: ISCore_Init_ZuziDorWithoutGL 0x00000000")) << out;
    EXPECT_NE(std::string::npos, out.find("stage: ISCore_SaveAll 0x00000000")) << out;

    // Frame 9, before the message box comes up.
    const hostrun::Image frame = Frame("out", 9);
    ASSERT_EQ(480, frame.width);
    ASSERT_EQ(272, frame.height);
    // "left_arrowhead" covers (8, 216) to (168, 264) and is hidden,
    // "right_arrowhead" (312, 216) to (472, 264).
    struct Probe {
        int x, y;
        Rgb colour;
    };
    const Probe probes[] = {
        {14, 222, kBlack}, {162, 258, kBlack}, {318, 222, kButtonFace}, {466, 258, kButtonFace},
        // The empty book layer around and between them.
        {0, 0, kBlack}, {240, 136, kBlack}, {240, 240, kBlack}, {4, 240, kBlack}, {476, 240, kBlack},
        {88, 210, kBlack}, {392, 268, kBlack},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(Near(frame, p.x, p.y, p.colour)) << p.x << ", " << p.y;
    // The shown arrow carries its text.
    EXPECT_EQ(0, Count(frame, 8, 216, 168, 264, kButtonText));
    EXPECT_GT(Count(frame, 312, 216, 472, 264, kButtonText), 20);

    std::ifstream book(mDir + "/out/players/1/storybook/Book.dat", std::ios::binary);
    char magic[4] = {};
    ASSERT_TRUE(book.read(magic, 4));
    EXPECT_EQ("BOOK", std::string(magic, 4));
}

// The number of names of the first spread in the sample book's image list
// text (TixBase.txt): the lines after the first "spread" line up to the next.
int SampleSpreadZeroNames()
{
    std::ifstream text(std::string(SB_SAMPLE_DIR) + "/Data/Sample/TixBase.txt");
    std::string line;
    int spreads = 0, names = 0;
    bool database = false;
    while (std::getline(text, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (!database)
            database = true;
        else if (line == "spread")
            ++spreads;
        else if (spreads == 1)
            ++names;
    }
    return names;
}

// Pixels of the rectangle that the skin's yellow glow lights: yellower than
// the button's face (green above 190 where the face has 160).
int GlowLit(const hostrun::Image& image, int left, int top, int right, int bottom)
{
    return CountWhere(left, top, right, bottom, [&](int x, int y) {
        const unsigned char* px = image.at(x, y);
        return px[0] >= 220 && px[1] >= 190 && px[2] < 140;
    });
}

TEST_F(StageAcceptanceRun, LoadsTheSampleBooksImageListAndCachesTheFirstSpread)
{
    // The message box is modal: it stays shut here, so the touch reaches the HUD.
    std::ofstream(mDir + "/in.txt") << "15 touch down 392 240\n45 touch up 392 240\n";
    hostrun::HostResult run = hostrun::runHost(
        "SB_STAGE_MESSAGE_BOX_FRAME=0 " + hostrun::quoted(HOST_EXE),
        hostrun::quoted(STAGE_ACCEPTANCE_MODULE) + " --title " + mDir + " --input " + mDir +
            "/in.txt --frames 60 --shots 10,40 --out " + mDir + "/out --quiet");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("stage: image list 1\n")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("stage: ISUI_MessageBox")) << run.output;
    const int names = SampleSpreadZeroNames();
    ASSERT_GT(names, 0);
    EXPECT_NE(std::string::npos, run.output.find("stage: cached images " + std::to_string(names) + "\n"))
        << run.output;
    // "right_arrowhead" is unlit before the touch and shows its glow while held: the
    // glow lies along the button's edges, (312, 216) to (472, 264).
    const hostrun::Image before = Frame("out", 10);
    const hostrun::Image held = Frame("out", 40);
    EXPECT_EQ(0, GlowLit(before, 312, 216, 472, 264));
    EXPECT_GT(GlowLit(held, 312, 216, 472, 220), 100);
    EXPECT_GT(GlowLit(held, 312, 260, 472, 264), 100);
    // "left_arrowhead" stays unlit; the face inside the glow keeps its colour.
    EXPECT_EQ(0, GlowLit(held, 8, 216, 168, 264));
    EXPECT_TRUE(Near(held, 392, 250, kButtonFace));
}

TEST_F(StageAcceptanceRun, TheMessageBoxComesUpOverTheHudAndGoesWithItsNo)
{
    // The box opens at frame 200. "No" lies at (244, 164) to (404, 212) once
    // the box is in place.
    std::ofstream(mDir + "/in.txt") << "250 touch down 320 188\n252 touch up 320 188\n";
    hostrun::HostResult run = hostrun::runHost(
        "SB_STAGE_MESSAGE_BOX_FRAME=200 " + hostrun::quoted(HOST_EXE),
        hostrun::quoted(STAGE_ACCEPTANCE_MODULE) + " --title " + mDir + " --input " + mDir +
            "/in.txt --frames 320 --shots 240,300 --out " + mDir + "/out --quiet");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("stage: ISUI_MessageBox 0x00000000")) << run.output;

    // Frame 240: the box, (60, 40) to (420, 232), with "Hello" in its title
    // band and the message below, over the HUD whose buttons show beside it.
    const hostrun::Image f240 = Frame("out", 240);
    ASSERT_EQ(480, f240.width);
    for (int x : {70, 240, 410})
        EXPECT_TRUE(Near(f240, x, 150, kPanel)) << x;
    EXPECT_GT(Count(f240, 60, 52, 420, 100, kTitle), 40);
    EXPECT_EQ(0, Count(f240, 60, 100, 420, 232, kTitle));
    EXPECT_GT(Count(f240, 60, 104, 420, 144, kMessage), 40);
    EXPECT_GT(Count(f240, 76, 164, 236, 212, kButtonText), 20);
    EXPECT_GT(Count(f240, 244, 164, 404, 212, kButtonText), 10);
    // The box lies over the HUD's arrows, which show below it (by now the
    // HUD shows both).
    EXPECT_TRUE(Near(f240, 14, 258, kButtonFace));
    EXPECT_TRUE(Near(f240, 466, 258, kButtonFace));
    EXPECT_TRUE(Near(f240, 100, 226, kPanel));

    // Frame 300: the box has gone; the empty book layer and the HUD remain.
    const hostrun::Image f300 = Frame("out", 300);
    EXPECT_EQ(0, Count(f300, 60, 40, 420, 232, kPanel));
    EXPECT_EQ(0, Count(f300, 60, 40, 420, 232, kTitle));
    EXPECT_TRUE(Near(f300, 240, 136, kBlack));
    EXPECT_TRUE(Near(f300, 240, 226, kBlack));
    EXPECT_TRUE(Near(f300, 466, 258, kButtonFace));
}

TEST_F(StageAcceptanceRun, TheSampleScriptsNameTheBookAndClickWithoutEarningABadge)
{
    // With the sample's meta information the title's periods are logged.
    std::filesystem::copy_file(std::string(SB_SAMPLE_DIR) + "/meta.inf", mDir + "/meta.inf");
    const std::string wav = mDir + "/out/run.wav";
    hostrun::HostResult run = hostrun::runHost(hostrun::quoted(HOST_EXE), hostrun::quoted(STAGE_ACCEPTANCE_MODULE) + " --title " + mDir +
                                                             " --frames 60 --out " + mDir + "/out --audio " + wav);
    ASSERT_EQ(0, run.status) << run.output;
    const std::string& out = run.output;
    const size_t book = out.find("ScriptApi: book Sample\n");
    ASSERT_NE(std::string::npos, book) << out;
    // The start-up script names the book inside the stage's first step.
    EXPECT_LT(book, out.find("stage: ISCore_Init_Context 0x00000000")) << out;
    EXPECT_NE(std::string::npos, out.find("Sample: click playing")) << out;
    EXPECT_EQ(std::string::npos, out.find("Achievement")) << out;

    std::vector<std::string> records;
    std::ifstream log(mDir + "/out/players/1/UsageLog.txt");
    for (std::string line; std::getline(log, line);)
        records.push_back(line);
    EXPECT_EQ(std::vector<std::string>({"TitleStart\t48151\tSB-SAMPLE-01\t1.0.0\t1", "TitleExit\t0"}), records);

    // No badge in the player's profile stand-in.
    std::ifstream profile(mDir + "/out/players/1/profile");
    std::stringstream text;
    text << profile.rdbuf();
    EXPECT_EQ(std::string::npos, text.str().find("badges 1")) << text.str();

    // The mix: 16-bit stereo at 44100 Hz from the end of Enter to the end of
    // the 60th frame, one second less the time Enter's clock readings took
    // (1 us each, at most 1 ms: 44 frames of the mix), that holds the click
    // (22050 Hz mono, every sample twice) within it, scaled by its volume.
    std::vector<int16_t> mix = acceptance::Channel(wav, 2);
    ASSERT_LE(mix.size(), 44100u);
    ASSERT_GE(mix.size(), 44100u - 44u);
    std::vector<int16_t> click = acceptance::Channel(std::string(SB_SAMPLE_DIR) + "/Data/Sample/Sound/ui_click.wav", 1);
    ASSERT_GT(click.size(), 1000u);
    size_t bestOnset = 0;
    const double best = acceptance::BestCorrelation(mix, click, 0, mix.size() - 2 * click.size(), &bestOnset);
    EXPECT_GT(best, 0.99) << "onset " << bestOnset;
}

}  // namespace

// Runs the host executable on the smoke module and checks what it wrote.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"

#include <fstream>
#include <iterator>
#include <string>

namespace {

using hostrun::HostResult;
using hostrun::Image;
using hostrun::makeTempDir;
using hostrun::readPng;

HostResult runHost(const std::string& args)
{
    return hostrun::runHost(HOST_EXE, args);
}

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
}

TEST(HostRun, DrawsTheSmokePictureAndDeliversTouchAtItsFrame)
{
    std::string dir = makeTempDir();
    writeFile(dir + "/input.txt",
              "# a touch that moves the green square\n"
              "3 touch down 100 60\n"
              "4 touch drag 120 64\n"
              "5 touch up 120 64\n"
              "6 press A\n"
              "7 release A\n");
    HostResult run = runHost(std::string(SMOKE_MODULE) + " --frames 8 --title " + dir + " --out " + dir +
                      "/out --input " + dir + "/input.txt --shots 4");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("smoke: enter gl=1"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("smoke: frame 3 touch 1 100 60"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("smoke: frame 4 touch 1 120 64"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("smoke: frame 5 touch 0 120 64"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("smoke: frame 6 buttons 0x10"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("smoke: frame 7 buttons 0x0"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("smoke: exit after 8 frames"), std::string::npos) << run.output;

    Image image;
    ASSERT_TRUE(readPng(dir + "/out/frame-00004.png", image));
    ASSERT_EQ(image.width, 480);
    ASSERT_EQ(image.height, 272);
    struct Pixel { int x, y; unsigned char r, g, b; };
    const Pixel expected[] = {
        {10, 10, 255, 0, 0},     // red left half, top left corner
        {10, 260, 255, 0, 0},    // red left half, bottom: rows are not flipped
        {400, 200, 0, 0, 128},   // blue background
        {120, 64, 0, 255, 0},    // the square follows the drag of frame 4
        {125, 46, 0, 255, 0},
        {145, 64, 255, 0, 0},    // just outside the square, back on red
    };
    for (const Pixel& p : expected) {
        const unsigned char* px = image.at(p.x, p.y);
        EXPECT_NEAR(px[0], p.r, 1) << "at " << p.x << "," << p.y;
        EXPECT_NEAR(px[1], p.g, 1) << "at " << p.x << "," << p.y;
        EXPECT_NEAR(px[2], p.b, 1) << "at " << p.x << "," << p.y;
    }
    std::ifstream notSaved(dir + "/out/frame-00003.png");
    EXPECT_FALSE(notSaved.good());
}

TEST(HostRun, ShotEverySavesEveryKthFrame)
{
    std::string dir = makeTempDir();
    HostResult run = runHost(std::string(SMOKE_MODULE) + " --frames 6 --title " + dir + " --out " + dir + " --shot-every 3");
    ASSERT_EQ(run.status, 0) << run.output;
    for (int frame : {3, 6})
        EXPECT_TRUE(std::ifstream(dir + "/frame-0000" + std::to_string(frame) + ".png").good()) << frame;
    EXPECT_FALSE(std::ifstream(dir + "/frame-00001.png").good());
}

TEST(HostRun, AudioWritesOneSecondOfMixPerSixtyFrames)
{
    std::string dir = makeTempDir();
    std::string wav = dir + "/mix.wav";
    HostResult run = runHost(std::string(SMOKE_MODULE) + " --frames 60 --title " + dir + " --out " + dir + " --audio " + wav);
    ASSERT_EQ(run.status, 0) << run.output;
    std::ifstream in(wav, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(44u + 44100 * 4, bytes.size());   // 16-bit stereo at 44100 Hz
    EXPECT_EQ("RIFF", bytes.substr(0, 4));
    EXPECT_EQ("WAVEfmt ", bytes.substr(8, 8));
    EXPECT_EQ(std::string(44100 * 4, '\0'), bytes.substr(44));   // the smoke module plays nothing
}

TEST(HostRun, BadInputGivesOneClearLineAndFails)
{
    std::string dir = makeTempDir();
    writeFile(dir + "/bad.txt", "1 touch down 1 2\n2 jump 3\n");
    struct Case {
        std::string args;
        std::string message;
    };
    const Case cases[] = {
        {dir + "/missing.so", dir + "/missing.so: cannot load the module"},
        {std::string(NO_ENTRY_MODULE), "exports no CreateApp"},
        {std::string(SMOKE_MODULE) + " --input " + dir + "/none.txt", dir + "/none.txt: cannot read the input script"},
        {std::string(SMOKE_MODULE) + " --input " + dir + "/bad.txt", dir + "/bad.txt:2: unknown event \"jump\""},
        {std::string(SMOKE_MODULE) + " --title " + dir + "/nowhere", "no such title folder"},
        {std::string(SMOKE_MODULE) + " --frames many", "--frames needs a number"},
        {"", "no module given"},
    };
    for (const Case& c : cases) {
        HostResult run = runHost(c.args + " --out " + dir + "/out");
        EXPECT_EQ(run.status, 2) << c.args << "\n" << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.args << "\n" << run.output;
    }
}

} // namespace

#ifdef STORYBOOK_MODULE
namespace {

TEST(HostRun, TheTitleEntersRunsThreeFramesAndExits)
{
    std::string dir = makeTempDir();
    HostResult run = runHost(std::string(STORYBOOK_MODULE) + " --frames 3 --title " + SB_SAMPLE_DIR + " --out " + dir);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("======================Enter Book App=============================="),
              std::string::npos) << run.output;
    for (int index = 1; index <= 8; ++index)
        EXPECT_NE(run.output.find("[AppGameManager::Initialize] index:" + std::to_string(index) + ","),
                  std::string::npos) << index << "\n" << run.output;
    EXPECT_NE(run.output.find("[EgApp::Enter] index:4"), std::string::npos) << run.output;
}

} // namespace
#endif

// The launcher in the host as the device starts a title: it checks the
// device and replaces itself with the title (whose frame k is then the
// host's frame k + 1), or shows its error screen with its voice until a
// touch pops it; the sample book's tour played through it.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"
#include "host/SampleTourChecks.h"

#if defined(STORYBOOK_MODULE) && defined(LAUNCHER_MODULE)

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using hostrun::HostResult;
using hostrun::Image;
using hostrun::near;
using hostrun::quoted;
using hostrun::Rgb;
namespace fs = std::filesystem;

const char kWidgetPackage[] = "KXTA-0x001E0003-000003";

// The tour test's title copy with the launcher's files of the sample beside
// it, and a program files folder where the microphone widget is installed.
struct LauncherTitle {
    std::string title;
    std::string programFiles;
};

LauncherTitle launcherTitle()
{
    LauncherTitle made;
    made.title = hostrun::linkedSampleTitle();
    const fs::path sample = SB_SAMPLE_DIR;
    for (const char* file : {"AppInfo.json", "lib", "assets"})
        fs::create_symlink(sample / file, fs::path(made.title) / file);
    made.programFiles = made.title + "/programfiles";
    fs::create_directories(made.programFiles + "/" + kWidgetPackage + "/res/UI");
    return made;
}

HostResult runLauncher(const LauncherTitle& at, const std::string& out, const std::string& args)
{
    const std::string modules = fs::path(STORYBOOK_MODULE).parent_path().string();
    return hostrun::runHost(quoted(HOST_EXE), quoted(LAUNCHER_MODULE) + " --title " + quoted(at.title) + " --modules " +
                                                  quoted(modules) + " --program-files " + quoted(at.programFiles) +
                                                  " --out " + quoted(out) + " " + args);
}

// An input script with every event `late` frames later.
std::string delayedInput(const std::string& path, int late, const std::string& into)
{
    std::ifstream in(path);
    std::ofstream shifted(into);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        int frame = 0;
        std::string rest;
        if (line.empty() || line[0] == '#' || !(words >> frame)) {
            shifted << line << "\n";
            continue;
        }
        std::getline(words, rest);
        shifted << frame + late << rest << "\n";
    }
    return into;
}

TEST(LauncherRun, TheLauncherPassesTheChecksAndTheTitleTakesItsPlace)
{
    const LauncherTitle at = launcherTitle();
    const std::string out = at.title + "/out";
    const HostResult run = runLauncher(at, out, "--frames 400 --shots 1,300");
    ASSERT_EQ(0, run.status) << run.output;
    size_t after = 0;
    for (const std::string& line : {std::string("\tScreen Size OK...\n"), std::string("\tFirmware and Device OK...\n"),
                                    std::string("\tMicrophone widget OK...\n"), std::string("\tLaunching Title...\n"),
                                    "storybook-host: application manager: replace " + at.title +
                                        "/libstorybook.so\n"}) {
        const size_t found = run.output.find(line, after);
        ASSERT_NE(std::string::npos, found) << line << "\n" << run.output;
        after = found;
    }
    EXPECT_EQ(std::string::npos, run.output.find("App should have launched")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("vsystem:")) << run.output;
    // The title's splash in the frame of the replacement, its first page at 300.
    const Image splash = hostrun::frame(out, 1);
    EXPECT_FALSE(near(splash, 240, 136, Rgb{0, 0, 0}, 4));
    const Image page1 = hostrun::frame(out, 300);
    EXPECT_TRUE(near(page1, 10, 10, Rgb{150, 200, 240}, 8));
    EXPECT_TRUE(near(page1, 324, 120, Rgb{48, 96, 216}, 8));
}

// A screen too small for the title: the compatibility alert at the top left
// of the device's screen, its voice in the mix, and the touch of frame 60
// pops the launcher, which ends the run.
TEST(LauncherRun, ASmallScreenShowsTheAlertWithItsVoiceUntilATouch)
{
    const LauncherTitle at = launcherTitle();
    const std::string out = at.title + "/out";
    const std::string input = at.title + "/touch.txt";
    std::ofstream(input) << "60 touch down 100 100\n62 touch up 100 100\n";
    const HostResult run = runLauncher(at, out,
                                       "--screen 320x240 --frames 400 --shots 30 --input " + quoted(input) +
                                           " --audio " + quoted(out + "/launcher.wav"));
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("\ton Vintrel. Use errorVTL.png\n")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("storybook-host: application manager: pop\n")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("storybook-host: 60 frames in ")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("replace")) << run.output;

    const Image alert = hostrun::frame(out, 30);
    EXPECT_TRUE(near(alert, 10, 10, Rgb{24, 32, 72}, 2));
    EXPECT_TRUE(near(alert, 200, 180, Rgb{248, 208, 48}, 2));
    EXPECT_TRUE(near(alert, 240, 200, Rgb{32, 32, 32}, 2));
    EXPECT_TRUE(near(alert, 400, 100, Rgb{0, 0, 0}, 0)) << "the screen ends at 320";
    EXPECT_TRUE(near(alert, 100, 260, Rgb{0, 0, 0}, 0)) << "and at 240";

    const std::vector<int16_t> mix = hostrun::wavSamples(out + "/launcher.wav");
    EXPECT_EQ(size_t(60) * 735 * 2, mix.size());
    EXPECT_GT(hostrun::rms(mix, 0.1), 500.0);
}

// The tour on the tour test's title copy, every input one frame later: the
// title runs through its frames as it does by itself, one host frame late.
TEST(LauncherRun, TheTourThroughTheLauncher)
{
    const LauncherTitle at = launcherTitle();
    const std::string out = at.title + "/out";
    const std::string input =
        delayedInput(std::string(SB_SAMPLE_DIR) + "/input/book-tour.txt", 1, at.title + "/tour.txt");
    std::string shots;
    for (int shot : sampletour::tourShotFrames())
        shots += (shots.empty() ? "" : ",") + std::to_string(shot + 1);
    const HostResult run = runLauncher(at, out, "--frames 2701 --quiet --shots " + shots + " --input " + quoted(input));
    ASSERT_EQ(0, run.status) << run.output;
    const size_t launching = run.output.find("\tLaunching Title...\n");
    const size_t intro = run.output.find("Sample: Page1 intro");
    const size_t interrupted = run.output.find("Sample: Page2 interrupted");
    ASSERT_NE(std::string::npos, launching) << run.output;
    EXPECT_NE(std::string::npos, intro) << run.output;
    EXPECT_NE(std::string::npos, interrupted) << run.output;
    EXPECT_LT(launching, intro);
    EXPECT_LT(intro, interrupted);
    sampletour::expectTheTourFrames(out, 1);
}

} // namespace

#endif

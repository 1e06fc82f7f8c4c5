// The host's application stack: a module that replaces itself with another
// found in the modules folder, the last application popping itself, a
// replacement that cannot be loaded, and the options that go with them.
#include <gtest/gtest.h>

#include "Host.h"
#include "host/HostRunSupport.h"

#include <filesystem>
#include <string>
#include <vector>

namespace app_stack_test {
namespace {

using hostrun::Image;
using hostrun::readPng;

// A file that cannot be read fails the test here, yet the caller still gets an image back, so
// middle() has to cope with an empty one.
Image shot(const std::string& out, int frame)
{
    char name[32];
    // Zero-padded to five digits, so frame 3 is read from "/frame-00003.png"; `out` therefore
    // comes without a trailing slash.
    snprintf(name, sizeof name, "/frame-%05d.png", frame);
    Image image;
    EXPECT_TRUE(readPng(out + name, image)) << name;
    return image;
}

// The colour of the middle of a saved frame.
std::vector<int> middle(const Image& image)
{
    // An empty result equals no three-part colour, so the comparison fails cleanly instead of
    // reading pixels that are not there.
    if (image.rgba.empty())
        return {};
    const unsigned char* c = image.at(image.width / 2, image.height / 2);
    return {c[0], c[1], c[2]};
}

TEST(AppStack, AModuleReplacesItselfAndTheLastApplicationPopsTheRunToItsEnd)
{
    const std::string out = hostrun::makeTempDir();
    // The assignment in front of the program sets the variable for this run alone. Ten frames are
    // allowed, more than the two modules use, so the end has to come from the pop and not from the
    // frame limit.
    const hostrun::HostResult run =
        hostrun::runHost("STACK_MODULE_B_POP_AT=2 " + std::string(HOST_EXE),
                         std::string(STACK_MODULE_A) + " --frames 10 --shots 0,1,2,3,4,5,6 --out " + out);
    EXPECT_EQ(0, run.status) << run.output;
    // A drew without GL through a display handle; B with GL from its Enter.
    EXPECT_EQ((std::vector<int>{0, 0, 0}), middle(shot(out, 0))) << "nothing presented yet";
    // A runs for frames 0 to 2 and B for frames 3 and 4; 3 + 2 makes five frames, so 5 is the
    // first number with no picture.
    EXPECT_EQ((std::vector<int>{255, 0, 0}), middle(shot(out, 1)));
    EXPECT_EQ((std::vector<int>{255, 0, 0}), middle(shot(out, 2)));
    EXPECT_EQ((std::vector<int>{0, 255, 0}), middle(shot(out, 3))) << "the frame of the replacement shows B";
    EXPECT_EQ((std::vector<int>{0, 255, 0}), middle(shot(out, 4)));
    EXPECT_FALSE(std::filesystem::exists(out + "/frame-00005.png")) << "the run ended with B's pop";
    EXPECT_FALSE(std::filesystem::exists(out + "/frame-00006.png"));
    // Each text is searched from the start of the output, so their order is not checked. The
    // newline after the replace entry pins the name to the end of its line.
    for (const char* line : {"stack A: exit after 3 frames", "stack B: enter gl=1", "stack B: exit after 2 frames",
                             "application manager: replace libstack_module_b.so\n", "application manager: pop"})
        EXPECT_NE(std::string::npos, run.output.find(line)) << line << "\n" << run.output;
}

TEST(AppStack, AReplacementThatCannotBeLoadedEndsTheRunWithCode2)
{
    const std::string out = hostrun::makeTempDir();
    const std::string emptyModules = hostrun::makeTempDir();
    // A is given by its own path and still starts; only the lookup of B goes to the empty folder,
    // as the path in the expected message shows.
    const hostrun::HostResult run = hostrun::runHost(
        HOST_EXE, std::string(STACK_MODULE_A) + " --frames 10 --modules " + emptyModules + " --out " + out);
    EXPECT_EQ(2, run.status) << run.output;
    EXPECT_NE(std::string::npos,
              run.output.find("the replacing module cannot start: " + emptyModules + "/libstack_module_b.so"))
        << run.output;
}

TEST(AppStack, ScreenAndFolderOptions)
{
    struct Case {
        std::vector<std::string> args;
        bool ok;
        int width, height;
    };
    // Each side is tried at its limits: 1 and 4096 pass, 0 and 4097 fail. The zero sizes of the
    // failing rows are never compared.
    const Case cases[] = {
        {{"m.so"}, true, 480, 272},
        {{"m.so", "--screen", "320x240"}, true, 320, 240},
        {{"m.so", "--screen", "4096x1"}, true, 4096, 1},
        {{"m.so", "--screen", "0x240"}, false, 0, 0},
        {{"m.so", "--screen", "4097x240"}, false, 0, 0},
        {{"m.so", "--screen", "320*240"}, false, 0, 0},
        {{"m.so", "--screen", "320x"}, false, 0, 0},
        {{"m.so", "--screen", "-1x5"}, false, 0, 0},
        {{"m.so", "--modules", ""}, false, 0, 0},
        {{"m.so", "--program-files", ""}, false, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words = {"storybook-host"};
        words.insert(words.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        // The pointers lead into `words`, which must be complete by now: adding a word later could
        // move the strings and leave them dangling.
        for (std::string& w : words)
            argv.push_back(&w[0]);
        host::HostOptions options;
        std::string error;
        const bool ok = host::ParseHostOptions(int(argv.size()), argv.data(), options, error);
        const std::string label = c.args.size() > 2 ? c.args[1] + " " + c.args[2] : "defaults";
        EXPECT_EQ(c.ok, ok) << label << ": " << error;
        if (ok && c.ok) {
            EXPECT_EQ(c.width, options.screenWidth) << label;
            EXPECT_EQ(c.height, options.screenHeight) << label;
        }
    }
}

} // namespace
} // namespace app_stack_test

// The services a launcher calls: display handles and blit buffers, the
// frame's event queues, version files and comparison, the JSON file reader,
// widgets in the program files, debug levels and the game-state handler.
#include "PKM/JSonFile.h"
#include "Selk/AudioMPI.h"
#include "Selk/BaseUtils.h"
#include "Selk/BlitBuffer.h"
#include "Selk/DebugMPI.h"
#include "Selk/DisplayMPI.h"
#include "Selk/EventQueues.h"
#include "Selk/GameStateHandler.h"
#include "Selk/HostControl.h"
#include "Selk/SystemData.h"

#include "ScratchDir.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Quorvel::Selk;
namespace fs = std::filesystem;

namespace {

// Makes the parent folders first, since ofstream does not, and replaces a file that is already
// there. Binary mode keeps "\r\n" as given.
void writeFile(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A 4 x 4 PNG: the top two rows red, the bottom two blue, fully opaque.
void writeTinyPng(const std::string& path)
{
    std::vector<uint8_t> rgba(4 * 4 * 4);
    for (int i = 0; i < 16; ++i) {
        // Pixels run row by row, four to a row, so i < 8 covers rows 0 and 1. Green is never set
        // and stays at the vector's 0.
        rgba[i * 4] = i < 8 ? 255 : 0;
        rgba[i * 4 + 2] = i < 8 ? 0 : 255;
        rgba[i * 4 + 3] = 255;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 4;
    image.height = 4;
    image.format = PNG_FORMAT_RGBA;
    // A row stride of 0 lets libpng work it out from width and format. A failed ASSERT here
    // returns from this helper only, and the calling test goes on.
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr));
}

// The picture travels from a PNG file into one buffer, from there into a second buffer bound to a
// display handle, and becomes the presented picture when that handle is swapped.
TEST(LauncherServices, ScreenStatsHandlesAndABlittedPictureThatIsPresented)
{
    CDisplayMPI display;
    const tDisplayScreenStats* stats = display.GetScreenStats(0);
    ASSERT_NE(nullptr, stats);
    EXPECT_EQ(272, stats->height);
    EXPECT_EQ(480, stats->width);
    Host::SetScreenSize(320, 240);
    EXPECT_EQ(240, display.GetScreenStats(0)->height);
    EXPECT_EQ(320, display.GetScreenStats(0)->width);
    // The screen size is the host's and outlives this display object, so it goes back to 480 x 272
    // for the blit below and for later tests.
    Host::SetScreenSize(480, 272);
    EXPECT_EQ(nullptr, display.GetScreenStats(1));

    // A null handle is no error; one never made is.
    EXPECT_EQ(0, display.Register(nullptr, 0, 0, 1, 0));
    EXPECT_EQ(0, display.UnRegister(nullptr, 0));
    EXPECT_EQ(0, display.SwapBuffers(nullptr, true));
    // The address of a local serves as a handle that is not null and that CreateHandle never gave
    // out.
    int unknown = 0;
    EXPECT_NE(0, display.Register(&unknown, 0, 0, 1, 0));
    EXPECT_NE(0, display.SwapBuffers(&unknown, true));
    EXPECT_NE(0, display.DestroyHandle(&unknown, 0));

    scratch::ScratchDir dir("launcher");
    const std::string png = dir.path() + "/tiny.png";
    writeTinyPng(png);
    CBlitBuffer picture, screen;
    ASSERT_TRUE(picture.createFromPng(png));
    EXPECT_EQ(4, picture.width());
    tDisplayHandle handle = display.CreateHandle(272, 480, 3, nullptr);
    ASSERT_NE(nullptr, handle);
    ASSERT_EQ(0, display.Register(handle, 0, 0, 1, 0));
    ASSERT_TRUE(screen.setFromDisplayHandle(handle));
    // Both x edges come before both y edges: 0 to 480 across, 0 to 272 down.
    screen.rect = {0, 480, 0, 272};
    ASSERT_TRUE(screen.blitFromBuffer(picture, screen.rect, 10, 20, false));
    // Drops whatever an earlier test presented; otherwise the check before the swap could find
    // that picture.
    Host::ForgetPresentedPicture();
    std::vector<uint8_t> shown;
    EXPECT_FALSE(Host::PresentedPicture(480, 272, shown)) << "nothing presented yet";
    ASSERT_EQ(0, display.SwapBuffers(handle, true));
    ASSERT_TRUE(Host::PresentedPicture(480, 272, shown));
    auto pixel = [&](int x, int y) {
        // Four bytes a pixel in rows of 480: pixel (10, 20) starts at byte (20 * 480 + 10) * 4 =
        // 38440.
        const uint8_t* p = &shown[(size_t(y) * 480 + x) * 4];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    // Drawn at (10, 20), the 4 x 4 picture covers x 10 to 13 and y 20 to 23. The first two points
    // are its red top left and blue bottom right corners; the other two lie one pixel outside,
    // right and left.
    EXPECT_EQ((std::vector<int>{255, 0, 0}), pixel(10, 20));
    EXPECT_EQ((std::vector<int>{0, 0, 255}), pixel(13, 23));
    EXPECT_EQ((std::vector<int>{0, 0, 0}), pixel(14, 23)) << "the blit is the picture's size";
    EXPECT_EQ((std::vector<int>{0, 0, 0}), pixel(9, 20));

    // A buffer bound to a destroyed handle holds nothing and draws nothing.
    EXPECT_EQ(0, display.DestroyHandle(handle, 0));
    EXPECT_EQ(nullptr, screen.pixels());
    EXPECT_FALSE(screen.blitFromBuffer(picture, screen.rect, 0, 0, false));
    Host::ForgetPresentedPicture();

    // A file that is not a PNG leaves the buffer empty.
    writeFile(dir.path() + "/bad.png", "\x89PNG not really");
    CBlitBuffer bad;
    EXPECT_FALSE(bad.createFromPng(dir.path() + "/bad.png"));
    EXPECT_FALSE(screen.blitFromBuffer(bad, screen.rect, 0, 0, false));
}

TEST(LauncherServices, QueuesHandOutAFramesRecordsOnceInOrder)
{
    CTouchEventQueue touches;
    CButtonEventQueue buttons;
    CEventMPI events;
    ASSERT_EQ(kNoErr, events.RegisterEventListener(&touches, 0));
    // This CButtonMPI is a temporary, gone when the statement ends, yet the queue hears the
    // buttons sent below: a registration does not depend on the object it was made through.
    ASSERT_EQ(kNoErr, CButtonMPI().RegisterEventListener(&buttons));
    Host::SendTouch(true, 10, 20);
    Host::SendTouch(true, 11, 21);
    Host::SendTouch(false, 12, 22);
    Host::SendButtons(kButtonMenu | kButtonA);
    const std::vector<tTouchEventRecord> frame = touches.GetQueue();
    ASSERT_EQ(3u, frame.size());
    EXPECT_EQ(10, frame[0].x);
    EXPECT_EQ(21, frame[1].y);
    EXPECT_EQ(12, frame[2].x);
    EXPECT_EQ(1, frame[0].touchState);
    EXPECT_NE(frame[2].touchState, 1);
    EXPECT_TRUE(touches.GetQueue().empty()) << "read once";
    const std::vector<tButtonEventRecord> pressed = buttons.GetQueue();
    ASSERT_EQ(1u, pressed.size());
    // Only the low 16 bits are compared, so anything the upper half carries does not matter here.
    EXPECT_EQ(uint32_t(kButtonMenu | kButtonA), pressed[0].buttonState & 0xFFFF);
    // Lets the buttons go so that no later test starts with them held. The queues are locals and
    // have to be unregistered before they go out of scope.
    Host::SendButtons(0);
    events.UnregisterEventListener(&touches);
    events.UnregisterEventListener(&buttons);
}

TEST(LauncherServices, VersionsCompareByNumberedParts)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // Parts compare as numbers, so 2.10.0 is above 2.9.9 although "1" sorts before "9" as text. A
    // part that is absent or not a number counts as 0: "2.1" equals "2.1.0" and "x.1" equals
    // "0.1".
    const Case cases[] = {
        {"2.1.3", "2.1.3", 0}, {"2.1.2", "2.1.3", -1}, {"2.10.0", "2.9.9", 1},
        {"2.1", "2.1.0", 0},   {"x.1", "0.1", 0},      {"0", "2.1.3", -1},
        {"3", "2.99.99", 1},   {"", "0.0", 0},
    };
    for (const Case& c : cases) {
        const int result = BaseUtils::CompareVersion(c.a, c.b);
        // Only the sign of the result is promised, so any positive value becomes 1 and any
        // negative one -1.
        EXPECT_EQ(c.sign, (result > 0) - (result < 0)) << c.a << " vs " << c.b;
    }

    scratch::ScratchDir dir("version");
    const std::string folder = dir.path() + "/";
    EXPECT_EQ("0", BaseUtils::ReadVersionFromMeta(folder).raw()) << "no meta.inf";
    // The lines end in "\r\n", and the version has to come back without the "\r".
    writeFile(folder + "meta.inf", "Name=Device\r\nVersion=2.1.3\r\n");
    EXPECT_EQ("2.1.3", BaseUtils::ReadVersionFromMeta(folder).raw());
    // The rewritten file has no Version line, which reads as "0" just as an absent file does; by
    // the table above, "0" is older than "2.1.3".
    writeFile(folder + "meta.inf", "Name=Device\n");
    EXPECT_EQ("0", BaseUtils::ReadVersionFromMeta(folder).raw());
    EXPECT_TRUE(BaseUtils::FileExists(folder + "meta.inf"));
    EXPECT_FALSE(BaseUtils::FileExists(folder));
    EXPECT_FALSE(BaseUtils::FileExists(folder + "none"));

    // The list is kept between calls, so it is emptied first to leave this one request in it, the
    // package and its version joined by a space.
    BaseUtils::RequestedPackages().clear();
    BaseUtils::RequestPackageQvC("KXTA-1", "1.0.0.0");
    EXPECT_EQ(std::vector<std::string>{"KXTA-1 1.0.0.0"}, BaseUtils::RequestedPackages());
}

TEST(LauncherServices, TheJsonReaderTakesObjectsOfStringsNumbersAndBooleans)
{
    struct Case {
        const char* text;
        bool ok;
        const char* compact; // the root read back
    };
    const Case cases[] = {
        {"{\"App\": \"libstorybook.so\"}\n", true, "{\"App\":\"libstorybook.so\"}"},
        {"{\"a\":{\"b\":{\"c\":-12}},\"d\":true,\"e\":false}", true, "{\"a\":{\"b\":{\"c\":-12}},\"d\":true,\"e\":false}"},
        {"{\"s\":\"q\\\" b\\\\ n\\n u\\u00e9\"}", true, "{\"s\":\"q\\\" b\\\\ n\\u000a u\xc3\xa9\"}"},
        {"{}", true, "{}"},
        {"{\"App\": \"libstory", false, "null"},
        {"[\"App\"]", false, "null"},
        {"{\"n\": 1.5}", false, "null"},
        {"{\"n\": 99999999999}", false, "null"},
        {"{\"n\": null}", false, "null"},
        {"{\"a\":1} x", false, "null"},
        {"{\"s\":\"\\ud800\"}", false, "null"},
        {"", false, "null"},
    };
    for (const Case& c : cases) {
        PKM::CJSonFile file;
        EXPECT_EQ(c.ok, file.Parse(c.text)) << c.text;
        // A refused text leaves the root null even when a member was read before the error, as in
        // {"a":1} x.
        EXPECT_EQ(c.compact, file.ToString()) << c.text;
    }
    // A reader that called itself for each of these 100000 levels could run out of stack; Parse
    // has to return false instead.
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "{\"a\":";
    PKM::CJSonFile nested;
    EXPECT_FALSE(nested.Parse(deep + "1")) << "nesting past the bound is refused, not recursed into";

    PKM::CJSonFile sample(std::string(SB_SOURCE_DIR) + "/sample/AppInfo.json", 0);
    ASSERT_TRUE(sample.Read());
    EXPECT_EQ("libstorybook.so", sample.GetRoot()["App"].asString());
    PKM::CJSonFile missing("/nonexistent/AppInfo.json", 0);
    EXPECT_FALSE(missing.Read());
    // After a failed Read the root can still be asked for a member, which gives an empty string.
    EXPECT_EQ("", missing.GetRoot()["App"].asString());
}

TEST(LauncherServices, TheMicrophoneWidgetIsFoundInTheProgramFilesOnceItsUIFolderIsThere)
{
    CSystemData& system = CSystemData::Instance();
    scratch::ScratchDir dir("programfiles");
    system.SetProgramFilesPath(dir.path());
    // The path was set without a final slash and comes back with one. FindWidget's result ends in
    // a slash as well, so a relative path can be appended directly.
    EXPECT_EQ(dir.path() + "/", system.GetProgramFilesPath());
    EXPECT_EQ("", system.FindWidget("MicrophoneWidget"));
    fs::create_directories(dir.path() + "/KXTA-0x001E0003-000003/res/ui");
    EXPECT_EQ("", system.FindWidget("MicrophoneWidget")) << "\"res/ui\" alone is not installed";
    // The two folders differ only in case, so this step relies on a file system that tells "ui"
    // from "UI".
    fs::create_directories(dir.path() + "/KXTA-0x001E0003-000003/res/UI");
    EXPECT_EQ(dir.path() + "/KXTA-0x001E0003-000003/", system.FindWidget("MicrophoneWidget"));
    EXPECT_EQ("", system.FindWidget("CameraWidget"));
    system.SetWidget("MicrophoneWidget", "/set/by/host/");
    EXPECT_EQ("/set/by/host/", system.FindWidget("MicrophoneWidget")) << "a set entry comes first";
    // CSystemData is one instance for the whole process, so the host's entry is overwritten here
    // and does not stay for later tests.
    system.SetWidget("MicrophoneWidget", "");
    EXPECT_EQ("", system.FindAudio("h_BN_VintrelError.ogg"));
}

TEST(LauncherServices, DebugLevelsAndTheStateHandler)
{
    // A message prints when its level is not above the one set: with 4 set, 4 prints and 5 does
    // not. Before any level is set, even 9 prints.
    CDebugMPI debug(1024);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    debug.DebugOut(9, "all levels print by default\n");
    debug.SetDebugLevel(4);
    debug.DebugOut(4, "level 4 prints\n");
    debug.DebugOut(5, "level 5 is dropped\n");
    // Standard output: the host keeps it in the run's trace log.
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    EXPECT_EQ("all levels print by default\nlevel 4 prints\n", testing::internal::GetCapturedStdout());

    struct State : CGameStateBase {
        std::string* log;
        char name;
        State(std::string* l, char n) : log(l), name(n) {}
        // The std::string is needed: name + "s" would add the char's value to a pointer, not join
        // two characters.
        void Suspend() override { *log += name + std::string("s"); }
        void Resume() override { *log += name + std::string("r"); }
        void Enter(void*) override { *log += name + std::string("E"); }
        void Update(CGameStateHandler*) override { *log += name + std::string("U"); }
        void Exit() override { *log += name + std::string("X"); }
    };
    std::string log;
    // The states are declared outside the block because the handler holds pointers to them and
    // still calls Exit on the top one when it is destroyed.
    State a(&log, 'a'), b(&log, 'b');
    {
        CGameStateHandler handler;
        handler.Run();
        EXPECT_EQ(nullptr, handler.GetTopState());
        handler.Request(&a, nullptr);
        EXPECT_EQ(nullptr, handler.GetTopState()) << "entered at the next Run";
        handler.Run();
        handler.Run();
        handler.Request(&b, nullptr);
        handler.Run();
        EXPECT_EQ(&b, handler.GetTopState());
        handler.Run();
    }
    // The Run that switches states only exits the old one and enters the new; Update waits for the
    // next Run. So the four Runs after the first request log aE, aU, aXbE and bU, and the
    // handler's end adds bX. Suspend and Resume are not called for a replaced state, so no "s" or
    // "r" appears.
    EXPECT_EQ("aEaUaXbEbUbX", log);
}

// What the sample carries for a launcher: its error pictures load at the
// screen's size, its voices play, its widget package travels in the title.
TEST(LauncherServices, TheSamplesLauncherAssetsLoad)
{
    const std::string title = std::string(SB_SOURCE_DIR) + "/sample/";
    for (const char* picture : {"assets/Art/US/VTL_CartridgeCompatibilityAlert.png", "assets/Art/UI_DownloadFailure.png"}) {
        CBlitBuffer buffer;
        ASSERT_TRUE(buffer.createFromPng(title + picture)) << picture;
        EXPECT_EQ(480, buffer.width()) << picture;
        EXPECT_EQ(272, buffer.height()) << picture;
    }
    CAudioMPI audio;
    for (const char* voice : {"assets/audio/US/h_BN_VintrelError.ogg", "assets/audio/US/h_BN_MorvintError.ogg"}) {
        // An ID other than kNoAudioID is the whole check; the voice is then stopped at once,
        // before the next one starts.
        const tAudioID id = audio.StartAudio((title + voice).c_str(), 100, 255, 0, nullptr, 0, 0);
        EXPECT_NE(kNoAudioID, id) << voice;
        audio.StopAudio(id, true);
    }
    EXPECT_EQ("2.1.3", BaseUtils::ReadVersionFromMeta(title + "lib/").raw());
    // The sample carries the lower-case "res/ui", the layout that FindWidget does not yet take as
    // installed.
    EXPECT_TRUE(fs::is_directory(title + "KXTA-0x001E0003-000003/res/ui"));
}

} // namespace

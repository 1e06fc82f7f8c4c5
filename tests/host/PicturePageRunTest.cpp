// A page whose pictures need more than the texture memory, as a title folder
// a publisher ships: twelve pictures of 512 x 512 on Page1 (12 MiB against
// 10). The pictures on screen stay resident; the others are refused once
// each and drawn absent; once the page has loaded, no picture is read or
// uploaded again. They evicted one another, each read, decoded and uploaded
// again every frame, and those without room showed as white boxes.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"

#ifdef STORYBOOK_MODULE

#include <filesystem>
#include <fstream>
#include <string>

namespace picture_page_run_test {
namespace {

const int kPictures = 12;
const unsigned kSide = 512;
// Where picture i (from 0) stands on the page, 16 x 16: a row on the grass,
// clear of the text, the ball and the buttons.
const int kRowY = 204;
int pictureX(int i) { return 10 + 30 * i; }
const hostrun::Rgb kMagenta = {200, 0, 200};

// An uncompressed 32-bit TGA of one colour, rows from the top.
void writePicture(const std::string& path)
{
    std::string tga(18, '\0');
    tga[2] = 2;
    tga[12] = char(kSide & 0xFF);
    tga[13] = char(kSide >> 8);
    tga[14] = char(kSide & 0xFF);
    tga[15] = char(kSide >> 8);
    tga[16] = 32;
    tga[17] = 0x28;
    const char bgra[4] = {char(kMagenta.b), char(kMagenta.g), char(kMagenta.r), char(255)};
    tga.reserve(tga.size() + size_t(kSide) * kSide * 4);
    for (unsigned i = 0; i < kSide * kSide; ++i)
        tga.append(bgra, 4);
    std::ofstream(path, std::ios::binary) << tga;
}

// A title copy whose Page1 scene shows the pictures P1.tga .. P12.tga.
std::string titleWithPictures()
{
    const std::string title = hostrun::linkedSampleTitle(
        [](const std::filesystem::path& file) { return file == "Sample/Spread1/S1.xui"; });
    const std::string folder = title + "/Data/Sample/Spread1/";
    std::string scene = hostrun::readText(std::string(SB_SAMPLE_DIR) + "/Data/Sample/Spread1/S1.xui");
    std::string images;
    for (int i = 0; i < kPictures; ++i) {
        const std::string name = "P" + std::to_string(i + 1);
        writePicture(folder + name + ".tga");
        images += "    <XuiImage>\n      <Properties><Id>" + name +
                  "</Id><Width>16</Width><Height>16</Height><Position>" + std::to_string(pictureX(i)) + "," +
                  std::to_string(kRowY) + ",0</Position><ImagePath>" + name +
                  ".tga</ImagePath></Properties>\n    </XuiImage>\n";
    }
    const size_t at = scene.find("    <XuiButton>");
    EXPECT_NE(std::string::npos, at);
    scene.insert(at == std::string::npos ? scene.size() : at, images);
    std::ofstream(folder + "S1.xui") << scene;
    return title;
}

TEST(PicturePageRun, PicturesBeyondTheTextureMemoryAreRefusedOnceAndNotLoadedAgain)
{
    const std::string title = titleWithPictures();
    // The first run writes the scene caches, and its loads follow how long
    // that takes; the two runs compared read them.
    const int frames[3] = {300, 300, 600};
    std::string traces[3];
    std::string out;
    for (int run = 0; run < 3; ++run) {
        out = title + "/out" + std::to_string(run);
        const hostrun::HostResult result =
            hostrun::runHost(HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title + " --out " + out +
                                           " --frames " + std::to_string(frames[run]) + " --shots " +
                                           std::to_string(frames[run] - 1));
        ASSERT_EQ(0, result.status) << result.output;
        EXPECT_NE(std::string::npos, result.output.find("pages shown: Spread1/Page1")) << result.output;
        EXPECT_EQ(std::string::npos, result.output.find("content error")) << result.output;
        EXPECT_TRUE(std::filesystem::exists(out + "/players/1/storybook/Book.dat"));
        traces[run] = hostrun::readText(out + "/trace.log");
    }
    // What the first 300 frames loaded and refused of the pictures is all the
    // run does with them.
    for (const char* line : {"Load Texture Data/Sample/Spread1/P", "Release Texture Data/Sample/Spread1/P",
                             "texture Data/Sample/Spread1/P"}) {
        EXPECT_GT(hostrun::occurrences(traces[1], line), 0u) << line;
        EXPECT_EQ(hostrun::occurrences(traces[1], line), hostrun::occurrences(traces[2], line)) << line;
    }
    const hostrun::Image shot = hostrun::frame(out, 599);
    int shown = 0;
    for (int i = 0; i < kPictures; ++i) {
        const int x = pictureX(i);
        const int magenta = hostrun::countNear(shot, x, kRowY, x + 16, kRowY + 16, kMagenta, 8);
        shown += magenta > 200;
        EXPECT_EQ(0, hostrun::countNear(shot, x, kRowY, x + 16, kRowY + 16, {255, 255, 255}, 8)) << "P" << i + 1;
    }
    EXPECT_GE(shown, 4);
    EXPECT_LT(shown, kPictures);
}

} // namespace
} // namespace picture_page_run_test

#endif // STORYBOOK_MODULE

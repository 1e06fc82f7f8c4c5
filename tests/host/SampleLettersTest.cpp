// The sample's letters page in the host, played with sample/input/letters.txt
// on a title copy that starts on its spread: a tap on a tile says the
// tile's letter, and once two tiles have exchanged letters by a drag, each
// says the letter it shows now.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"

#ifdef STORYBOOK_MODULE

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace sample_letters_test {
namespace {

TEST(SampleLetters, ATappedTileSaysTheLetterItShows)
{
    hostrun::TitleCopy copy;
    copy.startSpread = "Letters";
    const std::string title = hostrun::linkedSampleTitle(copy);
    const std::string out = title + "/out";
    const std::string sounds = out + "/sounds.txt";
    const hostrun::HostResult run = hostrun::runHost(
        HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title + " --out " + out +
                      " --frames 800 --quiet --audio-log " + sounds + " --input " + SB_SAMPLE_DIR +
                      "/input/letters.txt");
    ASSERT_EQ(run.status, 0) << run.output;

    std::vector<std::pair<int, std::string>> started;
    std::istringstream log(hostrun::readText(sounds));
    int at = 0;
    for (std::string file; log >> at && std::getline(log, file);)
        started.push_back({at, file.substr(file.find_first_not_of(' '))});

    struct Tap {
        int frame;
        const char* letter;
    };
    // c, a and t where the page puts them; then the c and the a, exchanged
    // by the drag, each on the other's tile.
    const Tap taps[] = {{400, "c"}, {460, "a"}, {520, "t"}, {660, "c"}, {720, "a"}};
    for (const Tap& tap : taps) {
        std::string heard;
        for (const auto& [frame, file] : started)
            if (frame >= tap.frame && frame < tap.frame + 10) {
                heard = file;
                break;
            }
        EXPECT_EQ("Data/Sample/Sound/letter_" + std::string(tap.letter) + ".wav", heard)
            << "the tap at frame " << tap.frame << "\n"
            << hostrun::readText(sounds);
    }
}

}  // namespace
} // namespace sample_letters_test

#endif  // STORYBOOK_MODULE

// The activity HUD's "Again" in the host, pressed for the first time after a
// pop-up's cue with user value 9 has ended: the marksman's pop-up plays such
// a cue after the first prompt is hit. The first press plays the restart
// instruction and replays when it has played; "Stop" then ends the activity
// and the book goes on. A press that replayed at once left the input locked
// by the instruction for good: no touch reached the title again.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"

#ifdef STORYBOOK_MODULE

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace activity_replay_run_test {
namespace {

const std::string kMarksmanInput = std::string(SB_SAMPLE_DIR) + "/input/marksman.txt";

// The first prompt's two shots of sample/input/marksman.txt (up to frame
// 780), then "Again" (40,32) and "Stop" (440,32) on the activity HUD.
std::string AgainThenStopInput()
{
    std::ifstream in(kMarksmanInput);
    std::string out;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        int frame = 0;
        if (line.empty() || line[0] == '#' || !(fields >> frame) || frame > 780)
            continue;
        out += line + "\n";
    }
    out += "950 touch down 40 32\n953 touch up 40 32\n";
    out += "1150 touch down 440 32\n1153 touch up 440 32\n";
    return out;
}

TEST(ActivityReplayRun, AgainAfterAPopupCueOfTheReplaySlotStillLetsStopEndTheActivity)
{
    hostrun::TitleCopy copy;
    copy.startSpread = "Marksman";
    const std::string title = hostrun::linkedSampleTitle(copy);
    const std::string out = title + "/out";
    const std::string input = title + "/again-then-stop.txt";
    std::ofstream(input) << AgainThenStopInput();
    hostrun::HostResult run = hostrun::runHost(HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title +
                                                             " --out " + out + " --frames 1500 --shots 1500 --input " +
                                                             input + " --quiet");
    ASSERT_EQ(run.status, 0) << run.output;

    std::ifstream in(out + "/trace.log");
    const std::string trace((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t again = trace.find("Current hit: /ActivityHUD/ButtonRestart");
    ASSERT_NE(again, std::string::npos);
    // "Stop" was touched and the activity ended: the book went on to the
    // next page.
    const size_t stop = trace.find("Current hit: /ActivityHUD/ButtonExit", again);
    EXPECT_NE(stop, std::string::npos);
    EXPECT_NE(trace.find("QzEngine: page LetterTracing/Trace", again), std::string::npos);
}

} // namespace
} // namespace activity_replay_run_test

#endif // STORYBOOK_MODULE

// The activity HUD's "Again" in the host, pressed for the first time after a
// pop-up's cue with user value 9 has ended: the marksman's pop-up plays such
// a cue after the first prompt is hit. The first press plays the restart
// instruction and replays when it has played; "Stop" then ends the activity
// and the book goes on. A press that replayed at once left the input locked
// by the instruction for good: no touch reached the title again.
//
// "Again" on every activity kind of the sample, pressed twice while the
// activity waits untouched: afterwards its sounds start as often as before
// and its tune is heard. Shake and drag started its music a second time over
// the looping one; the two cut each other off, and a new start every frame
// left the mix silent.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"

#ifdef STORYBOOK_MODULE

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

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

// The windows of the run below: one before the first "Again", one after
// each press, all of the same length, each starting well after the press so
// that the restart's own sounds (the restart instruction, the prompt) lie
// before it.
const int kWindow = 200;
const int kBefore = 300;
const int kPresses[] = {500, 800};
const int kAfter[] = {600, 900};
const int kAgainFrames = 1100;
// A sound that starts this often in the window before is the page's tune
// (the sample's tunes are short loops, started about every 20 frames).
const int kTuneStarts = 5;
// The most a sound's starts in a window after a press may differ from the
// window before: a prompt spoken once more or once less.
const int kStartsSlack = 2;
// The tune alone gives the mix about 2000; a tune that starts anew every
// frame starts silent each time.
const double kHeard = 500.0;
const double kFramesPerSecond = 60.0;

std::map<std::string, int> startsIn(const std::vector<std::pair<int, std::string>>& sounds, int from)
{
    std::map<std::string, int> starts;
    for (const auto& [at, file] : sounds)
        if (at >= from && at < from + kWindow)
            ++starts[file];
    return starts;
}

// The activity page of `spread` waits untouched after its start; "Again" (the
// activity HUD's, 40,32) is pressed twice: the first press plays the restart
// instruction first, the second replays at once.
void AgainKeepsThePageSounds(const std::string& spread)
{
    hostrun::TitleCopy copy;
    copy.startSpread = spread;
    const std::string title = hostrun::linkedSampleTitle(copy);
    const std::string out = title + "/out";
    const std::string input = title + "/again.txt";
    std::ofstream presses(input);
    for (int press : kPresses)
        presses << press << " touch down 40 32\n" << press + 3 << " touch up 40 32\n";
    presses.close();
    const hostrun::HostResult run = hostrun::runHost(
        HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title + " --out " + out + " --frames " +
                      std::to_string(kAgainFrames) + " --shots " + std::to_string(kAgainFrames) + " --input " +
                      input + " --audio " + out + "/mix.wav --audio-log " + out + "/sounds.txt --quiet");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string trace = hostrun::readText(out + "/trace.log");
    // Each press hits the button going down and coming up.
    EXPECT_EQ(hostrun::occurrences(trace, "Current hit: /ActivityHUD/ButtonRestart"), 2 * std::size(kPresses));

    const std::vector<std::pair<int, std::string>> sounds = hostrun::soundStarts(out + "/sounds.txt");
    const std::map<std::string, int> before = startsIn(sounds, kBefore);
    bool tune = false;
    for (const auto& [file, count] : before)
        tune = tune || count >= kTuneStarts;
    const std::vector<int16_t> mix = hostrun::wavSamples(out + "/mix.wav");
    auto quietSlices = [&](int from) {
        int quiet = 0;
        for (double t = from / kFramesPerSecond; t + 0.25 <= (from + kWindow) / kFramesPerSecond; t += 0.25)
            quiet += hostrun::rms(mix, t) < kHeard;
        return quiet;
    };
    if (tune) {
        EXPECT_EQ(quietSlices(kBefore), 0);
    }

    for (int from : kAfter) {
        SCOPED_TRACE("frames " + std::to_string(from) + " to " + std::to_string(from + kWindow));
        std::map<std::string, int> after = startsIn(sounds, from);
        for (const auto& [file, count] : before)
            after.emplace(file, 0);
        for (const auto& [file, count] : after) {
            const auto was = before.find(file);
            const int wasCount = was == before.end() ? 0 : was->second;
            EXPECT_LE(std::abs(count - wasCount), kStartsSlack) << file << " started " << count << " times, "
                                                                << wasCount << " before \"Again\"";
        }
        if (tune) {
            EXPECT_EQ(quietSlices(from), 0) << "the tune is not heard";
        }
    }
}

TEST(ActivityAgainSounds, BinaryChoice) { AgainKeepsThePageSounds("BinaryChoice"); }
TEST(ActivityAgainSounds, CutTheRope) { AgainKeepsThePageSounds("CutTheRope"); }
TEST(ActivityAgainSounds, DragAndDrop) { AgainKeepsThePageSounds("DragAndDrop"); }
TEST(ActivityAgainSounds, EndOfBookQuiz) { AgainKeepsThePageSounds("Quiz"); }
TEST(ActivityAgainSounds, LetterTracing) { AgainKeepsThePageSounds("LetterTracing"); }
TEST(ActivityAgainSounds, Marksman) { AgainKeepsThePageSounds("Marksman"); }
TEST(ActivityAgainSounds, ShakeAndDrag) { AgainKeepsThePageSounds("ShakeAndDrag"); }
TEST(ActivityAgainSounds, WordBuilder) { AgainKeepsThePageSounds("WordBuilder"); }

} // namespace
} // namespace activity_replay_run_test

#endif // STORYBOOK_MODULE

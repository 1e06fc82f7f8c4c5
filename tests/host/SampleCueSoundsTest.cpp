// What a child hears in the sample when it closes, stops or answers, read
// from the host's audio log: the activities answered right and wrong by
// their input scripts (sample/input/), "Stop" pressed in an activity and
// "Yes" and "No" of the resume question ("Go on reading?"). A button that
// closes or stops sounds like no wrong answer (all of them played the wrong
// answer's buzz), and drag and drop says the word a caught letter makes,
// where it cheered a wrong one with the right answer's tweet.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"

#if defined(STORYBOOK_MODULE) && defined(SB_SAMPLE_DIR)

#include <filesystem>
#include <initializer_list>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace sample_cue_sounds_test {
namespace {

namespace fs = std::filesystem;
using Sounds = std::vector<std::pair<int, std::string>>;
using Files = std::set<std::string>;

// Frames after an answer's touch (or a catch) in which what it starts
// begins: the reaction, the word said, a buzz after it.
const int kReaction = 45;
// Frames after a button's touch in which its own sound begins: the press and
// the release.
const int kPress = 6;
// A sound that also started in this many frames before a window is the
// page's tune or ambience going round, not what the touch started.
const int kLoopLook = 120;
// The activity HUD's "Stop" and the resume question's buttons.
const int kStopX = 440, kStopY = 32;
const int kYesX = 156, kNoX = 324, kBoxButtonY = 188;

// The sounds started in [from, from + length) that none of the kLoopLook
// frames before started.
Files startedBy(const Sounds& sounds, int from, int length)
{
    Files before, in;
    for (const auto& [at, file] : sounds) {
        if (at >= from - kLoopLook && at < from)
            before.insert(file);
        else if (at >= from && at < from + length)
            in.insert(file);
    }
    Files started;
    for (const std::string& file : in)
        if (!before.count(file))
            started.insert(file);
    return started;
}

std::string listed(const Files& files)
{
    std::string text;
    for (const std::string& file : files)
        text += (text.empty() ? "" : ", ") + file;
    return text.empty() ? "none" : text;
}

using hostrun::tap;

// The lines of an input script of sample/input up to a frame, then `more`.
std::string scriptUpTo(const std::string& name, int last, const std::string& more = "")
{
    std::istringstream in(hostrun::readText(std::string(SB_SAMPLE_DIR) + "/input/" + name));
    std::string out;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        int frame = 0;
        if (!line.empty() && line[0] != '#' && fields >> frame && frame <= last)
            out += line + "\n";
    }
    EXPECT_FALSE(out.empty()) << name;
    return out + more;
}

struct Played {
    hostrun::HostResult result;
    std::string out;
    Sounds sounds;
};

// A run of a title copy with the input given; `players` is a players'
// folder to start from (a copy is used), `shots` the frames to save.
Played play(const hostrun::TitleCopy& copy, const std::string& input, int frames, const std::string& players = "",
         const std::string& shots = "")
{
    const std::string title = hostrun::linkedSampleTitle(copy);
    Played run;
    run.out = title + "/out";
    fs::create_directories(run.out);
    if (!players.empty())
        fs::copy(players, title + "/players", fs::copy_options::recursive);
    const std::string script = title + "/input.txt";
    std::ofstream(script) << input;
    run.result = hostrun::runHost(
        hostrun::quoted(HOST_EXE),
        hostrun::quoted(STORYBOOK_MODULE) + " --title " + title + " --out " + run.out + " --player " + title +
            "/players --frames " + std::to_string(frames) + " --shots " +
            (shots.empty() ? std::to_string(frames) : shots) + " --quiet --input " + script + " --audio-log " +
            run.out + "/sounds.txt",
        false);
    run.sounds = hostrun::soundStarts(run.out + "/sounds.txt");
    return run;
}

hostrun::TitleCopy startingOn(const std::string& spread, int page = 1)
{
    hostrun::TitleCopy copy;
    copy.startSpread = spread;
    copy.startPage = page;
    return copy;
}

// One run per activity with answers of both kinds (each touch as its input
// script makes it), "Stop" in three of them, and the resume question of a
// book left on Page3, answered "Yes" in one run and "No" in another.
class SampleCueSounds : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The yes-or-no page: right (300), wrong three times (450, 600,
        // 750), right (900, 1050).
        const Played choice = play(startingOn("BinaryChoice"), scriptUpTo("binary-choice.txt", 1100), 1100);
        // The quiz: right (575), wrong (1175), then "Stop".
        const Played quiz = play(startingOn("Quiz"), scriptUpTo("eob.txt", 1200, tap(1400, kStopX, kStopY)), 1500);
        // The word builder: a wrong word confirmed (1040), the right one
        // (1500), then "Stop".
        const Played builder =
            play(startingOn("WordBuilder"), scriptUpTo("word-builder-wrong.txt", 1600, tap(1800, kStopX, kStopY)), 1900);
        // Cut the rope: each swipe cuts a tag, wrong (700, 1894) and right
        // (1294, 2494); the tag falls into its box before it is judged.
        const Played rope = play(startingOn("CutTheRope"), scriptUpTo("cut-the-rope.txt", 2600), 2600);
        // Drag and drop: the first fall's word caught wrong with the cart
        // left in the middle; "Stop" (1700) ends it. The frames show when.
        std::string catchShots;
        for (int f = kCatchFrom; f < kCatchTo; f += 2)
            catchShots += (catchShots.empty() ? "" : ",") + std::to_string(f);
        sDrop = play(startingOn("DragAndDrop"), scriptUpTo("drag-and-drop.txt", 1710), 1800, "", catchShots);

        for (const Played* run : std::initializer_list<const Played*>{&choice, &quiz, &builder, &rope, &sDrop})
            sRuns.push_back(*run);
        // What each touch of a run at the frames given starts within `length`.
        const auto hear = [](std::vector<Heard>& into, const char* what, const Played& run,
                             std::initializer_list<int> frames, int length) {
            for (int at : frames)
                into.push_back({what, startedBy(run.sounds, at, length), run.out});
        };
        hear(sWrong, "the yes-or-no page's wrong \"No\"", choice, {450, 600, 750}, kReaction);
        hear(sWrong, "the quiz's wrong cloud", quiz, {1175}, kReaction);
        hear(sWrong, "the word builder's wrong word", builder, {1040}, kReaction);
        hear(sWrong, "cut the rope's wrong tag", rope, {700, 1894}, kReaction);
        hear(sRight, "the yes-or-no page's right answer", choice, {300, 900, 1050}, kReaction);
        hear(sRight, "the quiz's right cloud", quiz, {575}, kReaction);
        hear(sRight, "the word builder's right word", builder, {1500}, kReaction);
        hear(sRight, "cut the rope's right tag", rope, {1294, 2494}, kReaction);
        hear(sClosing, "\"Stop\" in the quiz", quiz, {1400}, kPress);
        hear(sClosing, "\"Stop\" in the word builder", builder, {1800}, kPress);
        hear(sClosing, "\"Stop\" in drag and drop", sDrop, {1700}, kPress);

        // A book left on Page3 asks over Page1 of the next run whether to go
        // on (the box is up by frame 90).
        const Played left = play(startingOn("Spread2", 2), "", 200);
        sRuns.push_back(left);
        for (const auto& [name, x] : {std::pair<const char*, int>{"\"Yes\" of \"Go on reading?\"", kYesX},
                                      std::pair<const char*, int>{"\"No\" of \"Go on reading?\"", kNoX}}) {
            const Played answered =
                play({}, tap(100, x, kBoxButtonY), 200, (fs::path(left.out).parent_path() / "players").string());
            sRuns.push_back(answered);
            hear(sClosing, name, answered, {100}, kPress);
        }
    }

    struct Heard {
        std::string what;
        Files files;
        std::string out;  // the run's output folder
    };
    // The frames in which drag and drop's first catch is looked for.
    static constexpr int kCatchFrom = 400, kCatchTo = 700;
    static std::vector<Played> sRuns;
    static Played sDrop;
    static std::vector<Heard> sWrong, sRight, sClosing;
};
std::vector<Played> SampleCueSounds::sRuns;
Played SampleCueSounds::sDrop;
std::vector<SampleCueSounds::Heard> SampleCueSounds::sWrong, SampleCueSounds::sRight, SampleCueSounds::sClosing;

TEST_F(SampleCueSounds, StopAndTheResumeQuestionsButtonsSoundUnlikeAWrongAnswer)
{
    for (const Played& run : sRuns)
        ASSERT_EQ(run.result.status, 0) << run.result.output;
    Files wrong;
    for (const Heard& answer : sWrong) {
        EXPECT_FALSE(answer.files.empty()) << answer.what << " starts no sound";
        wrong.insert(answer.files.begin(), answer.files.end());
    }
    for (const Heard& press : sClosing) {
        SCOPED_TRACE(press.what);
        const std::string trace = hostrun::readText(press.out + "/trace.log");
        EXPECT_TRUE(trace.find("Current hit: /ActivityHUD/ButtonExit") != std::string::npos ||
                    trace.find("XuiMessageBox_YesNo/Body/Button") != std::string::npos)
            << "the press did not land";
        EXPECT_FALSE(press.files.empty()) << "the press starts no sound";
        for (const std::string& file : press.files)
            EXPECT_EQ(wrong.count(file), 0u) << file << " is a wrong answer's sound (they start " << listed(wrong)
                                             << ")";
    }
}

TEST_F(SampleCueSounds, AWrongWordCaughtInDragAndDropStartsNoSoundOfARightAnswer)
{
    ASSERT_EQ(sDrop.result.status, 0) << sDrop.result.output;
    // The first judged catch is wrong.
    const std::string log = hostrun::readText(sDrop.out + "/../players/1/UsageLog.txt");
    const size_t start = log.find("ActivityStart\tDD\t");
    ASSERT_NE(start, std::string::npos) << log;
    const size_t wrongAt = log.find("\nWrongAnswer\t", start), rightAt = log.find("\nCorrectAnswer\t", start);
    ASSERT_NE(wrongAt, std::string::npos) << log;
    ASSERT_LT(wrongAt, rightAt) << log;

    // The catch is judged when the caught letter's box turns red in the
    // cart's word (scripts/make-sample-images).
    const hostrun::Rgb kRedBox{232, 72, 64};
    int caught = 0;
    for (int f = kCatchFrom; f < kCatchTo && !caught; f += 2)
        if (hostrun::countNear(hostrun::frame(sDrop.out, f), 120, 60, 360, 180, kRedBox, 12) > 600)
            caught = f;
    ASSERT_NE(caught, 0) << "no wrong catch shown between frames " << kCatchFrom << " and " << kCatchTo;
    const Files heard = startedBy(sDrop.sounds, caught, kReaction);
    EXPECT_FALSE(heard.empty()) << "the wrong catch at frame " << caught << " starts no sound";

    Files right;
    for (const Heard& answer : sRight) {
        EXPECT_FALSE(answer.files.empty()) << answer.what << " starts no sound";
        right.insert(answer.files.begin(), answer.files.end());
    }
    for (const std::string& file : heard)
        EXPECT_EQ(right.count(file), 0u) << "the wrong catch at frame " << caught << " starts " << file
                                         << ", a right answer's sound (they start " << listed(right) << ")";
}

} // namespace
} // namespace sample_cue_sounds_test

#endif // STORYBOOK_MODULE && SB_SAMPLE_DIR

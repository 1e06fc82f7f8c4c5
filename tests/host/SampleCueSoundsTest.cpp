// What a child hears in the sample when it closes, stops, answers or taps,
// read from the host's audio log: the activities answered right and wrong
// by their input scripts (sample/input/), "Stop" pressed in an activity,
// "Yes" and "No" of the resume question ("Go on reading?") and of Page1's
// "Shall we play?", a branch box's "Later" and whack-a-mole's exit cross. A
// button that closes or stops sounds, and like no wrong answer (all of them
// played the wrong answer's buzz, the last four nothing); drag and drop says
// the word a caught letter makes, where it cheered a wrong one with the
// right answer's tweet, and cheers a right one after its word, which it did
// not; a word tapped in "I can read" says its letter, where it played the
// right answer's tweet. And what the book's boxes and HUD say: a glossary
// word says itself when its box opens and again on the box's "Again", which
// did nothing; a press in the book HUD of either book, or of a page's
// "Again", starts each of its sounds once, where a choice's close played
// the click twice in one frame and a preview or "Again" clicked as it was
// touched and again as it was released. And Page1's word "sun" says itself
// after a key or a touch while "Shall we play?" was up, where it had lost
// its answer and said only the letter under the finger, and the page sounds
// "apple" out while the question is up, which found no word to sound.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"
#include "TraceLog.h"

#if defined(STORYBOOK_MODULE) && defined(SB_SAMPLE_DIR)

#include <algorithm>
#include <cstring>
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
// Frames after a right catch's word in which its cheer begins: the word
// (under a second) is said first.
const int kCheer = 90;
// A sound that also started in this many frames before a window is the
// page's tune or ambience going round, not what the touch started.
const int kLoopLook = 120;
// The activity HUD's "Stop" and the resume question's buttons.
const int kStopX = 440, kStopY = 32;
const int kYesX = 156, kNoX = 324, kBoxButtonY = 188;
// Page1's "Ask" (its question box has the resume question's buttons), the
// compact HUD's right arrow, and the branch box's "Later".
const int kAskX = 400, kAskY = 164;
const int kNextX = 392, kNextY = 240;
const int kLaterX = 344, kLaterY = 208;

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
                into.push_back({what, startedBy(run.sounds, at, length), run.out, ""});
        };
        hear(sWrong, "the yes-or-no page's wrong \"No\"", choice, {450, 600, 750}, kReaction);
        hear(sWrong, "the quiz's wrong cloud", quiz, {1175}, kReaction);
        hear(sWrong, "the word builder's wrong word", builder, {1040}, kReaction);
        hear(sWrong, "cut the rope's wrong tag", rope, {700, 1894}, kReaction);
        hear(sRight, "the yes-or-no page's right answer", choice, {300, 900, 1050}, kReaction);
        hear(sRight, "the quiz's right cloud", quiz, {575}, kReaction);
        hear(sRight, "the word builder's right word", builder, {1500}, kReaction);
        hear(sRight, "cut the rope's right tag", rope, {1294, 2494}, kReaction);
        const auto close = [](std::vector<Heard>& into, const char* what, const Played& run, int at,
                              const char* hit) {
            into.push_back({what, startedBy(run.sounds, at, kPress), run.out, hit});
        };
        const char* const kStop = "Current hit: /ActivityHUD/ButtonExit";
        close(sClosing, "\"Stop\" in the quiz", quiz, 1400, kStop);
        close(sClosing, "\"Stop\" in the word builder", builder, 1800, kStop);
        close(sClosing, "\"Stop\" in drag and drop", sDrop, 1700, kStop);

        // A book left on Page3 asks over Page1 of the next run whether to go
        // on (the box is up by frame 90).
        const Played left = play(startingOn("Spread2", 2), "", 200);
        sRuns.push_back(left);
        for (const auto& [name, x] : {std::pair<const char*, int>{"\"Yes\" of \"Go on reading?\"", kYesX},
                                      std::pair<const char*, int>{"\"No\" of \"Go on reading?\"", kNoX}}) {
            const Played answered =
                play({}, tap(100, x, kBoxButtonY), 200, (fs::path(left.out).parent_path() / "players").string());
            sRuns.push_back(answered);
            close(sClosing, name, answered, 100, "XuiMessageBox_YesNo/Body/Button");
        }

        // Page1's "Ask" opens "Shall we play?" (up by frame 1300).
        for (const auto& [name, x] : {std::pair<const char*, int>{"\"Yes\" of \"Shall we play?\"", kYesX},
                                      std::pair<const char*, int>{"\"No\" of \"Shall we play?\"", kNoX}}) {
            const Played answered = play({}, tap(1200, kAskX, kAskY) + tap(1300, x, kBoxButtonY), 1400);
            sRuns.push_back(answered);
            close(sQuietClosing, name, answered, 1300, "ISMessageBox_YesNo/Body/Button");
        }
        // Page2's right arrow opens its branch box (up by frame 700).
        const Played later =
            play(startingOn("Spread1", 2), tap(600, kNextX, kNextY) + tap(700, kLaterX, kLaterY), 800);
        sRuns.push_back(later);
        close(sQuietClosing, "the branch box's \"Later\"", later, 700, "ISSpreadBranchSection/Body/Button");
        // Whack-a-mole's exit cross, touched at frame 180 while a mole is up.
        hostrun::TitleCopy games = startingOn("Whack");
        games.book = "Games";
        const Played whack = play(games, scriptUpTo("whack-leave.txt", 200), 300);
        sRuns.push_back(whack);
        close(sQuietClosing, "whack-a-mole's exit cross", whack, 180, "Current hit: /Whack/Exit");

        // "I can read": the strip's "c" chosen, then "cat" tapped at 520.
        sICanRead = play(startingOn("ICanRead"), scriptUpTo("icanread.txt", 530), 600);
        sRuns.push_back(sICanRead);
    }

    struct Heard {
        std::string what;
        Files files;
        std::string out;  // the run's output folder
        std::string hit;  // what the trace says of the press, for a button
    };
    // The frames in which drag and drop's first catch is looked for.
    static constexpr int kCatchFrom = 400, kCatchTo = 700;
    static std::vector<Played> sRuns;
    static Played sDrop, sICanRead;
    static std::vector<Heard> sWrong, sRight, sClosing, sQuietClosing;

    // The sounds right answers start.
    static Files rightSounds()
    {
        Files right;
        for (const Heard& answer : sRight) {
            EXPECT_FALSE(answer.files.empty()) << answer.what << " starts no sound";
            right.insert(answer.files.begin(), answer.files.end());
        }
        return right;
    }

    // Each press landed, starts a sound and none that a wrong answer starts.
    static void expectClosingSounds(const std::vector<Heard>& presses)
    {
        Files wrong;
        for (const Heard& answer : sWrong) {
            EXPECT_FALSE(answer.files.empty()) << answer.what << " starts no sound";
            wrong.insert(answer.files.begin(), answer.files.end());
        }
        for (const Heard& press : presses) {
            SCOPED_TRACE(press.what);
            EXPECT_NE(hostrun::readText(press.out + "/trace.log").find(press.hit), std::string::npos)
                << "the press did not land";
            EXPECT_FALSE(press.files.empty()) << "the press starts no sound";
            for (const std::string& file : press.files)
                EXPECT_EQ(wrong.count(file), 0u) << file << " is a wrong answer's sound (they start " << listed(wrong)
                                                 << ")";
        }
    }
};
std::vector<Played> SampleCueSounds::sRuns;
Played SampleCueSounds::sDrop, SampleCueSounds::sICanRead;
std::vector<SampleCueSounds::Heard> SampleCueSounds::sWrong, SampleCueSounds::sRight, SampleCueSounds::sClosing,
    SampleCueSounds::sQuietClosing;

TEST_F(SampleCueSounds, StopAndTheResumeQuestionsButtonsSoundUnlikeAWrongAnswer)
{
    for (const Played& run : sRuns)
        ASSERT_EQ(run.result.status, 0) << run.result.output;
    expectClosingSounds(sClosing);
}

TEST_F(SampleCueSounds, TheQuestionBoxTheBranchBoxAndWhackAMoleCloseWithASoundUnlikeAWrongAnswer)
{
    for (const Played& run : sRuns)
        ASSERT_EQ(run.result.status, 0) << run.result.output;
    expectClosingSounds(sQuietClosing);
}

TEST_F(SampleCueSounds, AWordTappedInICanReadStartsNoSoundOfARightAnswer)
{
    ASSERT_EQ(sICanRead.result.status, 0) << sICanRead.result.output;
    ASSERT_NE(hostrun::readText(sICanRead.out + "/trace.log").find("Current hit: /ICanRead/ButtonContainer/IcrButton"),
              std::string::npos)
        << "the tap on \"cat\" did not land";
    const Files heard = startedBy(sICanRead.sounds, 520, kReaction);
    EXPECT_FALSE(heard.empty()) << "the tapped word says nothing";
    const Files right = rightSounds();
    for (const std::string& file : heard)
        EXPECT_EQ(right.count(file), 0u) << "the tapped word starts " << file << ", a right answer's sound (they start "
                                         << listed(right) << ")";
}

TEST_F(SampleCueSounds, ARightWordCaughtInDragAndDropIsCheeredAfterItIsSaid)
{
    ASSERT_EQ(sDrop.result.status, 0) << sDrop.result.output;
    // The third catch, "a" in "c_t", is right (the usage log's first
    // correct answer): it says "cat" (DragAndDrop.xml's "DD_Cat").
    const std::string log = hostrun::readText(sDrop.out + "/../players/1/UsageLog.txt");
    ASSERT_NE(log.find("\nCorrectAnswer\t", log.find("ActivityStart\tDD\t")), std::string::npos) << log;
    const std::string word = "Data/Sample/Sound/dd_cat.wav";
    int said = -1;
    for (const auto& [at, file] : sDrop.sounds)
        if (file == word && said < 0)
            said = at;
    ASSERT_GE(said, 0) << "the right catch's word is not said";
    const Files heard = startedBy(sDrop.sounds, said, kCheer);
    const Files right = rightSounds();
    bool cheered = false;
    for (const std::string& file : heard)
        cheered = cheered || right.count(file);
    EXPECT_TRUE(cheered) << "the right catch at frame " << said << " starts " << listed(heard)
                         << ", none of a right answer's sounds (they start " << listed(right) << ")";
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

    const Files right = rightSounds();
    for (const std::string& file : heard)
        EXPECT_EQ(right.count(file), 0u) << "the wrong catch at frame " << caught << " starts " << file
                                         << ", a right answer's sound (they start " << listed(right) << ")";
}

// The glossary's word boxes and the book HUD's choices, each in runs of its
// own (nothing here is compared with an activity's answers).
class SampleBoxAndHUDSounds : public ::testing::Test {
protected:
    // A glossary word's box: opened at `open`, its "Again" pressed at
    // `again`, later than the kLoopLook frames in which the opening's sounds
    // still count as started before.
    struct Word {
        const char* what;
        hostrun::TitleCopy copy;
        int x, y, open, again;
    };
    // The box's "Again" ("Replay" in Skin.xui's "VisualDictionary").
    static constexpr int kAgainX = 144, kAgainY = 210;

    // A press of a run: the frame of its touch, where, the line its hit
    // leaves in the trace ("Current hit: " and the control's path), and
    // whether the click (ui_click.wav) is its sound.
    struct Press {
        int at, x, y;
        const char* hit;
        bool clicks;
    };
    // A run of presses of the HUDs.
    struct Presses {
        const char* what;
        hostrun::TitleCopy copy;
        std::string before;  // the input before the presses
        std::vector<Press> presses;
    };
    static std::vector<Presses> hudRuns()
    {
        hostrun::TitleCopy games;
        games.book = "Games";
        return {
            // The book HUD from "^": the level menu and level 3, the mode
            // menu and "Read on my own", "Pages" and the preview of Page3.
            {"the sample book's HUD",
             {},
             "",
             {{1300, 460, 20, "/HUD/Up_Arrowhead", true},
              {1360, 240, 246, "/BookHUD/Bar/ReadingLevel", false},
              {1460, 340, 174, "/BookHUD/Reading level/ReadingLevel_3", true},
              {1700, 460, 20, "/HUD/Up_Arrowhead", true},
              {1760, 390, 246, "/BookHUD/Bar/ReadingMode", false},
              {1860, 395, 206, "/BookHUD/Reading mode/Read on my own", true},
              {2100, 460, 20, "/HUD/Up_Arrowhead", true},
              {2160, 90, 246, "/BookHUD/Bar/TableofContents", false},
              {2300, 165, 80, "/BookHUD/PreviewGroup/PreviewButton2", true}}},
            // The book of games at its clearing (an outside check's input,
            // tests/host/fixtures/games-pages-button.txt: "^" and "Pages"),
            // then the race's preview.
            {"the book of games' HUD",
             games,
             hostrun::readText(std::string(SB_SOURCE_DIR) + "/tests/host/fixtures/games-pages-button.txt"),
             {{1700, 165, 80, "/BookHUD/PreviewGroup/PreviewButton2", true}}},
            // Page3 read, its "Again" reads it again.
            {"Page3's \"Again\"", startingOn("Spread2", 2), "", {{500, 20, 80, "/HUD/button_Repeate", true}}},
        };
    }
};

// Page1's word "sun", after a visit to Page2, touched once "Shall we play?"
// has been answered, with a key or a touch while the question was up
// (tests/host/fixtures/sun-word-after-key.txt, an outside check's input: the
// right key at 1022, "Yes" at 1300, "sun" at 1450). The key or touch restarts
// the page's graph under the box, which registers the word again: its
// registration looked for the page's story text in the box, failed, and the
// word said only the letter under the finger.
TEST_F(SampleBoxAndHUDSounds, AWordKeepsItsAnswerAfterAKeyOrATouchUnderTheQuestion)
{
    struct Case {
        const char* what;
        const char* under;  // the input at 1022 and 1024, while the question is up
    };
    const Case cases[] = {
        {"the right key", "1022 press right\n1024 release right\n"},
        {"the A key", "1022 press A\n1024 release A\n"},
        {"a touch on the question's shade", "1022 touch down 240 120\n1024 touch up 240 120\n"},
    };
    const int kSun = 1450;
    const std::string route =
        hostrun::readText(std::string(SB_SOURCE_DIR) + "/tests/host/fixtures/sun-word-after-key.txt");
    ASSERT_NE(route.find("1022 press right\n1024 release right\n"), std::string::npos) << route;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string input = route;
        input.replace(input.find("1022 press right\n"), std::strlen("1022 press right\n1024 release right\n"), c.under);
        const Played run = play({}, input, kSun + 150);
        ASSERT_EQ(run.result.status, 0) << run.result.output;
        const std::string trace = hostrun::readText(run.out + "/trace.log");
        hostrun::expectInOrder(trace, {"QzEngine: page Spread1/Page2", "QzEngine: page Spread1/Page1",
                                       "Sample: Page1 ask", "Current hit: //ISMessageBox_YesNo/Body/Button0"});
        const Files said = startedBy(run.sounds, kSun, kPress);
        EXPECT_EQ(said.count("Data/Sample/Sliding/Audio/sun.wav"), 1u) << "\"sun\" starts " << listed(said);
        EXPECT_EQ(hostrun::occurrences(trace, "Sample: sun touched"), 1u) << "the page does not answer \"sun\"";
        std::istringstream lines(trace);
        for (std::string line; std::getline(lines, line);)
            EXPECT_TRUE(host::ClassifyTraceLine(line) == host::TraceKind::kOrdinary) << "a content error: " << line;
    }
}

// The same route without the key: the page's graph settles under the box
// and, reading with the child, sounds "apple" out after the picture's wave,
// the question still up. Its word was looked for in the box: "No story
// text for apple", and nothing was sounded out.
TEST_F(SampleBoxAndHUDSounds, AWordIsSoundedOutUnderTheQuestion)
{
    const int kAsk = 1000, kYes = 1300;
    std::string input =
        hostrun::readText(std::string(SB_SOURCE_DIR) + "/tests/host/fixtures/sun-word-after-key.txt");
    const std::string key = "1022 press right\n1024 release right\n";
    ASSERT_NE(input.find(key), std::string::npos) << input;
    input.erase(input.find(key), key.size());
    const Played run = play({}, input, kYes + 60);
    ASSERT_EQ(run.result.status, 0) << run.result.output;
    const std::string trace = hostrun::readText(run.out + "/trace.log");
    hostrun::expectInOrder(trace, {"QzEngine: page Spread1/Page2", "Sample: Page1 ask", "Sample: Page1 wave done 1",
                                   "Current hit: //ISMessageBox_YesNo/Body/Button0"});
    EXPECT_EQ(trace.find("[SeqAct_PlaySisi]"), std::string::npos) << trace;
    const Files underTheBox = startedBy(run.sounds, kAsk, kYes - kAsk);
    for (const char* part : {"sisi_a.wav", "sisi_pp.wav", "sisi_le.wav"})
        EXPECT_EQ(underTheBox.count(std::string("Data/Sample/Sound/") + part), 1u)
            << part << " not started while the question was up: " << listed(underTheBox);
}

TEST_F(SampleBoxAndHUDSounds, AGlossaryWordIsSaidWhenItsBoxOpensAndAgainOnAgain)
{
    const Word words[] = {
        // Page1's "apple" (level 2, third line), interacting from frame 1200.
        {"\"apple\" on Page1", {}, 268, 80, 1500, 1650},
        // The glossary page's first word, "bee".
        {"\"bee\" on the glossary page", startingOn("Glossary"), 236, 83, 400, 550},
    };
    for (const Word& w : words) {
        SCOPED_TRACE(w.what);
        const Played run = play(w.copy, tap(w.open, w.x, w.y) + tap(w.again, kAgainX, kAgainY), w.again + 60);
        ASSERT_EQ(run.result.status, 0) << run.result.output;
        const std::string trace = hostrun::readText(run.out + "/trace.log");
        ASSERT_NE(trace.find("Current hit: //VisualDictionary/Body/Replay"), std::string::npos)
            << "\"Again\" was not pressed";
        const Files opened = startedBy(run.sounds, w.open, kPress);
        const Files again = startedBy(run.sounds, w.again, kPress);
        EXPECT_FALSE(again.empty()) << "\"Again\" starts no sound";
        // "Again" says the word again: a sound that the opening started too
        // (beside the box's own arrival sound).
        for (const std::string& file : again)
            EXPECT_EQ(opened.count(file), 1u) << "\"Again\" starts " << file << ", which the opening ("
                                              << listed(opened) << ") did not";
        EXPECT_GE(opened.size(), 2u) << "the opening starts " << listed(opened) << ": no word beside the box's sound";
    }
}

// Every press of the book HUD in both books, and a page's "Again", is heard
// once: no sound starts twice for one press. A preview and "Again" clicked
// as they were touched and again as they were released; a choice's close
// played the click twice in one frame.
TEST_F(SampleBoxAndHUDSounds, NoPressInTheHUDsStartsOneSoundTwice)
{
    for (const Presses& r : hudRuns()) {
        SCOPED_TRACE(r.what);
        std::string input = r.before;
        for (const Press& p : r.presses)
            input += tap(p.at, p.x, p.y);
        const Played run = play(r.copy, input, r.presses.back().at + 300);
        ASSERT_EQ(run.result.status, 0) << run.result.output;
        const std::string trace = hostrun::readText(run.out + "/trace.log");
        std::set<std::pair<int, std::string>> started;
        for (const auto& start : run.sounds) {
            if (start.first < r.presses.front().at)
                continue;
            EXPECT_TRUE(started.insert(start).second) << start.second << " starts twice in frame " << start.first;
        }
        for (const Press& p : r.presses) {
            SCOPED_TRACE(p.hit);
            EXPECT_NE(trace.find(std::string("Current hit: ") + p.hit), std::string::npos) << "not pressed";
            // From the touch to a little after its release.
            std::multiset<std::string> heard;
            for (const auto& [at, file] : run.sounds)
                if (at >= p.at && at < p.at + kPress)
                    heard.insert(file);
            // Every press is heard, so each was there to be counted.
            EXPECT_FALSE(heard.empty()) << "the press starts no sound";
            for (auto file = heard.begin(); file != heard.end(); file = heard.upper_bound(*file))
                EXPECT_EQ(heard.count(*file), 1u) << *file << " starts " << heard.count(*file) << " times";
            EXPECT_EQ(heard.count("Data/Sample/Sound/ui_click.wav"), p.clicks ? 1u : 0u);
        }
    }
}

} // namespace
} // namespace sample_cue_sounds_test

#endif // STORYBOOK_MODULE && SB_SAMPLE_DIR

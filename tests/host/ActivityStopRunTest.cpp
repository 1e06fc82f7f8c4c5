// The activity HUD's "Stop" at the moments of each activity kind of the
// sample: while its intro plays, while its hint or prompt is up, in the
// middle of a drag (the finger lifts and "Stop" is touched while the dragged
// piece is still on its way) and during its reaction to an answer. Each case
// is one run of a title copy started on the kind's spread: the frame before
// the stop shows the activity where it draws; a while after it, the book has
// gone on and nothing of the activity is left there, and a touch there
// reaches no popup of the activity.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"

#ifdef STORYBOOK_MODULE

#include <fstream>
#include <string>
#include <vector>

namespace activity_stop_run_test {
namespace {

using hostrun::countNear;
using hostrun::frame;
using hostrun::HostResult;
using hostrun::Image;
using hostrun::Rgb;

// Where a kind draws and a colour of its own there (the sample's images and
// skins); `least` of those pixels show while it runs.
struct Look {
    int x0, y0, x1, y1;
    Rgb colour;
    int tolerance;
    int least;
};

struct Moment {
    const char* name;
    Look look;
    // The touches before "Stop", as script lines.
    std::string before;
    // The frame of the touch on "Stop"; 0 where the activity hides "Stop"
    // at that moment and ends by itself, and the check is of that end.
    int stop;
    // With no "Stop", the frame by which the activity has ended.
    int ended = 0;
};

struct Kind {
    const char* spread;
    // The start of the paths the activity's touches reach: its popup
    // ("//Name") or its page ("/Name").
    const char* path;
    std::vector<Moment> moments;
};

// The HUD's "Stop" (408..472 x 8..56).
const int kStopX = 440, kStopY = 30;
// Frames from the stop to the tap after it: the activity closes, the book
// turns to the next page and that page has come in.
const int kSettle = 150;

int countLook(const Image& image, const Look& look)
{
    return countNear(image, look.x0, look.y0, look.x1, look.y1, look.colour, look.tolerance);
}

// One run per moment: the touches, "Stop", then a tap in the middle of the
// place where the activity drew.
void stopAtEachMoment(const Kind& kind)
{
    hostrun::TitleCopy copy;
    copy.startSpread = kind.spread;
    const std::string title = hostrun::linkedSampleTitle(copy);
    for (const Moment& moment : kind.moments) {
        SCOPED_TRACE(std::string(kind.spread) + " at " + moment.name);
        const std::string out = title + "/" + moment.name;
        const std::string input = out + ".txt";
        const Look& look = moment.look;
        const int tapX = (look.x0 + look.x1) / 2, tapY = (look.y0 + look.y1) / 2;
        const int before = moment.stop ? moment.stop - 1 : moment.ended - kSettle;
        const int tap = moment.stop ? moment.stop + kSettle - 20 : moment.ended;
        {
            std::ofstream script(input);
            script << moment.before;
            if (moment.stop)
                script << moment.stop << " touch down " << kStopX << " " << kStopY << "\n"
                       << moment.stop + 3 << " touch up " << kStopX << " " << kStopY << "\n";
            script << tap << " touch down " << tapX << " " << tapY << "\n"
                   << tap + 3 << " touch up " << tapX << " " << tapY << "\n";
        }
        const HostResult run = hostrun::runHost(
            HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title + " --out " + out + " --player " + out +
                          "/players --frames " + std::to_string(tap + 20) + " --shots " + std::to_string(before) +
                          "," + std::to_string(tap - 1) + " --quiet --input " + input);
        EXPECT_EQ(run.status, 0) << run.output;
        if (run.status != 0)
            continue;

        // The activity is there before the stop and has gone after it.
        const int there = countLook(frame(out, before), look), left = countLook(frame(out, tap - 1), look);
        EXPECT_GE(there, look.least);
        EXPECT_LT(left, look.least / 10);

        // The activity ended ("Stop" was taken first where there is one):
        // the book turned to the next page; the tap after that reached
        // nothing of the activity.
        const size_t stop = moment.stop ? run.output.find("Current hit: /ActivityHUD/ButtonExit")
                                        : run.output.find("ActivityStart");
        const size_t exit = stop == std::string::npos ? stop : run.output.find("QzEngine: page ", stop);
        EXPECT_NE(exit, std::string::npos) << "no stop, or the book did not go on:\n" << run.output;
        if (exit == std::string::npos)
            continue;
        const size_t hit = run.output.find(std::string("Current hit: ") + kind.path, exit);
        EXPECT_EQ(hit, std::string::npos) << run.output.substr(hit == std::string::npos ? 0 : hit, 200);
    }
}

// A drag of (x0, y0) to (x1, y1) from `frame`, two frames a step, lifted
// after `steps` steps: the middle of a drag when the steps stop short.
std::string drag(int frame, int x0, int y0, int x1, int y1, int steps, int of)
{
    std::string lines = std::to_string(frame) + " touch down " + std::to_string(x0) + " " + std::to_string(y0) + "\n";
    int x = x0, y = y0;
    for (int k = 1; k <= steps; ++k) {
        x = x0 + (x1 - x0) * k / of;
        y = y0 + (y1 - y0) * k / of;
        lines += std::to_string(frame + 2 * k) + " touch drag " + std::to_string(x) + " " + std::to_string(y) + "\n";
    }
    return lines + std::to_string(frame + 2 * steps + 1) + " touch up " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

using hostrun::tap;

TEST(ActivityStopBinaryChoice, NothingOfItStaysOnScreenOrTakesTouches)
{
    // Its answer buttons (60..420 x 182..226), and while it marks an answer
    // right, the next question's pictures: the moon's night sky (80..200 x
    // 110..220). No drag: its answers are tapped.
    const Look buttons{60, 182, 420, 226, Rgb{240, 160, 48}, 8, 5000};
    const Look night{80, 110, 200, 220, Rgb{24, 32, 80}, 8, 3000};
    stopAtEachMoment({"BinaryChoice", "//BinaryChoice", {
                          {"intro", buttons, "", 100},
                          {"prompt", buttons, "", 250},
                          {"reaction", night, tap(300, 140, 200), 315},
                      }});
}

TEST(ActivityStopDragAndDrop, NothingOfItStaysOnScreenOrTakesTouches)
{
    // Its letter boxes in the air and on the cart (100..380 x 140..240).
    const Look boxes{100, 140, 380, 240, Rgb{248, 248, 244}, 8, 700};
    stopAtEachMoment({"DragAndDrop", "//DragAndDrop", {
                          {"intro", boxes, "", 200},
                          {"prompt", boxes, "", 500},
                          {"drag", boxes, drag(720, 240, 222, 470, 222, 10, 24), 742},
                          {"reaction", boxes, "", 650},
                      }});
}

TEST(ActivityStopCutTheRope, NothingOfItStaysOnScreenOrTakesTouches)
{
    // Its word tags (0..480 x 40..150).
    const Look tags{0, 40, 480, 150, Rgb{252, 236, 170}, 8, 1200};
    stopAtEachMoment({"CutTheRope", "/CutTheRope", {
                          {"intro", tags, "", 200},
                          {"prompt", tags, "", 600},
                          {"drag", tags, drag(700, 148, 66, 460, 66, 6, 20), 714},
                          {"reaction", tags, drag(700, 148, 66, 460, 66, 20, 20), 760},
                      }});
}

TEST(ActivityStopWordBuilder, NothingOfItStaysOnScreenOrTakesTouches)
{
    // Its letter tiles (0..400 x 170..218). "Stop" during its learning
    // part and intro only skips to the question, so its intro is no moment
    // of its own.
    const Look tiles{0, 170, 400, 218, Rgb{224, 120, 24}, 40, 150};
    stopAtEachMoment({"WordBuilder", "/WordBuilder", {
                          {"prompt", tiles, "", 600},
                          {"drag", tiles, drag(860, 86, 194, 160, 114, 3, 6), 868},
                          {"reaction", tiles, drag(860, 86, 194, 160, 114, 6, 6) + tap(1040, 428, 184), 1060},
                      }});
}

TEST(ActivityStopLetterTracing, NothingOfItStaysOnScreenOrTakesTouches)
{
    // Its grey letter (170..310 x 36..236).
    const Look letter{170, 36, 310, 236, Rgb{176, 176, 184}, 12, 3000};
    stopAtEachMoment({"LetterTracing", "//LetterTracing", {
                          {"intro", letter, "", 150},
                          {"prompt", letter, "", 300},
                          {"drag", letter, drag(440, 190, 56, 190, 200, 20, 72), 482},
                          {"reaction", letter, drag(440, 190, 56, 190, 200, 72, 72), 600},
                      }});
}

TEST(ActivityStopQuiz, NothingOfItStaysOnScreenOrTakesTouches)
{
    // Its answer clouds (8..472 x 58..198), from the words of the top two
    // down, so that the tap after the stop lands on the bottom cloud's
    // word. No drag: its answers are tapped, the first on the top left
    // cloud's word.
    const Look clouds{8, 96, 472, 198, Rgb{250, 250, 250}, 10, 6000};
    stopAtEachMoment({"Quiz", "/Quiz", {
                          {"intro", clouds, "", 300},
                          {"prompt", clouds, "", 500},
                          {"reaction", clouds, tap(575, 108, 96), 590},
                      }});
}

TEST(ActivityStopMarksman, NothingOfItStaysOnScreenOrTakesTouches)
{
    // Its targets (400..456 x 60..260).
    const Look targets{400, 60, 456, 260, Rgb{220, 40, 40}, 20, 1000};
    stopAtEachMoment({"Marksman", "//Marksman", {
                          {"intro", targets, "", 200},
                          {"prompt", targets, "", 300},
                          {"drag", targets, drag(360, 60, 95, 4, 95, 6, 14), 374},
                          {"reaction", targets, drag(360, 60, 95, 4, 95, 14, 14), 400},
                      }});
}

TEST(ActivityStopShakeAndDrag, NothingOfItStaysOnScreenOrTakesTouches)
{
    // Its box "Shake me!" (the hint panel's navy, 130..350 x 160..225);
    // then its sentence (ink, 40..440 x 66..106) and "cat" turned right
    // (green, in the gap 248..290 x 66..84). "Stop" during its learning part
    // only skips that part, so its intro is no moment of its own; during its
    // reaction to the right answer "Stop" is hidden and the activity ends by
    // itself.
    const Look hint{130, 160, 350, 225, Rgb{38, 46, 110}, 30, 5000};
    const Look sentence{40, 66, 440, 106, Rgb{32, 32, 32}, 12, 200};
    const Look right{248, 66, 290, 84, Rgb{32, 160, 32}, 40, 50};
    const std::string dropped = "330 shake\n";
    stopAtEachMoment({"ShakeAndDrag", "//Shake", {
                          {"hint", hint, "", 400},
                          {"drag", sentence, dropped + drag(560, 235, 136, 268, 78, 3, 5), 568},
                          {"reaction", right, dropped + drag(560, 235, 136, 268, 78, 5, 5) + tap(730, 240, 230), 0, 900},
                      }});
}

} // namespace
} // namespace activity_stop_run_test

#endif // STORYBOOK_MODULE

// Memory over long runs. The UI acceptance module in the host for 300,
// 3,000 and 30,000 frames: its peak may grow by 5% at most. The book's: the
// title in the host on the real driver, on a title folder without logos,
// looping a tour through book pages, a world game and an activity by touches
// alone (Page1, Page2, the climb from Page2's box, Page3, the cut-the-rope
// activity opened from the book HUD's table of contents and left by its
// "Stop", back to Page3 and, through the table of contents again, to Page1),
// for 3,000, 30,000 and 100,000 frames (or the lengths given); and a bare GL
// program on the same driver (the smoke module in the host) for 3,000
// frames. Each run is a process of its own; its peak resident size comes
// from getrusage of the child. The bare program and the book run three
// times for each length, one run after another, and each figure is their
// median.
// The figures are the book's peaks above the bare program's and how much the
// longest run's peak exceeds the one of the run before it; beside them, the
// bare program's own growth over those two lengths (one run each).
// Usage: host_memory_bench [--long-repeats N] [FRAMES...]   (default 3000
// 30000 100000; other arguments are ignored). --long-repeats sets how many
// times the book's runs longer than 3,000 frames go (default three; one in
// scripts/bench's default round, whose time they take most of).
#include "HostBenchSupport.h"
#include "host/HostRunSupport.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

const int kBareFrames = 3000;
// Runs of each kind; each figure is their median.
const int kRepeats = 3;
// Runs up to this length always go kRepeats times.
const int kShortRun = 3000;
// The tour's loop: its first touch comes once the book is up (by frame 400
// on a title without logos), each loop lasts kLoopFrames and ends on Page1
// with its arrows back.
const int kFirstLoop = 400;
const int kLoopFrames = 2700;
struct Touch {
    int frame; // from the loop's start
    int x, y;
};
const Touch kLoop[] = {
    {0, 392, 240},    // Page1's right arrow: Page2
    {260, 392, 240},  // Page2's right arrow opens its box
    {320, 150, 62},   // the box's first picture: the climb
    {630, 240, 200},  // the climber jumps; the game ends by itself on Page3
    {1200, 460, 20},  // Page3's compact HUD "^": the book HUD
    {1260, 90, 246},  // "Pages": the table of contents
    {1340, 165, 80},  // its second picture: the cut-the-rope activity
    {1700, 440, 32},  // the activity's "Stop": back to Page3
    {2100, 460, 20},  // "^" again
    {2160, 90, 246},  // "Pages"
    {2240, 90, 80},   // its first picture: Page1
};
// The table of contents of the tour's title copy: its first two pictures
// open Page1 and the cut-the-rope spread.
const char* const kTocMap = "&lt;1,0-1&gt;&lt;2,11-1&gt;";
const double kAboveBareTargetMiB = 16.0;
// The peak of the longest run against the run before it (100,000 frames
// against 30,000 in the full bench).
const double kGrowthTarget = 1.01;
const std::vector<int> kAcceptanceRuns = {300, 3000, 30000};
const double kAcceptanceGrowthTarget = 1.05;

// Peak resident size of one host run in KiB, or -1 when the run failed.
long PeakOfRun(const std::vector<std::string>& args, double& seconds)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(HOST_EXE));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        hostbench::silenceOutput();
        execv(HOST_EXE, argv.data());
        _exit(127);
    }
    if (child < 0)
        return -1;
    int status = 0;
    struct rusage usage = {};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return usage.ru_maxrss;
}

// Peak resident sizes in KiB of host runs, one for each argument list,
// sorted; empty when a run failed. The runs go one after the other: runs at
// the same time change the driver's peak (its rendering threads fall behind
// and hold more frames' work).
std::vector<long> PeaksOfRuns(const std::vector<std::vector<std::string>>& runs, double& seconds)
{
    std::vector<long> peaks;
    double total = 0;
    for (const std::vector<std::string>& args : runs) {
        const long peak = PeakOfRun(args, seconds);
        if (peak < 0)
            return {};
        peaks.push_back(peak);
        total += seconds;
    }
    seconds = total;
    std::sort(peaks.begin(), peaks.end());
    return peaks;
}

// The tour's input: its loop again and again until frames.
std::string writeTour(const std::string& folder, int frames)
{
    const std::string path = folder + "/tour.txt";
    std::ofstream out(path);
    for (int start = kFirstLoop; start + kLoop[0].frame + 3 <= frames; start += kLoopFrames)
        for (const Touch& touch : kLoop) {
            const int f = start + touch.frame;
            if (f + 3 > frames)
                break;
            out << f << " touch down " << touch.x << ' ' << touch.y << '\n'
                << f + 3 << " touch up " << touch.x << ' ' << touch.y << '\n';
        }
    return path;
}

// A title copy for the tour: the sample's, with the tour's table of
// contents in place of the book's; empty when its config.xml has no map of
// the table of contents to replace.
std::string tourTitle()
{
    hostrun::TitleCopy copy;
    copy.config["Book.Sample.SpreadTocMapTable"] = kTocMap;
    const std::string title = hostrun::linkedSampleTitle(copy);
    if (hostrun::readText(title + "/Data/config.xml").find(kTocMap) == std::string::npos)
        return "";
    return title;
}

} // namespace

int main(int argc, char** argv)
{
    if (hostbench::filteredOut(argc, argv, "HostMemory"))
        return 0;
    std::vector<int> runs;
    int longRepeats = kRepeats;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--long-repeats" && i + 1 < argc)
            longRepeats = std::max(1, atoi(argv[++i]));
        else if (argv[i][0] != '-') // benchmark-library flags passed to every program are ignored
            runs.push_back(atoi(argv[i]));
    }
    if (runs.empty())
        runs = {3000, 30000, 100000};

    // The driver keeps the shaders it compiles in a cache in the home
    // folder, across processes. A run that finds its shaders there does not
    // compile them and peaks a few MiB lower (the book's tour about 4), so
    // the figures would hang on what ran on the machine before: a book whose
    // shaders were new against a bare program whose were cached measured
    // 17.5 MiB above it, 13.8 with both cached. Every run here compiles its
    // own.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    const std::string scratch = hostrun::makeTempDir();
    double seconds = 0;
    // The driver's own peak moves by a few MiB from run to run, and the
    // book's by a few hundred KiB: each figure is the median of three runs.
    std::vector<std::vector<std::string>> bareRuns;
    for (int r = 0; r < kRepeats; ++r)
        bareRuns.push_back({SMOKE_MODULE, "--frames", std::to_string(kBareFrames), "--out",
                            scratch + "/bare" + std::to_string(r), "--quiet"});
    const std::vector<long> bares = PeaksOfRuns(bareRuns, seconds);
    if (bares.empty()) {
        fprintf(stderr, "host_memory_bench: the bare GL run failed\n");
        return 1;
    }
    const long bare = bares[1];
    printf("bare GL program (smoke module) %6d frames: peak RSS %7.1f MiB (median of %.1f, %.1f, %.1f)\n",
           kBareFrames, bare / 1024.0, bares[0] / 1024.0, bares[1] / 1024.0, bares[2] / 1024.0);
    fflush(stdout);

    std::vector<long> acceptance;
    for (int frames : kAcceptanceRuns) {
        const long peak = PeakOfRun({XUI_ACCEPTANCE_MODULE, "--title", SB_SAMPLE_DIR, "--frames",
                                     std::to_string(frames), "--out", scratch + "/acceptance", "--quiet"},
                                    seconds);
        if (peak < 0) {
            fprintf(stderr, "host_memory_bench: the acceptance module's run of %d frames failed\n", frames);
            return 1;
        }
        acceptance.push_back(peak);
        printf("UI acceptance module %6d frames: peak RSS %7.1f MiB (%.1f s)\n", frames, peak / 1024.0, seconds);
        fflush(stdout);
    }
    double worst = 0;
    for (long peak : acceptance)
        worst = std::max(worst, double(peak) / double(acceptance.front()));

    std::vector<double> above;
    std::vector<long> bookPeaks;
    for (size_t i = 0; i < runs.size(); ++i) {
        const int frames = runs[i];
        // Each run has a title folder of its own and writes its scene
        // caches there, as the title's first start does.
        const std::string tour = writeTour(scratch, frames);
        std::vector<std::vector<std::string>> bookRuns;
        const int repeats = frames > kShortRun ? longRepeats : kRepeats;
        for (int r = 0; r < repeats; ++r) {
            const std::string title = tourTitle();
            if (title.empty()) {
                fprintf(stderr, "host_memory_bench: the sample's config.xml has no SpreadTocMapTable\n");
                return 1;
            }
            bookRuns.push_back({STORYBOOK_MODULE, "--title", title, "--frames",
                                std::to_string(frames), "--out",
                                scratch + "/book" + std::to_string(i) + "-" + std::to_string(r), "--input", tour,
                                "--quiet"});
        }
        const std::vector<long> peaks = PeaksOfRuns(bookRuns, seconds);
        if (peaks.empty()) {
            fprintf(stderr, "host_memory_bench: the book's runs of %d frames failed\n", frames);
            return 1;
        }
        const long peak = peaks[peaks.size() / 2];
        bookPeaks.push_back(peak);
        above.push_back((peak - bare) / 1024.0);
        std::string each;
        for (long p : peaks) {
            char mib[32];
            snprintf(mib, sizeof mib, "%s%.1f", each.empty() ? "" : ", ", p / 1024.0);
            each += mib;
        }
        printf("book, looping tour %6d frames: peak RSS %7.1f MiB (median of %s), %6.2f MiB above bare GL (%.1f s "
               "for the %zu)\n",
               frames, peak / 1024.0, each.c_str(), above.back(), seconds, peaks.size());
        fflush(stdout);
    }

    // The driver's own growth over the same two lengths: the bare program
    // once at each, so that the book's growth line can be read against it.
    if (runs.size() > 1) {
        std::vector<long> barePeaks;
        for (size_t i = runs.size() - 2; i < runs.size(); ++i) {
            barePeaks.push_back(PeakOfRun({SMOKE_MODULE, "--frames", std::to_string(runs[i]), "--out",
                                           scratch + "/bare-long", "--quiet"},
                                          seconds));
            if (barePeaks.back() < 0) {
                fprintf(stderr, "host_memory_bench: the bare GL run of %d frames failed\n", runs[i]);
                return 1;
            }
        }
        printf("bare GL program %d vs %d frames: peak RSS %.1f vs %.1f MiB, %.3fx (the driver alone; one run "
               "each)\n",
               runs.back(), runs[runs.size() - 2], barePeaks[1] / 1024.0, barePeaks[0] / 1024.0,
               double(barePeaks[1]) / double(barePeaks[0]));
        fflush(stdout);
    }

    printf("RESULT %-52s %7.3fx  (target <= %.2f) %s\n", "UI acceptance peak RSS, long runs vs 300 frames", worst,
           kAcceptanceGrowthTarget, hostbench::verdict(worst <= kAcceptanceGrowthTarget));
    printf("RESULT %-52s %7.2f MiB  (target <= %.0f) %s\n", "book peak RSS above bare GL, longest run", above.back(),
           kAboveBareTargetMiB, hostbench::verdict(above.back() <= kAboveBareTargetMiB));
    if (bookPeaks.size() > 1 && bookPeaks[bookPeaks.size() - 2] > 0) {
        const double growth = double(bookPeaks.back()) / double(bookPeaks[bookPeaks.size() - 2]);
        const std::string label = "book peak RSS, " + std::to_string(runs.back()) + " vs " +
                                  std::to_string(runs[runs.size() - 2]) + " frames";
        printf("RESULT %-52s %7.3fx  (target <= %.2f) %s\n", label.c_str(), growth, kGrowthTarget,
               hostbench::verdict(growth <= kGrowthTarget));
    }
    return 0;
}

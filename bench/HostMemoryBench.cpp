// Memory over long runs. The UI acceptance module in the host for 300,
// 3,000 and 30,000 frames: its peak may grow by 5% at most. The book's: the title in the host on the real
// driver, on a title folder without logos, turning between the first two
// pages of the sample's first spread with the compact HUD's arrows (one turn
// every five seconds after the book is up), for 3,000, 30,000 and 100,000
// frames (or the lengths given);
// and a bare GL program on the same driver (the smoke module in the host) for
// 3,000 frames. Each run is a process of its own; its peak resident size
// comes from getrusage of the child. The bare program and the book run three
// times for each length, one run after another, and each figure is their
// median.
// The figures are the book's peaks above the bare program's and how much the
// longest run's peak exceeds the one of the run before it.
// Usage: host_memory_bench [FRAMES...]   (default 3000 30000 100000; other
// arguments are ignored)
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
// The compact HUD's arrows; the book is up by frame 900 however long the
// boot took.
const int kFirstTurn = 990;
const int kTurnEvery = 300;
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

// Page1 -> Page2 with the right arrow, back with the left one, until frames.
std::string writeTurns(const std::string& folder, int frames)
{
    const std::string path = folder + "/turns.txt";
    std::ofstream out(path);
    bool right = true;
    for (int f = kFirstTurn; f + 3 <= frames; f += kTurnEvery, right = !right) {
        const int x = right ? 392 : 88;
        out << f << " touch down " << x << " 240\n" << f + 3 << " touch up " << x << " 240\n";
    }
    return path;
}



} // namespace

int main(int argc, char** argv)
{
    if (hostbench::filteredOut(argc, argv, "HostMemory"))
        return 0;
    std::vector<int> runs;
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] != '-') // benchmark-library flags passed to every program are ignored
            runs.push_back(atoi(argv[i]));
    if (runs.empty())
        runs = {3000, 30000, 100000};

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
        const std::string turns = writeTurns(scratch, frames);
        std::vector<std::vector<std::string>> bookRuns;
        for (int r = 0; r < kRepeats; ++r)
            bookRuns.push_back({STORYBOOK_MODULE, "--title", hostrun::linkedSampleTitle(), "--frames",
                                std::to_string(frames), "--out",
                                scratch + "/book" + std::to_string(i) + "-" + std::to_string(r), "--input", turns,
                                "--quiet"});
        const std::vector<long> peaks = PeaksOfRuns(bookRuns, seconds);
        if (peaks.empty()) {
            fprintf(stderr, "host_memory_bench: the book's runs of %d frames failed\n", frames);
            return 1;
        }
        const long peak = peaks[1];
        bookPeaks.push_back(peak);
        above.push_back((peak - bare) / 1024.0);
        printf("book, page turns %6d frames: peak RSS %7.1f MiB (median of %.1f, %.1f, %.1f), %6.2f MiB above bare "
               "GL (%.1f s for the three)\n",
               frames, peak / 1024.0, peaks[0] / 1024.0, peaks[1] / 1024.0, peaks[2] / 1024.0, above.back(),
               seconds);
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

// The world games as the title runs them, in processes of their own with GL
// and EGL replaced by a stand-in that draws nothing (glstub/), so that the
// time is the engine's own.
// - Engine CPU per game frame: the climb and the jungle rush, each on a
//   title copy started on the game's page with its input script; the game's
//   frames run from the frame after its last texture load to the frame before
//   its outro's curtain loads (both read from the title's trace in a first
//   run). The thread's CPU time over them, read once at each end, divided by
//   their number is one run's mean; the figure is the median of the runs'.
// - Page turns on the real driver: the turn into the climb (the picture of
//   Page2's box) and one book page turn (Page1's right arrow), each from
//   the touch to the destination's first whole frame (the last frame of the
//   first run of changing pictures after its page line: the curtain opened,
//   the page slid in), frame by frame by kind, read from the trace lines
//   each frame wrote and from the saved frames (a frame whose picture is the
//   one before it animated nothing): texture loads, the other steps (page,
//   scene, script and event lines; among them the loading page's steps and
//   the transition queue's, one a frame each), frames that animate, frames
//   that wait for the loading page's navigation timer (100 ms: the 16 ms
//   frames make it fire in the seventh frame after the step that starts it)
//   and frames in which nothing loads, steps or animates (the goal is none).
// Usage: host_game_bench [--rounds N]   (other arguments are ignored)
// Instructions of the climb's frames, independent of the machine's load:
//   LD_LIBRARY_PATH=<build>/bench/glstub valgrind --tool=callgrind
//     host_game_bench --child /tmp/game.txt 0 100 700
// writes a profile of frames 100 to 700 alone ("game frames"); the counted
// figures run `--count FILE GAME FROM TO TITLE MODULE INPUT` in the count
// folder of InstructionCount.h.
#include "Host.h"
#include "HostBenchSupport.h"
#include "host/HostRunSupport.h"

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

const double kGameFrameInstructions = 100000;
const double kHeaviestFrameInstructions = 1000000;

struct Run {
    const char* name;
    const char* book;   // empty: the sample's own book
    const char* spread; // the spread the copy starts on; empty: the book's first
    int page;
    const char* input;  // under sample/input
    int frames;
};

const Run kRuns[] = {
    {"climb", "", "Spread2", 1, "climb.txt", 900},
    {"jungle rush", "Games", "Jungle", 1, "jungle.txt", 1400},
};
const int kGames = int(sizeof kRuns / sizeof kRuns[0]);

// A page turn on a title copy that starts on Page1: the touches that lead to
// it, the last of which is the turn's touch.
struct Turn {
    const char* name;
    const char* input; // the touches, one input line each
    int touch;         // the frame of the turn's touch
    const char* destination; // the page line of where it goes
    int frames;
};

const Turn kTurns[] = {
    {"into the climb",
     "400 touch down 392 240\n403 touch up 392 240\n660 touch down 392 240\n663 touch up 392 240\n"
     "720 touch down 150 62\n723 touch up 150 62\n",
     720, "QzEngine: page Spread2/Game", 900},
    {"Page1 to Page2", "400 touch down 392 240\n403 touch up 392 240\n", 400, "QzEngine: page Spread1/Page2", 560},
};
const int kTurnCount = int(sizeof kTurns / sizeof kTurns[0]);
// Frames after the picture last changed that show the destination whole.
const int kStillFrames = 30;

int64_t threadCpuNs()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// A title copy started on the game's page.
std::string gameTitle(const Run& run)
{
    hostrun::TitleCopy copy;
    copy.book = run.book;
    copy.startSpread = run.spread;
    copy.startPage = run.page;
    return hostrun::linkedSampleTitle(copy);
}

std::string gameInput(const Run& run) { return std::string(SB_SAMPLE_DIR) + "/input/" + run.input; }

// A game's run on that title, with that module and input (a counted run is
// given copies of them).
host::HostOptions runOptions(const Run& run, const std::string& title, const std::string& module,
                             const std::string& input)
{
    host::HostOptions options;
    options.module = module;
    options.title = title;
    options.out = title + "/out";
    options.player = title + "/players";
    options.frames = run.frames;
    options.input = input;
    options.quiet = true;
    return options;
}

host::HostOptions runOptions(const Run& run)
{
    return runOptions(run, gameTitle(run), STORYBOOK_MODULE, gameInput(run));
}

host::HostOptions turnOptions(const Turn& turn)
{
    const std::string title = hostrun::linkedSampleTitle();
    host::HostOptions options;
    options.module = STORYBOOK_MODULE;
    options.title = title;
    options.out = title + "/out";
    options.player = title + "/players";
    options.frames = turn.frames;
    options.input = title + "/turn.txt";
    std::ofstream(options.input) << turn.input;
    for (int f = turn.touch - 1; f <= turn.frames; ++f)
        options.shots.insert(f);
    options.quiet = true;
    return options;
}

// A run that marks its frames: how far the trace log had come after each
// frame, one a line, and the log beside it (file + ".log"). Reading the log's
// length is a system call a frame, so the timed runs do without it. A page
// turn's run (turn) also writes, after the marks, one line for each saved
// frame from the one before the touch: 1 when its picture differs from the
// frame before it, 0 when it is the same.
int childMarks(const std::string& file, int index, bool turn = false)
{
    host::HostOptions options = turn ? turnOptions(kTurns[index]) : runOptions(kRuns[index]);
    std::vector<long long> logged(size_t(options.frames) + 1, 0);
    options.afterFrame = [&](int frame) {
        fflush(stdout);
        logged[size_t(frame)] = lseek(STDOUT_FILENO, 0, SEEK_CUR);
    };
    const int status = host::RunHost(options);
    std::ofstream lines(file);
    for (int f = 1; f <= options.frames; ++f)
        lines << logged[size_t(f)] << '\n';
    if (turn) {
        std::string before;
        for (int f : options.shots) {
            char name[32];
            snprintf(name, sizeof name, "/frame-%05d.png", f);
            hostrun::Image image;
            const bool read = hostrun::readPng(options.out + name, image);
            const std::string picture(image.rgba.begin(), image.rgba.end());
            if (f >= kTurns[index].touch)
                lines << "changed " << f << ' ' << (read && picture != before ? 1 : 0) << '\n';
            before = picture;
        }
    }
    std::ifstream log(options.out + "/" + host::kTraceLogName, std::ios::binary);
    std::ofstream(file + ".log", std::ios::binary) << log.rdbuf();
    return status;
}

// A timed run: the thread's CPU time in ns from the end of frame from - 1
// to the end of frame to. Counting (under callgrind, from
// InstructionCount.h) it is given the title, module and input, stops there
// and each frame is a dump of its own ("frame N").
int childTime(const std::string& file, int from, int to, host::HostOptions options, bool counting = false)
{
    if (counting)
        options.frames = to;
    int64_t start = 0, end = 0;
    // The marks' names are made before the run, so that a frame's count is
    // the title's alone.
    const std::vector<std::string> marks = counting ? instr::FrameMarks(from, to) : std::vector<std::string>{};
    options.afterFrame = [&](int frame) {
        if (frame == from - 1) {
            CALLGRIND_START_INSTRUMENTATION;
            CALLGRIND_ZERO_STATS;
            if (!counting)
                start = threadCpuNs();
        } else if (counting && frame >= from && frame <= to) {
            CALLGRIND_DUMP_STATS_AT(marks[size_t(frame - from)].c_str());
        } else if (frame == to) {
            end = threadCpuNs();
            CALLGRIND_DUMP_STATS_AT("game frames");
        }
    };
    const int status = host::RunHost(options);
    std::ofstream(file) << end - start << '\n';
    return status;
}

// Runs this program again as a child with those arguments; the text of its
// output file (and of file + ".log", when it wrote one), empty when it
// failed.
std::string runChild(const char* self, std::vector<std::string> args, std::string* log = nullptr,
                     bool stubbed = true)
{
    char pattern[] = "/tmp/host_game_bench_XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd < 0)
        return "";
    close(fd);
    args.insert(args.begin() + 1, pattern);
    const pid_t child = fork();
    if (child == 0) {
        if (stubbed)
            setenv("LD_LIBRARY_PATH", GL_STUB_DIR, 1);
        hostbench::silenceOutput();
        std::vector<char*> argv{const_cast<char*>(self)};
        for (std::string& arg : args)
            argv.push_back(&arg[0]);
        argv.push_back(nullptr);
        execv(self, argv.data());
        _exit(127);
    }
    int status = 0;
    const bool ok = child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    std::string text = read(pattern);
    if (log)
        *log = read(std::string(pattern) + ".log");
    unlink(pattern);
    unlink((std::string(pattern) + ".log").c_str());
    return ok ? text : "";
}

// A game's frames from..to counted under callgrind, on a new title copy in
// the count folder; no dumps when the run failed.
std::vector<instr::Dump> countGame(int index, int from, int to)
{
    instr::CountFolder folder;
    const std::string module = folder.placeBuild(STORYBOOK_MODULE), stub = folder.placeBuild(GL_STUB_DIR);
    const std::string title = folder.place(gameTitle(kRuns[index]), "title");
    const std::string input = folder.place(gameInput(kRuns[index]), "input.txt");
    if (!folder.ready() || module.empty() || stub.empty() || title.empty() || input.empty())
        return {};
    return folder.count({"--count", "/dev/null", std::to_string(index), std::to_string(from), std::to_string(to),
                         title, module, input},
                        {"LD_LIBRARY_PATH=" + stub});
}

// The trace lines each frame wrote (frame 0 holds none), from a marking run;
// empty when it failed.
std::vector<std::vector<std::string>> markedFrames(const char* self, int index, std::vector<int>* changed = nullptr)
{
    std::string log;
    const std::string marks =
        runChild(self, {changed ? "--turn-marks" : "--marks", std::to_string(index)}, &log, !changed);
    if (marks.empty())
        return {};
    std::vector<std::vector<std::string>> frames(1);
    std::istringstream in(marks);
    if (changed) {
        std::istringstream pictures(marks.substr(std::min(marks.size(), marks.find("changed"))));
        std::string word;
        int frame, change;
        while (pictures >> word >> frame >> change) {
            if (frame >= int(changed->size()))
                changed->resize(size_t(frame) + 1, 0);
            (*changed)[size_t(frame)] = change;
        }
    }
    long long logged, from = 0;
    while (in >> logged) {
        const long long begin = std::min<long long>(from, (long long)log.size());
        const long long end = std::min<long long>(std::max(logged, begin), (long long)log.size());
        std::istringstream text(log.substr(size_t(begin), size_t(end - begin)));
        frames.emplace_back();
        for (std::string line; std::getline(text, line);)
            frames.back().push_back(line);
        from = logged;
    }
    return frames;
}

bool wrote(const std::vector<std::string>& lines, const std::string& text)
{
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

// A game's frames in a marked run: from the frame after the last texture
// load of the game's own files to the frame before the outro's curtain
// loads, after `after`; false when they are not there.
bool gameFrames(const std::vector<std::vector<std::string>>& frames, int after, int& from, int& to)
{
    from = to = -1;
    for (int f = after + 1; f < int(frames.size()) && to < 0; ++f) {
        const std::vector<std::string>& lines = frames[size_t(f)];
        if (wrote(lines, "Load Texture Data/") && wrote(lines, "/MiniGames/"))
            from = f + 1;
        else if (from > 0 && wrote(lines, "Load Texture Data/UI/Images/curtain.png"))
            to = f - 1;
    }
    return from > 0 && to >= from;
}

// A page turn's frames by kind, from the touch to the destination's first
// whole frame: the last frame of the first run of frames whose picture
// changes after the frame that wrote the destination's page line (the
// curtain opened, the page slid in). False when the run does not show it.
struct TurnFrames {
    int first = 0, whole = 0;
    int textures = 0; // a texture loaded
    int steps = 0;    // other trace lines: page, scene, script and event steps
    int loadingSteps = 0;    // of them, the loading page's steps, one a frame
    int transitionSteps = 0; // of them, the transition queue's steps, one a frame
    int animates = 0; // no trace line, the picture changed
    int timerWaits = 0; // none of these while the loading page's navigation timer runs
    int idle = 0;     // nothing loads, steps or animates
    std::string idleFrames;
};

// The lines with which the loading page starts its navigation timer and
// with which the timer fires.
const char kTimerStarted[] = "ISAutoNavigateScene: loading step 7 done";
const char kTimerFired[] = "ISAutoNavigateScene: the navigation timer fired";

bool turnFrames(const std::vector<std::vector<std::string>>& frames, const std::vector<int>& changed,
                const Turn& turn, TurnFrames& out)
{
    const int count = int(std::min(frames.size(), changed.size()));
    int arrived = -1;
    for (int f = turn.touch; f < count && arrived < 0; ++f)
        if (wrote(frames[size_t(f)], turn.destination))
            arrived = f;
    if (arrived < 0)
        return false;
    int f = arrived + 1;
    while (f < count && !changed[size_t(f)])
        ++f;
    while (f + 1 < count && changed[size_t(f + 1)])
        ++f;
    if (f >= count || !changed[size_t(f)] || f + kStillFrames >= count)
        return false;
    out.first = turn.touch;
    out.whole = f;
    bool timerRuns = false;
    for (int g = turn.touch; g <= f; ++g) {
        std::vector<std::string> lines;
        for (const std::string& line : frames[size_t(g)])
            if (line.find("Current hit") == std::string::npos) // the touch's hit test, not a step
                lines.push_back(line);
        if (wrote(lines, "Load Texture")) {
            ++out.textures;
        } else if (!lines.empty()) {
            ++out.steps;
            if (wrote(lines, "ISAutoNavigateScene: "))
                ++out.loadingSteps;
            else if (wrote(lines, "ISVisualTransActionScene: "))
                ++out.transitionSteps;
        } else if (changed[size_t(g)]) {
            ++out.animates;
        } else if (timerRuns) {
            ++out.timerWaits;
        } else {
            ++out.idle;
            out.idleFrames += (out.idleFrames.empty() ? "" : ",") + std::to_string(g);
        }
        if (wrote(lines, kTimerFired))
            timerRuns = false;
        else if (wrote(lines, kTimerStarted))
            timerRuns = true;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--marks")
        return childMarks(argv[2], atoi(argv[3]));
    if (argc == 4 && std::string(argv[1]) == "--turn-marks")
        return childMarks(argv[2], atoi(argv[3]), true);
    if (argc == 6 && std::string(argv[1]) == "--child")
        return childTime(argv[2], atoi(argv[4]), atoi(argv[5]), runOptions(kRuns[atoi(argv[3])]));
    if (argc == 9 && std::string(argv[1]) == "--count") {
        hostbench::fixClockOfDay();
        return childTime(argv[2], atoi(argv[4]), atoi(argv[5]),
                         runOptions(kRuns[atoi(argv[3])], argv[6], argv[7], argv[8]), true);
    }
    if (hostbench::filteredOut(argc, argv, "HostGame"))
        return 0;
    int rounds = 3;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--rounds")
            rounds = std::max(1, atoi(argv[i + 1]));
    const char* self = "/proc/self/exe";
    std::vector<std::string> results;

    for (int g = 0; g < kGames; ++g) {
        const Run& game = kRuns[g];
        int from, to;
        if (!gameFrames(markedFrames(self, g), 0, from, to)) {
            fprintf(stderr, "host_game_bench: the %s's frames were not found in its trace\n", game.name);
            return 1;
        }
        std::vector<double> means;
        for (int round = 0; round < rounds; ++round) {
            const std::string ns =
                runChild(self, {"--child", std::to_string(g), std::to_string(from), std::to_string(to)});
            if (ns.empty()) {
                fprintf(stderr, "host_game_bench: the %s's run failed\n", game.name);
                return 1;
            }
            means.push_back(atof(ns.c_str()) / 1000.0 / double(to - from + 1));
        }
        std::sort(means.begin(), means.end());
        const double mean = means[means.size() / 2];
        printf("%s: engine CPU per game frame (GL stubbed, frames %d-%d of a run started on its page, the thread's "
               "CPU time over them): mean of one run %.1f us (the median of %zu runs, from %.1f to %.1f us)\n",
               game.name, from, to, mean, means.size(), means.front(), means.back());
        fflush(stdout);
        // The figures with a target are instructions under callgrind, the
        // same on any machine; the microseconds are this machine's.
        char timed[96];
        snprintf(timed, sizeof timed, "engine CPU a frame %.1f us, median of %zu runs, reported", mean, means.size());
        const std::string name = std::string(game.name);
        const instr::Frames counted = instr::HaveValgrind()
                                          ? instr::SummarizeFrames(countGame(g, from, to),
                                                                   [&](int f) { return f >= from && f <= to; })
                                          : instr::Frames{};
        char line[400];
        if (counted.count != size_t(to - from + 1)) {
            snprintf(line, sizeof line, "RESULT %-52s     ---     (target <= %.0f; %s) %s",
                     ("game frame, instructions, mean, " + name).c_str(), kGameFrameInstructions, timed,
                     instr::HaveValgrind() ? instr::CountFailure("the counting run failed").c_str()
                                           : "NOT MET: valgrind is not installed");
            results.push_back(line);
            continue;
        }
        printf("%s: frames %d-%d under callgrind (GL stubbed): mean %.0f, median %.0f, heaviest %.0f instructions "
               "(frame %d)\n",
               game.name, from, to, counted.mean, counted.median, counted.heaviest, counted.heaviestFrame);
        snprintf(line, sizeof line, "RESULT %-52s %9.0f  (target <= %.0f; %s) %s",
                 ("game frame, instructions, mean, " + name).c_str(), counted.mean, kGameFrameInstructions, timed,
                 hostbench::verdict(counted.mean <= kGameFrameInstructions));
        results.push_back(line);
        snprintf(line, sizeof line, "RESULT %-52s %9.0f  (target <= %.0f; frame %d) %s",
                 ("game frame, instructions, heaviest, " + name).c_str(), counted.heaviest, kHeaviestFrameInstructions,
                 counted.heaviestFrame, hostbench::verdict(counted.heaviest <= kHeaviestFrameInstructions));
        results.push_back(line);
    }

    for (int t = 0; t < kTurnCount; ++t) {
        const Turn& turn = kTurns[t];
        std::vector<int> changed;
        TurnFrames kinds;
        if (!turnFrames(markedFrames(self, t, &changed), changed, turn, kinds)) {
            fprintf(stderr, "host_game_bench: the %s's destination was not found in its run\n", turn.name);
            return 1;
        }
        printf("page turn %s: frames %d-%d from the touch to the destination's first whole frame (real driver): %d texture "
               "loads, %d loading and event steps (%d of the loading page and %d of the transition queue, one a frame "
               "each), %d animating, %d waiting for the loading page's 100 ms navigation timer, %d in which nothing "
               "loads, steps or animates (%s)\n",
               turn.name, kinds.first, kinds.whole, kinds.textures, kinds.steps, kinds.loadingSteps,
               kinds.transitionSteps, kinds.animates, kinds.timerWaits, kinds.idle,
               kinds.idleFrames.empty() ? "none" : kinds.idleFrames.c_str());
        fflush(stdout);
        char line[400];
        snprintf(line, sizeof line,
                 "RESULT %-52s %7d idle  (target 0; %d frames: %d texture loads, %d steps, %d animating, %d waiting "
                 "for the loading page's timer) %s",
                 ("page turn idle frames, " + std::string(turn.name)).c_str(),
                 kinds.idle,
                 kinds.whole - kinds.first + 1, kinds.textures, kinds.steps, kinds.animates, kinds.timerWaits,
                 hostbench::verdict(kinds.idle == 0));
        results.push_back(line);
    }

    for (const std::string& line : results)
        printf("%s\n", line.c_str());
    return 0;
}

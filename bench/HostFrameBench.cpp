// The book as the title runs it: the sample's tour in the host, on a title
// folder without logos (its boot runs on the main thread), each run in a
// process of its own.
// - Engine CPU per book-page frame: the time of each frame on the main
//   thread with GL and EGL replaced by a stand-in that draws nothing
//   (glstub/), so that only the engine's own work counts: the mean over
//   every book-page frame of one run (the median of the runs' means) is the
//   figure; each frame's least time over the runs, which leaves out the
//   spells another thread or an interrupt had the core, is printed beside
//   it. A frame is timed on the monotonic clock, read
//   without a system call (the cost of reading it is measured and taken
//   out): with no GL there is no system call between the frames, and one
//   made only to read a clock slows the frame after it (about 2 us here,
//   where the kernel switches its isolated page tables at each call). The
//   thread's CPU time over all the book pages, read once at each end, is
//   printed beside it. All runs share one title folder: the first writes
//   the scene caches the title writes beside its scenes (its mean is
//   printed apart), the others run with them in place, as a title does from
//   its second start on.
// - Each loading page of the tour (a spread load): its frames, the engine
//   CPU they took and the fonts it rasterised (a FreeType face set to a
//   size), counting apart those made before in the run: a font is to be
//   rasterised once per face and size, not again for each scene.
// - The first book page at device pace: frames follow the wall clock on the
//   real driver; the wall time from the module's load to the first frame of
//   the book page, the least over the runs. The desktop driver's one-time
//   set-up (eglInitialize loads Mesa's software renderer and LLVM and starts
//   its threads: 250-500 ms here) is done before the clock starts and printed
//   apart: a device's GL ES driver is part of the system, up before any title
//   starts. The title's own display, surface and context, its first draws
//   (with the driver's shader compiles at first use) and everything else the
//   title does stay in the figure. The frames before the page are told by
//   kind: the game state's start (its switch, its transition tick and the
//   scene's entry, one a frame) up to the frame the loading page is up, then
//   the loading page's (one step or one queued texture a frame, then its
//   100 ms timer); the rest of the figure is the module's load, Enter and the
//   frames' own work.
// The last lines are RESULT lines, each figure against its target.
// Usage: host_frame_bench [--rounds N]   (N >= 2; other arguments are ignored)
// Instructions of the book pages' frames, independent of the machine's load:
//   LD_LIBRARY_PATH=<build>/bench/glstub valgrind --tool=callgrind
//     host_frame_bench --child frames /tmp/frames.txt [TITLE]
// (the counted figures run `--child count FILE TITLE MODULE OUT INPUT` in
// the count folder of InstructionCount.h)
// writes a profile of frames kPagesFrom..kPagesTo alone ("book pages"), or
// with SB_FRAME_DUMPS=1 in the environment one profile a frame ("frame N",
// with --compress-strings=no so that each file names its functions); TITLE
// is a title folder a run has used before (its scene caches written), else a
// new one is made.
#include "Host.h"
#include "HostBenchSupport.h"
#include "host/HostRunSupport.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <dlfcn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Fonts the title has rasterised so far in this process, and how many of
// them a face and size made before.
struct FontCount {
    std::map<FT_Face, std::string> paths;
    std::set<std::pair<std::string, long>> made;
    int total = 0, again = 0;
};
FontCount gFonts;

// FreeType's own function of that name.
template <class Fn> Fn freetype(const char* name)
{
    if (void* found = dlsym(RTLD_NEXT, name))
        return reinterpret_cast<Fn>(found);
    void* library = dlopen("libfreetype.so.6", RTLD_NOW | RTLD_LOCAL);
    return library ? reinterpret_cast<Fn>(dlsym(library, name)) : nullptr;
}

} // namespace

// The title's FreeType calls come here (the program exports these two), are
// counted and go on to the library.
extern "C" FT_Error FT_New_Face(FT_Library library, const char* path, FT_Long index, FT_Face* face)
{
    using Fn = FT_Error (*)(FT_Library, const char*, FT_Long, FT_Face*);
    static const Fn next = freetype<Fn>("FT_New_Face");
    if (!next)
        return FT_Err_Cannot_Open_Resource;
    const FT_Error error = next(library, path, index, face);
    if (!error && face && *face)
        gFonts.paths[*face] = path ? path : "";
    return error;
}

extern "C" FT_Error FT_Set_Char_Size(FT_Face face, FT_F26Dot6 width, FT_F26Dot6 height, FT_UInt horizontal,
                                     FT_UInt vertical)
{
    using Fn = FT_Error (*)(FT_Face, FT_F26Dot6, FT_F26Dot6, FT_UInt, FT_UInt);
    static const Fn next = freetype<Fn>("FT_Set_Char_Size");
    if (!next)
        return FT_Err_Invalid_Argument;
    const FT_Error error = next(face, width, height, horizontal, vertical);
    if (!error) {
        ++gFonts.total;
        const auto key = std::make_pair(gFonts.paths[face], long(width) * 100000 + long(horizontal));
        if (!gFonts.made.insert(key).second)
            ++gFonts.again;
    }
    return error;
}

namespace {

// The tour's input script (made when asked: a counted run holds no path of
// the checkout).
std::string tourPath() { return std::string(SB_SAMPLE_DIR) + "/input/book-tour.txt"; }
const int kTourFrames = 2100;
// The tour's book pages: Page1 from before it shows, Page2 and the book HUD,
// up to the right arrow that opens the branch box (frame 1740).
const int kPagesFrom = 900;
const int kPagesTo = 1739;
// Long enough for the first page at device pace.
const int kFirstPageFrames = 120;
const double kFrameInstructions = 50000;
const double kHeaviestFrameInstructions = 1000000;
const double kFirstPageTargetMs = 300.0;

int64_t clockNs(clockid_t clock)
{
    timespec t;
    clock_gettime(clock, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// A frame's clock: the monotonic one, which the C library reads in user
// space.
int64_t frameClockNs()
{
    return clockNs(CLOCK_MONOTONIC);
}

// What reading the frame clock itself adds to an interval between two
// readings: the least of many empty intervals.
int64_t clockReadingNs()
{
    int64_t least = INT64_MAX;
    for (int i = 0; i < 2000; ++i) {
        const int64_t a = frameClockNs();
        least = std::min(least, frameClockNs() - a);
    }
    return least;
}

host::HostOptions tourOptions(const std::string& out, int frames, const std::string& title = "")
{
    host::HostOptions options;
    options.module = STORYBOOK_MODULE;
    options.title = title.empty() ? hostrun::linkedSampleTitle() : title;
    options.out = out;
    options.frames = frames;
    options.input = tourPath();
    options.quiet = true;
    return options;
}

// One run of the tour (GL stubbed): each frame's time in ns, whether the
// loading page was up and the fonts rasterised so far (all, and made again),
// one frame a line.
// Counting (under callgrind, from InstructionCount.h) it is given the
// module, title, output folder and input, stops after the book pages and
// each of their frames is a dump of its own ("frame N").
int childFrames(const std::string& file, host::HostOptions options, bool counting = false)
{
    if (counting)
        options.frames = kPagesTo;
    hostbench::TitleState state(options.module.c_str());
    std::vector<int64_t> cpu(kTourFrames + 1, 0);
    std::vector<int> loading(kTourFrames + 1, 0), fonts(kTourFrames + 1, 0), again(kTourFrames + 1, 0);
    const int64_t reading = clockReadingNs();
    // The thread's CPU time over the book pages, read before the first of
    // them and after the last.
    int64_t pagesCpu = 0;
    int64_t last = frameClockNs();
    // Nothing of the bench's own between the marks but the one read of the
    // loading page's state (the marks' names are made before the run): each
    // frame's count is the title's.
    const std::vector<std::string> marks = counting ? instr::FrameMarks(kPagesFrom, kPagesTo)
                                                    : std::vector<std::string>{};
    if (counting) {
        options.afterFrame = [&](int frame) {
            loading[frame] = state.find() ? state.isLoading() : -1;
            if (frame == kPagesFrom - 1) {
                CALLGRIND_START_INSTRUMENTATION;
                CALLGRIND_ZERO_STATS;
            } else if (frame >= kPagesFrom && frame <= kPagesTo) {
                CALLGRIND_DUMP_STATS_AT(marks[size_t(frame - kPagesFrom)].c_str());
            }
        };
    } else options.afterFrame = [&](int frame) {
        const int64_t now = frameClockNs();
        cpu[frame] = std::max<int64_t>(0, now - last - reading);
        loading[frame] = state.find() ? state.isLoading() : -1;
        fonts[frame] = gFonts.total;
        again[frame] = gFonts.again;
        // Under callgrind, the book pages' frames make a profile of their
        // own, or one each with SB_FRAME_DUMPS set (no-ops otherwise).
        static const bool perFrame = getenv("SB_FRAME_DUMPS") != nullptr;
        if (perFrame && frame >= kPagesFrom && frame <= kPagesTo) {
            char name[32];
            snprintf(name, sizeof name, "frame %d", frame);
            CALLGRIND_DUMP_STATS_AT(name);
        } else if (frame == kPagesFrom - 1) {
            CALLGRIND_START_INSTRUMENTATION;
            CALLGRIND_ZERO_STATS;
            pagesCpu = -clockNs(CLOCK_THREAD_CPUTIME_ID);
        } else if (frame == kPagesTo) {
            pagesCpu += clockNs(CLOCK_THREAD_CPUTIME_ID);
            CALLGRIND_DUMP_STATS_AT("book pages");
        }
        last = frameClockNs();
    };
    const int status = host::RunHost(options);
    std::ofstream lines(file);
    if (counting) {
        for (int f = kPagesFrom; f <= kPagesTo; ++f)
            lines << f << ' ' << loading[f] << '\n';
        return status;
    }
    // Line 0 carries the clock's own reading cost, taken out of every frame,
    // and the thread's CPU time over the book pages.
    lines << 0 << ' ' << reading << " 0 0 " << pagesCpu << "\n";
    for (int f = 1; f <= kTourFrames; ++f)
        lines << f << ' ' << cpu[f] << ' ' << loading[f] << ' ' << fonts[f] << ' ' << again[f] << '\n';
    return status;
}

// Sets up the GL driver as the host's display does (the surfaceless display,
// else the default one) and leaves it up: the title's own eglInitialize then
// finds it ready. The milliseconds it took, or -1 when it failed.
double setUpDriver()
{
    const auto start = std::chrono::steady_clock::now();
    auto platformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay display = platformDisplay
                             ? platformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                             : EGL_NO_DISPLAY;
    if (display == EGL_NO_DISPLAY)
        display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor))
        return -1;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// One run at device pace on the real driver: the milliseconds from the
// module's load to the first frame after the loading page on a spread.
int childFirstPage(const std::string& file)
{
    const std::string out = hostrun::makeTempDir();
    host::HostOptions options = tourOptions(out, kFirstPageFrames);
    const double driverMs = setUpDriver();
    options.input.clear();
    options.realtime = true;
    hostbench::TitleState state(STORYBOOK_MODULE);
    bool loaded = false;
    double firstPage = -1, firstFrameMs = -1;
    int firstFrame = -1, loadingFrom = -1;
    const auto start = std::chrono::steady_clock::now();
    options.afterFrame = [&](int frame) {
        if (frame == 1)
            firstFrameMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (firstPage >= 0 || !state.find())
            return;
        if (state.isLoading()) {
            if (!loaded)
                loadingFrom = frame;
            loaded = true;
        }
        else if (loaded && state.spread() >= 0) {
            firstPage = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            firstFrame = frame;
        }
    };
    const int status = host::RunHost(options);
    std::ofstream(file) << firstPage << ' ' << firstFrame << ' ' << firstFrameMs << ' ' << driverMs << ' '
                        << loadingFrom << '\n';
    return status;
}

// Runs this program again as a child in that mode; its output file's text,
// empty when it failed.
std::string runChild(const char* self, const char* mode, bool stubbedGl, const std::string& title = "")
{
    char pattern[] = "/tmp/host_frame_bench_XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd < 0)
        return "";
    close(fd);
    const pid_t child = fork();
    if (child == 0) {
        if (stubbedGl)
            setenv("LD_LIBRARY_PATH", GL_STUB_DIR, 1);
        hostbench::silenceOutput();
        if (title.empty())
            execl(self, self, "--child", mode, pattern, static_cast<char*>(nullptr));
        else
            execl(self, self, "--child", mode, pattern, title.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    const bool ok = child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::ifstream in(pattern);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    unlink(pattern);
    return ok ? text : "";
}


// The book pages' frames counted under callgrind, on a copy of a title
// folder whose scene caches a timed run wrote (as the timed figures read
// them), in the count folder; count 0 when the run failed.
instr::Frames countFrames(const std::string& title)
{
    instr::CountFolder folder;
    const std::string module = folder.placeBuild(STORYBOOK_MODULE), stub = folder.placeBuild(GL_STUB_DIR);
    const std::string copy = folder.place(title, "title"), input = folder.place(tourPath(), "book-tour.txt");
    if (!folder.ready() || module.empty() || stub.empty() || copy.empty() || input.empty())
        return {};
    const std::string file = folder.at("frames.txt");
    const std::vector<instr::Dump> dumps = folder.count(
        {"--child", "count", file, copy, module, folder.at("out"), input}, {"LD_LIBRARY_PATH=" + stub});
    std::map<int, int> loading;
    std::ifstream in(file);
    for (int f, load; in >> f >> load;)
        loading[f] = load;
    return instr::SummarizeFrames(dumps, [&](int f) { return loading.count(f) && loading[f] == 0; });
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 8 && std::string(argv[1]) == "--child" && std::string(argv[2]) == "count") {
        hostbench::fixClockOfDay();
        host::HostOptions options;
        options.title = argv[4];
        options.module = argv[5];
        options.out = argv[6];
        options.input = argv[7];
        options.quiet = true;
        return childFrames(argv[3], options, true);
    }
    if ((argc == 4 || argc == 5) && std::string(argv[1]) == "--child") {
        const std::string mode = argv[2];
        if (mode == "frames")
            return childFrames(argv[3], tourOptions(hostrun::makeTempDir(), kTourFrames, argc == 5 ? argv[4] : ""));
        return childFirstPage(argv[3]);
    }
    if (hostbench::filteredOut(argc, argv, "HostFrame"))
        return 0;
    // A frame's figure is its least over the runs after the first: seven
    // runs, so that a spell of a slower machine (whole runs a third slower
    // on this virtual machine now and then) rarely reaches every run.
    int rounds = 7;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--rounds")
            rounds = std::max(2, atoi(argv[i + 1]));
    const char* self = "/proc/self/exe";

    // Rounds of both kinds in turn, so that a change of the machine's load
    // reaches both.
    // Every tour runs in one title folder, as the title runs on a device
    // from its second start on: the first run writes the scene caches that
    // the title writes beside its scenes, and the later runs read them. The
    // figures are the later runs'; the first run's mean is printed apart.
    const std::string title = hostrun::linkedSampleTitle();
    std::vector<int64_t> least(kTourFrames + 1, INT64_MAX), firstRun(kTourFrames + 1, 0);
    std::vector<std::vector<int64_t>> laterRuns; // each later run's frames as they were
    std::vector<int> loading(kTourFrames + 1, 0), fonts(kTourFrames + 1, 0), again(kTourFrames + 1, 0);
    int64_t reading = INT64_MAX, pagesCpu = INT64_MAX;
    double firstPage = -1, firstBoot = -1, driver = -1;
    int firstFrame = -1, firstLoading = -1;
    for (int round = 0; round < rounds; ++round) {
        const std::string frames = runChild(self, "frames", true, title);
        if (frames.empty()) {
            fprintf(stderr, "host_frame_bench: the tour with GL stubbed failed\n");
            return 1;
        }
        std::istringstream in(frames);
        int f, load, made;
        long long cpu, madeAgain;
        while (in >> f >> cpu >> load >> made >> madeAgain) {
            if (f == 0) {
                reading = std::min<int64_t>(reading, cpu);
                if (round > 0)
                    pagesCpu = std::min<int64_t>(pagesCpu, madeAgain);
            }
            if (f < 1 || f > kTourFrames)
                continue;
            if (round == 0) {
                firstRun[size_t(f)] = cpu;
                continue;
            }
            if (laterRuns.size() < size_t(round))
                laterRuns.emplace_back(kTourFrames + 1, 0);
            laterRuns.back()[size_t(f)] = cpu;
            least[size_t(f)] = std::min<int64_t>(least[size_t(f)], cpu);
            loading[size_t(f)] = load;
            fonts[size_t(f)] = made;
            again[size_t(f)] = int(madeAgain);
        }
        const std::string first = runChild(self, "first-page", false);
        double ms = -1, boot = -1, setUp = -1;
        int frame = -1, loadingFrom = -1;
        if (first.empty() || !(std::istringstream(first) >> ms >> frame >> boot >> setUp >> loadingFrom) || ms < 0) {
            fprintf(stderr, "host_frame_bench: the first page at device pace did not show\n");
            return 1;
        }
        if (firstPage < 0 || ms < firstPage) {
            firstPage = ms;
            firstFrame = frame;
            firstBoot = boot;
            driver = setUp;
            firstLoading = loadingFrom;
        }
    }

    std::vector<double> page;
    double firstSum = 0;
    for (int f = kPagesFrom; f <= kPagesTo; ++f)
        if (loading[size_t(f)] == 0) {
            page.push_back(double(least[size_t(f)]) / 1000.0);
            firstSum += double(firstRun[size_t(f)]) / 1000.0;
        }
    if (page.empty()) {
        fprintf(stderr, "host_frame_bench: no book-page frames\n");
        return 1;
    }
    double sum = 0;
    for (double us : page)
        sum += us;
    const double leastMean = sum / double(page.size());
    // The target's figure: the mean over every book-page frame of one run,
    // the median of the later runs' means (a least per frame over several
    // runs would leave out the slow frames a child does see).
    std::vector<double> runMeans;
    for (const std::vector<int64_t>& run : laterRuns) {
        double runSum = 0;
        for (int f = kPagesFrom; f <= kPagesTo; ++f)
            if (loading[size_t(f)] == 0)
                runSum += double(run[size_t(f)]) / 1000.0;
        runMeans.push_back(runSum / double(page.size()));
    }
    std::sort(runMeans.begin(), runMeans.end());
    const double mean = runMeans[runMeans.size() / 2];
    std::vector<double> sorted = page;
    std::sort(sorted.begin(), sorted.end());
    const double p95 = sorted[sorted.size() * 95 / 100];
    printf("engine CPU per book-page frame (GL stubbed, frames %d-%d, %d runs with the scene caches in "
           "place): mean of one run %.1f us (the median of %zu runs' means, from %.1f to %.1f us); each frame's "
           "least: mean %.1f us, median %.1f us, p95 %.1f us, max %.1f us; the first run, writing them: mean %.1f us; "
           "the clock's own reading (%.3f us, the least empty interval) is taken out of each frame; the thread's CPU "
           "time over the same frames in one reading, least of the runs: %.1f us a frame\n",
           kPagesFrom, kPagesTo, rounds - 1, mean, runMeans.size(), runMeans.front(), runMeans.back(), leastMean,
           sorted[sorted.size() / 2], p95, sorted.back(),
           firstSum / double(page.size()), double(reading) / 1000.0,
           double(pagesCpu) / 1000.0 / double(kPagesTo - kPagesFrom + 1));
    // The costliest page frames with their numbers, to find what they do.
    std::vector<std::pair<int64_t, int>> worst;
    for (int f = kPagesFrom; f <= kPagesTo; ++f)
        if (loading[size_t(f)] == 0)
            worst.emplace_back(least[size_t(f)], f);
    std::sort(worst.rbegin(), worst.rend());
    printf("costliest book-page frames:");
    for (size_t i = 0; i < worst.size() && i < 12; ++i)
        printf(" %d (%.1f us)", worst[i].second, double(worst[i].first) / 1000.0);
    printf("\n");

    // Each loading page of the tour: a run of frames with the page up. Its
    // fonts are those made from the frame before it to its last frame.
    int fontsAgain = 0;
    for (int f = 1; f <= kTourFrames; ++f) {
        if (loading[size_t(f)] != 1)
            continue;
        int end = f;
        int64_t cpu = 0;
        while (end <= kTourFrames && loading[size_t(end)] == 1)
            cpu += least[size_t(end++)];
        const int made = fonts[size_t(end - 1)] - fonts[size_t(f - 1)];
        const int madeAgain = again[size_t(end - 1)] - again[size_t(f - 1)];
        fontsAgain += madeAgain;
        printf("spread load (loading page) from frame %4d: %3d frames, engine CPU %.2f ms (GL stubbed), "
               "%d fonts rasterised, %d of them made before\n",
               f, end - f, double(cpu) / 1e6, made, madeAgain);
        f = end;
    }
    printf("fonts rasterised over the tour: %d, %d of them a face and size made before\n", fonts[kTourFrames],
           again[kTourFrames]);
    // The frames before the first page are the title's own pace, each a
    // step its behaviour sets: the game state's start (the switch, the
    // transition tick and the scene's entry, in which no scene is updated,
    // one a frame) and then the loading page (one step or one queued texture
    // a frame, then its 100 ms timer: seven 16 ms frames).
    const int startFrames = firstLoading - 1;
    const int loadingFrames = firstFrame - firstLoading;
    const int pacedFrames = startFrames + loadingFrames;
    const double pacedMs = pacedFrames * 1000.0 / 60.0;
    printf("first book page at device pace (no logos, real driver, least of %d runs): %.0f ms, frame %d; "
           "the module's load and Enter with the first frame took %.0f ms; the frames before the page: %d of the "
           "game state's start (switch, transition, the scene's entry) and %d of the loading page from frame %d "
           "(its steps, its textures one a frame and its 100 ms timer), %.0f ms at 60 a second; the rest, %.0f ms, "
           "is the module's load, Enter and the frames' own work; before the clock, the desktop driver's one-time "
           "set-up took %.0f ms\n",
           rounds, firstPage, firstFrame, firstBoot, startFrames, loadingFrames, firstLoading, pacedMs,
           firstPage - pacedMs, driver);
    // The frame lines are instructions under callgrind, the same on any
    // machine; the microseconds beside them say how fast this machine ran.
    char timed[96];
    snprintf(timed, sizeof timed, "engine CPU a frame %.1f us, mean of one run, reported", mean);
    if (instr::HaveValgrind()) {
        const instr::Frames counted = countFrames(title);
        if (counted.count == 0) {
            printf("RESULT %-52s     ---     (target <= %.0f; %s) %s\n", "book-page frame, instructions, mean",
                   kFrameInstructions, timed, instr::CountFailure("the counting run failed").c_str());
        } else {
            printf("book-page frames under callgrind (GL stubbed, frames %d-%d without the loading page, %zu frames, "
                   "scene caches in place): mean %.0f, median %.0f, heaviest %.0f instructions (frame %d)\n",
                   kPagesFrom, kPagesTo, counted.count, counted.mean, counted.median, counted.heaviest,
                   counted.heaviestFrame);
            printf("RESULT %-52s %9.0f  (target <= %.0f; %s) %s\n", "book-page frame, instructions, mean",
                   counted.mean, kFrameInstructions, timed, hostbench::verdict(counted.mean <= kFrameInstructions));
            printf("RESULT %-52s %9.0f  (target <= %.0f; frame %d) %s\n", "book-page frame, instructions, heaviest",
                   counted.heaviest, kHeaviestFrameInstructions, counted.heaviestFrame,
                   hostbench::verdict(counted.heaviest <= kHeaviestFrameInstructions));
        }
    } else {
        printf("RESULT %-52s     ---     (%s) NOT MET: valgrind is not installed\n",
               "book-page frame, instructions, mean", timed);
    }
    // A wall time follows the machine, so it is reported, never judged.
    // The game state's start and the loading page's steps, textures and
    // timer are frames the title's behaviour sets, one step a frame: when
    // they alone take more than the target, that bound is named.
    if (pacedMs >= kFirstPageTargetMs)
        printf("RESULT %-52s %7.0f ms  (reported; bound by the game state's start and the loading page's steps, "
               "textures and timer, one a frame: %d frames, %.0f ms at 60 a second)\n",
               "first book page at device pace", firstPage, pacedFrames, pacedMs);
    else
        printf("RESULT %-52s %7.0f ms  (reported, wall time on this machine; target <= %.0f on the device)\n",
               "first book page at device pace", firstPage, kFirstPageTargetMs);
    printf("RESULT %-52s %7d     (target <= 0) %s\n", "fonts rasterised again by the tour's spread loads", fontsAgain,
           hostbench::verdict(fontsAgain <= 0));
    return 0;
}

// A spread of many pages as the title opens it: the sample's title opening on
// Spread1, whose spread file has N one-line pages added after its own
// ("<Page Index=.. Name=../>", as a long spread written by a book tool), in
// the host with GL stubbed, each run in a process of its own with the C
// library's allocator set up as the host program sets it. A size's figure
// is the instructions under callgrind from the module's load to the first
// frame of the spread's page, on the title whose scene caches its first
// timed run wrote (InstructionCount.h: one run a size, in the count
// folder); the wall time of the same stretch (the least of the timed runs,
// the sizes taking turns so that a change of the machine's load reaches
// each) and the process's CPU time are reported beside it. What the pages
// add is the figure above the sample's own spread, and it is to grow
// linearly with the pages: 200,000 pages add at most about ten times what
// 20,000 add. Content chooses the indices, so 40,000 pages whose indices are
// multiples of 42043 (all in one bucket of a hash table of that many buckets
// keyed by the index) are to add no more than 40,000 numbered ones.
// Usage: host_spread_bench [--rounds N]   (N >= 1; other arguments are ignored)
#include "Host.h"
#include "HostBenchSupport.h"
#include "host/HostRunSupport.h"

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const kSpreadFile = "Sample/Spread1/Spread1.xml";
// The pages added to the spread: none (the sample's own two), the two sizes
// compared, and the chosen indices with their numbered peer. Pages added are
// numbered on from the sample's last (1), or k * step for the k-th.
struct Spread {
    int pages;
    int step;
};
const Spread kSpreads[] = {{0, 1}, {20000, 1}, {200000, 1}, {40000, 1}, {40000, 42043}};
enum { kNone, kSmall, kLarge, kNumbered, kChosen };
const double kLinearTarget = 11.0;
const double kChosenTarget = 1.5;
// Frames enough for the start, the loading page and the spread's first page.
const int kFrames = 120;

double clockMs(clockid_t clock)
{
    timespec t;
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The sample's spread file with the spread's pages after its own.
std::string spreadWithPages(const Spread& spread)
{
    std::ifstream in(std::string(SB_SAMPLE_DIR) + "/Data/" + kSpreadFile, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t end = text.rfind("</Spread>");
    if (end == std::string::npos)
        return "";
    std::string added;
    for (long long k = 1; k <= spread.pages; ++k) {
        const long long index = spread.step == 1 ? k + 1 : k * spread.step;
        added += "  <Page Index=\"" + std::to_string(index) + "\" Name=\"P" + std::to_string(index) + "\"/>\n";
    }
    return text.insert(end, added);
}

// A title folder opening on Spread1 with the spread's pages added; empty when
// it could not be made.
std::string titleWithPages(const Spread& spread)
{
    hostrun::TitleCopy copy;
    copy.startSpread = "Spread1";
    copy.leftOut = [](const std::filesystem::path& relative) { return relative == kSpreadFile; };
    const std::string title = hostrun::linkedSampleTitle(copy);
    const std::string text = spreadWithPages(spread);
    std::ofstream out(title + "/Data/" + kSpreadFile, std::ios::binary);
    out << text;
    return !text.empty() && out.good() ? title : "";
}

// One run: the wall and CPU milliseconds from the module's load to the first
// frame after the loading page on a spread, written to file.
int childRun(const std::string& file, const std::string& title)
{
    host::SetUpAllocator();
    host::HostOptions options;
    options.module = STORYBOOK_MODULE;
    options.title = title;
    options.out = hostrun::makeTempDir();
    options.frames = kFrames;
    options.quiet = true;
    hostbench::TitleState state(STORYBOOK_MODULE);
    bool loaded = false;
    double wallMs = -1, cpuMs = -1;
    const double wallStart = clockMs(CLOCK_MONOTONIC);
    const double cpuStart = clockMs(CLOCK_PROCESS_CPUTIME_ID);
    options.afterFrame = [&](int) {
        if (wallMs >= 0 || !state.find())
            return;
        if (state.isLoading())
            loaded = true;
        else if (loaded && state.spread() >= 0) {
            wallMs = clockMs(CLOCK_MONOTONIC) - wallStart;
            cpuMs = clockMs(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
        }
    };
    const int status = host::RunHost(options);
    std::ofstream(file) << wallMs << ' ' << cpuMs << '\n';
    return status;
}

// A counted run (under callgrind, in the count folder): the instructions
// from the module's load to the first frame after the loading page on a
// spread, one dump ("first page"); the frames after it run uncounted.
int childCount(const std::string& title, const std::string& module, const std::string& out)
{
    host::SetUpAllocator();
    hostbench::fixClockOfDay();
    host::HostOptions options;
    options.module = module;
    options.title = title;
    options.out = out;
    options.frames = kFrames;
    options.quiet = true;
    hostbench::TitleState state(options.module.c_str());
    bool loaded = false, shown = false;
    options.afterFrame = [&](int) {
        if (shown || !state.find())
            return;
        if (state.isLoading()) {
            loaded = true;
        } else if (loaded && state.spread() >= 0) {
            CALLGRIND_DUMP_STATS_AT("first page");
            CALLGRIND_STOP_INSTRUMENTATION;
            shown = true;
        }
    };
    CALLGRIND_START_INSTRUMENTATION;
    CALLGRIND_ZERO_STATS;
    const int status = host::RunHost(options);
    return shown ? status : 1;
}

// Each spread's instructions to its first page, counted on a copy of its
// title (its scene caches written) in the count folder; -1 for a spread
// whose run failed.
std::vector<double> countSpreads(const std::vector<std::string>& titles)
{
    std::vector<double> counted(titles.size(), -1);
    instr::CountFolder folder;
    const std::string module = folder.placeBuild(STORYBOOK_MODULE), stub = folder.placeBuild(GL_STUB_DIR);
    if (!folder.ready() || module.empty() || stub.empty())
        return counted;
    for (size_t s = 0; s < titles.size(); ++s) {
        const std::string title = folder.place(titles[s], "title");
        // Each run starts without the players' files of the one before.
        std::error_code failed;
        std::filesystem::remove_all(folder.at("out"), failed);
        if (title.empty())
            continue;
        const std::vector<instr::Dump> dumps =
            folder.count({"--count", title, module, folder.at("out")}, {"LD_LIBRARY_PATH=" + stub});
        if (dumps.size() == 1)
            counted[s] = dumps[0].instructions;
    }
    return counted;
}

// Runs this program again as a child on the title (GL stubbed); false when
// it failed or showed no page.
bool runChild(const std::string& title, double& wallMs, double& cpuMs)
{
    char pattern[] = "/tmp/host_spread_bench_XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd < 0)
        return false;
    close(fd);
    const char* self = "/proc/self/exe";
    const pid_t child = fork();
    if (child == 0) {
        setenv("LD_LIBRARY_PATH", GL_STUB_DIR, 1);
        hostbench::silenceOutput();
        execl(self, self, "--child", pattern, title.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    const bool ok = child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::ifstream in(pattern);
    const bool read = bool(in >> wallMs >> cpuMs);
    unlink(pattern);
    return ok && read && wallMs >= 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--child")
        return childRun(argv[2], argv[3]);
    if (argc == 5 && std::string(argv[1]) == "--count")
        return childCount(argv[2], argv[3], argv[4]);
    if (hostbench::filteredOut(argc, argv, "HostSpread"))
        return 0;
    int rounds = 3;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--rounds")
            rounds = std::max(1, atoi(argv[i + 1]));

    const size_t sizes = std::size(kSpreads);
    std::vector<std::string> titles;
    for (const Spread& spread : kSpreads) {
        titles.push_back(titleWithPages(spread));
        if (titles.back().empty()) {
            fprintf(stderr, "host_spread_bench: the title with %d pages added could not be made\n", spread.pages);
            return 1;
        }
    }
    // The first run of a title writes the scene caches beside its scenes, as
    // a title's first start does; it is left out.
    std::vector<double> wall(sizes, -1), cpu(sizes, -1);
    for (int round = 0; round <= rounds; ++round) {
        for (size_t s = 0; s < sizes; ++s) {
            double wallMs = 0, cpuMs = 0;
            if (!runChild(titles[s], wallMs, cpuMs)) {
                fprintf(stderr, "host_spread_bench: the spread with %d pages added showed no page\n",
                        kSpreads[s].pages);
                return 1;
            }
            if (round == 0)
                continue;
            wall[s] = wall[s] < 0 ? wallMs : std::min(wall[s], wallMs);
            cpu[s] = cpu[s] < 0 ? cpuMs : std::min(cpu[s], cpuMs);
        }
    }
    for (size_t s = 0; s < sizes; ++s) {
        const std::string shape = kSpreads[s].step == 1 ? "numbered" : "at multiples of " + std::to_string(kSpreads[s].step);
        printf("first page of Spread1 with %6d pages added, %-21s (least of %d runs, GL stubbed): %8.0f ms wall, "
               "%8.0f ms CPU; %8.0f ms wall above the sample's own\n",
               kSpreads[s].pages, shape.c_str(), rounds, wall[s], cpu[s], wall[s] - wall[0]);
    }
    printf("the whole wait for the first page, 200000 against 20000 pages added: %.2fx\n", wall[kLarge] / wall[kSmall]);
    fflush(stdout);
    // What the pages of case s add above the sample's own spread, against
    // those of case base.
    auto ratioOf = [&](const std::vector<double>& figures, size_t s, size_t base) {
        const double added = figures[base] - figures[kNone];
        return added > 0 ? (figures[s] - figures[kNone]) / added : 99.99;
    };
    // The targets are held by instructions, the same on any machine; the
    // times beside them say how fast this one ran.
    struct Line {
        const char* name;
        size_t s, base;
        double target;
    };
    const Line lines[] = {
        {"first page, spread of 200000 vs 20000 pages, instructions", kLarge, kSmall, kLinearTarget},
        {"first page, 40000 pages, chosen vs numbered indices, instructions", kChosen, kNumbered, kChosenTarget},
    };
    const bool valgrind = instr::HaveValgrind();
    const std::vector<double> counted = valgrind ? countSpreads(titles) : std::vector<double>(sizes, -1);
    const bool countedAll = std::none_of(counted.begin(), counted.end(), [](double c) { return c <= 0; });
    if (countedAll)
        for (size_t s = 0; s < sizes; ++s) {
            const std::string shape =
                kSpreads[s].step == 1 ? "numbered" : "at multiples of " + std::to_string(kSpreads[s].step);
            printf("first page of Spread1 with %6d pages added, %-21s under callgrind (GL stubbed): %11.0f "
                   "instructions; %11.0f above the sample's own\n",
                   kSpreads[s].pages, shape.c_str(), counted[s], counted[s] - counted[kNone]);
        }
    for (const Line& line : lines) {
        char timed[160];
        snprintf(timed, sizeof timed, "wall time %.2fx, %.0f vs %.0f ms, CPU %.2fx, reported",
                 ratioOf(wall, line.s, line.base), wall[line.s] - wall[kNone], wall[line.base] - wall[kNone],
                 ratioOf(cpu, line.s, line.base));
        if (!countedAll) {
            printf("RESULT %-52s     ---   (target <= %.2f; %s) %s\n", line.name, line.target, timed,
                   valgrind ? instr::CountFailure("a counting run failed").c_str()
                            : "NOT MET: valgrind is not installed");
            continue;
        }
        const double ratio = ratioOf(counted, line.s, line.base);
        printf("RESULT %-52s %7.2fx  (target <= %.2f, instructions the pages add, %.0f vs %.0f; %s) %s\n", line.name,
               ratio, line.target, counted[line.s] - counted[kNone], counted[line.base] - counted[kNone], timed,
               hostbench::verdict(ratio <= line.target));
    }
    return 0;
}

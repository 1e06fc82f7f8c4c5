// A spread of many pages as the title opens it: the sample's title opening on
// Spread1, whose spread file has N one-line pages added after its own
// ("<Page Index=.. Name=../>", as a long spread written by a book tool), in
// the host with GL stubbed, each run in a process of its own with the C
// library's allocator set up as the host program sets it. A run's figure
// is the wall time from the module's load to the first frame of the spread's
// page (the process's CPU time is printed beside it); a size's figure is the
// least of its runs, the sizes taking turns so that a change of the
// machine's load reaches each. What the pages add is the time above the
// sample's own spread, and it is to grow linearly with the pages: 200,000
// pages add at most about ten times what 20,000 add.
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
// The pages added to the spread: none (the sample's own two), then the two
// sizes compared.
const int kSizes[] = {0, 20000, 200000};
const double kLinearTarget = 11.0;
// Frames enough for the start, the loading page and the spread's first page.
const int kFrames = 120;

double clockMs(clockid_t clock)
{
    timespec t;
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The sample's spread file with pages more pages after its own, numbered on
// from its last (1).
std::string spreadWithPages(int pages)
{
    std::ifstream in(std::string(SB_SAMPLE_DIR) + "/Data/" + kSpreadFile, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t end = text.rfind("</Spread>");
    if (end == std::string::npos)
        return "";
    std::string added;
    for (int i = 2; i < pages + 2; ++i)
        added += "  <Page Index=\"" + std::to_string(i) + "\" Name=\"P" + std::to_string(i) + "\"/>\n";
    return text.insert(end, added);
}

// A title folder opening on Spread1 with that many pages added; empty when
// it could not be made.
std::string titleWithPages(int pages)
{
    hostrun::TitleCopy copy;
    copy.startSpread = "Spread1";
    copy.leftOut = [](const std::filesystem::path& relative) { return relative == kSpreadFile; };
    const std::string title = hostrun::linkedSampleTitle(copy);
    const std::string text = spreadWithPages(pages);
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
    if (hostbench::filteredOut(argc, argv, "HostSpread"))
        return 0;
    int rounds = 3;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--rounds")
            rounds = std::max(1, atoi(argv[i + 1]));

    const size_t sizes = std::size(kSizes);
    std::vector<std::string> titles;
    for (int pages : kSizes) {
        titles.push_back(titleWithPages(pages));
        if (titles.back().empty()) {
            fprintf(stderr, "host_spread_bench: the title with %d pages added could not be made\n", pages);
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
                fprintf(stderr, "host_spread_bench: the spread with %d pages added showed no page\n", kSizes[s]);
                return 1;
            }
            if (round == 0)
                continue;
            wall[s] = wall[s] < 0 ? wallMs : std::min(wall[s], wallMs);
            cpu[s] = cpu[s] < 0 ? cpuMs : std::min(cpu[s], cpuMs);
        }
    }
    for (size_t s = 0; s < sizes; ++s)
        printf("first page of Spread1 with %6d pages added (least of %d runs, GL stubbed): %8.0f ms wall, %8.0f ms "
               "CPU; %8.0f ms wall above the sample's own\n",
               kSizes[s], rounds, wall[s], cpu[s], wall[s] - wall[0]);
    printf("the whole wait for the first page, 200000 against 20000 pages added: %.2fx\n", wall[2] / wall[1]);
    const double small = wall[1] - wall[0], large = wall[2] - wall[0];
    const double ratio = small > 0 ? large / small : 99.99;
    printf("RESULT %-52s %7.2fx  (target <= %.2f, wall time the pages add, %.0f vs %.0f ms; CPU %.2fx) %s\n",
           "first page, spread of 200000 vs 20000 pages", ratio, kLinearTarget, large, small,
           cpu[1] > cpu[0] ? (cpu[2] - cpu[0]) / (cpu[1] - cpu[0]) : 99.99,
           hostbench::verdict(ratio <= kLinearTarget));
    return 0;
}

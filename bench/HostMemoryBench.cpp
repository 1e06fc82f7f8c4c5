// Host memory over a long run: the UI acceptance module in the host on the
// virtual clock for 300, 3,000 and 30,000 frames, each run in a process of its
// own, printing each run's peak resident size (getrusage of the child) and the
// ratios of the longer runs' peaks to the shortest one's.
// Usage: host_memory_bench [FRAMES...]   (default 300 3000 30000)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Peak resident size of one run in KiB, or -1 when the run failed.
long PeakOfRun(int frames, const std::string& out, double& seconds)
{
    const std::string count = std::to_string(frames);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        execl(HOST_EXE, HOST_EXE, XUI_ACCEPTANCE_MODULE, "--title", SB_SAMPLE_DIR, "--frames", count.c_str(),
              "--out", out.c_str(), "--quiet", static_cast<char*>(nullptr));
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

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> runs;
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] != '-') // benchmark-library flags passed to every program are ignored
            runs.push_back(atoi(argv[i]));
    if (runs.empty())
        runs = {300, 3000, 30000};
    char pattern[] = "/tmp/host_memory_bench_XXXXXX";
    const char* out = mkdtemp(pattern);
    if (!out) {
        fprintf(stderr, "host_memory_bench: no scratch folder\n");
        return 1;
    }
    std::vector<long> peaks;
    for (int frames : runs) {
        double seconds = 0;
        long peak = PeakOfRun(frames, out, seconds);
        if (peak < 0) {
            fprintf(stderr, "host_memory_bench: the run of %d frames failed\n", frames);
            return 1;
        }
        peaks.push_back(peak);
        printf("host run %6d frames: peak RSS %7.1f MiB (%.1f s)\n", frames, peak / 1024.0, seconds);
        fflush(stdout);
    }
    std::string rm = std::string("rm -rf ") + out;
    if (system(rm.c_str()) != 0)
        fprintf(stderr, "host_memory_bench: %s left behind\n", out);
    double worst = 0;
    for (size_t i = 1; i < runs.size(); ++i) {
        const double ratio = static_cast<double>(peaks[i]) / static_cast<double>(peaks[0]);
        printf("ratio host peak RSS, %d frames vs %d frames %27.3fx  (target <= 1.05) %s\n", runs[i], runs[0], ratio,
               ratio <= 1.05 ? "met" : "NOT MET");
        worst = ratio > worst ? ratio : worst;
    }
    if (runs.size() > 1)
        printf("RESULT %-52s %7.3fx  (target <= 1.05, worst case) %s\n", "host peak RSS, long run vs short run", worst,
               worst <= 1.05 ? "met" : "NOT MET");
    return 0;
}

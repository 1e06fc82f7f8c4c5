// The shared main of the benchmark programs: runs the registered benchmarks
// (five repetitions by default, in random interleaved order so that a change
// of the machine's load spreads over all of them), keeps the median CPU time
// of each (a single-threaded figure that other processes on a shared machine
// disturb less than wall time), and prints the ratios a program declares, each
// against its target. The last lines of a program's output are its "RESULT"
// lines, the worst ratio of each group. With "--medians" it also prints a
// "MEDIAN name time" line for each benchmark, for comparisons across
// processes (scripts/bench).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

namespace bench {

// value = median time of `slower` / median time of `faster`.
struct Ratio {
    std::string group; // one table row; its RESULT line shows the worst value
    std::string label;
    std::string slower;
    std::string faster;
    double target;
    bool atLeast; // true: value >= target; false: value <= target
    bool reportOnly = false; // printed, without a target or a RESULT line
    bool judged = true;      // false: the RESULT line reports the worst value, without a verdict
};

class MedianReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so that the lines scripts read start with
    // their own words.
    MedianReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.str()] = run.GetAdjustedCPUTime();
            else if (run.run_type == Run::RT_Iteration && !medians.count(run.run_name.str()))
                single[run.run_name.str()] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    bool find(const std::string& name, double& out) const
    {
        auto it = medians.find(name);
        if (it == medians.end()) {
            it = single.find(name);
            if (it == single.end())
                return false;
        }
        out = it->second;
        return true;
    }
    std::map<std::string, double> medians, single;
};

// Whether a "--benchmark_filter" among the arguments selects the benchmark.
inline bool Selected(int argc, char** argv, const char* name)
{
    const char kFilter[] = "--benchmark_filter=";
    for (int i = 1; i < argc; ++i) {
        if (strncmp(argv[i], kFilter, sizeof(kFilter) - 1) != 0)
            continue;
        std::string filter = argv[i] + sizeof(kFilter) - 1;
        const bool negative = !filter.empty() && filter[0] == '-';
        if (negative)
            filter.erase(0, 1);
        try {
            return std::regex_search(name, std::regex(filter, std::regex::extended)) != negative;
        } catch (const std::regex_error&) {
            return false; // the benchmark library refuses it too
        }
    }
    return true;
}

// times, when given, receives the median CPU time of each benchmark that ran.
inline int Main(int argc, char** argv, const std::vector<Ratio>& ratios,
                std::map<std::string, double>* times = nullptr)
{
    std::vector<char*> args;
    bool repetitions = false, printMedians = false;
    for (int i = 0; i < argc; ++i) {
        if (i && std::string(argv[i]) == "--medians") {
            printMedians = true;
            continue;
        }
        repetitions = repetitions || (i && std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0);
        args.push_back(argv[i]);
    }
    std::string five = "--benchmark_repetitions=5";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    if (!repetitions) {
        args.push_back(&five[0]);
        args.push_back(&aggregates[0]);
        args.push_back(&interleave[0]);
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (times) {
        *times = reporter.single;
        for (const auto& m : reporter.medians)
            (*times)[m.first] = m.second;
    }
    if (printMedians) {
        for (const auto& m : reporter.medians)
            printf("MEDIAN %s %.6g\n", m.first.c_str(), m.second);
        for (const auto& m : reporter.single)
            if (!reporter.medians.count(m.first))
                printf("MEDIAN %s %.6g\n", m.first.c_str(), m.second);
    }

    struct Worst {
        double value;
        const Ratio* ratio;
    };
    std::map<std::string, Worst> worst;
    std::vector<std::string> order;
    for (const Ratio& r : ratios) {
        double slower = 0, faster = 0;
        if (!reporter.find(r.slower, slower) || !reporter.find(r.faster, faster) || faster <= 0)
            continue; // filtered out or failed
        const double value = slower / faster;
        if (r.reportOnly) {
            printf("ratio %-58s %7.2fx  (reported)\n", r.label.c_str(), value);
            continue;
        }
        const bool met = r.atLeast ? value >= r.target : value <= r.target;
        if (r.judged)
            printf("ratio %-58s %7.2fx  (target %s %.2f) %s\n", r.label.c_str(), value, r.atLeast ? ">=" : "<=",
                   r.target, met ? "met" : "NOT MET");
        else
            printf("ratio %-58s %7.2fx  (reported)\n", r.label.c_str(), value);
        auto it = worst.find(r.group);
        if (it == worst.end()) {
            worst[r.group] = {value, &r};
            order.push_back(r.group);
        } else if (r.atLeast ? value < it->second.value : value > it->second.value) {
            it->second = {value, &r};
        }
    }
    for (const std::string& group : order) {
        const Worst& w = worst[group];
        if (!w.ratio->judged) {
            printf("RESULT %-52s %7.2fx  (reported, CPU time, worst case)\n", group.c_str(), w.value);
            continue;
        }
        const bool met = w.ratio->atLeast ? w.value >= w.ratio->target : w.value <= w.ratio->target;
        printf("RESULT %-52s %7.2fx  (target %s %.2f, worst case) %s\n", group.c_str(), w.value,
               w.ratio->atLeast ? ">=" : "<=", w.ratio->target, met ? "met" : "NOT MET");
    }
    fflush(stdout);
    return 0;
}

} // namespace bench

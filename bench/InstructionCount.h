// Instruction counts under callgrind, the same on any machine and under any
// load: a program runs a child of itself under valgrind with its addresses
// fixed (setarch -R) and a fixed environment, the child marks what it counts
// with callgrind's client requests (one dump a named piece of work), and the
// parent reads each dump's total.
#pragma once

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#endif
// Without valgrind's header the marks do nothing.
#ifndef CALLGRIND_ZERO_STATS
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name)
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

#include <dirent.h>
#include <fcntl.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace instr {

// One dump of a counting child: the name it was given and its instructions.
struct Dump {
    std::string name;
    double instructions = 0;
};

inline bool HaveValgrind()
{
    return system("valgrind --version >/dev/null 2>&1 && setarch --help >/dev/null 2>&1") == 0;
}

// This program's own path, for a child that runs it again.
inline std::string SelfPath()
{
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0)
        return "";
    self[length] = 0;
    return self;
}

// The dumps a finished callgrind run left in dir, in the order it wrote them
// (the part number after the file's name; the file the run writes at its
// exit, which holds what came after the last dump, is left out).
inline std::vector<Dump> ReadDumps(const std::string& dir)
{
    std::vector<std::pair<long, Dump>> parts;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* entry = readdir(d)) {
            const std::string file = entry->d_name;
            const size_t dot = file.rfind('.');
            if (file.rfind("callgrind.out.", 0) != 0 || dot == std::string::npos || dot <= 13)
                continue;
            const long part = strtol(file.c_str() + dot + 1, nullptr, 10);
            std::ifstream in(dir + "/" + file);
            Dump dump;
            bool total = false;
            for (std::string line; std::getline(in, line);) {
                const std::string trigger = "desc: Trigger: Client Request: ";
                if (line.rfind(trigger, 0) == 0)
                    dump.name = line.substr(trigger.size());
                else if (line.rfind("totals:", 0) == 0 || (!total && line.rfind("summary:", 0) == 0)) {
                    dump.instructions = strtod(line.c_str() + line.find(':') + 1, nullptr);
                    total = true;
                }
            }
            if (part > 0 && total)
                parts.emplace_back(part, dump);
            unlink((dir + "/" + file).c_str());
        }
        closedir(d);
    }
    std::sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Dump> dumps;
    for (auto& part : parts)
        dumps.push_back(part.second);
    return dumps;
}

// Runs this program again with args under callgrind, instrumenting nothing
// until the child asks (CALLGRIND_START_INSTRUMENTATION, so that what comes
// before runs at the emulator's bare pace) and counting from there. env is
// the child's whole environment besides PATH, so that nothing of the
// caller's shell moves its stack or changes what it does. Its output goes
// to /dev/null. The dumps in order; empty when the run failed.
inline std::vector<Dump> Count(const std::vector<std::string>& args, const std::vector<std::string>& env = {})
{
    const std::string self = SelfPath();
    char pattern[] = "/tmp/instruction_count_XXXXXX";
    if (self.empty() || !mkdtemp(pattern))
        return {};
    const std::string dir = pattern;
    utsname machine{};
    uname(&machine);
    std::vector<std::string> command{"setarch", machine.machine, "-R", "valgrind", "--tool=callgrind",
                                     "--instr-atstart=no", "--dump-instr=no", "--dump-line=no",
                                     "--callgrind-out-file=" + dir + "/callgrind.out." + "run", self};
    command.insert(command.end(), args.begin(), args.end());
    std::vector<std::string> environment{"PATH=/usr/local/bin:/usr/bin:/bin", "LC_ALL=C"};
    environment.insert(environment.end(), env.begin(), env.end());
    const pid_t child = fork();
    if (child == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
            close(quiet);
        }
        std::vector<char*> argv, envp;
        for (std::string& a : command)
            argv.push_back(&a[0]);
        argv.push_back(nullptr);
        for (std::string& e : environment)
            envp.push_back(&e[0]);
        envp.push_back(nullptr);
        execvpe("setarch", argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    const bool ok = child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::vector<Dump> dumps = ReadDumps(dir);
    // The file of the run's exit and anything else it left.
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* entry = readdir(d))
            if (entry->d_name[0] != '.')
                unlink((dir + "/" + entry->d_name).c_str());
        closedir(d);
    }
    rmdir(dir.c_str());
    return ok ? dumps : std::vector<Dump>{};
}

// Instructions in millions, for the printed lines.
inline double Millions(double instructions)
{
    return instructions / 1e6;
}

// The names of the dumps of frames from..to ("frame N"), made before a
// counted run.
inline std::vector<std::string> FrameMarks(int from, int to)
{
    std::vector<std::string> marks;
    for (int f = from; f <= to; ++f)
        marks.push_back("frame " + std::to_string(f));
    return marks;
}

// A run of frames counted one dump a frame ("frame N").
struct Frames {
    double mean = 0, median = 0, heaviest = 0;
    int heaviestFrame = -1;
    size_t count = 0;
};

// The frames among the dumps that keep(frame) selects; count 0 when none.
template <class Keep> Frames SummarizeFrames(const std::vector<Dump>& dumps, Keep keep)
{
    Frames out;
    std::vector<double> each;
    double sum = 0;
    for (const Dump& dump : dumps) {
        int frame = -1;
        if (sscanf(dump.name.c_str(), "frame %d", &frame) != 1 || !keep(frame))
            continue;
        each.push_back(dump.instructions);
        sum += dump.instructions;
        if (dump.instructions > out.heaviest) {
            out.heaviest = dump.instructions;
            out.heaviestFrame = frame;
        }
    }
    out.count = each.size();
    if (each.empty())
        return out;
    std::sort(each.begin(), each.end());
    out.mean = sum / double(each.size());
    out.median = each[each.size() / 2];
    return out;
}

} // namespace instr

// Instruction counts under callgrind, the same on any machine, under any
// load and from any checkout: a program runs a copy of itself under valgrind
// with its addresses fixed (setarch -R), a fixed environment and fixed paths
// (CountFolder), the child marks what it counts with callgrind's client
// requests (one dump a named piece of work), and the parent reads each
// dump's total.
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

#include "FixedFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// The folder in which every counted run works, whatever folder the checkout
// lies in. Callgrind counts what a run does with what it is given: the
// lengths of its program's path, its arguments and its environment move its
// stack, the paths it keeps move its heap, its libraries' search path and
// the folders of its files are among them. So a counted run is a copy of
// this program with copies of the build's libraries and modules, of its
// title and of its input at fixed paths in this folder; its arguments name
// only those, it runs in the folder with a fixed environment, and the
// programs hold no path of the checkout that it reads (their libraries are
// found from their own folder, and the build's paths lie in arrays of one
// size).
const char kCountFolder[] = "/tmp/sb-instruction-count";
// Held while a program counts, so that another waits for the folder.
const char kCountLock[] = "/tmp/sb-instruction-count.lock";

// Whether the count folder or its lock was refused as another user's (said
// in a line of its own when it was).
inline bool& CountFolderRefused()
{
    static bool refused = false;
    return refused;
}

// What a counted line says where a count failed: not judged when the count
// folder was another user's, else NOT MET for the reason given.
inline std::string CountFailure(const char* reason)
{
    return CountFolderRefused() ? std::string("not judged: the count folder is not this user's")
                                : std::string("NOT MET: ") + reason;
}

// The count folder, taken for the object's life (waiting while another
// program holds it, refused when it or its lock is another user's) and
// emptied at both ends: it holds this program and the build's libraries it
// loaded at their paths from the build folder, so that each finds the others
// as in the build.
class CountFolder {
public:
    CountFolder()
    {
        mLock = fixedfolder::TakeFixedFolder(kCountFolder, kCountLock);
        if (mLock < 0) {
            CountFolderRefused() = true;
            return;
        }
        std::error_code failed;
        std::filesystem::remove_all(kCountFolder, failed);
        if (!std::filesystem::create_directory(kCountFolder, failed))
            return;
        mOwned = true;
        mProgram = placeBuild(SelfPath());
        for (const std::string& library : loadedFromBuild())
            if (placeBuild(library).empty())
                return;
        mReady = !mProgram.empty();
    }
    ~CountFolder()
    {
        std::error_code failed;
        if (mOwned)
            std::filesystem::remove_all(kCountFolder, failed);
        if (mLock >= 0)
            close(mLock);
    }
    CountFolder(const CountFolder&) = delete;
    CountFolder& operator=(const CountFolder&) = delete;

    bool ready() const { return mReady; }

    // A path in the folder.
    static std::string at(const std::string& relative) { return std::string(kCountFolder) + "/" + relative; }

    // A copy of a file or folder of the build at its path from the build
    // folder; the copy's path, empty when it failed.
    std::string placeBuild(const std::string& path)
    {
        std::error_code failed;
        const std::filesystem::path build = std::filesystem::weakly_canonical(SB_BINARY_DIR, failed);
        const std::filesystem::path relative =
            std::filesystem::weakly_canonical(path, failed).lexically_relative(build);
        if (failed || relative.empty() || *relative.begin() == "..")
            return "";
        return place(path, relative.string());
    }

    // A copy of a file or folder at relative (what was there goes), links
    // followed and modification times kept (a scene cache is used only
    // while it is newer than its scene); the copy's path, empty when it
    // failed.
    std::string place(const std::string& from, const std::string& relative)
    {
        if (!mOwned)
            return "";
        const std::filesystem::path to = at(relative);
        std::error_code failed;
        std::filesystem::remove_all(to, failed);
        std::filesystem::create_directories(to.parent_path(), failed);
        return copy(from, to) ? to.string() : "";
    }

    // Runs the program's copy with args under callgrind in the folder,
    // instrumenting nothing until the child asks
    // (CALLGRIND_START_INSTRUMENTATION, so that what comes before runs at
    // the emulator's bare pace) and counting from there. env is the child's
    // whole environment besides PATH, LC_ALL and TZ (the hour of the day
    // reads the same on any machine). Its output goes to /dev/null. The
    // dumps in order; empty when the run failed.
    std::vector<Dump> count(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) const
    {
        if (!mReady)
            return {};
        const std::string dir = at("callgrind");
        std::error_code failed;
        std::filesystem::remove_all(dir, failed);
        if (!std::filesystem::create_directory(dir, failed))
            return {};
        utsname machine{};
        uname(&machine);
        std::vector<std::string> command{"setarch", machine.machine, "-R", "valgrind", "--tool=callgrind",
                                         "--instr-atstart=no", "--dump-instr=no", "--dump-line=no",
                                         "--callgrind-out-file=" + dir + "/callgrind.out.run", mProgram};
        command.insert(command.end(), args.begin(), args.end());
        std::vector<std::string> environment{"PATH=/usr/local/bin:/usr/bin:/bin", "LC_ALL=C", "TZ=UTC0"};
        environment.insert(environment.end(), env.begin(), env.end());
        const pid_t child = fork();
        if (child == 0) {
            const int quiet = open("/dev/null", O_WRONLY);
            if (quiet >= 0) {
                dup2(quiet, STDOUT_FILENO);
                dup2(quiet, STDERR_FILENO);
                close(quiet);
            }
            if (chdir(kCountFolder) != 0)
                _exit(127);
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
        const bool ok =
            child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        std::vector<Dump> dumps = ReadDumps(dir);
        // The file of the run's exit and anything else it left.
        std::filesystem::remove_all(dir, failed);
        return ok ? dumps : std::vector<Dump>{};
    }

private:
    static bool copy(const std::filesystem::path& from, const std::filesystem::path& to)
    {
        std::error_code failed;
        if (std::filesystem::is_directory(from, failed)) {
            if (!std::filesystem::create_directory(to, failed))
                return false;
            for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(from, failed))
                if (!copy(entry.path(), to / entry.path().filename()))
                    return false;
            return !failed;
        }
        if (!std::filesystem::copy_file(from, to, failed))
            return false;
        std::filesystem::last_write_time(to, std::filesystem::last_write_time(from, failed), failed);
        return !failed;
    }

    // The files of the build folder this process has mapped besides its
    // program: the build's libraries it loaded.
    static std::vector<std::string> loadedFromBuild()
    {
        std::error_code failed;
        const std::string build = std::filesystem::weakly_canonical(SB_BINARY_DIR, failed).string() + "/";
        const std::string self = SelfPath();
        std::vector<std::string> files;
        std::ifstream maps("/proc/self/maps");
        for (std::string line; std::getline(maps, line);) {
            const size_t slash = line.find('/');
            if (slash == std::string::npos)
                continue;
            const std::string file = line.substr(slash);
            if (file.rfind(build, 0) == 0 && file != self
                && std::find(files.begin(), files.end(), file) == files.end())
                files.push_back(file);
        }
        return files;
    }

    int mLock = -1;
    bool mOwned = false;
    bool mReady = false;
    std::string mProgram;
};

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

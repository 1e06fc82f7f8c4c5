// What the host benchmark programs share: the filter scripts/bench hands
// every program, the verdict of a RESULT line, children kept quiet, the
// title's state read through its module, the marks of a callgrind profile
// (InstructionCount.h) and the fixed clock of day of a counted run.
#pragma once

#include "InstructionCount.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <regex>
#include <string>

namespace hostbench {

// A --benchmark_filter= that does not match the program's name skips it.
inline bool filteredOut(int argc, char** argv, const char* name)
{
    const std::string flag = "--benchmark_filter=";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind(flag, 0) == 0 && !std::regex_search(name, std::regex(arg.substr(flag.size()))))
            return true;
    }
    return false;
}

inline const char* verdict(bool met) { return met ? "met" : "NOT MET"; }

// From here on the process's clock of day reads one fixed moment
// (FixedClock.cpp): a counted run calls it first.
void fixClockOfDay();

// In a forked child: the title's traces would drown the figures.
inline void silenceOutput()
{
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0) {
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        close(quiet);
    }
}

// The title's state, read through the module's own functions once the host
// has loaded it.
struct TitleState {
    explicit TitleState(const char* module) : module(module) {}

    const char* module;
    int (*isLoading)() = nullptr;
    int (*spread)() = nullptr;

    bool find()
    {
        if (isLoading)
            return true;
        void* loaded = dlopen(module, RTLD_NOW | RTLD_NOLOAD);
        if (!loaded)
            return false;
        isLoading = reinterpret_cast<int (*)()>(dlsym(loaded, "_Z16ISCore_IsLoadingv"));
        spread = reinterpret_cast<int (*)()>(dlsym(loaded, "_Z21ISCore_GetSpreadIndexv"));
        dlclose(loaded);
        if (!isLoading || !spread) {
            isLoading = nullptr;
            return false;
        }
        return true;
    }
};

} // namespace hostbench

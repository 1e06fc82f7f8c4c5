// Runs a fuzz target once over every seed file named on the command line or
// found in a named folder, so that a build without libFuzzer still exercises
// the targets: a crash or a sanitizer report fails the run. One program, linked
// once, holds every target, chosen by its name.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

#include "FuzzSeedTargets.h"

namespace {

void collect(const std::string& path, std::vector<std::string>& files)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return;
    if (S_ISREG(info.st_mode)) {
        files.push_back(path);
        return;
    }
    if (!S_ISDIR(info.st_mode))
        return;
    DIR* dir = opendir(path.c_str());
    if (!dir)
        return;
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir))
        if (entry->d_name[0] != '.')
            names.push_back(entry->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        collect(path + "/" + name, files);
}

}  // namespace

// Usage: fuzz_seeds NAME SEED...: runs the target Fuzz<NAME> over the seeds.
int main(int argc, char** argv)
{
    const FuzzSeedTarget* chosen = nullptr;
    if (argc > 1) {
        for (const FuzzSeedTarget& target : kFuzzSeedTargets)
            if (target.name == std::string(argv[1]))
                chosen = &target;
    }
    if (!chosen) {
        fprintf(stderr, "%s: no fuzz target named %s\n", argv[0], argc > 1 ? argv[1] : "(none)");
        return 1;
    }
    std::vector<std::string> files;
    for (int i = 2; i < argc; ++i)
        collect(argv[i], files);
    // As libFuzzer does, the target sets itself up once before its runs.
    if (chosen->initialize)
        chosen->initialize(&argc, &argv);
    if (files.empty()) {
        fprintf(stderr, "%s %s: no seed files\n", argv[0], argv[1]);
        return 1;
    }
    for (const std::string& path : files) {
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // An exact-size copy, so that the sanitizer sees any read past the end.
        uint8_t* copy = new uint8_t[bytes.size() ? bytes.size() : 1];
        std::copy(bytes.begin(), bytes.end(), copy);
        chosen->testOneInput(copy, bytes.size());
        delete[] copy;
    }
    printf("%s %s: %zu seed files\n", argv[0], argv[1], files.size());
    return 0;
}

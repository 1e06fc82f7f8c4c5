// Fuzz target of the sound-cue packages: the input is read once as a cue
// file (any of the three layouts) and once as a "cub" cache, each through the
// package loader as the stage calls it, and the loaded cues are looked up.
#include "GEBase/trace.h"
#include "IStage/ISSequencer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using IStage::ISSequencer;

namespace {

std::string gFolder;

bool WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool ok = fwrite(data, 1, size, file) == size;
    return fclose(file) == 0 && ok;
}

// Every cue is found by its name and its id, and its nodes are walked.
void Visit(const ISSequencer::MapNameToCue& package)
{
    for (const auto& entry : package.nameToCue) {
        const ISSequencer::SoundCue* cue = package.FindCue(entry.first);
        if (!cue)
            abort();
        package.FindName(cue->id);
        for (const ISSequencer::SeqNode* node : cue->nodes) {
            if (node->file.c_str() == nullptr)
                abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Damaged input is traced on every run; the fuzzer does not need to read it.
    setTraceLevel(0);
    char pattern[] = "/tmp/fuzz-cues-XXXXXX";
    if (!mkdtemp(pattern))
        abort();
    gFolder = pattern;
    // The scratch folder goes when the run ends.
    atexit([] {
        unlink((gFolder + "/cues.xml").c_str());
        unlink((gFolder + "/cues.cub").c_str());
        rmdir(gFolder.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string cues = gFolder + "/cues.xml";
    const std::string cache = gFolder + "/cues.cub";
    {
        ISSequencer::MapNameToCue package;

        // The bytes as a cache beside a cue file that does not exist.
        unlink(cues.c_str());
        if (!WriteFile(cache, data, size))
            abort();
        ISSequencer::Load("Audio/", cues, 2, package);
        Visit(package);

        // The bytes as a cue file without a cache.
        unlink(cache.c_str());
        if (!WriteFile(cues, data, size))
            abort();
        ISSequencer::Load("Audio/", cues, 2, package);
        Visit(package);
        ISSequencer::Unload(package);
    }
    // Names of one run are of no use to the next; the pools stay small.
    ISSequencer::CueName::purge();
    ISSequencer::FileName::purge();
    return 0;
}

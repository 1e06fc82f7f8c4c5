#include "Host.h"
#include "InputScript.h"

#include "Selk/AppInterface.h"
#include "Selk/AppManager.h"
#include "Selk/DisplayMPI.h"
#include "Selk/HostControl.h"
#include "Selk/SystemData.h"

#include <boost/shared_ptr.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace host {

using namespace Quorvel::Selk;

const char* const kHostUsage =
    "usage: storybook-host MODULE [options]\n"
    "  --frames N        frames to run (default 60)\n"
    "  --realtime        follow the wall clock (default: exactly 1/60 s per frame)\n"
    "  --title DIR       the title folder, which holds Data/ (default .)\n"
    "  --player DIR      the players' folder (default OUT/players)\n"
    "  --input FILE      scripted input (see host/InputScript.h)\n"
    "  --shots LIST      frames to save, e.g. 1,30,60\n"
    "  --shot-every K    save every K-th frame\n"
    "  --out DIR         where frames are written (default out)\n"
    "  --audio FILE      write the audio mix of the run as a 16-bit stereo WAV\n"
    "  --quiet           no summary line\n";

namespace {

bool parseInt(const std::string& text, int& value)
{
    char* end = nullptr;
    long v = strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || v < 0 || v > 100000000)
        return false;
    value = static_cast<int>(v);
    return true;
}

bool makeDirs(const std::string& path)
{
    std::string partial;
    std::stringstream parts(path);
    std::string part;
    if (!path.empty() && path[0] == '/')
        partial = "/";
    while (std::getline(parts, part, '/')) {
        if (part.empty())
            continue;
        partial += part + "/";
        if (mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

std::string absolute(const std::string& path)
{
    char* real = realpath(path.c_str(), nullptr);
    if (!real)
        return path;
    std::string result(real);
    free(real);
    return result;
}

const uint64_t kFrameUs[3] = {16667, 16667, 16666}; // three frames make exactly 1/20 s

} // namespace

bool ParseHostOptions(int argc, char** argv, HostOptions& options, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--frames") {
            if (!value(v) || !parseInt(v, options.frames)) {
                error = error.empty() ? "--frames needs a number" : error;
                return false;
            }
        } else if (arg == "--realtime") {
            options.realtime = true;
        } else if (arg == "--title") {
            if (!value(options.title))
                return false;
        } else if (arg == "--player") {
            if (!value(options.player))
                return false;
        } else if (arg == "--input") {
            if (!value(options.input))
                return false;
        } else if (arg == "--out") {
            if (!value(options.out))
                return false;
        } else if (arg == "--audio") {
            if (!value(options.audio))
                return false;
        } else if (arg == "--shots") {
            if (!value(v))
                return false;
            std::stringstream list(v);
            std::string item;
            while (std::getline(list, item, ',')) {
                int frame = 0;
                if (!parseInt(item, frame) || frame < 1) {
                    error = "--shots takes frame numbers from 1, got \"" + item + "\"";
                    return false;
                }
                options.shots.insert(frame);
            }
        } else if (arg == "--shot-every") {
            if (!value(v) || !parseInt(v, options.shotEvery) || options.shotEvery < 1) {
                error = "--shot-every needs a number from 1";
                return false;
            }
        } else if (arg == "--quiet") {
            options.quiet = true;
        } else if (arg == "--help" || arg == "-h") {
            error = "";
            return false;
        } else if (!arg.empty() && arg[0] == '-') {
            error = "unknown option " + arg;
            return false;
        } else if (options.module.empty()) {
            options.module = arg;
        } else {
            error = "unexpected argument " + arg;
            return false;
        }
    }
    if (options.module.empty()) {
        error = "no module given";
        return false;
    }
    return true;
}

int RunHost(const HostOptions& options)
{
    std::vector<InputEvent> events;
    std::string error;
    if (!options.input.empty() && !ParseInputScript(options.input, events, error)) {
        fprintf(stderr, "storybook-host: %s\n", error.c_str());
        return 2;
    }
    if (!makeDirs(options.out)) {
        fprintf(stderr, "storybook-host: %s: cannot create the output folder\n", options.out.c_str());
        return 2;
    }
    std::string player = options.player.empty() ? options.out + "/players" : options.player;
    if (!makeDirs(player)) {
        fprintf(stderr, "storybook-host: %s: cannot create the players' folder\n", player.c_str());
        return 2;
    }
    struct stat st;
    if (stat(options.title.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        fprintf(stderr, "storybook-host: %s: no such title folder\n", options.title.c_str());
        return 2;
    }

    // The module sees absolute paths: it changes its working directory.
    std::string outDir = absolute(options.out);
    CSystemData::Instance().SetTitlePath(absolute(options.title));
    CSystemData::Instance().SetPlayerRoot(absolute(player));
    // On the device the current player's data folder always exists; the
    // title writes its progress file there.
    const CSystemData& system = CSystemData::Instance();
    std::string playerData = system.GetLocalDataPath(system.GetCurrentPlayerID(), system.GetCurrentPackageID());
    if (!makeDirs(playerData)) {
        fprintf(stderr, "storybook-host: %s: cannot create the player's data folder\n", playerData.c_str());
        return 2;
    }
    Host::UseVirtualClock(!options.realtime);

    void* library = dlopen(options.module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fprintf(stderr, "storybook-host: %s: cannot load the module: %s\n", options.module.c_str(), dlerror());
        return 2;
    }
    auto createApp = reinterpret_cast<CreateAppFunc>(dlsym(library, "CreateApp"));
    if (!createApp) {
        fprintf(stderr, "storybook-host: %s: the module exports no CreateApp\n", options.module.c_str());
        dlclose(library);
        return 2;
    }

    int saved = 0;
    int status = 0;
    {
        boost::shared_ptr<CAppInterface> app = createApp(nullptr);
        if (!app) {
            fprintf(stderr, "storybook-host: %s: CreateApp returned no application\n", options.module.c_str());
            dlclose(library);
            return 2;
        }
        app->Enter();
        // Each frame mixes the 1/60 s that led up to it, before the frame's
        // own starts and stops.
        std::vector<int16_t> mix;
        if (!options.audio.empty())
            Host::ResetAudioMix();
        auto wallStart = std::chrono::steady_clock::now();
        for (int frame = 1; frame <= options.frames; ++frame) {
            DeliverInput(events, frame);
            if (options.realtime)
                std::this_thread::sleep_until(wallStart + std::chrono::microseconds(int64_t(frame - 1) * 1000000 / 60));
            else
                Host::AdvanceClock(kFrameUs[frame % 3]);
            if (!options.audio.empty())
                Host::MixAudio(mix);
            app->Update();
            bool shoot = options.shots.count(frame) || (options.shotEvery && frame % options.shotEvery == 0);
            if (shoot) {
                char name[64];
                snprintf(name, sizeof name, "/frame-%05d.png", frame);
                if (!SaveFramePng(outDir + name, kScreenWidth, kScreenHeight, error)) {
                    fprintf(stderr, "storybook-host: %s\n", error.c_str());
                    status = 1;
                } else {
                    ++saved;
                }
            }
        }
        app->Exit();
        if (!options.audio.empty() && !Host::WriteAudioWav(options.audio, mix)) {
            fprintf(stderr, "storybook-host: %s: cannot write the audio mix\n", options.audio.c_str());
            status = 1;
        }
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        for (const std::string& request : CAppManager::Instance().requests)
            printf("storybook-host: application manager: %s\n", request.c_str());
        if (!options.quiet)
            printf("storybook-host: %d frames in %.2f s, %d saved to %s\n", options.frames, seconds, saved,
                   outDir.c_str());
    }
    dlclose(library);
    return status;
}

} // namespace host

#include "Host.h"
#include "InputScript.h"
#include "TraceLog.h"
#include "UsageReport.h"

#include "Selk/AppInterface.h"
#include "Selk/AppManager.h"
#include "Selk/DisplayMPI.h"
#include "Selk/HostControl.h"
#include "Selk/LogFile.h"
#include "Selk/SystemData.h"

#include <boost/shared_ptr.hpp>

#include <EGL/egl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <malloc.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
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
    "  --shots LIST      frames to save, e.g. 0,30,60 (0: right after Enter)\n"
    "  --shot-every K    save every K-th frame\n"
    "  --out DIR         where frames are written (default out)\n"
    "  --audio FILE      write the audio mix of the run as a 16-bit stereo WAV\n"
    "  --audio-log FILE  write each sound the run starts, one a line: the frame, then the file\n"
    "  --quiet           no progress and no summary\n"
    "  --verbose         the title's trace on standard output too (it always goes to OUT/trace.log)\n"
    "  --strict          an error in the book's files fails the run (exit code 5)\n"
    "  --draw-saved-only colour the pixels of the saved frames only; the others make the same\n"
    "                    GL calls, and clears still clear (default: every frame, as the device)\n"
    "  --modules DIR     where a module that replaces the running one is looked for\n"
    "                    (default the module's folder)\n"
    "  --screen WxH      the screen size the display service reports (default 480x272;\n"
    "                    GL still draws 480 x 272)\n"
    "  --program-files DIR  the device's program files folder (default OUT/programfiles)\n"
    "exit codes: 0 done, 1 a frame, the audio or its log was not written, 2 the run did not begin,\n"
    "            3 the module could not start, 4 the book could not load or a page of it could not be\n"
    "            made, 5 --strict and the book's files had errors (see OUT/trace.log)\n";

const char* const kTraceLogName = "trace.log";

namespace {

bool parseInt(const std::string& text, int& value)
{
    char* end = nullptr;
    long v = strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || v < 0 || v > kMaxFrame)
        return false;
    value = static_cast<int>(v);
    return true;
}

// Creates the folder and its missing parents; on failure names the part that
// is in the way and why.
bool makeFolder(const std::string& path, std::string& problem)
{
    std::string partial;
    std::stringstream parts(path);
    std::string part;
    if (!path.empty() && path[0] == '/')
        partial = "/";
    while (std::getline(parts, part, '/')) {
        if (part.empty())
            continue;
        partial += part;
        struct stat st;
        if (mkdir(partial.c_str(), 0777) != 0) {
            if (errno != EEXIST) {
                problem = partial + ": " + strerror(errno);
                return false;
            }
            if (stat(partial.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
                problem = partial + " is a file, not a folder";
                return false;
            }
        }
        partial += "/";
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

// "WxH" with both numbers from 1 to 4096.
bool parseScreen(const std::string& text, int& width, int& height)
{
    const size_t x = text.find('x');
    if (x == std::string::npos)
        return false;
    auto number = [](const std::string& part, int& out) {
        if (part.empty() || part.size() > 4 || part.find_first_not_of("0123456789") != std::string::npos)
            return false;
        out = atoi(part.c_str());
        return out >= 1 && out <= 4096;
    };
    return number(text.substr(0, x), width) && number(text.substr(x + 1), height);
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

std::string fileNameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isFile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isFolder(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An application module loaded into the host and the application it made.
struct Module {
    void* library = nullptr;
    boost::shared_ptr<CAppInterface> app;
};

bool loadModule(const std::string& path, Module& module, std::string& error)
{
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        error = path + ": cannot load the module: " + dlerror();
        return false;
    }
    auto createApp = reinterpret_cast<CreateAppFunc>(dlsym(library, "CreateApp"));
    if (!createApp) {
        error = path + ": the module exports no CreateApp";
        dlclose(library);
        return false;
    }
    boost::shared_ptr<CAppInterface> app = createApp(nullptr);
    if (!app) {
        error = path + ": CreateApp returned no application";
        dlclose(library);
        return false;
    }
    module.library = library;
    module.app = app;
    return true;
}

// The application's code lives in the library: drop the application first.
void unloadModule(Module& module)
{
    module.app.reset();
    if (module.library)
        dlclose(module.library);
    module.library = nullptr;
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
        // An empty name would mean the working folder or the file-system root.
        auto name = [&](std::string& out) {
            if (!value(out))
                return false;
            if (out.empty()) {
                error = arg + " needs a name, got an empty one";
                return false;
            }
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
            if (!name(options.title))
                return false;
        } else if (arg == "--player") {
            if (!name(options.player))
                return false;
        } else if (arg == "--input") {
            if (!name(options.input))
                return false;
        } else if (arg == "--out") {
            if (!name(options.out))
                return false;
        } else if (arg == "--audio") {
            if (!name(options.audio))
                return false;
        } else if (arg == "--audio-log") {
            if (!name(options.audioLog))
                return false;
        } else if (arg == "--shots") {
            if (!value(v))
                return false;
            std::stringstream list(v);
            std::string item;
            while (std::getline(list, item, ',')) {
                int frame = 0;
                if (!parseInt(item, frame) || frame < 0) {
                    error = "--shots takes frame numbers from 0, got " + Excerpt(item);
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
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else if (arg == "--strict") {
            options.strict = true;
        } else if (arg == "--draw-saved-only") {
            options.drawSavedOnly = true;
        } else if (arg == "--modules") {
            if (!name(options.modules))
                return false;
        } else if (arg == "--program-files") {
            if (!name(options.programFiles))
                return false;
        } else if (arg == "--screen") {
            if (!value(v) || !parseScreen(v, options.screenWidth, options.screenHeight)) {
                error = "--screen takes WIDTHxHEIGHT, each from 1 to 4096, got " + Excerpt(v);
                return false;
            }
        } else if (arg == "--help" || arg == "-h") {
            error = "";
            return false;
        } else if (!arg.empty() && arg[0] == '-') {
            error = "unknown option " + Excerpt(arg);
            return false;
        } else if (options.module.empty()) {
            options.module = arg;
        } else {
            error = "unexpected argument " + Excerpt(arg);
            return false;
        }
    }
    if (options.module.empty()) {
        error = "no module given";
        return false;
    }
    return true;
}

namespace {

// Progress on a terminal: the frame and the frames per second, at most twice a
// second, on one line that the end of the run clears.
class Progress {
public:
    explicit Progress(bool show) : mShow(show) {}

    void frame(int frame, int frames)
    {
        if (!mShow)
            return;
        auto now = std::chrono::steady_clock::now();
        if (now - mLast < std::chrono::milliseconds(500))
            return;
        mLast = now;
        double seconds = std::chrono::duration<double>(now - mStart).count();
        mWidth = fprintf(stderr, "\rstorybook-host: frame %d of %d, %.0f frames/s ", frame, frames,
                         seconds > 0 ? frame / seconds : 0.0);
    }

    void end()
    {
        if (mShow && mWidth > 0)
            fprintf(stderr, "\r%*s\r", mWidth, "");
    }

private:
    bool mShow;
    int mWidth = 0;
    std::chrono::steady_clock::time_point mStart = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point mLast = mStart;
};

// What was asked for past the run's last frame is not done: say so.
void warnPastTheEnd(const HostOptions& options, const std::vector<InputEvent>& events)
{
    size_t late = 0;
    while (late < events.size() && events[events.size() - 1 - late].frame > options.frames)
        ++late;
    if (late)
        fprintf(stderr, "storybook-host: %s: %zu events after frame %d are not delivered\n", options.input.c_str(),
                late, options.frames);
    std::string shots;
    for (auto it = options.shots.upper_bound(options.frames); it != options.shots.end(); ++it)
        shots += (shots.empty() ? "" : ",") + std::to_string(*it);
    if (!shots.empty())
        fprintf(stderr, "storybook-host: --shots %s: past the last frame (%d), not saved\n", shots.c_str(),
                options.frames);
}

bool startFailed() { return !CAppManager::Instance().startFailure.empty(); }

} // namespace

namespace {

// How a run of the module went, for the summary at its end.
struct RunEnd {
    bool ran = false; // the module was loaded and entered
    int status = kExitOk;
    int frames = 0;
    int saved = 0;
    double seconds = 0;
    std::string startFailure; // the module's own reason when it could not start
    std::string usageLog;     // the current player's usage log
    long long usageFrom = 0;  // where this run's records begin in it
};

// Loads the module and runs it for the frames asked; what goes wrong before
// the first frame is reported here and ends the run with kExitBadStart.
RunEnd runModule(const HostOptions& options, const std::vector<InputEvent>& events, const std::string& outDir)
{
    RunEnd end;
    std::string error;
    std::string player = options.player.empty() ? options.out + "/players" : options.player;
    if (!makeFolder(player, error)) {
        fprintf(stderr, "storybook-host: %s: cannot create the players' folder: %s\n", player.c_str(),
                error.c_str());
        end.status = kExitBadStart;
        return end;
    }

    // The module sees absolute paths: it changes its working directory.
    CSystemData& system = CSystemData::Instance();
    system.SetTitlePath(absolute(options.title));
    system.SetPlayerRoot(absolute(player));
    // On the device the current player's data folder for the title always
    // exists: the application manager makes it before it starts the title,
    // which keeps its progress file and its logs there.
    std::string titleData = system.GetLocalDataPath(system.GetCurrentPlayerID(), system.GetCurrentPackageID());
    if (!makeFolder(titleData, error)) {
        fprintf(stderr, "storybook-host: %s: cannot create the title's player folder: %s\n", titleData.c_str(),
                error.c_str());
        end.status = kExitBadStart;
        return end;
    }
    // The summary names what the title wrote to the usage log in this run:
    // a kept player's folder holds the records of earlier runs as well.
    end.usageLog = CLogFile::Instance().GetFilePath();
    end.usageFrom = UsageLogSize(end.usageLog);
    Host::UseVirtualClock(!options.realtime);
    // As on the device, time passes while a frame runs.
    Host::SetClockReadCost(1);

    const std::string modules = absolute(options.modules.empty() ? folderOf(options.module) : options.modules);
    system.SetModulesPath(modules);
    const std::string programFiles = options.programFiles.empty() ? options.out + "/programfiles" : options.programFiles;
    if (!makeFolder(programFiles, error)) {
        fprintf(stderr, "storybook-host: %s: cannot create the program files folder: %s\n", programFiles.c_str(),
                error.c_str());
        end.status = kExitBadStart;
        return end;
    }
    system.SetProgramFilesPath(absolute(programFiles));
    Host::SetScreenSize(options.screenWidth, options.screenHeight);
    Host::ForgetPresentedPicture();

    Module module;
    if (!loadModule(options.module, module, error)) {
        fprintf(stderr, "storybook-host: %s\n", error.c_str());
        end.status = kExitBadStart;
        return end;
    }

    end.ran = true;
    CAppManager& manager = CAppManager::Instance();
    manager.replacement.clear();
    manager.popped = false;
    Progress progress(!options.quiet && isatty(STDERR_FILENO));
    // The sounds started, one line each: the frame (0 for Enter), the file.
    std::string audioLog;
    auto logAudioStarts = [&](int frame) {
        for (const std::string& path : Host::TakeAudioStarts())
            audioLog += std::to_string(frame) + " " + path + "\n";
    };
    Host::RecordAudioStarts(!options.audioLog.empty());
    module.app->Enter();
    logAudioStarts(0);
    // A frame is what GL drew when the application keeps a context,
    // else the picture it presented through a display handle, else black.
    auto saveFrame = [&](int number) {
        char name[64];
        snprintf(name, sizeof name, "/frame-%05d.png", number);
        bool written;
        std::vector<uint8_t> picture;
        if (eglGetCurrentContext() != EGL_NO_CONTEXT) {
            written = SaveFramePng(outDir + name, kScreenWidth, kScreenHeight, error);
        } else {
            if (!Host::PresentedPicture(kScreenWidth, kScreenHeight, picture)) {
                picture.assign(size_t(kScreenWidth) * kScreenHeight * 4, 0);
                for (size_t i = 3; i < picture.size(); i += 4)
                    picture[i] = 255;
            }
            written = SavePixelsPng(outDir + name, kScreenWidth, kScreenHeight, picture.data(), error);
        }
        if (!written) {
            fprintf(stderr, "storybook-host: %s\n", error.c_str());
            end.status = kExitOutputFailed;
        } else {
            ++end.saved;
        }
    };
    // Frame 0 is what Enter left on the screen: the title's splash.
    if (options.shots.count(0))
        saveFrame(0);
    // Each frame mixes the 1/60 s that led up to it, before the frame's
    // own starts and stops.
    std::vector<int16_t> mix;
    if (!options.audio.empty())
        Host::ResetAudioMix();
    auto wallStart = std::chrono::steady_clock::now();
    size_t nextEvent = 0;
    int frame = 1;
    bool running = true; // false once the last application left the stack
    for (; frame <= options.frames && !startFailed(); ++frame) {
        nextEvent = DeliverInput(events, nextEvent, frame);
        if (options.realtime)
            std::this_thread::sleep_until(wallStart + std::chrono::microseconds(int64_t(frame - 1) * 1000000 / 60));
        else
            Host::AdvanceClock(kFrameUs[frame % 3]);
        if (!options.audio.empty())
            Host::MixAudio(mix);
        const bool shoot = options.shots.count(frame) || (options.shotEvery && frame % options.shotEvery == 0);
        if (options.drawSavedOnly)
            Host::ColourPixels(shoot);
        module.app->Update();
        logAudioStarts(frame);
        // What the application asked of the application manager in this
        // frame is done at its end, before the frame is saved.
        if (!manager.replacement.empty()) {
            std::string next = manager.replacement;
            manager.replacement.clear();
            manager.popped = false;
            module.app->Exit();
            unloadModule(module);
            Host::ForgetPresentedPicture();
            // A bare file name, or a path that names no file, is looked
            // for in the modules folder.
            if (next.find('/') == std::string::npos || !isFile(next))
                next = modules + "/" + fileNameOf(next);
            if (!loadModule(next, module, error)) {
                fprintf(stderr, "storybook-host: the replacing module cannot start: %s\n", error.c_str());
                end.status = kExitBadStart;
                running = false;
                break;
            }
            module.app->Enter();
        } else if (manager.popped) {
            manager.popped = false;
            module.app->Exit();
            running = false;
            break;
        }
        if (shoot)
            saveFrame(frame);
        if (options.afterFrame)
            options.afterFrame(frame);
        progress.frame(frame, options.frames);
    }
    progress.end();
    if (options.drawSavedOnly)
        Host::ColourPixels(true);
    if (running)
        module.app->Exit();
    end.frames = std::min(frame, options.frames);
    end.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    if (startFailed()) {
        end.startFailure = manager.startFailure;
        end.status = kExitModuleFailed;
    } else if (!options.audio.empty() && !Host::WriteAudioWav(options.audio, mix)) {
        fprintf(stderr, "storybook-host: %s: cannot write the audio mix\n", options.audio.c_str());
        end.status = kExitOutputFailed;
    }
    if (!options.audioLog.empty()) {
        Host::RecordAudioStarts(false);
        FILE* log = fopen(options.audioLog.c_str(), "w");
        const bool written = log && fwrite(audioLog.data(), 1, audioLog.size(), log) == audioLog.size();
        if (!(log && fclose(log) == 0 && written)) {
            fprintf(stderr, "storybook-host: %s: cannot write the audio log\n", options.audioLog.c_str());
            end.status = kExitOutputFailed;
        }
    }
    unloadModule(module);
    return end;
}

// The end of the run on standard error: why it failed, or what it did, and the
// content errors of the trace with the first few named.
int reportRun(const HostOptions& options, const RunEnd& end, const std::string& outDir, const std::string& logPath)
{
    if (end.status == kExitModuleFailed) {
        // A title folder without Data/ is most often the Data/ folder itself
        // given in its place: the module's reason names only Data/ paths.
        std::string hint;
        if (!isFolder(options.title + "/Data"))
            hint = "; " + absolute(options.title) + " holds no Data/ folder (--title takes the folder that holds Data/)";
        fprintf(stderr, "storybook-host: %s: the module could not start: %s%s\n", options.module.c_str(),
                end.startFailure.c_str(), hint.c_str());
        return end.status;
    }
    if (!end.ran)
        return end.status;
    ContentReport report;
    if (!ReadContentReport(logPath, report))
        fprintf(stderr, "storybook-host: %s: cannot read the trace log back\n", logPath.c_str());
    int status = end.status;
    if (!report.bookNotLoaded.empty()) {
        // The run's first error names the file that could not be used (and
        // its line, where the reader gives one).
        fprintf(stderr, "storybook-host: the book could not load: %s\n",
                (report.first.empty() ? report.bookNotLoaded : report.first.front()).c_str());
        status = kExitBookNotLoaded;
    } else if (options.strict && report.errors > 0 && status == kExitOk) {
        status = kExitContentErrors;
    }
    if (!options.quiet) {
        const CAppManager& manager = CAppManager::Instance();
        for (const std::string& request : manager.requests)
            fprintf(stderr, "storybook-host: application manager: %s\n", request.c_str());
        fprintf(stderr, "storybook-host: %d frames in %.2f s, %d saved to %s\n", end.frames, end.seconds, end.saved,
                outDir.c_str());
        // No usage log: the title wrote no record (its meta information may
        // be missing), so nothing was logged as played.
        UsageReport usage;
        ReadUsageReport(end.usageLog, end.usageFrom, usage);
        fprintf(stderr, "storybook-host: pages shown: %s\n", NameList(report.pages).c_str());
        fprintf(stderr, "storybook-host: games played: %s\n", NameList(usage.games).c_str());
        fprintf(stderr, "storybook-host: activities played: %s\n", NameList(usage.activities).c_str());
        fprintf(stderr, "storybook-host: the trace is in %s\n", logPath.c_str());
    }
    if (report.errors > 0 && (!options.quiet || status != kExitOk)) {
        fprintf(stderr, "storybook-host: %d content error%s in the trace%s\n", report.errors,
                report.errors == 1 ? "" : "s", report.errors > int(report.first.size()) ? ", the first ones:" : ":");
        for (const std::string& line : report.first)
            fprintf(stderr, "storybook-host:   %s\n", line.c_str());
    }
    return status;
}

} // namespace

void SetUpAllocator()
{
    // The GL driver allocates and frees blocks of about a megabyte on every
    // frame. glibc's sliding threshold serves such blocks from the heap once
    // one has been freed, and the heap then fragments: the process grew by a
    // few MiB over a long run while its live heap stayed flat. A fixed
    // threshold keeps them in mappings of their own, returned when freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // A fixed mmap threshold also fixes the trim threshold at 128 KiB, so the
    // heap's top was handed back and taken again frame after frame (half of
    // a run's CPU went to those brk calls and the TLB flushes they cost the
    // driver's threads). Its top is kept up to a bound instead: 1 MiB keeps
    // nearly all of that gain (512 KiB not), and every larger bound only
    // raised the book's peak resident size.
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
}

int RunHost(const HostOptions& options)
{
    std::vector<InputEvent> events;
    std::string error;
    if (!options.input.empty() && !ParseInputScript(options.input, events, error)) {
        fprintf(stderr, "storybook-host: %s\n", error.c_str());
        return kExitBadStart;
    }
    warnPastTheEnd(options, events);
    // A run that cannot begin leaves nothing behind: the module and the
    // title folder are looked for before the output folder is made. A bare
    // module name is the dynamic loader's to find.
    if (options.module.find('/') != std::string::npos && !isFile(options.module)) {
        fprintf(stderr, "storybook-host: %s: cannot load the module: no such file\n", options.module.c_str());
        return kExitBadStart;
    }
    if (!isFolder(options.title)) {
        fprintf(stderr, "storybook-host: %s: no such title folder\n", options.title.c_str());
        return kExitBadStart;
    }
    if (!makeFolder(options.out, error)) {
        fprintf(stderr, "storybook-host: %s: cannot create the output folder: %s\n", options.out.c_str(),
                error.c_str());
        return kExitBadStart;
    }
    const std::string outDir = absolute(options.out);
    const std::string logPath = outDir + "/" + kTraceLogName;
    TraceLog log;
    if (!log.start(logPath, options.verbose, error)) {
        fprintf(stderr, "storybook-host: %s\n", error.c_str());
        return kExitBadStart;
    }
    const RunEnd end = runModule(options, events, outDir);
    // Every line of the trace is in the log before it is read back.
    log.stop();
    return reportRun(options, end, outDir, logPath);
}

} // namespace host

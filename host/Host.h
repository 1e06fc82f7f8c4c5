// The desktop application manager: loads a module, drives its application
// object frame by frame, feeds scripted input and saves presented frames.
#pragma once
#include <functional>
#include <set>
#include <string>

namespace host {

struct HostOptions {
    std::string module;        // path of the shared library
    int frames = 60;
    bool realtime = false;     // follow the wall clock instead of 1/60 s per frame
    std::string title = ".";   // the folder that holds Data/
    std::string player;        // the players' folder; default <out>/players
    std::string input;         // input script, optional
    std::set<int> shots;       // frames to save as PNG
    int shotEvery = 0;         // also every K-th frame
    std::string out = "out";   // where frames go
    std::string audio;         // WAV file for the audio mix, optional
    std::string audioLog;      // text file of the sounds started, by frame, optional
    bool quiet = false;        // no progress and no summary
    bool verbose = false;      // the title's trace on standard output as well as in the log
    bool strict = false;       // a content error fails the run
    // Frames that are not saved make every GL call but colour no pixel
    // (Selk::Host::ColourPixels): runs that look at a few frames take a
    // fraction of the time.
    bool drawSavedOnly = false;
    std::string modules;       // where a replacing module is looked for; default the module's folder
    int screenWidth = 480;     // what the display service reports for screen 0
    int screenHeight = 272;
    std::string programFiles;  // the device's program files; default <out>/programfiles
    // Called after each frame with its number; benchmarks read the title's
    // state and their clocks here.
    std::function<void(int frame)> afterFrame;
};

// The host's exit codes.
enum HostExit {
    kExitOk = 0,
    kExitOutputFailed = 1,  // the run finished, but a frame, the audio or its log was not written
    kExitBadStart = 2,      // the run did not begin: arguments, input script, module, folders
    kExitModuleFailed = 3,  // the module reported that it could not start
    kExitBookNotLoaded = 4, // the book could not load, or its first page could not be made
    kExitContentErrors = 5, // with --strict: the title reported errors in the book's files
};

// The title's trace goes to this file in the output folder.
extern const char* const kTraceLogName;

// Parses the command line; on failure returns false with a message in error.
bool ParseHostOptions(int argc, char** argv, HostOptions& options, std::string& error);
extern const char* const kHostUsage;

// Runs the module; returns the process exit code (a HostExit). Errors are
// reported on standard error as one line naming the file.
int RunHost(const HostOptions& options);

// Sets the C library's allocator up as the host program runs the title;
// called first, before any allocation of the run.
void SetUpAllocator();

// Saves the current GL read buffer (RGBA, bottom-up) as a top-down PNG.
bool SaveFramePng(const std::string& path, int width, int height, std::string& error);
// Saves RGBA pixels, top row first, as a PNG.
bool SavePixelsPng(const std::string& path, int width, int height, const unsigned char* rgba, std::string& error);

} // namespace host

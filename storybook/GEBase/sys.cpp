// The system services. The clock and frame data are function-local statics so
// that load-time code may read the clock before this file is initialised.
#include "GEBase/sys.h"

#include "GEBase/Timer.h"
#include "GEBase/trace.h"
#include "PKM/PlayerProfile.h"
#include "PKM/System.h"
#include "Platform/Quorvel/EgApp.h"
#include "Selk/AppManager.h"
#include "Selk/KernelMPI.h"
#include "Selk/SystemData.h"

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace sys {

namespace {
struct FrameClock {
    Timer GTimer;
    unsigned int GFrameCount = 0;
    // The clock reading taken by the last addFrameCount; the next call subtracts it to get
    // GFrameDeltaTime.
    float GLastFrameTime = 0.0f;
    float GFrameDeltaTime = 0.0f;
};

FrameClock& frameClock()
{
    static FrameClock clock;
    return clock;
}

Timer& GTimer() { return frameClock().GTimer; }

// Only stored and handed back: nothing here uses the window or frees it.
void* GAppWindow = nullptr;

std::vector<std::string>& pathStack()
{
    static std::vector<std::string> stack;
    return stack;
}

// Counts the NUL: getcwd fails for a folder of 260 characters or more, and pushPath then stores an
// empty entry.
const size_t kWorkingDirSize = 260;

bool copyPath(const std::string& path, char* out, int size)
{
    // A negative size must be refused before the cast, which would turn it into a huge size_t and
    // let the copy run. A path of 10 characters needs a size of 11; on failure out is left
    // untouched.
    if (!out || size < 0 || static_cast<size_t>(size) < path.size() + 1)
        return false;
    memcpy(out, path.c_str(), path.size() + 1);
    return true;
}

// Builds a new profile object for the player who is current at the call. A change made in several
// steps needs one object kept throughout, as in addBitz.
PKM::CPlayerProfile currentProfile() { return PKM::CPlayerProfile(PKM::CSystem().GetCurrentPlayerID()); }
} // namespace

void* getAppWindow() { return GAppWindow; }
void setAppWindow(void* window) { GAppWindow = window; }

unsigned int getFrameCount() { return frameClock().GFrameCount; }
float getFrameTime() { return frameClock().GFrameDeltaTime; }

void addFrameCount()
{
    FrameClock& c = frameClock();
    ++c.GFrameCount;
    // One reading serves both as the end of this frame and the start of the next, so no time falls
    // between them: readings of 2.0 and then 2.25 give a frame time of 0.25.
    float t = getTime();
    c.GFrameDeltaTime = t - c.GLastFrameTime;
    c.GLastFrameTime = t;
}

float getTime() { return static_cast<float>(GTimer().getTime()); }
// Scales the Timer value as a double instead of going through getTime, which narrows it to float
// first.
unsigned int getTimeMS() { return static_cast<unsigned int>(GTimer().getTime() * 1000.0); }
float getElapsedTime() { return GTimer().getElapsedTime(); }
unsigned int getElapsedTimeMS() { return static_cast<unsigned int>(GTimer().getElapsedTime() * 1000.0f); }
double getAbsoluteTime() { return GTimer().getAbsoluteTime(); }
uint64_t getAbsoluteTimeMS() { return static_cast<uint64_t>(GTimer().getAbsoluteTime() * 1000.0); }
void startGlobalTimer() { GTimer().start(); }
void stopGlobalTimer() { GTimer().stop(); }
float updateGlobalTimer() { return GTimer().update(); }
void resetTime() { GTimer().reset(); }

void resetGlobalTimer()
{
    // Cleared together with the clock, so that the next addFrameCount does not subtract a reading
    // taken before the reset. resetTime leaves this value alone.
    frameClock().GLastFrameTime = 0.0f;
    GTimer().reset();
}

void sleep(unsigned ms) { Quorvel::Selk::CKernelMPI().TaskSleep(ms); }

void enableInactivity(bool enable) { Quorvel::Selk::CAppManager::Instance().EnableInactivity(enable); }
void popApp() { Quorvel::Selk::CAppManager::Instance().PopApp(); }

void pushApp(const char* name)
{
    // A null name gives the title path alone. The path is built before the application is looked
    // up so that the trace can name it.
    std::string path = Quorvel::Selk::CSystemData::Instance().GetCurrentTitlePath() + (name ? name : "");
    EgApp* app = GetTheApp();
    if (!app) {
        TRACE_ALWAYS("no application to start %s from", path.c_str());
        return;
    }
    app->pushApp(path.c_str());
}

bool pushPath(const char* dir)
{
    char cwd[kWorkingDirSize];
    if (!getcwd(cwd, sizeof cwd))
        cwd[0] = '\0';
    // Pushed before chdir and kept when chdir fails, so a pushPath always leaves one entry for its
    // matching popPath.
    pathStack().push_back(cwd);
    if (!dir || chdir(dir) != 0)
        TRACE_ALWAYS("cannot change to the folder %s", dir ? dir : "(null)");
    return true;
}

bool popPath()
{
    std::vector<std::string>& stack = pathStack();
    if (stack.empty())
        return false;
    if (chdir(stack.back().c_str()) != 0)
        TRACE_ALWAYS("cannot change back to the folder %s", stack.back().c_str());
    // The entry is dropped even when the folder could not be restored, which keeps pushes and pops
    // paired.
    stack.pop_back();
    return true;
}

bool getProfilePath(char* out, int size)
{
    const Quorvel::Selk::CSystemData& data = Quorvel::Selk::CSystemData::Instance();
    int player = data.GetCurrentPlayerID();
    std::string package = data.GetCurrentPackageID();
    return copyPath(data.GetLocalDataPath(player, package), out, size);
}

bool getMicroModsPath(char* out, int size)
{
    return copyPath(Quorvel::Selk::CSystemData::Instance().GetMDLsPath(), out, size);
}

int getCurrentPlayerID() { return PKM::CSystem().GetCurrentPlayerID(); }
bool isCheatEnable() { return PKM::CSystem().AreCheatsEnabled(); }
int getBadgeNum() { return currentProfile().GetBadges(); }

bool addBadge(unsigned n)
{
    if (n == 0)
        return false;
    return currentProfile().AddBadge(n);
}

bool saveSysPlayerProfile() { return currentProfile().Save(); }

int getBitz()
{
    int bitz = currentProfile().GetBitz();
    return bitz < 0 ? 0 : bitz;
}

bool addBitz(int n)
{
    if (n == 0)
        return true;
    PKM::CPlayerProfile profile = currentProfile();
    int stored = profile.GetBitz();
    // A negative stored value counts as 0 before adding, and the sum is held at 0 or above: stored
    // -5 plus 10 gives 10, stored 30 plus -50 gives 0.
    int bitz = stored < 0 ? n : stored + n;
    profile.SetBitz(bitz < 0 ? 0 : bitz);
    // A failed save is only traced; the result is still true.
    if (!profile.Save())
        TRACE_ALWAYS("cannot save the profile %s", profile.GetFilePath().c_str());
    return true;
}

bool setBitz(int) { return false; }

} // namespace sys

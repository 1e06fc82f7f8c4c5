/*
 * Plays a video by the clock alone, decoding nothing: after Start it counts as playing until the
 * set duration has passed, with finished pauses taken out. Control calls are logged before they
 * act, even when they change nothing. The log and the duration are shared by all playbacks, the
 * log under a lock.
 */
#include "Selk/VideoPlayback.h"
#include "Selk/KernelMPI.h"

#include <atomic>
#include <mutex>
#include <sys/stat.h>

namespace Quorvel {
namespace Selk {

namespace {
std::atomic<uint64_t> gDuration{2000000};
std::mutex gLogLock;
std::vector<std::string> gCallLog;

void logCall(const std::string& call)
{
    std::lock_guard<std::mutex> guard(gLogLock);
    gCallLog.push_back(call);
}

uint64_t now() { return CKernelMPI().GetElapsedTimeAsMicroseconds(); }

bool isFile(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
} // namespace

CVideoPlayback::CVideoPlayback() {}

CVideoPlayback::~CVideoPlayback() {}

void CVideoPlayback::Start(const std::string& path, const std::string& audioPath)
{
    logCall("Start " + path + " " + audioPath);
    mStarted = isFile(path);
    mStopped = mPaused = false;
    mStartTime = now();
    mPausedTotal = 0;
}

void CVideoPlayback::PauseVideo()
{
    logCall("Pause");
    // A second pause must not move mPauseStart, or the paused time before it would count as
    // played.
    if (!mPaused && IsVideoPlaying()) {
        mPaused = true;
        mPauseStart = now();
    }
}

void CVideoPlayback::ResumeVideo()
{
    logCall("Resume");
    if (mPaused) {
        mPaused = false;
        mPausedTotal += now() - mPauseStart;
    }
}

void CVideoPlayback::StopVideo()
{
    logCall("Stop");
    mStopped = true;
}

bool CVideoPlayback::IsVideoPlaying() const
{
    if (!mStarted || mStopped)
        return false;
    if (mPaused)
        return true;
    // Started at 1000000 with 500000 paused and a duration of 2000000, it plays until 3500000.
    return now() - mStartTime - mPausedTotal < gDuration;
}

void CVideoPlayback::End()
{
    logCall("End");
    mStarted = false;
}

// Reaches playbacks already started too, since the duration is read at each query.
void CVideoPlayback::SetDuration(uint64_t microseconds) { gDuration = microseconds; }

std::vector<std::string> CVideoPlayback::CallLog()
{
    std::lock_guard<std::mutex> guard(gLogLock);
    return gCallLog;
}

void CVideoPlayback::ClearCallLog()
{
    std::lock_guard<std::mutex> guard(gLogLock);
    gCallLog.clear();
}

} // namespace Selk
} // namespace Quorvel

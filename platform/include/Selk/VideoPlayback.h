// Full-screen movie playback. The stand-in decodes nothing: a movie that
// exists plays for a set duration on the kernel clock, paused time not
// counted; a missing movie has finished at once.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Quorvel {
namespace Selk {

class CVideoPlayback {
public:
    CVideoPlayback();
    ~CVideoPlayback();

    // Starts the movie at path; the second path names its sound track.
    void Start(const std::string& path, const std::string& audioPath);
    void PauseVideo();
    void ResumeVideo();
    void StopVideo();
    // False once the movie has ended, was stopped, or was never found.
    bool IsVideoPlaying() const;
    // Releases the movie.
    void End();

    // Host side: how long every movie plays (2 s unless set).
    static void SetDuration(uint64_t microseconds);
    // Host side: the calls made on any playback, "Start <path> <audio path>",
    // "Pause", "Resume", "Stop" and "End", oldest first.
    static std::vector<std::string> CallLog();
    static void ClearCallLog();

private:
    bool mStarted = false;
    bool mStopped = false;
    bool mPaused = false;
    uint64_t mStartTime = 0;
    uint64_t mPauseStart = 0;
    uint64_t mPausedTotal = 0;
};

} // namespace Selk
} // namespace Quorvel

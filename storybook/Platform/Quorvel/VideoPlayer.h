// Plays one full-screen movie at a time through the platform's video
// playback. The platform plays picture and sound by itself; the owner polls
// IsFinished.
#pragma once
#include <string>

namespace Quorvel {
namespace Selk {
class CVideoPlayback;
}
} // namespace Quorvel

enum EVideoErrorCode {
    EVEC_OK = 0,
};

class VideoPlayer {
public:
    VideoPlayer();
    virtual ~VideoPlayer();

    // The prefix put in front of every movie name, separator included.
    void SetVideoPath(const std::string& path) { mVideoPath = path; }
    const std::string& GetVideoPath() const { return mVideoPath; }

    virtual EVideoErrorCode OpenVideoPlayer();
    // Stops the movie, then releases it.
    virtual EVideoErrorCode CloseVideoPlayer();
    // False when no movie is open.
    virtual bool IsFinished();

    EVideoErrorCode PlayVideo(const std::string& name);
    EVideoErrorCode PauseVideo();
    EVideoErrorCode ResumeVideo();
    EVideoErrorCode StopVideo();

protected:
    // Needs a closed player; starts video path + name.
    virtual EVideoErrorCode OnPlayVideo(const std::string& name, bool unused);
    // These need an open movie.
    virtual EVideoErrorCode OnStopVideo();
    virtual EVideoErrorCode OnPauseVideo();
    virtual EVideoErrorCode OnResumeVideo();

private:
    std::string mVideoPath;
    Quorvel::Selk::CVideoPlayback* mVideoPlayback = nullptr;
};

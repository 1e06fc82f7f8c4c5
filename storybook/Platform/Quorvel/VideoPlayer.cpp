/*
 * Wraps one platform playback object, whose existence is the player's open state: PlayVideo
 * creates it and CloseVideoPlayer deletes it. The public calls go through virtual hooks that a
 * subclass can replace. The versions here return EVEC_OK even when they do nothing, so the result
 * does not show whether a movie started.
 */
#include "Platform/Quorvel/VideoPlayer.h"
#include "Selk/VideoPlayback.h"

#include "GEBase/trace.h"

using Quorvel::Selk::CVideoPlayback;

VideoPlayer::VideoPlayer() {}

VideoPlayer::~VideoPlayer() { delete mVideoPlayback; }

EVideoErrorCode VideoPlayer::OpenVideoPlayer() { return EVEC_OK; }

EVideoErrorCode VideoPlayer::CloseVideoPlayer()
{
    // Stopping a movie that has already ended is harmless and keeps the
    // platform's stop-then-release order in every case.
    StopVideo();
    if (mVideoPlayback) {
        mVideoPlayback->End();
        delete mVideoPlayback;
        mVideoPlayback = nullptr;
    }
    return EVEC_OK;
}

// Stays true after the movie ends until the player is closed, which must happen before another can
// play.
bool VideoPlayer::IsFinished() { return mVideoPlayback && !mVideoPlayback->IsVideoPlaying(); }

EVideoErrorCode VideoPlayer::PlayVideo(const std::string& name) { return OnPlayVideo(name, true); }

EVideoErrorCode VideoPlayer::PauseVideo() { return OnPauseVideo(); }

EVideoErrorCode VideoPlayer::ResumeVideo() { return OnResumeVideo(); }

EVideoErrorCode VideoPlayer::StopVideo()
{
    // Only stops playback; the object remains, so a new PlayVideo is still ignored.
    OnStopVideo();
    return EVEC_OK;
}

EVideoErrorCode VideoPlayer::OnPlayVideo(const std::string& name, bool)
{
    // One movie at a time: a second play while one is open is ignored.
    if (mVideoPlayback) {
        TRACE_ALWAYS("VideoPlayer: %s not played, a movie is open (0 == mVideoPlayback)", name.c_str());
        return EVEC_OK;
    }
    mVideoPlayback = new CVideoPlayback();
    // Plain joining: "Movies/" and "a" give "Movies/a".
    std::string path = mVideoPath + name;
    mVideoPlayback->Start(path, path);
    return EVEC_OK;
}

EVideoErrorCode VideoPlayer::OnStopVideo()
{
    if (mVideoPlayback)
        mVideoPlayback->StopVideo();
    return EVEC_OK;
}

EVideoErrorCode VideoPlayer::OnPauseVideo()
{
    if (mVideoPlayback)
        mVideoPlayback->PauseVideo();
    return EVEC_OK;
}

EVideoErrorCode VideoPlayer::OnResumeVideo()
{
    if (mVideoPlayback)
        mVideoPlayback->ResumeVideo();
    return EVEC_OK;
}

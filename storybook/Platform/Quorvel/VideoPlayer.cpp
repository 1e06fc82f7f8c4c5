#include "Platform/Quorvel/VideoPlayer.h"
#include "Selk/VideoPlayback.h"

#include <cassert>

using Quorvel::Selk::CVideoPlayback;

VideoPlayer::VideoPlayer() {}

VideoPlayer::~VideoPlayer() { delete mVideoPlayback; }

EVideoErrorCode VideoPlayer::OpenVideoPlayer() { return EVEC_OK; }

EVideoErrorCode VideoPlayer::CloseVideoPlayer()
{
    // Stopping a movie that has already ended is harmless and keeps the
    // platform's stop-then-release order in every case.
    StopVideo();
    assert("0 != mVideoPlayback" && mVideoPlayback);
    if (mVideoPlayback) {
        mVideoPlayback->End();
        delete mVideoPlayback;
        mVideoPlayback = nullptr;
    }
    return EVEC_OK;
}

bool VideoPlayer::IsFinished() { return mVideoPlayback && !mVideoPlayback->IsVideoPlaying(); }

EVideoErrorCode VideoPlayer::PlayVideo(const std::string& name) { return OnPlayVideo(name, true); }

EVideoErrorCode VideoPlayer::PauseVideo() { return OnPauseVideo(); }

EVideoErrorCode VideoPlayer::ResumeVideo() { return OnResumeVideo(); }

EVideoErrorCode VideoPlayer::StopVideo()
{
    EVideoErrorCode Rtv = OnStopVideo();
    assert("Rtv == EVEC_OK" && Rtv == EVEC_OK);
    (void)Rtv;
    return EVEC_OK;
}

EVideoErrorCode VideoPlayer::OnPlayVideo(const std::string& name, bool)
{
    assert("0 == mVideoPlayback" && !mVideoPlayback);
    if (mVideoPlayback)
        return EVEC_OK;
    mVideoPlayback = new CVideoPlayback();
    std::string path = mVideoPath + name;
    mVideoPlayback->Start(path, path);
    return EVEC_OK;
}

EVideoErrorCode VideoPlayer::OnStopVideo()
{
    assert("mVideoPlayback != 0" && mVideoPlayback);
    if (mVideoPlayback)
        mVideoPlayback->StopVideo();
    return EVEC_OK;
}

EVideoErrorCode VideoPlayer::OnPauseVideo()
{
    assert("mVideoPlayback != 0" && mVideoPlayback);
    if (mVideoPlayback)
        mVideoPlayback->PauseVideo();
    return EVEC_OK;
}

EVideoErrorCode VideoPlayer::OnResumeVideo()
{
    assert("mVideoPlayback != 0" && mVideoPlayback);
    if (mVideoPlayback)
        mVideoPlayback->ResumeVideo();
    return EVEC_OK;
}

// The engine's white full-screen fade and its movie playback.
#include "Tomora/QzEngine.h"

#include "BaseFramework/AppGameManager.h"
#include "Platform/Quorvel/VideoPlayer.h"
#include "Tomora/MusicAndAmbient.h"
#include "xui/Core/XuiRender_GL.h"

#include <GLES/gl.h>

#include <algorithm>

namespace Tomora {

namespace {

// The screen stays covered this long between covering and uncovering.
const float kFadeHoldMs = 100.0f;

} // namespace

bool QzEngine::beginFadeEffect(float duration, FadeEffectCallback* callback)
{
    if (mFadeStage != 0)
        return false;
    mFadeStage = 1;
    mFadeAlpha = 0.0f;
    mFadeHoldTime = 0.0f;
    mFadeCallback = callback;
    mFadeRate = static_cast<float>(0.5 / static_cast<double>(duration));
    if (callback)
        callback->notify(FadeEffectCallback::EFS_Begin);
    return true;
}

void QzEngine::tickFadeEffect(float ms)
{
    switch (mFadeStage) {
    case 1:
        if (mFadeAlpha >= 1.0f) {
            mFadeAlpha = 1.0f;
            mFadeStage = 2;
            if (mFadeCallback)
                mFadeCallback->notify(FadeEffectCallback::EFS_Full);
        } else {
            mFadeAlpha = std::min(mFadeAlpha + ms * mFadeRate, 1.0f);
        }
        break;
    case 2:
        if (mFadeHoldTime >= kFadeHoldMs)
            mFadeStage = 3;
        else
            mFadeHoldTime += ms;
        break;
    case 3:
        if (mFadeAlpha <= 0.0f) {
            mFadeStage = 0;
            if (mFadeCallback)
                mFadeCallback->notify(FadeEffectCallback::EFS_Finished);
        } else {
            mFadeAlpha = std::max(mFadeAlpha - ms * mFadeRate, 0.0f);
        }
        break;
    default:
        break;
    }
}

void QzEngine::renderFadeFffect()
{
    if (mFadeStage == 0)
        return;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    const uint32_t alpha = static_cast<uint32_t>(mFadeAlpha * 255.0f);
    Xui::XuiDrawQuad(0.0f, 0.0f, static_cast<float>(GScreenWidth), static_cast<float>(GScreenHeight),
                     (alpha << 24) | 0xFFFFFFu);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

bool QzEngine::playMovie(const std::string& file)
{
    if (isMoviePlaying())
        return false;
    // A finished movie's player goes before the next one is made.
    if (mMoviePlayer)
        stopMoviePlaying();
    mMoviePlayer = new VideoPlayer();
    mMoviePlayer->SetVideoPath(mBookBasePath);
    mMoviePlayer->OpenVideoPlayer();
    if (mMoviePlayer->PlayVideo(file) != EVEC_OK) {
        // A player that could not play is closed at once, so it never
        // counts as playing.
        mMoviePlayer->CloseVideoPlayer();
        delete mMoviePlayer;
        mMoviePlayer = nullptr;
        return false;
    }
    mMusicAndAmbient->pauseMusic();
    mMusicAndAmbient->pauseAmbient();
    return true;
}

bool QzEngine::isMoviePlaying() { return mMoviePlayer && !mMoviePlayer->IsFinished(); }

void QzEngine::stopMoviePlaying()
{
    if (mMoviePlayer) {
        if (!mMoviePlayer->IsFinished())
            mMoviePlayer->StopVideo();
        mMoviePlayer->CloseVideoPlayer();
        delete mMoviePlayer;
        mMoviePlayer = nullptr;
    }
    mMusicAndAmbient->resumeAmbient();
    mMusicAndAmbient->resumeMusic();
}

void QzEngine::renderMovie() {}

bool QzEngine::internal_CacheStageObjects() { return true; }

} // namespace Tomora

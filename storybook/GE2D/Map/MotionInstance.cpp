/*
 * Plays a shared track on a clock of its own. Initialising takes a counted reference and keeps
 * pointers into the track's data; setStatus then places and starts the clock, update moves it and
 * reports changes to the listener, and getPosValue reads the path at the current time. The kept
 * pointers are good only as long as the reference, so both are dropped together.
 */
#include "GE2D/Map/MotionInstance.h"

#include <GLES/gl.h>

#include <string>

#include "GE2D/Map/IMotionEvent.h"
#include "GE2D/Map/Motion2DData.h"
#include "GE2D/Map/Motion2DDataManager.h"
#include "GERender/GLPort.h"
#include "GEBase/trace.h"

MotionInstance::MotionInstance(IMotionEvent* listener)
    : mHandle(0), mTime(0), mMovement(nullptr), mMotionInfo(nullptr), mVertexBuffer(0), mVertexCount(0),
      mLastEvent(0), mLastAnimID(0), mRunning(false), paused(false), mOriginX(0), mOriginY(0), mListener(listener),
      mOwnMotionInfo(0)
{
}

MotionInstance::~MotionInstance() { releaseTrack(); }

void MotionInstance::releaseTrack()
{
    if (mHandle)
        Motion2DDataManagerSingleton::instance().del(mHandle);
    mHandle = 0;
    mMovement = nullptr;
    mMotionInfo = nullptr;
    // The buffer belongs to the track's data, so it is forgotten here and not deleted.
    mVertexBuffer = 0;
    mVertexCount = 0;
}

bool MotionInstance::init(const char* name, bool debugPath)
{
    // The old track goes first, so a failed init leaves the instance without one. Time and running
    // state are not reset; setStatus does that.
    releaseTrack();
    if (!name)
        return false;
    Motion2DDataManager& manager = Motion2DDataManagerSingleton::instance();
    const int handle = manager.add(name);
    Motion2DData* data = manager.getData(handle);
    if (!data)
        return false;
    mHandle = handle;
    mMovement = &data->mMovement;
    mMotionInfo = &data->mMoveMode;
    // Forgets what the previous track reported, so the new track's first animation and event are
    // reported even if they are the same.
    mLastEvent = -1;
    mLastAnimID = -1;
    if (debugPath) {
        data->createRenderData(tMath::tVector<float, 2>(mOriginX, mOriginY));
        mVertexBuffer = data->mVertexBuffer;
        mVertexCount = data->mVertexCount;
    }
    return true;
}

bool MotionInstance::init(int number, bool debugPath)
{
    const char* name = Motion2DDataManagerSingleton::instance().getMotionNameByID(number);
    if (!name) {
        trace(__FILE__, __LINE__, false, false, false, "No motion track numbered %d", number);
        return false;
    }
    // A copy: the name list may be read again while the track loads.
    const std::string copy = name;
    return init(copy.c_str(), debugPath);
}

void MotionInstance::update(float dt)
{
    // mRunning alone decides whether the clock moves; paused is not read here.
    if (!mMovement || !mRunning)
        return;
    mTime += dt;
    const int id = mMovement->get_animID_value(mTime, nullptr);
    // An id of 0 asks for no change. Id 3 is reported once as animation 2 and not again until
    // another id has been reported.
    if (id != 0 && id != mLastAnimID) {
        mLastAnimID = id;
        if (mListener)
            mListener->HandleMotionAnimation(id - 1);
    }
    const int event = mMovement->get_event_value(mTime, nullptr);
    // Key frames in a row with the same event are reported once, since only a change counts.
    if (event != -1 && event != mLastEvent) {
        mLastEvent = event;
        if (mListener)
            mListener->HandleMotionEvent(eMotionEvent(event), nullptr);
    }
}

bool MotionInstance::getPosValue(tMath::tVector<float, 2>& pos)
{
    if (!mMovement)
        return false;
    bool ended = false;
    // pos is written even when the track has ended and the result is false.
    pos = mMovement->get_pos_value(mTime, &ended, nullptr);
    return !ended;
}

void MotionInstance::setStatus(float time, bool running, bool paused_)
{
    mRunning = running;
    paused = paused_;
    // The two flags are kept even without a track, but the time is not, as there is no length to
    // limit it by.
    if (!mMovement) {
        trace(__FILE__, __LINE__, false, false, false, "MotionInstance::setStatus without a track");
        return;
    }
    // On a track of length 5, a time of -1 becomes 0 and 7 becomes 5.
    if (time < 0)
        time = 0;
    if (time > mMovement->mTotalTime)
        time = mMovement->mTotalTime;
    mTime = time;
}

void MotionInstance::getStatus(float& time, bool& running, bool& paused_) const
{
    time = mTime;
    running = mRunning;
    paused_ = paused;
}

bool MotionInstance::getTrackDataSize(int& count) const
{
    if (!mMovement)
        return false;
    count = int(mMovement->mKeyPoints.size());
    return true;
}

bool MotionInstance::getTrackData(std::vector<tMath::tVector<float, 2>>& points) const
{
    if (!mMovement)
        return false;
    points = mMovement->mKeyPoints;
    return true;
}

// With a track, the pointer leads to the shared move mode, so a write through it reaches every
// instance playing that track.
int* MotionInstance::getMotionInfo() { return mMotionInfo ? mMotionInfo : &mOwnMotionInfo; }

void MotionInstance::render()
{
    if (!mMovement || !mVertexBuffer || mVertexCount < 2)
        return;
    GLPort::tglBindVertexBuffer(mVertexBuffer);
    GLPort::tglEnableClientState_VertexArray();
    // The buffer holds positions only, so texturing and its coordinate array must be off for the
    // draw.
    GLPort::tglDisableClientState_TextureCoordArray();
    glDisable(GL_TEXTURE_2D);
    // The null pointer means offset 0 in the bound buffer, so the bind has to come first.
    glVertexPointer(2, GL_FLOAT, 0, nullptr);
    glDrawArrays(GL_LINE_STRIP, 0, mVertexCount);
    glEnable(GL_TEXTURE_2D);
    GLPort::tglBindVertexBuffer(0);
}

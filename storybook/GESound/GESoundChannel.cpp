#include "GESound/GESoundChannel.h"

#include <algorithm>

namespace GESound {

GESoundChannel::GESoundChannel(GESoundSystem* system, int index, eSoundChannelHardwareType hardwareType)
    : mIndex(index), mUseId(-1), mHardwareType(hardwareType), mInUse(false), mSystem(system),
      mEventCallback(nullptr), mPlayType(eSoundPlayType_Once), mVolume(128), mPriority(128), mPan(0),
      mPlaying(false), mDirty(0), mReserved(0), mLoopPayload(0), mInitParams(), mBuffer(nullptr)
{
}

GESoundChannel::~GESoundChannel() {}

void GESoundChannel::setVolume(unsigned volume)
{
    volume &= 0xFF;
    if (volume != mVolume) {
        mVolume = volume;
        mDirty |= kDirtyVolume;
    }
}

void GESoundChannel::setPriority(unsigned priority)
{
    int p = static_cast<int>(priority & 0xFF);
    if (p != mPriority) {
        mPriority = p;
        mDirty |= kDirtyPriority;
    }
}

void GESoundChannel::setPan(int pan)
{
    pan = std::max(-128, std::min(pan, 128));
    if (pan != mPan) {
        mPan = pan;
        mDirty |= kDirtyPan;
    }
}

void GESoundChannel::setPlayType(eSoundPlayType playType, int loopPayload)
{
    if (playType != mPlayType || loopPayload != mLoopPayload) {
        mPlayType = playType;
        mLoopPayload = loopPayload;
        mDirty |= kDirtyPlayType;
    }
}

void GESoundChannel::setInitParams()
{
    setPlayType(static_cast<eSoundPlayType>(mInitParams.playType), mInitParams.loopCount);
    setPan(mInitParams.pan);
    setPriority(static_cast<unsigned>(mInitParams.priority));
    setVolume(static_cast<unsigned>(mInitParams.volume));
    mReserved = 0;
}

void GESoundChannel::notifyEvent(SoundEventMessage::Kind kind) const
{
    if (mEventCallback) {
        SoundEventMessage message{kind};
        mEventCallback(this, &message);
    }
}

} // namespace GESound

/*
 * Collects the parameter changes of a channel and leaves sending them to the back end's commit.
 * The setters store a value and mark its dirty bit. A state block copies the fields out through
 * getState and puts them back through setState, which commits them and then matches the pause
 * state.
 */
#include "GESound/GESoundChannel.h"

#include <algorithm>

namespace GESound {

namespace {
// Stores a value that differs from the field's and marks its dirty bit.
template <class T>
void change(T& field, T value, int& dirty, int bit)
{
    // An equal value leaves the bit alone, so commit has nothing to send for it.
    if (value != field) {
        field = value;
        dirty |= bit;
    }
}
} // namespace

GESoundChannel::GESoundChannel(GESoundSystem* system, int index, eSoundChannelHardwareType hardwareType)
    : mIndex(index), mUseId(-1), mHardwareType(hardwareType), mInUse(false), mSystem(system),
      mEventCallback(nullptr), mPlayType(eSoundPlayType_Once), mVolume(128), mPriority(128), mPan(0),
      mPlaying(false), mDirty(0), mReserved(0), mLoopPayload(0), mInitParams(), mBuffer(nullptr)
{
}

GESoundChannel::~GESoundChannel() {}

void GESoundChannel::setVolume(unsigned volume)
{
    // Only the low byte counts: 256 becomes 0, not 255.
    change(mVolume, volume & 0xFF, mDirty, kDirtyVolume);
}

void GESoundChannel::setPriority(unsigned priority)
{
    change(mPriority, static_cast<int>(priority & 0xFF), mDirty, kDirtyPriority);
}

void GESoundChannel::setPan(int pan)
{
    change(mPan, std::max(-128, std::min(pan, 128)), mDirty, kDirtyPan);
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
    // The setters apply the same masks and clamps as for later changes, and mark only what differs
    // from the channel's previous sound.
    setPlayType(static_cast<eSoundPlayType>(mInitParams.playType), mInitParams.loopCount);
    setPan(mInitParams.pan);
    setPriority(static_cast<unsigned>(mInitParams.priority));
    setVolume(static_cast<unsigned>(mInitParams.volume));
    mReserved = 0;
}

int GESoundChannel::getState(ChannelState& state) const
{
    if (!mInUse)
        return SND_CHANNEL_NOT_IN_USE;
    state.index = mIndex;
    state.useId = mUseId;
    state.playType = mPlayType;
    state.volume = mVolume;
    state.priority = mPriority;
    state.pan = mPan;
    state.paused = !mPlaying;
    state.dirty = mDirty;
    state.reserved = mReserved;
    state.loopPayload = mLoopPayload;
    state.initParams = mInitParams;
    return SND_OK;
}

int GESoundChannel::setState(const ChannelState& state)
{
    // Bits pending from before are dropped; only differences from the saved state are marked for
    // the commit below.
    mDirty = 0;
    mInitParams = state.initParams;
    change(mPlayType, state.playType, mDirty, kDirtyPlayType);
    change(mVolume, state.volume, mDirty, kDirtyVolume);
    change(mPriority, state.priority, mDirty, kDirtyPriority);
    change(mPan, state.pan, mDirty, kDirtyPan);
    mReserved = state.reserved;
    mLoopPayload = state.loopPayload;
    commit();
    // mPlaying is the opposite of paused, so equal values mean the two disagree: a playing channel
    // is paused to match a paused state, a paused one is resumed.
    if (mPlaying == state.paused)
        return mPlaying ? pause() : resume();
    return SND_OK;
}

void GESoundChannel::notifyEvent(SoundEventMessage::Kind kind) const
{
    if (mEventCallback) {
        SoundEventMessage message{kind};
        mEventCallback(this, &message);
    }
}

} // namespace GESound

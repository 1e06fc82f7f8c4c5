// One playback channel of the sound system: the parameters of the sound it
// plays, collected as dirty bits until the back end commits them.
#pragma once
#include "GESound/GESoundDefs.h"

namespace GESound {

class GESoundBuffer;
class GESoundChannel;
class GESoundSystem;

typedef bool (*SoundEventCallback)(const GESoundChannel* channel, const SoundEventMessage* message);

// A channel's parameters as a state block keeps them.
struct ChannelState {
    int index;     // -1 when unused
    int useId;     // -1 when unused
    int playType;
    unsigned volume;
    int priority;
    int pan;
    bool paused;
    int dirty;
    int reserved;
    int loopPayload;
    PlayParams initParams;
};

class GESoundChannel {
public:
    enum DirtyBits {
        kDirtyVolume = 0x01,
        kDirtyPriority = 0x02,
        kDirtyPan = 0x04,
        kDirtyPlayType = 0x08,
        kDirtyGlobalVolume = 0x10,   // the global volume of the channel's type changed
        kDirtyAll = 0x20,
    };

    GESoundChannel(GESoundSystem* system, int index, eSoundChannelHardwareType hardwareType);
    virtual ~GESoundChannel();

    // Commits changed parameters, or notices that the sound ended.
    virtual int update() = 0;
    virtual int getTime(unsigned int* ms) = 0;
    // Drops the playback the channel still holds.
    virtual int release() = 0;
    virtual int commit() = 0;
    virtual int stop() = 0;
    virtual int pause() = 0;
    virtual int resume() = 0;
    virtual int reset() = 0;

    // Each setter marks its dirty bit only when the value really changes.
    void setVolume(unsigned volume);       // low 8 bits
    void setPriority(unsigned priority);   // low 8 bits
    void setPan(int pan);                  // clamped to -128..128
    void setPlayType(eSoundPlayType playType, int loopPayload);
    // Play type, loop count, pan, priority and volume from the initial parameters.
    void setInitParams();

    // SND_CHANNEL_NOT_IN_USE for a free channel.
    int getState(ChannelState& state) const;
    // Takes the parameters back, commits them and pauses or resumes to match;
    // 0 when the pause state already matched, else the pause or resume result.
    int setState(const ChannelState& state);

    int getIndex() const { return mIndex; }
    int getUseId() const { return mUseId; }
    eSoundChannelHardwareType getHardwareType() const { return mHardwareType; }
    bool isInUse() const { return mInUse; }
    bool isPlaying() const { return mPlaying; }
    unsigned getVolume() const { return mVolume; }
    int getPriority() const { return mPriority; }
    int getPan() const { return mPan; }
    int getPlayType() const { return mPlayType; }
    int getLoopPayload() const { return mLoopPayload; }
    int getDirty() const { return mDirty; }
    void addDirty(int bits) { mDirty |= bits; }
    const PlayParams& getInitParams() const { return mInitParams; }
    GESoundBuffer* getBuffer() const { return mBuffer; }

protected:
    void notifyEvent(SoundEventMessage::Kind kind) const;

    int mIndex;
    int mUseId;   // -1 before the first start; renewed on every start
    eSoundChannelHardwareType mHardwareType;
    bool mInUse;
    GESoundSystem* mSystem;
    SoundEventCallback mEventCallback;
    int mPlayType;
    unsigned mVolume;
    int mPriority;
    int mPan;
    bool mPlaying;   // started and not paused
    int mDirty;
    int mReserved;
    int mLoopPayload;
    PlayParams mInitParams;
    GESoundBuffer* mBuffer;   // not owned
};

} // namespace GESound

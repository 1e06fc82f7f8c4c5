// The sound engine behind the snd functions: 20 playback channels, 32 sound
// instances (one per playing sound, known by a handle), four global volume
// faders (one per sound type), plays of bank effects and of files, stops,
// pauses, 3D positions and the per-frame step that commits channel changes
// and notices sounds that ended. The platform back end derives from it.
#pragma once
#include "GESound/GESoundDefs.h"

#include "GESound/GESoundChannel.h"

#include <cstdint>
#include <string>

class FXMemoryPool_Simple;

namespace GESound {

class GESoundBuffer;
class GESoundChannel;
class GESoundFX;
class GESoundFXBank;
class GESoundFXListener;

typedef bool (*SoundEventCallback)(const GESoundChannel* channel, const SoundEventMessage* message);

enum {
    kSoundChannelCount = 20,
    kSoundInstanceCount = 32,
    kInstanceChannelCount = 10,   // channels one instance may play on
    kStateBlockCount = 8,         // state blocks that may exist at once
    kStateBlockUserSize = 32,
};

// Flags of a state block: bits 0 to 3 select the sound types (1 << type).
enum : unsigned {
    kStateKeepListeners = 0x10,   // without it restarted instances have no listener
    kStateFaders = 0x20,          // include the global faders of the selected types
};

// One playing sound. A slot is free while its handle is -1.
struct GESoundFXInstance {
    SoundFXID sfxId;
    GESoundBuffer* buffer;   // file plays: owned, returned to the bank at the end
    char* fileName;          // file plays: heap copy
    PlayParams* params;      // file plays: heap copy
    SFXInstID handle;
    int channelIds[kInstanceChannelCount];   // use ids, ended by the first -1
    int16_t maxDist;
    int16_t minDist;
    int16_t x;
    int16_t y;
    void* userData;
    GESoundFXListener* listener;   // not owned
    signed char channelNum : 5;    // live channels
    unsigned char posChanged : 1;
    unsigned char is3D : 1;
    unsigned char looping : 1;
    unsigned char listenerUpdatePending : 1;
    unsigned char soundType : 2;
    unsigned char beingStopped : 1;

    // Marks the slot free; the heap copies must have been freed.
    void clear();
    // Replaces the copies of the file name and of the parameters, each only
    // when given.
    void heapCopySfxFileName(const char* name, const PlayParams* playParams);
    void heapFreeSfxFileName();
    eSoundType getSoundType() const { return static_cast<eSoundType>(soundType); }
};

class GESoundFXListener {
public:
    virtual ~GESoundFXListener();
    // The instance is complete during the call; after a stop or end message
    // its slot is cleared. Listeners may start and stop sounds from here.
    virtual void Notify(const GESoundFXInstance* instance, eSFXCallbackMsgType message,
                        GESoundFXNotifyInfo* info) = 0;
};

class GESoundSystem {
public:
    struct SFXVolumeFader {
        unsigned volume = 255;    // the level set for the type
        unsigned current = 255;   // the level applied to channels now
        unsigned target = 0;
        unsigned start = 0;
        int duration = 100;       // milliseconds
        int remaining = 100;
        bool fading = false;
        bool stopAtEnd = false;
        bool notify = true;       // passed to the stops at the end of a fade
    };

    typedef bool (*KeepFilter)(const GESoundFXInstance& instance);

    // A snapshot of the selected sound types, kept in memory only. Instance
    // slots and channel states sit at the positions of the system's tables;
    // the instances own copies of their file names and parameters.
    struct SystemStateBlock {
        unsigned flags;
        ChannelState channels[kSoundChannelCount];
        GESoundFXInstance instances[kSoundInstanceCount];
        SFXVolumeFader faders[eSoundType_Count];
        unsigned char user[kStateBlockUserSize];
        unsigned userSize;   // what the capture's user procedure returned
    };

    typedef SFXInstID (*StatePlayFn)(SoundFXID sfxId, eSoundType type, const char* file, const PlayParams* params,
                                     GESoundFXListener* listener, bool is3D, int x, int y, int maxDist,
                                     int minDist, SFXInstID handle, void* userData);
    typedef unsigned (*StateCaptureProc)(void* user, unsigned size);
    typedef bool (*StateApplyProc)(const void* user, unsigned size);

    // Creates the platform back end; SND_EMPTY_POINTERS for a null out pointer.
    static HSndErr create(GESoundSystem** system);
    static HSndErr destroy(GESoundSystem* system);
    // Handles come from one process-wide counter starting at 1.
    static SFXInstID genSFXInstID();

    virtual int initialize(void* param) = 0;
    // Once per frame, dt in milliseconds; the back end calls the base step.
    virtual int update(const float& dt) = 0;
    virtual int suspend() = 0;
    virtual int resume() = 0;
    virtual ~GESoundSystem();
    // Pauses or resumes the listed channel positions, or every channel in use
    // for a null list.
    virtual HSndErr pauseChannel(int* indices, bool pause, int count);
    // Starts a buffer on a channel of its source type.
    virtual HSndErr play(GESoundBuffer* buffer, const PlayParams* params, GESoundChannel** channel,
                         SoundEventCallback callback) = 0;

    // Takes ownership of the bank.
    void manageSFXBank(GESoundFXBank* bank);
    GESoundFXBank* getSFXBank() const { return mBank; }

    // Plays an effect of the bank. With is3D false the effect's own 3D setting
    // and distances apply; requestedHandle -1 lets the system choose.
    HSndErr play(SoundFXID sfxId, SFXInstID* handle, eSoundType type, GESoundFXListener* listener, bool is3D,
                 int x, int y, int maxDist, int minDist, SFXInstID requestedHandle, void* userData);
    // Plays a file; the five int arguments are accepted and ignored.
    HSndErr playByFileName(const char* file, SFXInstID* handle, const PlayParams* params,
                           GESoundFXListener* listener, int x, int y, int maxDist, int minDist,
                           int requestedHandle, void* userData);

    HSndErr stopSFXInstance(GESoundFXInstance* instance, bool notify);
    HSndErr stopSFXInstance(SFXInstID handle, eSoundType type, bool notify);
    HSndErr stopSFXInstance(eSoundType type, bool notify, KeepFilter keep);
    HSndErr pauseSFXInstance(GESoundFXInstance* instance, bool notify);
    HSndErr resumeSFXInstance(GESoundFXInstance* instance, bool notify);
    HSndErr pauseSFXInstance(SFXInstID handle, bool pause, eSoundType type, bool notify);
    HSndErr pauseSFXInstance(eSoundType type, bool pause, bool notify);

    bool isValid(SFXInstID handle, eSoundType type) const;
    bool isPlaying(SFXInstID handle, eSoundType type) const;
    bool isPlaying(const GESoundFXInstance* instance) const;
    bool isPause(SFXInstID handle, eSoundType type) const;
    bool isPause(const GESoundFXInstance* instance) const;

    const GESoundFXInstance* findSFXInstance(SFXInstID handle, eSoundType type) const;
    GESoundFXInstance* findSFXInstanceItem(SFXInstID handle, eSoundType type);
    GESoundFXInstance* findEmptySFXInstance();
    GESoundChannel* findChannelByUsedID(int useId) const;
    GESoundChannel* getChannel(int position) const;
    GESoundChannel* findEmptyChannel(eSoundChannelHardwareType type) const;
    // The busy channel of the type with the highest table position whose
    // priority is below 255.
    GESoundChannel* findLowestPriorityChannel(eSoundChannelHardwareType type) const;

    GESoundFX* getFXInfo(SoundFXID sfxId) const;
    SoundFXID getSFXID(const std::string& name) const;
    SoundFXID getSFXID(const char* name) const;

    void setGlobalVolume(eSoundType type, unsigned volume);
    void fadeGlobalSoundVolume(eSoundType type, unsigned target, int ms, bool stopAtEnd, bool notify);
    bool isFading(eSoundType type) const;
    // Types outside 0 to 3 read the normal type's fader.
    const SFXVolumeFader& getFader(eSoundType type) const;
    SFXVolumeFader& getFaderItem(eSoundType type);

    void updateSoundInstancePosition(SFXInstID handle, int x, int y);
    void updateAccordingToListenerPos(int x, int y, bool all);

    // Stops every sound that has a listener, dropping the listener first when
    // detach is set; paused ones are left alone.
    HSndErr terminateCallbackSFXInstance(bool detach);

    // A cleared block from the pool of 8; null when all are taken.
    void* allocStateBlock();
    // Frees the copies the block's instances hold and returns it to the pool;
    // SND_ERROR_PARAMS for null.
    HSndErr freeStateBlock(void* block);
    // Fills the block for the types in flags; 1 when a channel state could not
    // be taken, SND_ERROR_PARAMS for a null block.
    HSndErr capture(void* block, unsigned flags, StateCaptureProc userProc);
    HSndErr apply(void* block, StatePlayFn playFn, StateApplyProc userProc);
    // Stops the instances of the selected types that the block does not hold,
    // gives those still playing their channel states back and starts the
    // ended ones again under their old handles (through playFn when given).
    HSndErr applyStateBlock(const SystemStateBlock& block, StatePlayFn playFn, StateApplyProc userProc);

    void dump() const {}

    bool isInitialized() const { return mInitialized; }
    int nextChannelUseId() { return ++mLastChannelUseId; }

protected:
    GESoundSystem();
    // Ends the instance: notifies its listener (when notify and it has one),
    // returns its buffer to the bank and frees the slot.
    void finishInstance(GESoundFXInstance* instance, bool notify, bool requested);
    // Pauses or resumes every channel of an instance; the result counts the
    // channels as a stop does.
    HSndErr switchPause(GESoundFXInstance* instance, bool pause, bool notify);
    void startInstance(GESoundFXInstance* instance, SFXInstID requestedHandle, GESoundFXListener* listener,
                       void* userData, eSoundType type, int channelCount);
    // Enters a channel that starts playing into the set the frame step visits.
    void markChannelBusy(const GESoundChannel* channel);

    bool mInitialized;
    GESoundChannel* mChannels[kSoundChannelCount];
    GESoundFXBank* mBank;
    int mLastChannelUseId;
    GESoundFXInstance mInstances[kSoundInstanceCount];
    SFXVolumeFader mFaders[eSoundType_Count];
    FXMemoryPool_Simple* mStateBlockPool;
    SystemStateBlock* mHeldBlocks[kStateBlockCount];   // handed out, null when free
    // What the frame step visits, a bit for each table position: instance
    // slots that may be live (set when an instance starts, cleared when it
    // ends) and channels that may be in use (set when one starts, cleared
    // when the step finds it idle). A position outside its set is free or
    // idle, so the step skips only what it would pass over.
    uint32_t mLiveSlots = 0;
    uint32_t mBusyChannels = 0;
    static_assert(kSoundInstanceCount <= 32 && kSoundChannelCount <= 32, "a bit for each position");

private:
    // The held block's slot, or null when block is not one of them.
    SystemStateBlock** heldSlot(const void* block);
    static void freeBlockCopies(SystemStateBlock& block);
    void restoreFaders(const SystemStateBlock& block);
    // Starts an ended block instance again and gives its channels their
    // states; false when the play failed, which ends the apply.
    bool restartInstance(const SystemStateBlock& block, const GESoundFXInstance& old, StatePlayFn playFn,
                         HSndErr& result);
};

} // namespace GESound

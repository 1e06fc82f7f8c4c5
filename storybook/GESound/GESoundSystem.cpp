/*
 * Runs a fixed table of sound instances on top of a fixed table of channels. A play finds a free
 * instance slot, starts one channel per sample and records the channels' use ids in the instance;
 * stops, pauses, queries and 3D updates then find the channels through those ids. update() is the
 * frame step: it advances volume fades, updates busy channels and only then ends instances whose
 * channels have gone idle, with two bit sets telling it which positions to visit. capture() copies
 * faders, instances and channel states of chosen types into a pooled block. apply() stops what the
 * block does not hold, puts channel states back and restarts sounds that have ended since.
 */
#include "GESound/GESoundSystem.h"

#include "GESound/GESoundBuffer.h"
#include "GESound/GESoundChannel.h"
#include "GESound/GESoundFXBank.h"
#include "GESound/GESoundSystem_ZUVO.h"

#include "GEBase/MemoryPool.h"
#include "GEBase/trace.h"

#include <algorithm>
#include <cstddef>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace GESound {

// ---- Instances ----

namespace {
// The bit of a table position; none for a position outside the table.
uint32_t positionBit(ptrdiff_t position, int count)
{
    // Position 3 gives 8. A position outside the table gives 0, so the callers' |= and &= ~ then
    // change nothing and the shift stays in range, provided count is at most 32.
    return position >= 0 && position < count ? uint32_t(1) << position : 0;
}

// The first position at or after from whose bit is set; 32 when none.
int nextPosition(uint32_t set, int from)
{
    // Masks off the bits below from: with bits 1, 2 and 4 set, from 2 gives 2 and from 3 gives 4.
    // Both tests are needed, because shifting a 32-bit value by 32 and __builtin_ctz(0) are
    // undefined.
    const uint32_t ahead = from < 32 ? set & (~uint32_t(0) << from) : 0;
    return ahead ? __builtin_ctz(ahead) : 32;
}

// A free instance slot as the system and a cleared state block hold it.
void clearSlot(GESoundFXInstance& instance)
{
    // The zero fill covers the fields that clear() leaves alone, such as the type, position and
    // distances. It also overwrites owned pointers, so a slot holding a file name or params must
    // have them freed first. sfxId needs -1 because 0 is a real effect id.
    memset(&instance, 0, sizeof instance);
    instance.sfxId = -1;
    instance.clear();
}
} // namespace

// Makes the slot free: INVALID_SFXINST_ID in handle is what findEmptySFXInstance() looks for. The
// pointers are dropped, not freed, so finishInstance() gives back the buffer and the copies before
// calling this. sfxId, the type and the 3D fields keep their old values.
void GESoundFXInstance::clear()
{
    buffer = nullptr;
    fileName = nullptr;
    params = nullptr;
    handle = INVALID_SFXINST_ID;
    std::fill(channelIds, channelIds + kInstanceChannelCount, -1);
    userData = nullptr;
    listener = nullptr;
    channelNum = 0;
    posChanged = 0;
    looping = 0;
    listenerUpdatePending = 0;
    beingStopped = 0;
}

// A null argument leaves the matching copy as it is. The pointers already in the instance must be
// null or its own heap copies, because they are freed before being replaced; capture() nulls them
// after a plain struct copy for this reason.
void GESoundFXInstance::heapCopySfxFileName(const char* name, const PlayParams* playParams)
{
    if (name) {
        free(fileName);
        fileName = strdup(name);
    }
    if (playParams) {
        delete params;
        params = new PlayParams(*playParams);
    }
}

// Setting the pointers to null makes a second call harmless. free() matches strdup() and delete
// matches new, so the two copies must not be released the same way.
void GESoundFXInstance::heapFreeSfxFileName()
{
    free(fileName);
    fileName = nullptr;
    delete params;
    params = nullptr;
}

GESoundFXListener::~GESoundFXListener() {}

// ---- Life cycle ----

GESoundSystem::GESoundSystem()
    : mInitialized(false), mChannels(), mBank(nullptr), mLastChannelUseId(0),
      mStateBlockPool(new FXMemoryPool_Simple(sizeof(SystemStateBlock), kStateBlockCount)), mHeldBlocks()
{
    for (GESoundFXInstance& instance : mInstances)
        clearSlot(instance);
}

// Frees the heap copies in live instances and in blocks still held, then the pool. The bank given
// to manageSFXBank() is not deleted here.
GESoundSystem::~GESoundSystem()
{
    for (GESoundFXInstance& instance : mInstances)
        instance.heapFreeSfxFileName();
    // Blocks still held die with the system; their copies must not leak.
    for (SystemStateBlock* block : mHeldBlocks)
        if (block)
            freeBlockCopies(*block);
    // Must come last: the held blocks lie in the pool's memory, and the loop above still reads
    // them.
    delete mStateBlockPool;
}

HSndErr GESoundSystem::create(GESoundSystem** system)
{
    if (!system)
        return SND_EMPTY_POINTERS;
    *system = new GESoundSystem_ZUVO();
    return SND_OK;
}

// A null system is accepted and gives SND_OK, since deleting null does nothing.
HSndErr GESoundSystem::destroy(GESoundSystem* system)
{
    delete system;
    return SND_OK;
}

// The counter is static, so all systems in the process draw from one sequence. A play with a
// requested handle, as in a restart from a state block, does not advance it.
SFXInstID GESoundSystem::genSFXInstID()
{
    static SFXInstID idGen = 1;
    return idGen++;
}

// Null detaches the bank: effect lookups then give null or -1 and plays fail. The bank held before
// is only replaced, not released.
void GESoundSystem::manageSFXBank(GESoundFXBank* bank)
{
    mBank = bank;
    if (mBank)
        mBank->postInit();
}

// ---- Lookups ----

namespace {
// A live instance of the type, or of any type for eSoundType_Any.
bool isLiveOfType(const GESoundFXInstance& instance, eSoundType type)
{
    return instance.handle != INVALID_SFXINST_ID && (type == eSoundType_Any || instance.getSoundType() == type);
}

// True when a channel of the instance that still exists passes the test.
template <class Test>
bool anyChannel(const GESoundSystem& system, const GESoundFXInstance& instance, Test test)
{
    // Channel ids are packed at the front of the array and the first -1 ends the list. play() and
    // update() keep it that way; a gap would hide the channels behind it from this loop and the
    // similar ones below.
    for (int i = 0; i < kInstanceChannelCount && instance.channelIds[i] != -1; ++i) {
        GESoundChannel* channel = system.findChannelByUsedID(instance.channelIds[i]);
        if (channel && test(*channel))
            return true;
    }
    return false;
}
} // namespace

// The type must match as well: a live handle asked for under another type counts as not found.
const GESoundFXInstance* GESoundSystem::findSFXInstance(SFXInstID handle, eSoundType type) const
{
    if (handle == INVALID_SFXINST_ID)
        return nullptr;
    for (const GESoundFXInstance& instance : mInstances)
        if (instance.handle == handle && isLiveOfType(instance, type))
            return &instance;
    return nullptr;
}

GESoundFXInstance* GESoundSystem::findSFXInstanceItem(SFXInstID handle, eSoundType type)
{
    // The cast is sound because this method is not const, so the table it points into is not const
    // either.
    return const_cast<GESoundFXInstance*>(findSFXInstance(handle, type));
}

// Does not reserve the slot. It stays free until startInstance() writes a handle, so a play that
// fails before then has nothing to undo.
GESoundFXInstance* GESoundSystem::findEmptySFXInstance()
{
    for (GESoundFXInstance& instance : mInstances)
        if (instance.handle == INVALID_SFXINST_ID)
            return &instance;
    return nullptr;
}

// Instances keep use ids rather than channel pointers. Once a channel carries a different use id,
// the old id finds nothing here, and a finished sound cannot stop or change the channel's next
// one.
GESoundChannel* GESoundSystem::findChannelByUsedID(int useId) const
{
    if (useId == -1)
        return nullptr;
    for (GESoundChannel* channel : mChannels)
        if (channel && channel->getUseId() == useId)
            return channel;
    return nullptr;
}

// Valid positions run from 1 to kSoundChannelCount - 1; position 0 gives null just as one past the
// end does.
GESoundChannel* GESoundSystem::getChannel(int position) const
{
    if (position < 1 || position >= kSoundChannelCount)
        return nullptr;
    return mChannels[position];
}

GESoundChannel* GESoundSystem::findEmptyChannel(eSoundChannelHardwareType type) const
{
    for (GESoundChannel* channel : mChannels)
        if (channel && !channel->isInUse() && channel->getHardwareType() == type)
            return channel;
    return nullptr;
}

// Walks from the end of the table and takes the first match, without comparing the priorities of
// the channels with one another. A channel at priority 255 is not offered, so the result is null
// when only such channels are in use.
GESoundChannel* GESoundSystem::findLowestPriorityChannel(eSoundChannelHardwareType type) const
{
    for (int i = kSoundChannelCount - 1; i >= 0; --i) {
        GESoundChannel* channel = mChannels[i];
        if (channel && channel->isInUse() && channel->getHardwareType() == type && channel->getPriority() < 255)
            return channel;
    }
    return nullptr;
}

GESoundFX* GESoundSystem::getFXInfo(SoundFXID sfxId) const
{
    return mBank ? mBank->getFXInfo(sfxId) : nullptr;
}

SoundFXID GESoundSystem::getSFXID(const std::string& name) const
{
    return mBank ? mBank->getSoundFXID(name) : -1;
}

SoundFXID GESoundSystem::getSFXID(const char* name) const
{
    return mBank && name ? mBank->getSoundFXID(name) : -1;
}

// A handle can still be in the table after its channels have gone idle, until the next update()
// ends the instance. Asking the channels makes such a sound invalid at once.
bool GESoundSystem::isValid(SFXInstID handle, eSoundType type) const
{
    const GESoundFXInstance* instance = findSFXInstance(handle, type);
    return instance && anyChannel(*this, *instance, [](const GESoundChannel& c) { return c.isInUse(); });
}

bool GESoundSystem::isPlaying(const GESoundFXInstance* instance) const
{
    return instance &&
           anyChannel(*this, *instance, [](const GESoundChannel& c) { return c.isInUse() && c.isPlaying(); });
}

bool GESoundSystem::isPlaying(SFXInstID handle, eSoundType type) const
{
    return isPlaying(findSFXInstance(handle, type));
}

// One channel that is in use but not playing is enough. A blend with one channel playing and one
// paused therefore answers true both here and in isPlaying().
bool GESoundSystem::isPause(const GESoundFXInstance* instance) const
{
    return instance &&
           anyChannel(*this, *instance, [](const GESoundChannel& c) { return c.isInUse() && !c.isPlaying(); });
}

bool GESoundSystem::isPause(SFXInstID handle, eSoundType type) const
{
    return isPause(findSFXInstance(handle, type));
}

// ---- Plays ----

namespace {

// Callers pass silent for 3D plays: their volume depends on the listener and is only worked out in
// updateAccordingToListenerPos().
PlayParams sampleParams(const GESoundFXSample& sample, eSoundType type, bool silent)
{
    PlayParams params;
    params.playType = sample.playType;
    params.volume = sample.volume;
    params.priority = sample.priority;
    params.pan = sample.pan;
    params.loopCount = sample.loopCount;
    params.soundType = type;
    params.startSilent = silent;
    params.valid = true;
    params.sync = false;
    return params;
}

// The info lives on this stack frame, so a listener must not keep its address. requested is true
// when a call caused the change and false when the sound ran out by itself.
void notify(GESoundFXListener* listener, const GESoundFXInstance* instance, eSFXCallbackMsgType message,
            bool requested)
{
    GESoundFXNotifyInfo info{requested};
    listener->Notify(instance, message, &info);
}

} // namespace

// Turns a filled slot into a live instance. The channels must already be started and their ids
// stored, because the Started notification comes from here and the listener may query or stop the
// sound at once. If it stops the sound, the slot is cleared and the play then hands
// INVALID_SFXINST_ID to its caller.
void GESoundSystem::startInstance(GESoundFXInstance* instance, SFXInstID requestedHandle,
                                  GESoundFXListener* listener, void* userData, eSoundType type, int channelCount)
{
    instance->handle = requestedHandle != INVALID_SFXINST_ID ? requestedHandle : genSFXInstID();
    // The bit comes from the distance to the start of mInstances, so instance must be an element
    // of that table and not a copy in a state block.
    mLiveSlots |= positionBit(instance - mInstances, kSoundInstanceCount);
    instance->userData = userData;
    instance->listener = listener;
    // Only two bits are kept, so a concrete type is needed here; the effect play replaces
    // eSoundType_Any with the effect's own type first.
    instance->soundType = static_cast<unsigned char>(type & 3);
    instance->channelNum = static_cast<signed char>(channelCount);
    // Makes the next updateAccordingToListenerPos() work out volume and pan for a new 3D sound
    // even though it has not moved.
    instance->listenerUpdatePending = 1;
    if (listener)
        notify(listener, instance, eSFXCallback_Started, true);
}

// Starts an effect: one drawn sample, or several together for a blend. The slot's fields are
// filled early but it becomes live only in startInstance(), so each early return leaves it free.
// requestedHandle, when valid, is used instead of a new handle.
HSndErr GESoundSystem::play(SoundFXID sfxId, SFXInstID* handle, eSoundType type, GESoundFXListener* listener,
                            bool is3D, int x, int y, int maxDist, int minDist, SFXInstID requestedHandle,
                            void* userData)
{
    GESoundFXInstance* instance = findEmptySFXInstance();
    if (!instance)
        return SND_FAIL;
    GESoundFX* fx = mBank ? mBank->getSoundFX(sfxId) : nullptr;
    if (!fx)
        return SND_EMPTY_POINTERS;

    // Either side can make the sound 3D. Distances come from the caller when the caller asks for
    // 3D and from the effect otherwise; x and y are the caller's in both cases.
    bool instance3D = is3D || fx->is3D();
    int16_t max3D = 0, min3D = 0;
    if (is3D) {
        max3D = static_cast<int16_t>(maxDist);
        min3D = static_cast<int16_t>(minDist);
    } else if (instance3D) {
        max3D = fx->getMaxDist();
        min3D = fx->getMinDist();
    }
    // Equal distances leave no range over which the gain could fall. The test sees the values
    // after narrowing to 16 bits, which are the ones the instance stores.
    if (instance3D && max3D == min3D) {
        TRACE_ALWAYS("3D sound parameters are invalid! maxDist == minDist");
        return SND_FAIL;
    }
    instance->is3D = instance3D;
    instance->maxDist = instance3D ? max3D : 0;
    instance->minDist = instance3D ? min3D : 0;
    instance->x = static_cast<int16_t>(instance3D ? x : 0);
    instance->y = static_cast<int16_t>(instance3D ? y : 0);
    instance->posChanged = 0;

    instance->handle = INVALID_SFXINST_ID;
    instance->looping = 0;
    // The play below writes only as many ids as it starts channels, so the rest must already hold
    // the -1 that ends the list.
    std::fill(instance->channelIds, instance->channelIds + kInstanceChannelCount, -1);
    const eSoundType soundType = type == eSoundType_Any ? fx->getSoundType() : type;

    if (!fx->isBlend()) {
        // Plays the sample drawn earlier and draws the following one at once, even if this play
        // then fails. getNextSample() thus tells in advance which sample the next random play
        // uses.
        const int index = fx->getNextSample();
        fx->genNextSampleRandom();
        const GESoundFXSample& sample = fx->getSample(index);
        PlayParams params = sampleParams(sample, soundType, instance3D);
        GESoundChannel* channel = nullptr;
        HSndErr result = play(sample.buffer, &params, &channel, nullptr);
        if (result < 0) {
            TRACE_ALWAYS("play sound [%s, sample[%d]] failed! : %s", fx->getName(), 0, SndErrorString(result));
            return SND_FAIL;
        }
        instance->sfxId = sfxId;
        instance->channelIds[0] = channel->getUseId();
        instance->looping = sample.playType == eSoundPlayType_Loop;
        startInstance(instance, requestedHandle, listener, userData, soundType, 1);
        if (handle)
            *handle = instance->handle;
        return SND_OK;
    }

    // An instance can record only kInstanceChannelCount channels, so further samples of a blend
    // are not started.
    const int sampleNum = std::min(fx->getSampleNum(), int(kInstanceChannelCount));
    // An effect without samples succeeds but starts no instance and leaves *handle unwritten, so a
    // caller that reads the handle must set it beforehand.
    if (sampleNum == 0)
        return SND_OK;
    int started = 0;
    for (int i = 0; i < sampleNum; ++i) {
        const GESoundFXSample& sample = fx->getSample(i);
        PlayParams params = sampleParams(sample, soundType, instance3D);
        GESoundChannel* channel = nullptr;
        HSndErr result = play(sample.buffer, &params, &channel, nullptr);
        if (result < 0) {
            TRACE_ALWAYS("play sound [%s, sample[%d]] failed! : %s", fx->getName(), i, SndErrorString(result));
            continue;
        }
        // Ids are stored by started, not by i, so a failed sample leaves no gap. If samples 0 and
        // 2 start and 1 fails, the first two entries hold their ids, the third stays -1 and the
        // result is SND_PART_OK.
        instance->channelIds[started++] = channel->getUseId();
        // One looping sample marks the whole instance as looping.
        if (sample.playType == eSoundPlayType_Loop)
            instance->looping = 1;
    }
    if (started == 0)
        return SND_FAIL;
    instance->sfxId = sfxId;
    startInstance(instance, requestedHandle, listener, userData, soundType, started);
    // The caller learns the handle whenever the instance plays, even when the
    // last sample was the one that failed.
    if (handle)
        *handle = instance->handle;
    return started == sampleNum ? SND_OK : SND_PART_OK;
}

// Plays a sound file on one channel, always without 3D: the position and distance arguments are
// unnamed and ignored. The loaded buffer belongs to the instance until finishInstance() gives it
// back to the bank.
HSndErr GESoundSystem::playByFileName(const char* file, SFXInstID* handle, const PlayParams* params,
                                      GESoundFXListener* listener, int, int, int, int, int requestedHandle,
                                      void* userData)
{
    if (!file || !params)
        return SND_FAIL;
    // Looked up before the load, so that no buffer is loaded when there is no slot to hold it.
    GESoundFXInstance* instance = findEmptySFXInstance();
    if (!instance)
        return SND_FAIL;
    GESoundBuffer* buffer = mBank ? mBank->loadSound(file) : nullptr;
    if (!buffer) {
        TRACE_ALWAYS("[GESoundSystem] loadSound failed!");
        return SND_FAIL;
    }
    GESoundChannel* channel = nullptr;
    HSndErr result = play(buffer, params, &channel, nullptr);
    if (result < 0) {
        // The instance has not taken the buffer yet, so finishInstance() would not return it.
        // mBank cannot be null here, since the buffer came from it.
        mBank->freeMemory(buffer);
        TRACE_ALWAYS("play sound [%s, sample[%d]] failed! : %s", file, 0, SndErrorString(result));
        return SND_FAIL;
    }
    std::fill(instance->channelIds, instance->channelIds + kInstanceChannelCount, -1);
    instance->channelIds[0] = channel->getUseId();
    instance->looping = params->playType == eSoundPlayType_Loop;
    // The slot may still carry the 3D flag of its previous sound, because clear() does not reset
    // it.
    instance->is3D = 0;
    instance->posChanged = 0;
    instance->buffer = buffer;
    // Own copies are needed because file and params may not outlive the call, while capture()
    // reads them later and a restart passes them on.
    instance->heapCopySfxFileName(file, params);
    // A requested handle is taken as effect plays take it, so that a state
    // block can start a file sound again under its old handle.
    startInstance(instance, requestedHandle, listener, userData, static_cast<eSoundType>(params->soundType), 1);
    if (handle)
        *handle = instance->handle;
    return SND_OK;
}

// ---- Stops and pauses ----

namespace {
// The result of an operation on several channels: SND_PART_OK when only some
// of the attempts succeeded.
HSndErr countedResult(int succeeded, int attempts)
{
    // 2 of 3 gives SND_PART_OK and 0 of 3 gives SND_FAIL. 0 of 0 gives SND_OK: having no channel
    // left to act on is not a failure.
    if (succeeded == attempts)
        return SND_OK;
    return succeeded ? SND_PART_OK : SND_FAIL;
}
} // namespace

// Ends an instance whose channels are stopped or idle. beingStopped is set and the listener
// detached before the notification, so a stop from inside it returns early and sends no second
// one. The handle, buffer and file name are still in place while the listener runs, which also
// keeps a sound started there out of this slot.
void GESoundSystem::finishInstance(GESoundFXInstance* instance, bool notifyListener, bool requested)
{
    instance->beingStopped = 1;
    GESoundFXListener* listener = instance->listener;
    instance->listener = nullptr;
    if (listener && notifyListener)
        notify(listener, instance, eSFXCallback_Stopped, requested);
    if (instance->buffer && mBank)
        mBank->freeMemory(instance->buffer);
    instance->buffer = nullptr;
    instance->heapFreeSfxFileName();
    instance->clear();
    mLiveSlots &= ~positionBit(instance - mInstances, kSoundInstanceCount);
}

// update() visits only channels whose bit is set, so a channel coming into use needs this mark.
// The bit is not cleared when the channel stops; update() does that when it finds the channel
// idle.
void GESoundSystem::markChannelBusy(const GESoundChannel* channel)
{
    for (int i = 0; i < kSoundChannelCount; ++i)
        if (channel && mChannels[i] == channel)
            mBusyChannels |= positionBit(i, kSoundChannelCount);
}

// One stopped channel is enough to end the instance. When no channel is found, the result is
// SND_OK but the instance stays in the table until update() ends it.
HSndErr GESoundSystem::stopSFXInstance(GESoundFXInstance* instance, bool notifyListener)
{
    if (!instance)
        return SND_EMPTY_POINTERS;
    // A listener may stop its own sound from inside the notification.
    if (instance->beingStopped)
        return SND_OK;
    int attempts = 0, stopped = 0;
    for (int i = 0; i < kInstanceChannelCount && instance->channelIds[i] != -1; ++i) {
        GESoundChannel* channel = findChannelByUsedID(instance->channelIds[i]);
        if (!channel)
            continue;
        ++attempts;
        if (channel->stop() >= 0)
            ++stopped;
    }
    if (stopped > 0)
        finishInstance(instance, notifyListener, true);
    // Uses only the local counts, since finishInstance() may have cleared the instance by now.
    return countedResult(stopped, attempts);
}

HSndErr GESoundSystem::stopSFXInstance(SFXInstID handle, eSoundType type, bool notifyListener)
{
    if (!mInitialized)
        return SND_FAIL;
    GESoundFXInstance* instance = findSFXInstanceItem(handle, type);
    if (!instance)
        return SND_EMPTY_POINTERS;
    return stopSFXInstance(instance, notifyListener);
}

// Stops the live instances of the type except those keep returns true for. Slots are tested as the
// walk reaches them, so a sound started by a listener in a later slot is stopped too. Results of
// single stops are not reported.
HSndErr GESoundSystem::stopSFXInstance(eSoundType type, bool notifyListener, KeepFilter keep)
{
    if (!mInitialized)
        return SND_FAIL;
    for (GESoundFXInstance& instance : mInstances)
        if (isLiveOfType(instance, type) && !(keep && keep(instance)))
            stopSFXInstance(&instance, notifyListener);
    return SND_OK;
}

// Pauses or resumes the channels that still exist. The listener hears of it once per instance, not
// per channel, and only if at least one channel obeyed.
HSndErr GESoundSystem::switchPause(GESoundFXInstance* instance, bool pause, bool notifyListener)
{
    if (!instance)
        return SND_EMPTY_POINTERS;
    int attempts = 0, succeeded = 0;
    for (int i = 0; i < kInstanceChannelCount && instance->channelIds[i] != -1; ++i) {
        GESoundChannel* channel = findChannelByUsedID(instance->channelIds[i]);
        if (!channel)
            continue;
        ++attempts;
        if ((pause ? channel->pause() : channel->resume()) >= 0)
            ++succeeded;
    }
    if (succeeded && notifyListener && instance->listener)
        notify(instance->listener, instance, pause ? eSFXCallback_Paused : eSFXCallback_Resumed, true);
    return countedResult(succeeded, attempts);
}

HSndErr GESoundSystem::pauseSFXInstance(GESoundFXInstance* instance, bool notifyListener)
{
    return switchPause(instance, true, notifyListener);
}

HSndErr GESoundSystem::resumeSFXInstance(GESoundFXInstance* instance, bool notifyListener)
{
    return switchPause(instance, false, notifyListener);
}

HSndErr GESoundSystem::pauseSFXInstance(SFXInstID handle, bool pause, eSoundType type, bool notifyListener)
{
    if (!mInitialized)
        return SND_FAIL;
    GESoundFXInstance* instance = findSFXInstanceItem(handle, type);
    if (!instance)
        return SND_EMPTY_POINTERS;
    return switchPause(instance, pause, notifyListener);
}

HSndErr GESoundSystem::pauseSFXInstance(eSoundType type, bool pause, bool notifyListener)
{
    if (!mInitialized)
        return SND_FAIL;
    for (GESoundFXInstance& instance : mInstances)
        if (isLiveOfType(instance, type))
            switchPause(&instance, pause, notifyListener);
    return SND_OK;
}

// Works on channel table positions instead of instances, so no listener is told. Null indices
// means the whole table, and count is then ignored. Positions out of range and idle channels do
// not count as attempts.
HSndErr GESoundSystem::pauseChannel(int* indices, bool pause, int count)
{
    if (!mInitialized)
        return SND_FAIL;
    int attempts = 0, succeeded = 0;
    auto one = [&](GESoundChannel* channel) {
        if (!channel || !channel->isInUse())
            return;
        ++attempts;
        if ((pause ? channel->pause() : channel->resume()) >= 0)
            ++succeeded;
    };
    if (indices) {
        for (int i = 0; i < count; ++i)
            if (indices[i] >= 0 && indices[i] < kSoundChannelCount)
                one(mChannels[indices[i]]);
    } else {
        for (GESoundChannel* channel : mChannels)
            one(channel);
    }
    return countedResult(succeeded, attempts);
}

// Stops the sounds that have a listener. With detach the listener is removed first and hears
// nothing; otherwise it gets the Stopped notification. An instance with a paused channel is
// skipped either way and keeps its listener.
HSndErr GESoundSystem::terminateCallbackSFXInstance(bool detach)
{
    for (GESoundFXInstance& instance : mInstances) {
        if (instance.handle == INVALID_SFXINST_ID || !instance.listener)
            continue;
        if (isPause(&instance)) {
            TRACE_ALWAYS("warning: try to terminate a paused call sound, it's dangerous!");
            continue;
        }
        if (detach)
            instance.listener = nullptr;
        stopSFXInstance(&instance, true);
    }
    return SND_OK;
}

// ---- Global volume ----

const GESoundSystem::SFXVolumeFader& GESoundSystem::getFader(eSoundType type) const
{
    // A type outside the fader table falls back to the fader of eSoundType_Normal, so the result
    // is always a real entry.
    return mFaders[type >= 0 && type < eSoundType_Count ? type : eSoundType_Normal];
}

GESoundSystem::SFXVolumeFader& GESoundSystem::getFaderItem(eSoundType type)
{
    return const_cast<SFXVolumeFader&>(getFader(type));
}

void GESoundSystem::setGlobalVolume(eSoundType type, unsigned volume)
{
    volume = std::min(volume, 255u);
    SFXVolumeFader& fader = getFaderItem(type);
    if (volume == fader.volume)
        return;
    // Start of a new steady level: setting current and target together with fading off also drops
    // a fade in progress. The channels of the other types are marked dirty as well.
    fader.volume = fader.current = fader.target = volume;
    fader.fading = false;
    for (GESoundChannel* channel : mChannels)
        if (channel && channel->isInUse())
            channel->addDirty(GESoundChannel::kDirtyGlobalVolume);
}

// Starts from the current level, so a fade that interrupts another goes on from the point reached.
// notifyEnd only matters together with stopAtEnd: it decides whether the stopped sounds' listeners
// are told.
void GESoundSystem::fadeGlobalSoundVolume(eSoundType type, unsigned target, int ms, bool stopAtEnd, bool notifyEnd)
{
    SFXVolumeFader& fader = getFaderItem(type);
    fader.start = fader.current;
    fader.target = target;
    // At least 1, because update() divides by the duration.
    fader.duration = fader.remaining = std::max(ms, 1);
    fader.fading = true;
    fader.stopAtEnd = stopAtEnd;
    fader.notify = notifyEnd;
}

bool GESoundSystem::isFading(eSoundType type) const
{
    return getFader(type).fading;
}

// ---- The frame step ----

int GESoundSystem::update(const float& dt)
{
    bool anyFading = false;
    for (int type = 0; type < eSoundType_Count; ++type) {
        SFXVolumeFader& fader = mFaders[type];
        if (!fader.fading)
            continue;
        anyFading = true;
        bool ended = false;
        // Setting remaining to 0 makes progress exactly 1 below. A fade from 0 to 200 over 100
        // with steps of 50 applies 0, 100 and then 200, ending on the third step.
        if (fader.remaining <= 0) {
            fader.fading = false;
            fader.remaining = 0;
            ended = true;
        }
        // Linear: the first step applies the start, the first step that finds
        // no time left applies exactly the target.
        float progress = 1.0f - float(fader.remaining) / float(fader.duration);
        fader.current = static_cast<unsigned>(float(fader.start) + (float(fader.target) - float(fader.start)) * progress);
        // dt counts in the same unit as the fade's ms, and only its whole part is subtracted.
        fader.remaining -= static_cast<int>(dt);
        // Comes after the level has reached its target, so the sounds are stopped at the end of
        // the fade and not before.
        if (ended && fader.stopAtEnd && mInitialized)
            stopSFXInstance(static_cast<eSoundType>(type), fader.notify, nullptr);
    }

    // Both walks go in table order and look for the next position afresh after
    // each visit: a sound started from a callback during the walk is visited
    // when its position is still ahead, as in a walk over every position.
    for (int i = nextPosition(mBusyChannels, 0); i < kSoundChannelCount; i = nextPosition(mBusyChannels, i + 1)) {
        GESoundChannel* channel = mChannels[i];
        if (!channel || !channel->isInUse()) {
            // The bit is dropped here rather than at the stop, so a stopped channel costs one more
            // visit.
            mBusyChannels &= ~positionBit(i, kSoundChannelCount);
            continue;
        }
        // anyFading is also true in the step in which a fade ends, so the final level still
        // reaches the channels.
        if (anyFading)
            channel->addDirty(GESoundChannel::kDirtyVolume);
        channel->update();
    }

    for (int i = nextPosition(mLiveSlots, 0); i < kSoundInstanceCount; i = nextPosition(mLiveSlots, i + 1)) {
        GESoundFXInstance& instance = mInstances[i];
        // beingStopped is set only while finishInstance() runs, for instance when a listener calls
        // update() from its notification; that instance is already on its way out.
        if (instance.handle == INVALID_SFXINST_ID || instance.beingStopped)
            continue;
        // Packs the ids of channels still in use to the front. With ids 7 and 9, if 7 has ended,
        // the list becomes 9, -1 and channelNum drops from 2 to 1. The inner i hides the outer
        // one, which the outer loop head still needs.
        int kept = 0;
        for (int i = 0; i < kInstanceChannelCount && instance.channelIds[i] != -1; ++i) {
            GESoundChannel* channel = findChannelByUsedID(instance.channelIds[i]);
            if (channel && channel->isInUse()) {
                instance.channelIds[kept++] = instance.channelIds[i];
                continue;
            }
            // Released before finishInstance() gives the buffer of a file play back to the bank.
            if (channel)
                channel->release();
            instance.channelNum = static_cast<signed char>(instance.channelNum - 1);
        }
        std::fill(instance.channelIds + kept, instance.channelIds + kInstanceChannelCount, -1);
        // The false tells the listener that the sound ended by itself and not through a stop call.
        if (kept == 0)
            finishInstance(&instance, true, false);
    }
    return SND_OK;
}

// ---- 3D ----

void GESoundSystem::updateSoundInstancePosition(SFXInstID handle, int x, int y)
{
    // Only stores the position; volume and pan change at the next updateAccordingToListenerPos().
    // Music and sounds without 3D are left alone.
    if (handle == INVALID_SFXINST_ID)
        return;
    GESoundFXInstance* instance = findSFXInstanceItem(handle, eSoundType_Any);
    if (!instance || instance->getSoundType() == eSoundType_Music || !instance->is3D)
        return;
    if (instance->x == x && instance->y == y) {
        instance->posChanged = 0;
        return;
    }
    instance->x = static_cast<int16_t>(x);
    instance->y = static_cast<int16_t>(y);
    instance->posChanged = 1;
}

// Turns the distance to the listener at x, y into volume and pan. Pass all when the listener
// itself has moved; otherwise only sounds that moved or have just started are worked out.
// posChanged is not reset here but by updateSoundInstancePosition() when it is given an unchanged
// position.
void GESoundSystem::updateAccordingToListenerPos(int x, int y, bool all)
{
    for (GESoundFXInstance& instance : mInstances) {
        if (instance.handle == INVALID_SFXINST_ID || !instance.is3D)
            continue;
        if (!all && !instance.posChanged && !instance.listenerUpdatePending)
            continue;
        instance.listenerUpdatePending = 0;
        // The distance between the sound and the listener, each axis kept
        // within 1000.
        const int dx = std::max(-1000, std::min(instance.x - x, 1000));
        const int dy = std::max(-1000, std::min(instance.y - y, 1000));
        // With each axis within 1000 the sum of squares is at most 2,000,000, so d does not exceed
        // about 1414.
        const float d = std::sqrt(float(dx * dx + dy * dy));
        const float maxD = instance.maxDist, minD = instance.minDist;
        float gain;
        // Full volume below minDist, none from maxDist on, linear between. With minDist 100 and
        // maxDist 500, a distance of 200 gives 1 - 100 / 400 = 0.75, so a sample volume of 200
        // plays at 150.
        if (d >= maxD)
            gain = 0.0f;
        else if (d < minD)
            gain = 1.0f;
        else
            gain = 1.0f - (d - minD) / (maxD - minD);
        int panOffset;
        // Pan follows the x offset alone, unclamped, over maxDist: an offset of -125 with maxDist
        // 500 gives -32. The two outer cases also catch a maxDist of 0, so the division never sees
        // it.
        const int offset = instance.x - x;
        if (offset <= -instance.maxDist)
            panOffset = -128;
        else if (offset >= instance.maxDist)
            panOffset = 128;
        else
            panOffset = offset * 128 / instance.maxDist;
        for (int i = 0; i < kInstanceChannelCount && instance.channelIds[i] != -1; ++i) {
            GESoundChannel* channel = findChannelByUsedID(instance.channelIds[i]);
            if (!channel)
                continue;
            // Scales the volume the channel was started with, not its present one; otherwise the
            // gain would multiply up from call to call.
            const unsigned volume = static_cast<unsigned>(channel->getInitParams().volume * gain);
            if (volume != channel->getVolume())
                channel->setVolume(volume);
            // The sample's own pan is added to the offset and the sum is passed on without a
            // clamp, so it can go beyond 128 either way.
            const int pan = panOffset + channel->getInitParams().pan;
            if (pan != channel->getPan())
                channel->setPan(pan);
        }
    }
}

// ---- State blocks ----

namespace {

// The flags carry one bit per sound type, at the type's number. The range check comes first so
// that the shift is never done with a bad type.
bool typeSelected(unsigned flags, int type)
{
    return type >= 0 && type < eSoundType_Count && (flags & (1u << type)) != 0;
}

// The block's state of the channel that had this use id; null when none.
const ChannelState* stateByUseId(const GESoundSystem::SystemStateBlock& block, int useId)
{
    // Empty entries in the block carry -1 too, so -1 must not be searched for.
    if (useId == -1)
        return nullptr;
    for (const ChannelState& state : block.channels)
        if (state.index != -1 && state.useId == useId)
            return &state;
    return nullptr;
}

HSndErr setChannelState(GESoundChannel* channel, const ChannelState& state)
{
    HSndErr result = channel->setState(state);
    if (result < 0)
        TRACE_ALWAYS("Channel setState failed!");
    return result;
}

} // namespace

// Only compares addresses and does not read through the pointer, so it can be asked about any
// pointer. A block is found from allocStateBlock() until freeStateBlock().
GESoundSystem::SystemStateBlock** GESoundSystem::heldSlot(const void* block)
{
    for (SystemStateBlock*& held : mHeldBlocks)
        if (block && held == block)
            return &held;
    return nullptr;
}

void GESoundSystem::freeBlockCopies(SystemStateBlock& block)
{
    for (GESoundFXInstance& instance : block.instances)
        instance.heapFreeSfxFileName();
}

// Gives an empty block, or null when the held table or the pool is full. The slot is looked for
// first, so no pool memory is taken that could not be recorded.
void* GESoundSystem::allocStateBlock()
{
    SystemStateBlock** slot = nullptr;
    for (SystemStateBlock*& held : mHeldBlocks)
        if (!held && !slot)
            slot = &held;
    void* memory = slot ? mStateBlockPool->Malloc() : nullptr;
    if (!memory)
        return nullptr;
    // Must come before the construction, which sets the faders' defaults; zeroing afterwards would
    // wipe them.
    memset(memory, 0, sizeof(SystemStateBlock));
    SystemStateBlock* block = new (memory) SystemStateBlock();
    // Position 0 is a real channel, so an empty entry needs -1 rather than the zero from the fill.
    for (ChannelState& state : block->channels) {
        state.index = -1;
        state.useId = -1;
    }
    for (GESoundFXInstance& instance : block->instances)
        clearSlot(instance);
    // The faders start at their defaults from the construction above.
    *slot = block;
    return block;
}

HSndErr GESoundSystem::freeStateBlock(void* block)
{
    if (!block)
        return SND_ERROR_PARAMS;
    SystemStateBlock** slot = heldSlot(block);
    if (!slot) {
        TRACE_ALWAYS("freeStateBlock: %p is not a state block of this sound system", block);
        return SND_ERROR_PARAMS;
    }
    // The block's destructor is not run, so the file names and params it owns must be freed by
    // hand before the memory goes back to the pool.
    freeBlockCopies(**slot);
    mStateBlockPool->Free(block);
    *slot = nullptr;
    return SND_OK;
}

// Fills the block with the faders, instances and channels of the types named in flags. The pointer
// is cast without a check, so it must come from allocStateBlock(). SND_PART_OK means that the
// state of some channel could not be read.
HSndErr GESoundSystem::capture(void* blockMemory, unsigned flags, StateCaptureProc userProc)
{
    if (!blockMemory)
        return SND_ERROR_PARAMS;
    SystemStateBlock& block = *static_cast<SystemStateBlock*>(blockMemory);
    // A block captured before starts over, so that no instance of an earlier
    // capture is started again by the next apply.
    for (GESoundFXInstance& instance : block.instances) {
        instance.heapFreeSfxFileName();
        clearSlot(instance);
    }
    if (userProc)
        block.userSize = userProc(block.user, kStateBlockUserSize);

    // Kept in the block because apply() takes no flags: it restores faders and stops sounds by the
    // selection made here.
    block.flags = flags;
    for (int type = 0; type < eSoundType_Count; ++type)
        if ((flags & kStateFaders) && typeSelected(flags, type))
            block.faders[type] = mFaders[type];

    for (int i = 0; i < kSoundInstanceCount; ++i) {
        const GESoundFXInstance& live = mInstances[i];
        if (live.handle == INVALID_SFXINST_ID || !typeSelected(flags, live.getSoundType()))
            continue;
        GESoundFXInstance& copy = block.instances[i];
        // The struct copy shares its pointers with the live sound. The buffer stays with that
        // sound, and the other two must be null before heapCopySfxFileName(), which would
        // otherwise free the live sound's copies.
        copy = live;
        copy.buffer = nullptr;
        copy.fileName = nullptr;
        copy.params = nullptr;
        copy.heapCopySfxFileName(live.fileName, live.params);
    }
    // With the flag set, restarted sounds get their old listeners again, so those must still exist
    // when the block is applied.
    if (!(flags & kStateKeepListeners))
        for (GESoundFXInstance& instance : block.instances)
            instance.listener = nullptr;

    HSndErr result = SND_OK;
    for (int i = 0; i < kSoundChannelCount; ++i) {
        // Stored at the channel's own table position; applyStateBlock() relies on this when it
        // looks a state up by channel index.
        ChannelState& state = block.channels[i];
        state.index = -1;
        state.useId = -1;
        GESoundChannel* channel = mChannels[i];
        if (!channel || !channel->isInUse() || !typeSelected(flags, channel->getInitParams().soundType))
            continue;
        if (channel->getState(state) < 0) {
            // Marks the entry empty again in case the failed getState() had already written part
            // of it.
            state.index = state.useId = -1;
            result = SND_PART_OK;
        }
    }
    return result;
}

// The block is handed on as const, so the same block can be applied more than once. It must come
// from allocStateBlock(), as for capture().
HSndErr GESoundSystem::apply(void* block, StatePlayFn playFn, StateApplyProc userProc)
{
    if (!block)
        return SND_ERROR_PARAMS;
    return applyStateBlock(*static_cast<const SystemStateBlock*>(block), playFn, userProc);
}

void GESoundSystem::restoreFaders(const SystemStateBlock& block)
{
    if (!(block.flags & kStateFaders))
        return;
    for (int type = 0; type < eSoundType_Count; ++type) {
        if (!typeSelected(block.flags, type))
            continue;
        mFaders[type] = block.faders[type];
        // A restored level reaches the channels of the type at the next step.
        for (GESoundChannel* channel : mChannels)
            if (channel && channel->isInUse() && channel->getInitParams().soundType == type)
                channel->addDirty(GESoundChannel::kDirtyGlobalVolume);
    }
}

// Starts one captured sound again and puts its channel states back. False means that the sound did
// not start, which ends the caller's loop; true also covers a sound that was skipped. result then
// holds the outcome of the last channel set, or its earlier value.
bool GESoundSystem::restartInstance(const SystemStateBlock& block, const GESoundFXInstance& old, StatePlayFn playFn,
                                    HSndErr& result)
{
    const ChannelState* states[kInstanceChannelCount] = {};
    // Collected before the start, so a sound with a channel whose state was not captured is not
    // started at all.
    for (int k = 0; k < old.channelNum && k < kInstanceChannelCount; ++k) {
        states[k] = stateByUseId(block, old.channelIds[k]);
        if (!states[k]) {
            TRACE_ALWAYS("oldInstChannelNum != instItem.instance.channelNum");
            return true;
        }
    }

    // A file play keeps the effect id its slot held before; the file name is
    // what identifies a file sound.
    const SoundFXID sfxId = old.fileName ? -1 : old.sfxId;
    // The old sound's user data was its player's until that sound ended (the
    // player frees it then, and its memory may serve another sound since): a
    // restarted sound starts without any.
    SFXInstID handle = INVALID_SFXINST_ID;
    // A playFn gets the file name and params and can start file sounds too; play() takes only an
    // effect id. Both are given the old handle, so handles held by callers stay good after the
    // restart.
    if (playFn) {
        handle = playFn(sfxId, old.getSoundType(), old.fileName, old.params, old.listener, old.is3D, old.x, old.y,
                        old.maxDist, old.minDist, old.handle, nullptr);
    } else if (play(sfxId, &handle, old.getSoundType(), old.listener, old.is3D, old.x, old.y, old.maxDist,
                    old.minDist, old.handle, nullptr) < 0) {
        handle = INVALID_SFXINST_ID;
    }
    if (handle == INVALID_SFXINST_ID) {
        result = SND_FAIL;
        return false;
    }

    // Searched by the old handle because a playFn may return any valid handle; only a sound that
    // took over the old one gets the states.
    GESoundFXInstance* now = findSFXInstanceItem(old.handle, eSoundType_Any);
    if (!now) {
        TRACE_ALWAYS("restarted sound %d is not under its old handle", old.handle);
        return true;
    }
    if (now->channelNum != old.channelNum)
        TRACE_ALWAYS("oldInstChannelNum != newInstItem->instance.channelNum");
    // Channels are paired by order, first with first. The bounds stop at the shorter list when the
    // restarted sound has a different number of channels.
    for (int k = 0; k < now->channelNum && k < old.channelNum && k < kInstanceChannelCount; ++k) {
        GESoundChannel* channel = findChannelByUsedID(now->channelIds[k]);
        if (!channel) {
            TRACE_ALWAYS("Channel not found!");
            continue;
        }
        result = setChannelState(channel, *states[k]);
    }
    return true;
}

// Runs in a fixed order: user data, faders, stops, then restored or restarted sounds. Stopping
// first frees slots and channels that the restarts need.
HSndErr GESoundSystem::applyStateBlock(const SystemStateBlock& block, StatePlayFn playFn, StateApplyProc userProc)
{
    if (userProc)
        userProc(block.user, block.userSize);
    soundLog("GESoundSystem::applyStateBlock Begin:");
    restoreFaders(block);

    for (GESoundFXInstance& live : mInstances) {
        if (live.handle == INVALID_SFXINST_ID || !typeSelected(block.flags, live.getSoundType()))
            continue;
        // Sounds are matched by handle alone. Empty entries in the block hold INVALID_SFXINST_ID
        // and cannot match, as live is in use here.
        bool held = false;
        for (const GESoundFXInstance& kept : block.instances)
            held = held || kept.handle == live.handle;
        if (held)
            continue;
        HSndErr result = stopSFXInstance(&live, true);
        // A failed stop gives up before any sound is restored; the user data and faders have been
        // applied by then.
        if (result < 0) {
            TRACE_ALWAYS("Restore stopSFXInstance failed!");
            return result;
        }
    }

    HSndErr result = SND_OK;
    bool restarted = false;
    for (const GESoundFXInstance& old : block.instances) {
        if (old.handle == INVALID_SFXINST_ID)
            continue;
        // The sound is still running, so its channels are only set back to the captured state.
        // Otherwise it ended after the capture and has to be started anew.
        if (isValid(old.handle, eSoundType_Any)) {
            for (int k = 0; k < old.channelNum && k < kInstanceChannelCount; ++k) {
                GESoundChannel* channel = findChannelByUsedID(old.channelIds[k]);
                // The state is found by table position, and the use id confirms that the channel
                // still serves the same play as at the capture.
                const ChannelState* state = channel ? &block.channels[channel->getIndex()] : nullptr;
                if (state && state->useId == channel->getUseId())
                    result = setChannelState(channel, *state);
            }
            continue;
        }
        // One failed start leaves the remaining sounds of the block untouched, and the SND_FAIL it
        // set is returned. The faders are still put back if an earlier sound was restarted.
        if (!restartInstance(block, old, playFn, result))
            break;
        restarted = true;
    }
    // A restarted music or ambient sound fades its type in anew; the captured
    // faders win.
    if (restarted)
        restoreFaders(block);
    soundLog("GESoundSystem::applyStateBlock End");
    return result;
}

} // namespace GESound

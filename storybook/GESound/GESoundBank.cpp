/*
 * Makes buffers for sound files in two ways that must not be mixed. Effects get heap buffers,
 * cached by name and deleted with the bank; file plays get blocks of the pool, which the caller
 * hands back through freeMemory. Both ways settle the source type from the file name before they
 * make anything.
 */
#include "GESound/GESoundBank.h"

#include "GESound/GESoundBuffer_ZUVO.h"
#include "GESound/GESoundSystem.h"

#include <new>

namespace GESound {

GESoundBank::GESoundBank(unsigned bufferSize) : mPool(bufferSize, kSoundBufferPoolSize) {}

GESoundBank::~GESoundBank()
{
    for (GESoundBuffer* buffer : mBuffers)
        delete buffer;
}

void GESoundBank::freeMemory(GESoundBuffer* buffer)
{
    if (!buffer)
        return;
    // The buffer was built by placement new in a pool block, so its destructor is called by hand;
    // delete would give the block to the wrong allocator.
    buffer->~GESoundBuffer();
    mPool.Free(buffer);
}

GESoundBank_ZUVO::GESoundBank_ZUVO() : GESoundBank(sizeof(GESoundBuffer_ZUVO)) {}

GESoundBuffer* GESoundBank_ZUVO::addSound(const char* name, GESoundSystem* system)
{
    if (!name || !system || !system->isInitialized())
        return nullptr;
    auto found = mNameMap.find(name);
    if (found != mNameMap.end())
        return found->second;
    const eSoundSourceType type = GESoundBuffer::getSourceTypeFromName(name);
    if (type == eSoundSource_Unknown)
        return nullptr;
    GESoundBuffer* buffer = new GESoundBuffer_ZUVO(type);
    if (buffer->load(name, system) < 0) {
        delete buffer;
        return nullptr;
    }
    mNameMap[name] = buffer;
    mBuffers.push_back(buffer);
    return buffer;
}

GESoundBuffer* GESoundBank_ZUVO::addSoundByFileName(const char* name, GESoundSystem* system)
{
    // A null name gives the unknown type here, and load refuses a null or uninitialised system.
    const eSoundSourceType type = GESoundBuffer::getSourceTypeFromName(name);
    if (type == eSoundSource_Unknown)
        return nullptr;
    void* block = mPool.Malloc();
    if (!block)
        return nullptr;
    GESoundBuffer* buffer = new (block) GESoundBuffer_ZUVO(type);
    if (buffer->load(name, system) < 0) {
        freeMemory(buffer);
        return nullptr;
    }
    return buffer;
}

} // namespace GESound

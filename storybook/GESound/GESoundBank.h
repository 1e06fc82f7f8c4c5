// Turns sound files into buffers: cached buffers shared by the effects that
// use one file, and a pool of 32 buffers for file plays, one per playing file.
#pragma once
#include "GEBase/MemoryPool.h"

#include <map>
#include <string>
#include <vector>

namespace GESound {

class GESoundBuffer;
class GESoundSystem;

enum { kSoundBufferPoolSize = 32 };

class GESoundBank {
public:
    virtual ~GESoundBank();

    // The cached buffer of a file, made on first use; null when the file
    // cannot be made a buffer.
    virtual GESoundBuffer* addSound(const char* name, GESoundSystem* system) = 0;
    // A new buffer from the pool, never cached; null when the pool is empty or
    // the file cannot be made a buffer.
    virtual GESoundBuffer* addSoundByFileName(const char* name, GESoundSystem* system) = 0;
    // Destroys a pooled buffer and returns its block.
    void freeMemory(GESoundBuffer* buffer);
    // Forgets the names of the cached buffers; the buffers stay owned.
    void clearNames() { mNameMap.clear(); }

protected:
    GESoundBank(unsigned bufferSize);

    std::vector<GESoundBuffer*> mBuffers;   // cached buffers, owned
    std::map<std::string, GESoundBuffer*> mNameMap;
    FXMemoryPool_Simple mPool;
};

class GESoundBank_ZUVO : public GESoundBank {
public:
    GESoundBank_ZUVO();
    GESoundBuffer* addSound(const char* name, GESoundSystem* system) override;
    GESoundBuffer* addSoundByFileName(const char* name, GESoundSystem* system) override;
};

} // namespace GESound

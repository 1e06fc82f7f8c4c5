/*
 * Keeps the path of a sound file as a private copy, which load replaces and release or the
 * destructor frees.
 */
#include "GESound/GESoundBuffer_ZUVO.h"

#include "GESound/GESoundSystem.h"

#include "GEBase/trace.h"

#include "Selk/AudioMPI.h"

#include <cstdlib>
#include <cstring>

namespace GESound {

GESoundBuffer_ZUVO::GESoundBuffer_ZUVO(eSoundSourceType sourceType) : GESoundBuffer(sourceType) {}

GESoundBuffer_ZUVO::~GESoundBuffer_ZUVO()
{
    free(mFileName);
}

int GESoundBuffer_ZUVO::load(const char* path, GESoundSystem* system)
{
    if (!path || !system)
        return SND_EMPTY_POINTERS;
    if (!system->isInitialized() || !*path)
        return SND_FAIL;
    const size_t length = strlen(path);
    // The path must stay shorter than the limit, which leaves room for its terminating zero.
    if (length >= size_t(Quorvel::Selk::kMaxAudioPathLength)) {
        TRACE_ALWAYS("GESound : path of %zu characters is too long for the platform: %.64s...", length, path);
        return SND_FAIL;
    }
    // The checks come first, so a refused load leaves an earlier path in place.
    free(mFileName);
    mFileName = strdup(path);
    return SND_OK;
}

int GESoundBuffer_ZUVO::release()
{
    free(mFileName);
    // Null keeps the destructor, or a second release, from freeing the text twice.
    mFileName = nullptr;
    return SND_OK;
}

int GESoundBuffer_ZUVO::reset()
{
    return SND_OK;
}

} // namespace GESound

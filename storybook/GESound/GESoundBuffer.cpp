/*
 * Holds the base state of a sound file and sorts files into source types by the last three letters
 * of their names.
 */
#include "GESound/GESoundBuffer.h"

#include <cctype>
#include <cstring>

namespace GESound {

GESoundBuffer::GESoundBuffer(eSoundSourceType sourceType)
    : mFileName(nullptr), mSourceType(sourceType), mReserved(0)
{
}

GESoundBuffer::~GESoundBuffer() {}

eSoundSourceType GESoundBuffer::getSourceTypeFromName(const char* name)
{
    if (!name)
        return eSoundSource_Unknown;
    size_t length = strlen(name);
    // Five characters leave room for a dot, the extension and something before it: "a.ogg" passes,
    // ".ogg" does not.
    if (length <= 4)
        return eSoundSource_Unknown;
    char ext[4];
    for (int i = 0; i < 3; ++i)
        ext[i] = static_cast<char>(tolower(static_cast<unsigned char>(name[length - 3 + i])));
    ext[3] = '\0';
    if (!strcmp(ext, "wav"))
        return eSoundSource_Wav;
    if (!strcmp(ext, "ogg"))
        return eSoundSource_Ogg;
    if (!strcmp(ext, "mid"))
        return eSoundSource_Midi;
    return eSoundSource_Unknown;
}

} // namespace GESound

// A sound file known to the sound system: its name and source type. The back
// end decides what loading means (the device streams files by path).
#pragma once
#include "GESound/GESoundDefs.h"

namespace GESound {

class GESoundSystem;

class GESoundBuffer {
public:
    GESoundBuffer(eSoundSourceType sourceType = eSoundSource_Unknown);
    virtual ~GESoundBuffer();

    virtual int load(const char* path, GESoundSystem* system) = 0;
    virtual int release() = 0;
    virtual int reset() = 0;

    const char* getFileName() const { return mFileName; }
    eSoundSourceType getSourceType() const { return mSourceType; }

    // The source type from the file name's extension ("wav", "ogg", "mid", in
    // any case); unknown for names of four characters or fewer.
    static eSoundSourceType getSourceTypeFromName(const char* name);

protected:
    char* mFileName;   // owned by the back-end buffer
    eSoundSourceType mSourceType;
    int mReserved;
};

} // namespace GESound

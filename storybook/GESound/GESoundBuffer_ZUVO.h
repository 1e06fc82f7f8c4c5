// A sound file on the device: only its path, since the platform streams the
// file itself.
#pragma once
#include "GESound/GESoundBuffer.h"

namespace GESound {

class GESoundBuffer_ZUVO : public GESoundBuffer {
public:
    explicit GESoundBuffer_ZUVO(eSoundSourceType sourceType = eSoundSource_Unknown);
    ~GESoundBuffer_ZUVO() override;

    // Keeps a copy of the whole path; refuses paths the platform cannot open.
    int load(const char* path, GESoundSystem* system) override;
    int release() override;
    int reset() override;
};

} // namespace GESound

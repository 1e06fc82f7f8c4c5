// A sound file to the clip it plays: opened, told WAV, Ogg Vorbis or MIDI by
// its first bytes and decoded by its decoder, or refused with the reason.
#pragma once
#include "SoundClip.h"
#include "SoundFile.h"

#include <cstddef>
#include <memory>

namespace Quorvel {
namespace Selk {

struct DecodedSound {
    std::shared_ptr<const SoundClip> clip;   // null when refused
    SoundRefusal refusal;                    // why, when refused
    // The file kept one identity from its open to the end of its decoding,
    // and this is it: what it gave stands for that file. A file rewritten
    // meanwhile may have given a mix of both.
    bool steady = false;
    FileIdentity identity;
};

// Decodes the sound file at path into at most maxSamples samples, whatever
// its size: Ogg Vorbis gives thousands of bytes of sound a byte of file, a
// chained stream without end, so its decoder counts what it makes as it
// goes. A file refused for what it is or holds is named in one line on
// standard error, but for a file that is no sound at all.
DecodedSound DecodeSoundFile(const char* path, size_t maxSamples);

} // namespace Selk
} // namespace Quorvel

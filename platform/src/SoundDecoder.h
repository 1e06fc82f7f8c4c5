// A sound file to what it plays: opened, told WAV, Ogg Vorbis or MIDI by its
// first bytes and measured by its decoder, then decoded whole when short (a
// cue, a word) or left to be decoded as it plays, or refused with the reason.
#pragma once
#include "SoundClip.h"
#include "SoundFile.h"
#include "SoundSource.h"

#include <cstddef>
#include <memory>

namespace Quorvel {
namespace Selk {

struct DecodedSound {
    std::shared_ptr<const SoundClip> clip;   // a short sound, decoded whole
    std::unique_ptr<SoundSource> stream;     // a long one, to be decoded as it plays
    SoundRefusal refusal;                    // why, when refused
    // The file kept one identity from its open to the end of its decoding,
    // and this is it: what it gave stands for that file. A file rewritten
    // meanwhile may have given a mix of both.
    bool steady = false;
    FileIdentity identity;
};

// The sound file at path, of at most maxSamples samples whatever its size:
// Ogg Vorbis gives thousands of bytes of sound a byte of file, a chained
// stream without end, so its length is told from its pages and what they
// cannot tell is counted as it decodes. A sound whose length tells at most
// shortSamples is decoded whole into a clip; a longer one is a stream that
// holds its open file. Neither is given when refused: a file refused for
// what it is or holds is named in one line on standard error, but for a
// file that is no sound at all.
DecodedSound DecodeSoundFile(const char* path, size_t maxSamples, size_t shortSamples);

} // namespace Selk
} // namespace Quorvel

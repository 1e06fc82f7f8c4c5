// What a sound file decodes to, and why one gives none: the decoders make
// clips, the cache keeps them and the mixer plays them.
#pragma once
#include "Selk/HostControl.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Quorvel {
namespace Selk {

// Interleaved 16-bit samples of one or two channels, at the file's own rate.
struct SoundClip {
    std::vector<int16_t> samples;
    int channels = 1;
    int rate = Host::kAudioMixRate;
    uint64_t frames() const { return samples.size() / channels; }
    // What the clip holds in memory, its samples' room included.
    size_t bytes() const { return sizeof(SoundClip) + samples.capacity() * sizeof(int16_t); }
};

// Why a sound file gives no clip. A refusal for what the file is or holds
// (all but kUnread) is remembered: the same file would be refused again.
struct SoundRefusal {
    enum Kind { kUnread, kNotAFile, kNotASound, kTooLong, kTooManyLinks } kind = kUnread;
    // For kTooLong told before decoding: by what ("its header", "its pages").
    const char* toldBy = nullptr;
};

// Counts samples a decoder made (Host::DecodedSoundSamples).
void CountDecodedSoundSamples(uint64_t samples);

} // namespace Selk
} // namespace Quorvel

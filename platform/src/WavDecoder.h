// The WAV decoder: PCM samples of 8, 16, 24 or 32 bits, plain or extensible
// format, read chunk by chunk from the file: what lies around the data chunk
// is passed over unread, and only the samples kept are held.
#pragma once
#include "SoundClip.h"
#include "SoundFile.h"

#include <cstddef>

namespace Quorvel {
namespace Selk {

// Decodes file into clip, at most maxSamples of them; false when the file
// is no such WAV, or (with *refusal saying so) holds more samples than that.
// Channels past the second are dropped; a truncated data chunk plays what it
// holds.
bool DecodeWav(SoundFile& file, size_t maxSamples, SoundClip& clip, SoundRefusal* refusal);

} // namespace Selk
} // namespace Quorvel

// The WAV decoder: PCM samples of 8, 16, 24 or 32 bits, plain or extensible
// format, read chunk by chunk from the file: what lies around the data chunk
// is passed over unread, and the samples are read by their offsets as the
// sound plays.
#pragma once
#include "SoundClip.h"
#include "SoundFile.h"
#include "SoundSource.h"

#include <cstddef>
#include <memory>

namespace Quorvel {
namespace Selk {

// The source of the WAV file (taken from file); null when the file is no
// such WAV, or (with *refusal saying so) its header tells more than
// maxSamples samples. Channels past the second are dropped; a truncated data
// chunk plays what it holds.
std::unique_ptr<SoundSource> OpenWav(const std::shared_ptr<SoundFile>& file, const char* path, size_t maxSamples,
                                     SoundRefusal* refusal);

} // namespace Selk
} // namespace Quorvel

// The Ogg Vorbis decoder: a chained stream read front to back as it plays,
// judged and measured from its pages before any of it is decoded, so that
// neither its length nor its number of links costs a decode.
#pragma once
#include "SoundClip.h"
#include "SoundFile.h"
#include "SoundSource.h"

#include <cstddef>
#include <memory>

namespace Quorvel {
namespace Selk {

// The most chained streams (links) a sound file may hold: the decoder is set
// up again for each (over half a millisecond), and links of a few kilobytes
// fit the file cap by the ten thousand.
constexpr int kMaxOggLinks = 64;

// The source of the Ogg Vorbis file (taken from file); null when the file
// holds no Vorbis stream the decoder takes, or (with *refusal saying so) its
// pages tell more samples than maxSamples or more links than it may hold.
// Its length is what its pages tell the decoder gives, at most maxSamples
// samples.
std::unique_ptr<SoundSource> OpenOgg(const std::shared_ptr<SoundFile>& file, const char* path, size_t maxSamples,
                                     SoundRefusal* refusal);

} // namespace Selk
} // namespace Quorvel

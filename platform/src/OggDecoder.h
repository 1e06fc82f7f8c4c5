// The Ogg Vorbis decoder: a chained stream read front to back as it plays,
// judged from its pages before any of it is decoded, so that neither its
// length nor its number of links costs more than a bounded decode.
#pragma once
#include "SoundClip.h"
#include "SoundFile.h"

#include <cstddef>

namespace Quorvel {
namespace Selk {

// The most chained streams (links) a sound file may hold: the decoder is set
// up again for each (over half a millisecond), and links of a few kilobytes
// fit the file cap by the ten thousand.
constexpr int kMaxOggLinks = 64;

// Decodes file into clip, at most maxSamples of them; false when the file
// holds no Vorbis stream the decoder takes, or (with *refusal saying so) its
// pages tell more samples or more links than it may hold, or it decodes past
// maxSamples.
bool DecodeOgg(SoundFile& file, size_t maxSamples, SoundClip& clip, SoundRefusal* refusal);

} // namespace Selk
} // namespace Quorvel

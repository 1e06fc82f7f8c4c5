#include "SoundDecoder.h"

#include "OggDecoder.h"
#include "WavDecoder.h"

#include "Selk/AudioMPI.h"
#include "Selk/RegularFile.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace Quorvel {
namespace Selk {

namespace {

// A MIDI file's header chunk: its tag, its length and six bytes of fields.
constexpr size_t kMidiHeaderBytes = 14;

// The length a MIDI file plays as silence; the file must at least start as one.
bool decodeMidi(SoundFile& file, SoundClip& clip)
{
    unsigned char header[kMidiHeaderBytes];
    if (file.Read(0, header, sizeof header) != sizeof header || memcmp(header, "MThd", 4))
        return false;
    clip.channels = 1;
    clip.rate = Host::kAudioMixRate;
    clip.samples.assign(size_t(Host::kAudioMixRate) * kMidiPlayMs / 1000, 0);
    return true;
}

// The cap in the refusal's words: whole mebibytes where it is some.
std::string capText(size_t maxSamples)
{
    const size_t bytes = maxSamples * sizeof(int16_t);
    if (bytes % (1u << 20) == 0)
        return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

// The whole of a short sound; false where it gives none: damaged before its
// first frame, or (with *refusal saying so) decoding past the cap.
bool decodeWhole(SoundSource& source, SoundClip& clip, SoundRefusal* refusal)
{
    clip.channels = source.Channels();
    clip.rate = source.Rate();
    clip.samples.resize(static_cast<size_t>(source.Frames()) * clip.channels);
    const size_t got = source.Read(clip.samples.data(), static_cast<size_t>(source.Frames()));
    clip.samples.resize(got * clip.channels);
    clip.samples.shrink_to_fit();   // a kept clip holds what it plays
    if (got == 0 && source.Broken())
        return false;
    if (source.Capped() && got == source.Frames() && source.GoesOn()) {
        refusal->kind = SoundRefusal::kTooLong;
        return false;
    }
    return true;
}

} // namespace

DecodedSound DecodeSoundFile(const char* path, size_t maxSamples, size_t shortSamples)
{
    DecodedSound sound;
    SoundRefusal& refusal = sound.refusal;
    auto file = std::make_shared<SoundFile>();
    const char* why = nullptr;
    if (!file->Open(path, &why)) {
        if (why)
            fprintf(stderr, "CAudioMPI: %s: %s\n", path, why);
        // A pipe, a device or a folder in a sound's place, or a file too
        // large for any sound, stays so until it changes; a failed open may not.
        if (why == kNotARegularFile || why == kLargerThanItsReaderTakes)
            refusal.kind = SoundRefusal::kNotAFile;
        return sound;
    }
    FileIdentity opened;
    const bool known = file->Identity(&opened);
    auto clip = std::make_shared<SoundClip>();
    std::unique_ptr<SoundSource> source;
    unsigned char tag[4];
    bool ok = false;
    if (file->Read(0, tag, sizeof tag) == sizeof tag) {
        if (!memcmp(tag, "MThd", 4))
            ok = decodeMidi(*file, *clip);
        else
            source = !memcmp(tag, "OggS", 4) ? OpenOgg(file, path, maxSamples, &refusal)
                                             : OpenWav(file, path, maxSamples, &refusal);
    }
    const bool stream = source && source->Frames() * uint64_t(source->Channels()) > shortSamples;
    if (source && !stream)
        ok = decodeWhole(*source, *clip, &refusal);
    sound.identity = opened;
    FileIdentity after;
    sound.steady = known && file->Identity(&after) && after == opened;
    if (file->Failed()) {
        // A read that failed says nothing of the file: it is tried again.
        fprintf(stderr, "CAudioMPI: %s: %s\n", path, file->Failed());
        refusal = SoundRefusal();
        return sound;
    }
    if (stream) {
        sound.stream = std::move(source);
        return sound;
    }
    if (ok) {
        sound.clip = std::move(clip);
        return sound;
    }
    switch (refusal.kind) {
    case SoundRefusal::kTooLong:
        fprintf(stderr, "CAudioMPI: %s: more than %s of samples once decoded: refused%s%s\n", path,
                capText(maxSamples).c_str(), refusal.toldBy ? " from " : "", refusal.toldBy ? refusal.toldBy : "");
        break;
    case SoundRefusal::kTooManyLinks:
        fprintf(stderr, "CAudioMPI: %s: more than %d chained streams: refused from its pages\n", path, kMaxOggLinks);
        break;
    default:
        refusal.kind = SoundRefusal::kNotASound;
        break;
    }
    return sound;
}

} // namespace Selk
} // namespace Quorvel

// Sound files through the audio stand-in: the input, a WAV, Ogg Vorbis or
// MIDI file by its first bytes, starts a playback that is mixed for a
// quarter of a second of virtual time and stopped. A refused input is
// started once more and must be refused again; one that plays is started
// once more from what it decoded to and must play.
// Sample seeds: Data/Sound/*/*.wav Data/Sound/*/*.ogg
#include "FuzzSupport.h"

#include "Selk/AudioMPI.h"
#include "Selk/HostControl.h"

#include <cstdlib>
#include <vector>

using namespace Quorvel::Selk;

namespace {

// The decoders' checks are the same under any cap, and a cap met sooner
// keeps each input quick: a few kilobytes of Ogg Vorbis decode to the
// title's 64 MiB in about a second under the sanitizers, and the mutations
// of a chained stream among the seeds would slow the whole run to that pace.
// 512 KiB is three seconds of 44.1 kHz stereo, past the quarter second mixed,
// and holds every sample seed (theme.ogg decodes to 345 KiB).
constexpr uint32_t kFuzzSampleBytes = 512u << 10;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Host::SetSoundSampleCap(kFuzzSampleBytes);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Quiet();
    // Every input is written over the same file, often within one tick of
    // the file clock and at the same size: only forgetting keeps each input
    // read.
    Host::ForgetSoundFiles();
    const std::string path = fuzz::WriteScratch("sound", data, size);
    CAudioMPI audio;
    Host::ResetAudioMix();
    const tAudioID id = audio.StartAudio(path.c_str(), 100, 1, 0, nullptr, 1, kAudioOptionsLooped);
    if (id == kNoAudioID) {
        if (audio.StartAudio(path.c_str(), 100, 1, 0, nullptr, 1, kAudioOptionsLooped) != kNoAudioID)
            abort();   // a refused file that plays when asked again
        return 0;
    }
    // Started again, it plays what it decoded to, beside the first.
    const tAudioID again = audio.StartAudio(path.c_str(), 100, 1, 0, nullptr, 1, kAudioOptionsLooped);
    if (again == kNoAudioID)
        abort();   // a file that played and is refused when asked again
    std::vector<int16_t> mix;
    for (int frame = 0; frame < 15; ++frame) {
        Host::AdvanceClock(1000000 / 60);
        Host::MixAudio(mix);
    }
    audio.GetAudioTime(id);
    audio.StopAudio(id, true);
    audio.StopAudio(again, true);
    return 0;
}

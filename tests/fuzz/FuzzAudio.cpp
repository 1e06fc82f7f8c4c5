// Sound files through the audio stand-in: the input, a WAV, Ogg Vorbis or
// MIDI file by its first bytes, is played looped twice over, once decoded
// whole and once streamed from its file (read a window at a time as the
// mix, taken a few milliseconds at a time, reaches it), each mixed for a
// quarter of a second of virtual time and stopped: both must give the same
// mix. A refused input is started once more and must be refused again; one
// decoded whole is started once more from what it decoded to and must play.
// Sample seeds: Data/Sound/*/*.wav Data/Sound/*/*.ogg
#include "FuzzSupport.h"

#include "Selk/AudioMPI.h"
#include "Selk/HostControl.h"
#include "Selk/KernelMPI.h"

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
// A quarter of a second, in mixes of 3 ms.
constexpr int kMixes = 84;
constexpr uint64_t kMixUs = 3000;

// The mix of the file at path, started at the clock's next whole second (so
// that both plays mix in the same steps); false when it is refused.
bool play(const std::string& path, bool whole, std::vector<int16_t>& mix)
{
    Host::SetShortSoundBytes(whole ? kFuzzSampleBytes : 0);
    CAudioMPI audio;
    const uint64_t now = CKernelMPI().GetElapsedTimeAsMicroseconds();
    Host::AdvanceClock(1000000 - now % 1000000);
    Host::ResetAudioMix();
    const tAudioID id = audio.StartAudio(path.c_str(), 100, 1, 0, nullptr, 1, kAudioOptionsLooped);
    if (id == kNoAudioID) {
        if (audio.StartAudio(path.c_str(), 100, 1, 0, nullptr, 1, kAudioOptionsLooped) != kNoAudioID)
            abort();   // a refused file that plays when asked again
        return false;
    }
    // Decoded whole, it plays again what it decoded to, beside the first.
    if (whole) {
        const tAudioID again = audio.StartAudio(path.c_str(), 100, 1, 0, nullptr, 1, kAudioOptionsLooped);
        if (again == kNoAudioID)
            abort();   // a file that played and is refused when asked again
        audio.StopAudio(again, true);
    }
    for (int step = 0; step < kMixes; ++step) {
        Host::AdvanceClock(kMixUs);
        Host::MixAudio(mix);
    }
    audio.GetAudioTime(id);
    audio.StopAudio(id, true);
    return true;
}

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
    std::vector<int16_t> whole, streamed;
    const bool played = play(path, true, whole);
    // A file refused while it decoded (past the cap) streams up to the cap.
    Host::ForgetSoundFiles();
    const bool streams = play(path, false, streamed);
    if (played && !streams)
        abort();   // a file that plays decoded whole and is refused as a stream
    if (played && streams && whole != streamed)
        abort();   // the stream gave other samples, or another length, than the whole decode
    return 0;
}

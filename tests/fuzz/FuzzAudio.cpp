// Sound files through the audio stand-in: the input, a WAV, Ogg Vorbis or
// MIDI file by its first bytes, starts a playback that is mixed for a
// quarter of a second of virtual time and stopped.
// Sample seeds: Data/Sound/*/*.wav Data/Sound/*/*.ogg
#include "FuzzSupport.h"

#include "Selk/AudioMPI.h"
#include "Selk/HostControl.h"

#include <vector>

using namespace Quorvel::Selk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Quiet();
    const std::string path = fuzz::WriteScratch("sound", data, size);
    CAudioMPI audio;
    Host::ResetAudioMix();
    const tAudioID id = audio.StartAudio(path.c_str(), 100, 1, 0, nullptr, 1, kAudioOptionsLooped);
    if (id != kNoAudioID) {
        std::vector<int16_t> mix;
        for (int frame = 0; frame < 15; ++frame) {
            Host::AdvanceClock(1000000 / 60);
            Host::MixAudio(mix);
        }
        audio.GetAudioTime(id);
        audio.StopAudio(id, true);
    }
    return 0;
}

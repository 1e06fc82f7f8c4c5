// The sample title's music and speech through the snd functions and the
// device mixer, frame by frame on the virtual clock as the host runs them:
// three seconds of mix, written to sound-demo.wav in the build folder, in
// which the music is ducked under the speech and comes back after it.
#include "SoundTestSupport.h"

#include "GESound/GESoundAPI.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace GESound;
using Quorvel::Selk::Host::kAudioMixRate;

namespace {

// The level of one frequency in the left channel over [from, to) seconds, in
// dB of full scale (Goertzel).
double toneLevelDb(const std::vector<int16_t>& mix, double hz, double from, double to)
{
    const size_t first = size_t(from * kAudioMixRate), last = size_t(to * kAudioMixRate);
    const double w = 2.0 * M_PI * hz / kAudioMixRate;
    const double coeff = 2.0 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (size_t i = first; i < last; ++i) {
        const double s0 = mix[i * 2] / 32768.0 + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    return 20.0 * std::log10(2.0 * std::sqrt(power) / double(last - first));
}

TEST(SoundDemoTest, MusicDucksUnderSpeechInTheMix)
{
    const std::string data = std::string(SB_SOURCE_DIR) + "/sample/Data/Sound/";
    Quorvel::Selk::Host::UseVirtualClock(true);
    ASSERT_EQ(SND_OK, sndInit());
    sndEnableAutoFade(true);
    Quorvel::Selk::Host::ResetAudioMix();

    PlayParams music;
    music.volume = 255;
    music.playType = eSoundPlayType_Loop;
    music.soundType = eSoundType_Music;
    PlayParams speech;
    speech.volume = 255;
    speech.soundType = eSoundType_Speech;

    // Frames as the host makes them: three frames are exactly 1/20 s.
    const uint64_t frameUs[3] = {16667, 16667, 16666};
    std::vector<int16_t> mix;
    ASSERT_NE(-1, sndPlayByFileName((data + "Music/theme.ogg").c_str(), &music, nullptr, 0, 0, 0, 0, -1, nullptr));
    for (int frame = 1; frame <= 180; ++frame) {
        Quorvel::Selk::Host::AdvanceClock(frameUs[frame % 3]);
        Quorvel::Selk::Host::MixAudio(mix);
        sndUpdate(float(frameUs[frame % 3]) / 1000.0f);
        if (frame == 60) {
            ASSERT_NE(-1, sndPlayByFileName((data + "Speech/hello.wav").c_str(), &speech, nullptr, 0, 0, 0, 0, -1,
                                            nullptr));
        }
    }
    sndUnInit();
    ASSERT_EQ(size_t(3 * kAudioMixRate * 2), mix.size());
    EXPECT_TRUE(Quorvel::Selk::Host::WriteAudioWav(std::string(SB_BINARY_DIR) + "/sound-demo.wav", mix));

    // The music's top note, 392 Hz, lies below everything the speech holds.
    const double before = toneLevelDb(mix, 392.0, 0.5, 0.9);
    const double ducked = toneLevelDb(mix, 392.0, 1.6, 1.95);
    const double restored = toneLevelDb(mix, 392.0, 2.55, 2.95);
    EXPECT_NEAR(-2.3, ducked - before, 0.2) << before << " " << ducked;
    EXPECT_NEAR(0.0, restored - before, 0.2) << before << " " << restored;
}

} // namespace

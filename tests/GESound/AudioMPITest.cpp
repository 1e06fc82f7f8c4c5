// The platform audio stand-in: decoding, the end of clips on the virtual
// clock, pauses, parameters, listener messages and the software mix.
#include "Selk/AudioMPI.h"
#include "Selk/HostControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Quorvel::Selk;

namespace {

std::string fixture(const char* name) { return std::string(SB_TEST_DIR) + "/Data/" + name; }

class AudioMPITest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Host::UseVirtualClock(true);
        Host::ResetAudioMix();
    }
    void TearDown() override
    {
        audio.StopAllAudio();
        audio.ResumeAudioSystem();
        audio.SetMasterVolume(100);
        Host::ResetAudioMix();
    }
    tAudioID start(const char* name, tAudioPayload payload = 0, tAudioOptionsFlags flags = 0, uint8_t volume = 100,
                   int8_t pan = 0, IEventListener* listener = nullptr)
    {
        return audio.StartAudio(fixture(name).c_str(), volume, 128, pan, listener, payload, flags);
    }
    static void advanceMs(uint64_t ms) { Host::AdvanceClock(ms * 1000); }

    CAudioMPI audio;
};

// Root mean square of one channel of an interleaved stereo mix.
double rms(const std::vector<int16_t>& mix, int channel)
{
    double sum = 0;
    size_t n = 0;
    for (size_t i = channel; i < mix.size(); i += 2, ++n)
        sum += double(mix[i]) * mix[i];
    return n ? std::sqrt(sum / n) : 0;
}

TEST_F(AudioMPITest, RefusesWhatItCannotPlay)
{
    EXPECT_EQ(kNoAudioID, start("missing.wav"));
    EXPECT_EQ(kNoAudioID, start("broken.wav"));
    EXPECT_EQ(kNoAudioID, audio.StartAudio(nullptr, 100, 0, 0, nullptr, 0, 0));
    EXPECT_EQ(kNoAudioID, audio.StartAudio("", 100, 0, 0, nullptr, 0, 0));
    std::string tooLong = fixture("tone16m.wav");
    tooLong.insert(0, kMaxAudioPathLength, '/');
    EXPECT_EQ(kNoAudioID, audio.StartAudio(tooLong.c_str(), 100, 0, 0, nullptr, 0, 0));
}

TEST_F(AudioMPITest, ClipsEndOnTheVirtualClock)
{
    struct Case {
        const char* file;
        tAudioPayload payload;
        tAudioOptionsFlags flags;
        uint64_t lengthMs;
    };
    const Case cases[] = {
        {"tone16m.wav", 0, 0, 500},                      // 16-bit mono
        {"tone8s.wav", 0, 0, 250},                       // 8-bit stereo
        {"tone.ogg", 0, 0, 500},
        {"silent.mid", 0, 0, kMidiPlayMs},               // plays as silence
        {"tone16m.wav", 2, kAudioOptionsLooped, 1500},   // a repeat of 2 plays three times
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " payload " + std::to_string(c.payload));
        tAudioID id = start(c.file, c.payload, c.flags);
        ASSERT_NE(kNoAudioID, id);
        advanceMs(c.lengthMs - 1);
        EXPECT_TRUE(audio.IsAudioPlaying(id));
        advanceMs(1);
        EXPECT_FALSE(audio.IsAudioPlaying(id));
        EXPECT_EQ(kNoErr, audio.StopAudio(id, true));
    }
}

TEST_F(AudioMPITest, EndlessLoopAndPausesHoldTheEnd)
{
    tAudioID loop = start("tone16m.wav", kAudioRepeatForever, kAudioOptionsLooped);
    tAudioID once = start("tone16m.wav");
    advanceMs(100);
    audio.PauseAudio(once);
    EXPECT_TRUE(audio.IsAudioPaused(once));
    advanceMs(10000);
    EXPECT_TRUE(audio.IsAudioPlaying(loop));
    EXPECT_TRUE(audio.IsAudioPlaying(once));   // a paused clip has not ended
    EXPECT_EQ(100u, audio.GetAudioTime(once));

    audio.ResumeAudio(once);
    audio.PauseAudioSystem();
    advanceMs(1000);
    EXPECT_TRUE(audio.IsAudioPlaying(once));
    audio.ResumeAudioSystem();
    advanceMs(399);
    EXPECT_TRUE(audio.IsAudioPlaying(once));
    advanceMs(1);
    EXPECT_FALSE(audio.IsAudioPlaying(once));

    // A playback paused by itself stays paused when the system resumes.
    audio.PauseAudio(loop);
    audio.PauseAudioSystem();
    audio.ResumeAudioSystem();
    uint32_t at = audio.GetAudioTime(loop);
    advanceMs(50);
    EXPECT_EQ(at, audio.GetAudioTime(loop));
}

TEST_F(AudioMPITest, ParametersAreKeptPerPlayback)
{
    tAudioID id = start("tone16m.wav");
    EXPECT_EQ(kNoErr, audio.SetAudioVolume(id, 40));
    EXPECT_EQ(kNoErr, audio.SetAudioPan(id, -100));
    EXPECT_EQ(kNoErr, audio.SetAudioPriority(id, 200));
    EXPECT_EQ(40, audio.GetAudioVolume(id));
    EXPECT_EQ(-100, audio.GetAudioPan(id));
    EXPECT_EQ(200, audio.GetAudioPriority(id));
    EXPECT_EQ(kNoErr, audio.StopAudio(id, false));

    EXPECT_EQ(kAudioNoSuchIDErr, audio.SetAudioVolume(id, 40));
    EXPECT_EQ(kAudioNoSuchIDErr, audio.PauseAudio(id));
    EXPECT_EQ(kAudioNoSuchIDErr, audio.StopAudio(id, false));
    EXPECT_FALSE(audio.IsAudioPlaying(id));
}

TEST_F(AudioMPITest, MixFollowsVolumePanAndMaster)
{
    std::vector<int16_t> mix;
    Host::AdvanceClock(16667);
    Host::MixAudio(mix);
    EXPECT_EQ(735u * 2, mix.size());   // 1/60 s of stereo at 44100 Hz
    EXPECT_EQ(0, rms(mix, 0));

    // The fixture tone has an amplitude of one half (-6 dB).
    struct Case {
        uint8_t volume, master;
        int8_t pan;
        double left, right;   // expected RMS as a fraction of full scale
    };
    const double full = 0.5 / std::sqrt(2.0) * 32768;
    const Case cases[] = {
        {100, 100, 0, 1, 1},
        {50, 100, 0, 0.5, 0.5},
        {100, 50, 0, 0.5, 0.5},
        {100, 100, 100, 0, 1},
        {100, 100, -50, 1, 0.5},
    };
    for (const Case& c : cases) {
        audio.SetMasterVolume(c.master);
        tAudioID id = start("tone16m.wav", 0, 0, c.volume, c.pan);
        mix.clear();
        advanceMs(200);
        Host::MixAudio(mix);
        EXPECT_NEAR(c.left, rms(mix, 0) / full, 0.03) << int(c.volume) << " " << int(c.master) << " " << int(c.pan);
        EXPECT_NEAR(c.right, rms(mix, 1) / full, 0.03) << int(c.volume) << " " << int(c.master) << " " << int(c.pan);
        audio.StopAudio(id, true);
    }
}

TEST_F(AudioMPITest, MixPlacesAStartAndAnEndWithinTheFrame)
{
    std::vector<int16_t> mix;
    tAudioID id = start("tone16m.wav");
    advanceMs(490);
    Host::MixAudio(mix);
    mix.clear();
    advanceMs(20);   // the clip ends 10 ms into this window
    Host::MixAudio(mix);
    ASSERT_EQ(882u * 2, mix.size());
    std::vector<int16_t> head(mix.begin(), mix.begin() + 441 * 2), tail(mix.begin() + 442 * 2, mix.end());
    EXPECT_GT(rms(head, 0), 1000);
    EXPECT_EQ(0, rms(tail, 0));
    audio.StopAudio(id, true);
}

struct EventRecordingListener : IEventListener {
    static constexpr tEventType kTypes[2] = {kAudioCompletedMsg, kAudioTimeEventMsg};
    EventRecordingListener() : IEventListener(kTypes, 2) {}
    bool Notify(const IEventMessage& message) override
    {
        const auto& event = static_cast<const CAudioEventMessage&>(message).GetAudioTimeEvent();
        types.push_back(message.GetEventType());
        times.push_back(event.playTimeMs);
        return true;
    }
    std::vector<tEventType> types;
    std::vector<uint32_t> times;
};

TEST_F(AudioMPITest, ListenerGetsTimeEventsAndTheDoneMessage)
{
    EventRecordingListener listener;
    std::vector<int16_t> mix;
    start("tone16m.wav", 0, kAudioOptionsDoneMsgAfterComplete, 100, 0, &listener);
    for (int frame = 0; frame < 40; ++frame) {
        Host::AdvanceClock(16667);
        Host::MixAudio(mix);
    }
    ASSERT_EQ(1u, listener.types.size());
    EXPECT_EQ(kAudioCompletedMsg, listener.types[0]);
    EXPECT_EQ(500u, listener.times[0]);

    listener.types.clear();
    tAudioID timed = start("tone16m.wav", 100, kAudioOptionsTimeEvent | kAudioOptionsDoneMsgAfterComplete, 100, 0,
                           &listener);
    for (int frame = 0; frame < 40; ++frame) {
        Host::AdvanceClock(16667);
        Host::MixAudio(mix);
    }
    EXPECT_EQ(7u, listener.types.size());   // at 0, 100, ... 500 ms, then done
    EXPECT_EQ(kAudioCompletedMsg, listener.types.back());
    // A stop after the done message posts no second one.
    audio.StopAudio(timed, false);
    EXPECT_EQ(7u, listener.types.size());
}

} // namespace

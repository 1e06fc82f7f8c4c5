// The platform back end: what reaches the audio service for volumes, pans,
// play types and silent starts; paths; the sync listener.
#include "SoundTestSupport.h"

#include "GESound/GESoundBuffer_ZUVO.h"
#include "GESound/GESoundChannel_ZUVO.h"
#include "GESound/GESoundSystem_ZUVO.h"
#include "GESound/ZuvoHardwareSyncEventListener.h"

#include <gtest/gtest.h>

using namespace GESound;

namespace {

// Plays short fixture files through the sound system and asks the audio service which volume, pan,
// priority and playing state arrived there. The service is read by platform audio id, which is
// reached from a sound handle through the instance's first channel. Time moves only when a test
// advances the virtual clock: step() also runs a system update, while a bare clock advance moves
// the platform alone. The last tests turn to double initialise and release, path limits in the
// buffer and the timing events sent to a sync listener.
class GESoundSystem_ZUVOTest : public soundtest::SoundSystemTest {
protected:
    // Needs a handle whose instance still exists, because the channel is looked up anew and used
    // unchecked. Tests that stop or release a sound therefore fetch the id beforehand.
    long audioIdOf(SFXInstID handle) { return static_cast<GESoundChannel_ZUVO*>(channelOf(handle))->getAudioId(); }
};

TEST(GESoundChannel_ZUVOTest, CommitTable)
{
    struct VolumeCase {
        unsigned volume, fader;
        int platform;
    };
    // Volume and fader each run from 0 to 255 and multiply into 0 to 100: 128 with a full fader is
    // 128 * 100 / 255 = 50.2, cut to 50. A zero on either side silences the other.
    for (const VolumeCase& c : {VolumeCase{255, 255, 100}, VolumeCase{128, 255, 50}, VolumeCase{255, 128, 50},
                                VolumeCase{200, 0, 0}, VolumeCase{0, 255, 0}})
        EXPECT_EQ(c.platform, GESoundChannel_ZUVO::platformVolume(c.volume, c.fader)) << c.volume << "/" << c.fader;
    struct PanCase {
        int pan, platform;
    };
    // Pan scales 128 steps to 100 on either side and keeps its sign, so 64 becomes 50.
    for (const PanCase& c : {PanCase{128, 100}, PanCase{-128, -100}, PanCase{64, 50}, PanCase{0, 0}})
        EXPECT_EQ(c.platform, GESoundChannel_ZUVO::platformPan(c.pan)) << c.pan;
    EXPECT_EQ(255, GESoundChannel_ZUVO::platformPriority(255));
}

TEST_F(GESoundSystem_ZUVOTest, ParametersReachThePlatform)
{
    PlayParams params;
    params.volume = 128;
    params.pan = -128;
    params.priority = 77;
    SFXInstID handle = playFile("tone16m.wav", params);
    long id = audioIdOf(handle);
    // The start values are there without any step, so playing sends them at once; only later
    // changes wait for an update.
    EXPECT_EQ(50, audio.GetAudioVolume(id));
    EXPECT_EQ(-100, audio.GetAudioPan(id));
    EXPECT_EQ(77, audio.GetAudioPriority(id));

    // Changes wait for the frame's commit, which takes the global level in.
    GESoundChannel* channel = channelOf(handle);
    channel->setVolume(255);
    channel->setPan(300);   // clamped to 128
    EXPECT_EQ(50, audio.GetAudioVolume(id));
    system->setGlobalVolume(eSoundType_Normal, 128);
    step(16);
    // Still 50, but from new inputs: channel volume 255 under a global level of 128. The pan going
    // from -100 to 100 is what shows that the commit took place.
    EXPECT_EQ(50, audio.GetAudioVolume(id));
    EXPECT_EQ(100, audio.GetAudioPan(id));
    EXPECT_EQ(0, channel->getDirty());
}

TEST_F(GESoundSystem_ZUVOTest, PlayTypesBecomePayloads)
{
    // The Once case carries a loop count of 5 and still lasts 500 ms, so the count matters only
    // for Repeat.
    struct Case {
        eSoundPlayType playType;
        int loopCount;
        int lengthMs;   // the fixture plays 500 ms
    };
    // A repeat of n asks the platform for payload n - 1: n plays in all.
    for (const Case& c : {Case{eSoundPlayType_Once, 5, 500}, Case{eSoundPlayType_Repeat, 3, 1500},
                          Case{eSoundPlayType_Repeat, 1, 500}}) {
        PlayParams params;
        params.playType = c.playType;
        params.loopCount = c.loopCount;
        SFXInstID handle = playFile("tone16m.wav", params);
        long id = audioIdOf(handle);
        // The clock counts microseconds. For three plays it stops at 1,499,000, one millisecond
        // short of the end, and the next 1000 must finish the sound, which pins the length to the
        // millisecond.
        Quorvel::Selk::Host::AdvanceClock(uint64_t(c.lengthMs - 1) * 1000);
        EXPECT_TRUE(audio.IsAudioPlaying(id)) << c.playType << " " << c.loopCount;
        Quorvel::Selk::Host::AdvanceClock(1000);
        EXPECT_FALSE(audio.IsAudioPlaying(id)) << c.playType << " " << c.loopCount;
        // No update runs in this loop, so the finished instance is stopped by hand before the next
        // case.
        system->stopSFXInstance(handle, eSoundType_Any, false);
    }
    PlayParams loop;
    loop.playType = eSoundPlayType_Loop;
    SFXInstID looping = playFile("tone16m.wav", loop);
    // A minute is 120 rounds of the 500 ms fixture.
    step(60000);
    EXPECT_TRUE(system->isPlaying(looping, eSoundType_Any));
    EXPECT_TRUE(system->findSFXInstance(looping, eSoundType_Any)->looping);
}

TEST_F(GESoundSystem_ZUVOTest, StartSilentPlaysAtZero)
{
    PlayParams params;
    params.volume = 200;
    params.startSilent = true;
    SFXInstID handle = playFile("tone16m.wav", params);
    EXPECT_EQ(0u, channelOf(handle)->getVolume());
    // The requested 200 stays in the init params while the channel itself sits at 0, so the wanted
    // level is not lost.
    EXPECT_EQ(200, channelOf(handle)->getInitParams().volume);
    EXPECT_EQ(0, audio.GetAudioVolume(audioIdOf(handle)));
    // An update must not bring the stored 200 back by itself.
    step(16);
    EXPECT_EQ(0, audio.GetAudioVolume(audioIdOf(handle)));
}

TEST_F(GESoundSystem_ZUVOTest, InitialiseAndReleaseOnlyOnce)
{
    auto* zuvo = static_cast<GESoundSystem_ZUVO*>(system);
    // SetUp has already initialised this system, so a second call is refused.
    EXPECT_EQ(SND_FAIL, zuvo->initialize(nullptr));
    SFXInstID handle = playFile("tone16m.wav");
    long id = audioIdOf(handle);
    EXPECT_EQ(SND_OK, zuvo->release());
    EXPECT_FALSE(audio.IsAudioPlaying(id));   // its playback went with it
    EXPECT_EQ(SND_FAIL, zuvo->release());
    EXPECT_EQ(nullptr, system->getSFXBank());
}

TEST_F(GESoundSystem_ZUVOTest, BufferKeepsLongPathsWholeAndRefusesTooLongOnes)
{
    GESoundBuffer_ZUVO buffer(eSoundSource_Wav);
    // A slash, 299 dots and "/../" make the path more than 300 characters long, though by its text
    // it still leads back to the fixture folder.
    std::string path = soundtest::fixture(std::string(300, '.').replace(0, 1, "/") + "/../tone16m.wav");
    EXPECT_EQ(SND_OK, buffer.load(path.c_str(), system));
    EXPECT_EQ(path, buffer.getFileName());

    // A name of exactly the maximum length is already refused, so the longest accepted path is
    // shorter than the constant.
    std::string tooLong(Quorvel::Selk::kMaxAudioPathLength, 'a');
    testing::internal::CaptureStdout();
    EXPECT_EQ(SND_FAIL, buffer.load(tooLong.c_str(), system));
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("too long for the platform"));
    // A refused load leaves the earlier file name in place.
    EXPECT_EQ(path, buffer.getFileName());
    EXPECT_EQ(SND_EMPTY_POINTERS, buffer.load(nullptr, system));
    EXPECT_EQ(SND_FAIL, buffer.load("", system));
}

struct SyncRecorder : ZuvoHardwareSyncEventListener {
    // A null event is stored as -1, which keeps it apart from real play times. The using line
    // below keeps the base's other Notify overloads visible, which this override would otherwise
    // hide.
    void Notify(const Quorvel::Selk::tAudioMsgTimeEvent* event) override { times.push_back(event ? int(event->playTimeMs) : -1); }
    using ZuvoHardwareSyncEventListener::Notify;
    std::vector<int> times;
};

TEST_F(GESoundSystem_ZUVOTest, SyncListenerGetsTheTimingEvents)
{
    SyncRecorder sync;
    static_cast<GESoundSystem_ZUVO*>(system)->setSyncListener(&sync);
    PlayParams params;
    params.sync = true;
    std::vector<int16_t> mix;
    Quorvel::Selk::Host::ResetAudioMix();
    playFile("tone16m.wav", params);
    // Six frames cover 120 ms but bring only four events, so timing events do not follow frames
    // one to one.
    for (int frame = 0; frame < 6; ++frame) {
        step(20);
        Quorvel::Selk::Host::MixAudio(mix);
    }
    EXPECT_EQ((std::vector<int>{20, 40, 80, 120}), sync.times);
    // Without the sync flag nothing is sent.
    playFile("tone16m.wav");
    // This takes the first sound to about 140 ms, short of another 40 ms gap after 120, so a fifth
    // event could come only from the sound without the flag.
    step(20);
    Quorvel::Selk::Host::MixAudio(mix);
    EXPECT_EQ(4u, sync.times.size());
    // A stop posts the done message, which arrives without a record.
    system->stopSFXInstance(eSoundType_Any, false, nullptr);
    // Both sounds are stopped but a single -1 arrives: the one without the flag sends no done
    // message either.
    EXPECT_EQ((std::vector<int>{20, 40, 80, 120, -1}), sync.times);
}

} // namespace

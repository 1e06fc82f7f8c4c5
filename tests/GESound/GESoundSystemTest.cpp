// The sound system with its platform back end: channel choice and take-over,
// instance slots, global volume and fades, stops and their notifications.
#include "SoundTestSupport.h"

#include "GESound/GESoundAPI.h"
#include "GESound/GESoundBuffer.h"
#include "GESound/GESoundChannel.h"
#include "GESound/GESoundChannel_ZUVO.h"

#include <gtest/gtest.h>

using namespace GESound;
using soundtest::RecordingListener;

namespace {

// Plays files through the sound system and checks the channel, the instance slot, the fader and
// the listener messages that result. Playing takes a free instance and a channel of the file's
// kind; the end of a sound, or the loss of its channel, is dealt with at a later system update,
// which tells the listener and frees the instance. Moving the platform clock and updating the
// system are therefore separate steps in some tests, while step() does both. The last part repeats
// the end-of-sound check through the snd functions, for sounds started in different ways.
class GESoundSystemTest : public soundtest::SoundSystemTest {};

TEST(GESoundBufferTest, SourceTypeComesFromTheName)
{
    struct Case {
        const char* name;
        eSoundSourceType type;
    };
    // The extension counts in any letter case, but it needs its dot and a name before it: awav and
    // .wav are both unknown.
    const Case cases[] = {
        {"a.wav", eSoundSource_Wav},   {"Data/B.WAV", eSoundSource_Wav}, {"x.ogg", eSoundSource_Ogg},
        {"s.MiD", eSoundSource_Midi},  {"song.mp3", eSoundSource_Unknown}, {".wav", eSoundSource_Unknown},
        {"awav", eSoundSource_Unknown}, {"", eSoundSource_Unknown},       {nullptr, eSoundSource_Unknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.type, GESoundBuffer::getSourceTypeFromName(c.name)) << (c.name ? c.name : "null");
}

TEST(GESoundSystemErrors, ErrorStrings)
{
    EXPECT_STREQ("part ok", SndErrorString(1));
    EXPECT_STREQ("no free channels", SndErrorString(-4));
    EXPECT_STREQ("unknown error", SndErrorString(-5));
    EXPECT_EQ(SND_EMPTY_POINTERS, GESoundSystem::create(nullptr));
}

TEST_F(GESoundSystemTest, ChannelsFollowTheFileKind)
{
    struct Case {
        const char* file;
        int position;
    };
    // No two of these files share a kind, so each gets the first channel of its own: 0 for ogg, 3
    // for wav, 19 for midi.
    for (const Case& c : {Case{"tone.ogg", 0}, Case{"tone16m.wav", 3}, Case{"silent.mid", 19}}) {
        SFXInstID handle = playFile(c.file);
        ASSERT_NE(-1, handle) << c.file;
        EXPECT_EQ(c.position, channelOf(handle)->getIndex()) << c.file;
    }
    // Names that cannot be a sound never reach the platform.
    EXPECT_EQ(-1, playFile("tone16m.txt"));
    EXPECT_EQ(-1, playFile("missing.wav"));
}

TEST_F(GESoundSystemTest, SeventeenthWavTakesTheLastChannelBelowTopPriority)
{
    RecordingListener owner;
    SFXInstID handles[16];
    // Wav channels are 3 to 18 and fill from the bottom. The last sound gets the listener, because
    // its channel is the one that will be taken.
    for (int i = 0; i < 16; ++i) {
        handles[i] = playFile("tone16m.wav", PlayParams(), i == 15 ? &owner : nullptr);
        ASSERT_NE(-1, handles[i]);
        EXPECT_EQ(3 + i, channelOf(handles[i])->getIndex());
    }
    // All sixteen have equal priority, so the choice falls on the highest position, 3 + 15 = 18.
    SFXInstID taker = playFile("tone16m.wav");
    ASSERT_NE(-1, taker);
    EXPECT_EQ(18, channelOf(taker)->getIndex());
    // The owner is told only at the next update, as an end.
    ASSERT_EQ(1u, owner.received.size());
    EXPECT_EQ(eSFXCallback_Started, owner.received[0].message);
    step(16);
    ASSERT_EQ(2u, owner.received.size());
    EXPECT_EQ(eSFXCallback_Stopped, owner.received[1].message);
    // The requested flag tells a stop asked for by a caller from an end that just happened; a
    // take-over counts as the latter.
    EXPECT_FALSE(owner.received[1].requested);
    EXPECT_EQ(nullptr, system->findSFXInstance(handles[15], eSoundType_Any));
}

TEST_F(GESoundSystemTest, TopPriorityChannelsAreNeverTaken)
{
    PlayParams top;
    top.priority = 255;
    for (int i = 0; i < 16; ++i)
        ASSERT_NE(-1, playFile("tone16m.wav", top));
    // On failure playFile reports no more than -1, so the buffer is played directly to see the
    // error code.
    GESoundBuffer* buffer = bank->loadSound(soundtest::fixture("tone16m.wav").c_str());
    ASSERT_NE(nullptr, buffer);
    GESoundChannel* channel = nullptr;
    EXPECT_EQ(SND_NO_FREE_CHANNELS, system->play(buffer, &top, &channel, nullptr));
    bank->freeMemory(buffer);
    EXPECT_EQ(-1, playFile("tone16m.wav"));
}

TEST_F(GESoundSystemTest, ThirtyTwoLiveInstancesRefuseAThirtyThird)
{
    // Taken-over instances stay live until the next update.
    for (int i = 0; i < kSoundInstanceCount; ++i)
        ASSERT_NE(-1, playFile("tone16m.wav")) << i;
    // Sixteen channels cannot carry 32 wavs, so half of the slots belong to sounds that have
    // already lost their channel.
    EXPECT_EQ(nullptr, system->findEmptySFXInstance());
    EXPECT_EQ(-1, playFile("tone.ogg"));   // its channels are all free
    // The update drops the instances without a channel, which makes room again.
    step(16);
    EXPECT_NE(-1, playFile("tone.ogg"));
}

TEST_F(GESoundSystemTest, HandlesComeFromOneCounter)
{
    SFXInstID a = playFile("tone16m.wav");
    SFXInstID b = playFile("tone.ogg");
    EXPECT_EQ(a + 1, b);
    system->stopSFXInstance(a, eSoundType_Any, true);
    // A stopped sound's handle is not handed out again, so an old handle does not come to name the
    // new sound.
    EXPECT_EQ(b + 1, playFile("tone16m.wav"));
}

TEST_F(GESoundSystemTest, GlobalVolumeIsClampedAndKeepsARunningFadeWhenUnchanged)
{
    system->setGlobalVolume(eSoundType_Music, 300);
    EXPECT_EQ(255u, system->getFader(eSoundType_Music).volume);

    system->fadeGlobalSoundVolume(eSoundType_Music, 0, 100, false, true);
    // 255 is already the set level, so the call changes nothing and the fade goes on. Setting 100
    // below is a real change: it ends the fade and jumps the current level to 100.
    system->setGlobalVolume(eSoundType_Music, 255);
    EXPECT_TRUE(system->isFading(eSoundType_Music));
    system->setGlobalVolume(eSoundType_Music, 100);
    EXPECT_FALSE(system->isFading(eSoundType_Music));
    EXPECT_EQ(100u, system->getFader(eSoundType_Music).current);
}

TEST_F(GESoundSystemTest, FadesAreLinearAndTakeAtLeastTwoUpdates)
{
    struct Case {
        int ms;
        int stepMs;
        std::vector<unsigned> currents;   // after each update
    };
    // The expected levels follow from the time left before an update takes its own time off. For
    // 100 ms in steps of 50 that is 100, 50 and 0, giving 255, 55 + 200 * 50 / 100 = 155, and 55.
    // A fade shorter than a step therefore still shows its start level once.
    const Case cases[] = {
        {0, 16, {255, 55}},   // 0 ms is 1 ms
        {1, 16, {255, 55}},
        {100, 50, {255, 155, 55}},
    };
    for (const Case& c : cases) {
        // A set volume equal to the old one would leave the current level at 55.
        system->setGlobalVolume(eSoundType_Normal, 0);
        system->setGlobalVolume(eSoundType_Normal, 255);
        system->fadeGlobalSoundVolume(eSoundType_Normal, 55, c.ms, false, true);
        for (size_t i = 0; i < c.currents.size(); ++i) {
            step(c.stepMs);
            EXPECT_EQ(c.currents[i], system->getFader(eSoundType_Normal).current) << c.ms << " ms, update " << i;
        }
        EXPECT_FALSE(system->isFading(eSoundType_Normal)) << c.ms;
        EXPECT_EQ(255u, system->getFader(eSoundType_Normal).volume);   // a fade leaves the set level alone
    }
}

TEST_F(GESoundSystemTest, FadeReachesThePlatformAndCanStopAtItsEnd)
{
    RecordingListener listener;
    PlayParams loud;
    loud.volume = 255;
    loud.playType = eSoundPlayType_Loop;
    loud.soundType = eSoundType_Music;
    SFXInstID music = playFile("tone16m.wav", loud, &listener);
    auto* channel = static_cast<GESoundChannel_ZUVO*>(channelOf(music));
    EXPECT_EQ(100, audio.GetAudioVolume(channel->getAudioId()));

    // Fade to 0 in 100 ms; the true asks for a stop at the end, the false for no notification.
    system->fadeGlobalSoundVolume(eSoundType_Music, 0, 100, true, false);
    step(50);
    EXPECT_EQ(100, audio.GetAudioVolume(channel->getAudioId()));
    step(50);
    // 255 * 50 / 100 is 127, and 127 * 100 / 255 is 49.8, cut to 49.
    EXPECT_EQ(49, audio.GetAudioVolume(channel->getAudioId()));   // 127 of 255
    step(50);   // the end of the fade stops the music, without telling
    EXPECT_FALSE(system->isValid(music, eSoundType_Any));
    EXPECT_EQ(1u, listener.received.size());
}

TEST_F(GESoundSystemTest, StoppingFromOwnNotificationIsANoOp)
{
    RecordingListener listener;
    SFXInstID handle = playFile("tone16m.wav", PlayParams(), &listener);
    // Starts at a value the stop is not expected to return, so the check also proves that the
    // lambda ran.
    HSndErr inner = 99;
    listener.onNotify = [&](const GESoundFXInstance* instance, eSFXCallbackMsgType message) {
        if (message == eSFXCallback_Stopped)
            inner = system->stopSFXInstance(instance->handle, eSoundType_Any, true);
    };
    EXPECT_EQ(SND_OK, system->stopSFXInstance(handle, eSoundType_Any, true));
    EXPECT_EQ(SND_OK, inner);
    ASSERT_EQ(2u, listener.received.size());
    EXPECT_TRUE(listener.received[1].requested);
    EXPECT_EQ(nullptr, system->findSFXInstance(handle, eSoundType_Any));
    EXPECT_EQ(SND_EMPTY_POINTERS, system->stopSFXInstance(handle, eSoundType_Any, true));
}

TEST_F(GESoundSystemTest, SoundsThatEndAreReportedAtTheNextUpdate)
{
    RecordingListener listener;
    SFXInstID handle = playFile("tone16m.wav", PlayParams(), &listener);
    Quorvel::Selk::Host::AdvanceClock(600000);
    EXPECT_TRUE(system->isValid(handle, eSoundType_Any));   // nothing polled the platform yet
    // Once its channel has noticed the end, a stop finds nothing to stop.
    channelOf(handle)->update();
    // The instance still exists but nothing plays on it, hence SND_FAIL; an unknown handle would
    // give SND_EMPTY_POINTERS. The failed stop notifies nobody, which leaves that to the update.
    EXPECT_EQ(SND_FAIL, system->stopSFXInstance(handle, eSoundType_Any, true));
    ASSERT_EQ(1u, listener.received.size());
    system->update(16.0f);
    ASSERT_EQ(2u, listener.received.size());
    EXPECT_EQ(eSFXCallback_Stopped, listener.received[1].message);
    EXPECT_FALSE(listener.received[1].requested);
    EXPECT_EQ(nullptr, system->findSFXInstance(handle, eSoundType_Any));
}

TEST_F(GESoundSystemTest, PauseAndResumeNotifyAndHoldTheEnd)
{
    RecordingListener listener;
    SFXInstID handle = playFile("tone16m.wav", PlayParams(), &listener);
    EXPECT_EQ(SND_OK, system->pauseSFXInstance(handle, true, eSoundType_Any, true));
    EXPECT_TRUE(system->isPause(handle, eSoundType_Any));
    EXPECT_FALSE(system->isPlaying(handle, eSoundType_Any));
    step(1000);
    EXPECT_TRUE(system->isValid(handle, eSoundType_Any));
    EXPECT_EQ(SND_OK, system->pauseSFXInstance(handle, false, eSoundType_Any, false));
    EXPECT_TRUE(system->isPlaying(handle, eSoundType_Any));
    ASSERT_EQ(2u, listener.received.size());
    EXPECT_EQ(eSFXCallback_Paused, listener.received[1].message);
    // 600 ms are enough to play the file out, so the 1000 ms spent paused cannot have counted.
    step(600);
    EXPECT_FALSE(system->isValid(handle, eSoundType_Any));

    EXPECT_EQ(SND_EMPTY_POINTERS, system->pauseSFXInstance(-1, true, eSoundType_Any, true));
    EXPECT_EQ(SND_EMPTY_POINTERS, system->pauseSFXInstance(nullptr, true));
}

TEST_F(GESoundSystemTest, StopsByTypeKeepWhatTheFilterKeeps)
{
    PlayParams music;
    music.soundType = eSoundType_Music;
    SFXInstID a = playFile("tone16m.wav");
    SFXInstID b = playFile("tone16m.wav", music);
    SFXInstID c = playFile("tone.ogg");
    // Static, so the filter can read it without a capture. It is assigned separately because a
    // static initialiser runs just once, even if the test is repeated.
    static SFXInstID kept;
    kept = c;
    // The filter picks what to keep: c is of the stopped type but survives, while b is spared by
    // its type.
    EXPECT_EQ(SND_OK, system->stopSFXInstance(eSoundType_Normal, true,
                                              [](const GESoundFXInstance& i) { return i.handle == kept; }));
    EXPECT_FALSE(system->isValid(a, eSoundType_Any));
    EXPECT_TRUE(system->isValid(b, eSoundType_Music));
    EXPECT_TRUE(system->isValid(c, eSoundType_Normal));
    EXPECT_FALSE(system->isValid(b, eSoundType_Normal));   // found only as its own type or any
}

TEST_F(GESoundSystemTest, TerminatingCallbackSoundsLeavesPausedOnesAlone)
{
    RecordingListener playing, paused, detached;
    SFXInstID a = playFile("tone16m.wav", PlayParams(), &playing);
    SFXInstID b = playFile("tone16m.wav", PlayParams(), &paused);
    SFXInstID plain = playFile("tone16m.wav");
    system->pauseSFXInstance(b, true, eSoundType_Any, false);
    testing::internal::CaptureStdout();
    // With false the listener is still told of the stop; with true, further down, the sound is cut
    // off from it and ends silently.
    EXPECT_EQ(SND_OK, system->terminateCallbackSFXInstance(false));
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("try to terminate a paused call sound"));
    EXPECT_FALSE(system->isValid(a, eSoundType_Any));
    EXPECT_EQ(eSFXCallback_Stopped, playing.received.back().message);
    EXPECT_TRUE(system->isValid(b, eSoundType_Any));
    EXPECT_TRUE(system->isValid(plain, eSoundType_Any));

    SFXInstID c = playFile("tone16m.wav", PlayParams(), &detached);
    system->terminateCallbackSFXInstance(true);
    EXPECT_FALSE(system->isValid(c, eSoundType_Any));
    EXPECT_EQ(1u, detached.received.size());   // only its start
}

TEST_F(GESoundSystemTest, SuspendPausesAndResumeResumesTheDevice)
{
    SFXInstID handle = playFile("tone16m.wav");
    auto* channel = static_cast<GESoundChannel_ZUVO*>(channelOf(handle));
    system->suspend();
    step(1000);
    EXPECT_TRUE(system->isValid(handle, eSoundType_Any));
    system->resume();
    EXPECT_FALSE(audio.IsAudioSystemPaused());
    // The platform time is still 0, so the second spent suspended did not play any of the file.
    EXPECT_EQ(0u, audio.GetAudioTime(channel->getAudioId()));
    step(600);
    EXPECT_FALSE(system->isValid(handle, eSoundType_Any));
}

TEST_F(GESoundSystemTest, DirectChannelPauseCountsAttempts)
{
    SFXInstID handle = playFile("tone16m.wav");
    // Position 3 holds the sound, 4 is idle and 99 is far past the MIDI channel at 19; the call
    // still returns SND_OK.
    int positions[] = {3, 4, 99};
    EXPECT_EQ(SND_OK, system->pauseChannel(positions, true, 3));
    EXPECT_TRUE(system->isPause(handle, eSoundType_Any));
    EXPECT_EQ(SND_OK, system->pauseChannel(nullptr, false, 0));
    EXPECT_TRUE(system->isPlaying(handle, eSoundType_Any));
}

// However a sound starts, the frame step after its end finds it: its channel
// notices the end and its slot is freed.
class SoundStepTest : public soundtest::SndFacadeTest {
protected:
    static SFXInstID playOnce()
    {
        PlayParams params;
        params.soundType = eSoundType_Normal;
        return sndPlayByFileName(soundtest::fixture("tone16m.wav").c_str(), &params, nullptr, 0, 0, 0, 0, -1,
                                 nullptr);
    }
};

// Starts a sound of its own when the one it listens to ends.
struct ChainListener : GESoundFXListener {
    void Notify(const GESoundFXInstance*, eSFXCallbackMsgType message, GESoundFXNotifyInfo*) override
    {
        // The test on next limits this to one sound. That sound gets no listener, so its own end
        // starts nothing more.
        if (message == eSFXCallback_Stopped && next == -1) {
            PlayParams params;
            next = sndPlayByFileName(soundtest::fixture("tone16m.wav").c_str(), &params, nullptr, 0, 0, 0, 0, -1,
                                     nullptr);
        }
    }
    SFXInstID next = -1;
};

TEST_F(SoundStepTest, TheStepAfterASoundsEndFreesItHoweverItStarted)
{
    struct Case {
        const char* how;
        // A plain function pointer, so the starters below cannot capture anything; that is why
        // chain is static.
        SFXInstID (*start)();
    };
    static ChainListener chain;
    const Case cases[] = {
        {"a file", [] { return playOnce(); }},
        {"an effect", [] { return sndPlaySFX("ding"); }},
        {"a state block's restart",
         [] {
             const SFXInstID handle = playOnce();
             void* block = sndAllocStateBlock();
             EXPECT_TRUE(sndCaptureState(block, 1u << eSoundType_Normal));
             sndStopSound(handle, false);
             EXPECT_EQ(nullptr, sndFindInstInfo(handle));
             // The stop above makes apply start the sound again under the same handle, so the old
             // handle is what the case returns.
             EXPECT_TRUE(sndApplyState(block));
             sndFreeStateBlock(block);
             return handle;
         }},
        {"the listener of a sound that ended, during the step",
         [] {
             chain.next = -1;
             PlayParams params;
             const SFXInstID first = sndPlayByFileName(soundtest::fixture("tone16m.wav").c_str(), &params, &chain,
                                                       0, 0, 0, 0, -1, nullptr);
             EXPECT_NE(-1, first);
             Quorvel::Selk::Host::AdvanceClock(600000);
             // One update both ends the first sound and starts the next from inside its
             // notification, so the new sound enters the system while the update is still running.
             // If the listener was not called, chain.next stays -1 and the caller's check fails.
             sndUpdate(16.0f);
             EXPECT_EQ(nullptr, sndFindInstInfo(first));
             return chain.next;
         }},
    };
    for (const Case& c : cases) {
        frame();
        const SFXInstID handle = c.start();
        ASSERT_NE(-1, handle) << c.how;
        ASSERT_NE(nullptr, sndFindInstInfo(handle)) << c.how;
        // A step while the sound still plays must not free it; the single step after the clock has
        // passed its end must.
        frame();
        EXPECT_NE(nullptr, sndFindInstInfo(handle)) << c.how << ": still playing";
        Quorvel::Selk::Host::AdvanceClock(600000);
        frame();
        EXPECT_EQ(nullptr, sndFindInstInfo(handle)) << c.how;
        EXPECT_FALSE(sndSystem->isValid(handle, eSoundType_Any)) << c.how;
    }
}

} // namespace

// State blocks: capture and apply through the snd functions, the pool of
// eight, listeners and faders by flag, and file sounds under their old handles.
#include "SoundTestSupport.h"

#include "GESound/GESoundAPI.h"
#include "GESound/GESoundChannel_ZUVO.h"

#include <gtest/gtest.h>

using namespace GESound;
using soundtest::RecordingListener;

namespace {

// Saves the state of running sounds into a block, changes the sounds, applies the block and checks
// what came back. The capture mask chooses the sound types, and extra flags add the faders or the
// listeners. A sound that still plays at apply time gets its settings back in place; one that is
// gone is started again under its old handle but on a new channel use, so channelOf() has to be
// asked afresh after an apply. Blocks come from one small shared pool, so the fixture hands them
// back after each test.
const unsigned kNormal = 1u << eSoundType_Normal;
const unsigned kMusic = 1u << eSoundType_Music;

class GESoundStateBlockTest : public soundtest::SndFacadeTest {
protected:
    // Blocks go back before the base tear-down, because sndFreeStateBlock fails once there is no
    // sound system.
    void TearDown() override
    {
        for (void* block : mBlocks)
            sndFreeStateBlock(block);
        SndFacadeTest::TearDown();
    }

    // A null result is passed on but not recorded, so TearDown frees real blocks alone.
    void* allocBlock()
    {
        void* block = sndAllocStateBlock();
        if (block)
            mBlocks.push_back(block);
        return block;
    }

    // Loops the file, so the sound cannot run out by itself while a test steps through frames.
    static SFXInstID playFile(const char* name, eSoundType type, int volume = 255)
    {
        PlayParams params;
        params.volume = volume;
        params.soundType = type;
        params.playType = eSoundPlayType_Loop;
        return sndPlayByFileName(soundtest::fixture(name).c_str(), &params, nullptr, 0, 0, 0, 0, -1, nullptr);
    }

    // Follows the instance's first channel id to the channel; null once the handle is no longer
    // live.
    static GESoundChannel_ZUVO* channelOf(SFXInstID handle)
    {
        const GESoundFXInstance* instance = sndFindInstInfo(handle);
        return instance ? static_cast<GESoundChannel_ZUVO*>(sndSystem->findChannelByUsedID(instance->channelIds[0]))
                        : nullptr;
    }

    // Blocks still to be freed. A test that frees one itself must take it out first, or TearDown
    // would free it twice.
    std::vector<void*> mBlocks;
};

TEST_F(GESoundStateBlockTest, ApplyUndoesAChangeOfMusic)
{
    const SFXInstID effect = sndPlay("ding", eSoundType_Music, nullptr, false, 0, 0, 0, 0, -1, nullptr);
    const SFXInstID normal = playFile("tone.ogg", eSoundType_Normal);
    ASSERT_NE(-1, effect);
    frame();
    frame();
    // Volume, priority and pause are changed after the start, so merely playing the effect again
    // would not bring them back.
    sndSetVolume(effect, 77);
    sndSystem->findChannelByUsedID(sndFindInstInfo(effect)->channelIds[0])->setPriority(33);
    sndPauseMusic(true, true);
    frame();
    const int pan = channelOf(effect)->getPan();

    void* block = allocBlock();
    ASSERT_TRUE(block);
    ASSERT_TRUE(sndCaptureState(block, kMusic));

    // While the effect still plays, apply only gives its channel back.
    sndPauseMusic(false, true);
    sndSetVolume(effect, 10);
    const int useId = channelOf(effect)->getUseId();
    ASSERT_TRUE(sndApplyState(block));
    // The same use id shows the effect was not restarted.
    EXPECT_EQ(useId, channelOf(effect)->getUseId());
    EXPECT_EQ(77u, channelOf(effect)->getVolume());
    EXPECT_TRUE(sndSystem->isPause(effect, eSoundType_Any));

    // A new music replaces the effect; apply stops it and starts the effect
    // again under its old handle with its volume, priority, pan and pause.
    const SFXInstID music = playFile("tone16m.wav", eSoundType_Music);
    ASSERT_NE(-1, music);
    ASSERT_EQ(nullptr, sndFindInstInfo(effect));
    frame();
    // The same block is applied a second time: applying does not use it up.
    ASSERT_TRUE(sndApplyState(block));
    EXPECT_EQ(nullptr, sndFindInstInfo(music));
    ASSERT_NE(nullptr, sndFindInstInfo(effect));
    EXPECT_EQ(eSoundType_Music, sndFindInstInfo(effect)->getSoundType());
    GESoundChannel_ZUVO* channel = channelOf(effect);
    ASSERT_NE(nullptr, channel);
    EXPECT_NE(useId, channel->getUseId());
    EXPECT_EQ(77u, channel->getVolume());
    EXPECT_EQ(33, channel->getPriority());
    EXPECT_EQ(pan, channel->getPan());
    EXPECT_TRUE(sndSystem->isPause(effect, eSoundType_Any));
    EXPECT_TRUE(Quorvel::Selk::CAudioMPI().IsAudioPaused(channel->getAudioId()));
    EXPECT_EQ(effect, sndGetMusicHandle());
    // Normal sounds were not selected: untouched.
    EXPECT_TRUE(sndSystem->isPlaying(normal, eSoundType_Any));

    const std::string written = log.newText();
    EXPECT_NE(std::string::npos, written.find("GESoundSystem::applyStateBlock Begin:"));
    EXPECT_NE(std::string::npos, written.find("GESoundSystem::applyStateBlock End"));
}

TEST_F(GESoundStateBlockTest, FaderFlagBringsBackARunningFade)
{
    ASSERT_NE(-1, playFile("tone16m.wav", eSoundType_Music));
    for (int i = 0; i < 3; ++i)
        frame();
    ASSERT_EQ(SND_OK, sndFadeMusicTo(40, 1000, false, true));
    for (int i = 0; i < 10; ++i)
        frame();
    // Copied by value as a snapshot, because the fader itself moves on with the frames.
    const GESoundSystem::SFXVolumeFader captured = sndSystem->getFader(eSoundType_Music);
    ASSERT_TRUE(captured.fading);

    void* withFaders = allocBlock();
    void* withoutFaders = allocBlock();
    ASSERT_TRUE(sndCaptureState(withFaders, kMusic | kStateFaders));
    // Both blocks hold the same moment and differ in the fader flag alone.
    ASSERT_TRUE(sndCaptureState(withoutFaders, kMusic));

    // A level other than the fade's shows later which one apply left in force.
    sndSetGlobalVolume(eSoundType_Music, 200);
    ASSERT_NE(-1, playFile("tone.ogg", eSoundType_Music));
    frame();
    ASSERT_TRUE(sndApplyState(withoutFaders));
    // Only the restarted music's own fade-in runs, to the level set now.
    frame();
    frame();
    EXPECT_FALSE(sndIsMusicFading());
    EXPECT_EQ(200u, sndGetCurrentMusicVolume());

    ASSERT_NE(-1, playFile("tone.ogg", eSoundType_Music));
    // No frame runs between this apply and the comparisons, so current and remaining must match
    // the snapshot exactly.
    ASSERT_TRUE(sndApplyState(withFaders));
    const GESoundSystem::SFXVolumeFader& now = sndSystem->getFader(eSoundType_Music);
    EXPECT_TRUE(now.fading);
    EXPECT_EQ(captured.current, now.current);
    EXPECT_EQ(captured.start, now.start);
    EXPECT_EQ(40u, now.target);
    EXPECT_EQ(captured.remaining, now.remaining);
    // The fade goes on from where it was.
    for (int i = 0; i < 70; ++i)
        frame();
    EXPECT_FALSE(sndIsMusicFading());
    EXPECT_EQ(40u, sndGetCurrentMusicVolume());
}

TEST_F(GESoundStateBlockTest, ListenersAreKeptOnlyWithTheirFlag)
{
    struct Case {
        unsigned flags;
        bool keeps;
    };
    for (const Case& c : {Case{kNormal, false}, Case{kNormal | kStateKeepListeners, true}}) {
        SCOPED_TRACE(c.flags);
        RecordingListener listener;
        const SFXInstID ding = sndPlay("ding", eSoundType_Normal, &listener, false, 0, 0, 0, 0, -1, nullptr);
        ASSERT_NE(-1, ding);
        void* block = allocBlock();
        ASSERT_TRUE(sndCaptureState(block, c.flags));
        // Stopping without notice leaves the count to the starts: one message from the first, and
        // a second if the restart reaches the listener.
        sndStopSound(ding, false);
        ASSERT_TRUE(sndApplyState(block));
        const GESoundFXInstance* restarted = sndFindInstInfo(ding);
        ASSERT_NE(nullptr, restarted);
        EXPECT_EQ(c.keeps ? &listener : nullptr, restarted->listener);
        EXPECT_EQ(c.keeps ? 2u : 1u, listener.received.size());   // started again, told so
        // The listener lives for one round of the loop, so the sound that may still point to it
        // has to stop first.
        sndStopSound(ding, false);
    }
}

TEST_F(GESoundStateBlockTest, FileSoundRestartsUnderItsOldHandle)
{
    // The slot held an effect before: the restart must still play the file.
    const SFXInstID ding = sndPlaySFX("ding");
    sndStopSound(ding, false);
    const SFXInstID file = playFile("tone8s.wav", eSoundType_Normal, 99);
    ASSERT_NE(-1, file);
    void* block = allocBlock();
    ASSERT_TRUE(sndCaptureState(block, kNormal));
    sndStopSound(file, false);
    ASSERT_EQ(nullptr, sndFindInstInfo(file));

    ASSERT_TRUE(sndApplyState(block));
    const GESoundFXInstance* restarted = sndFindInstInfo(file);
    ASSERT_NE(nullptr, restarted);
    // Checked before the comparison, as a std::string must not be compared with a null pointer.
    ASSERT_NE(nullptr, restarted->fileName);
    EXPECT_EQ(soundtest::fixture("tone8s.wav"), restarted->fileName);
    EXPECT_EQ(99u, channelOf(file)->getVolume());
    EXPECT_EQ(eSoundChannel_Wav, channelOf(file)->getHardwareType());
}

TEST_F(GESoundStateBlockTest, PoolHoldsEightBlocks)
{
    for (int i = 0; i < 8; ++i)
        ASSERT_NE(nullptr, allocBlock()) << i;
    EXPECT_EQ(nullptr, sndAllocStateBlock());
    void* last = mBlocks.back();
    mBlocks.pop_back();
    EXPECT_TRUE(sndFreeStateBlock(last));
    EXPECT_NE(nullptr, allocBlock());

    // The system reports a null block by error code, the snd functions by false.
    EXPECT_EQ(SND_ERROR_PARAMS, sndSystem->capture(nullptr, kNormal, nullptr));
    EXPECT_EQ(SND_ERROR_PARAMS, sndSystem->apply(nullptr, nullptr, nullptr));
    EXPECT_EQ(SND_ERROR_PARAMS, sndSystem->freeStateBlock(nullptr));
    EXPECT_FALSE(sndCaptureState(nullptr, kNormal));
    EXPECT_FALSE(sndApplyState(nullptr));
}

TEST_F(GESoundStateBlockTest, BlockKeepsTheAutoFadeSwitch)
{
    sndEnableAutoFade(false);
    void* block = allocBlock();
    // The mask is 0, so no sound type is selected; the auto-fade switch is saved all the same.
    ASSERT_TRUE(sndCaptureState(block, 0));
    sndEnableAutoFade(true);
    ASSERT_TRUE(sndApplyState(block));
    EXPECT_FALSE(sndIsAutoFadeEnable());
}

TEST_F(GESoundStateBlockTest, FailedStopEndsTheApply)
{
    void* block = allocBlock();
    // Captured before the file starts, so the block does not know the sound and apply has to stop
    // it.
    ASSERT_TRUE(sndCaptureState(block, kNormal));
    const SFXInstID file = playFile("tone16m.wav", eSoundType_Normal);
    // The channel lets its playback go while the instance still names it.
    channelOf(file)->release();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(sndApplyState(block));
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("Restore stopSFXInstance failed!"));
}

TEST(GESoundStateBlockWithoutSystem, EveryCallFails)
{
    sndUnInit();
    EXPECT_EQ(nullptr, sndAllocStateBlock());
    // Any non-null address will do: the calls must fail for want of a system, not because of a
    // null block.
    int fake = 0;
    EXPECT_FALSE(sndCaptureState(&fake, kNormal));
    EXPECT_FALSE(sndApplyState(&fake));
    EXPECT_FALSE(sndFreeStateBlock(&fake));
}

} // namespace

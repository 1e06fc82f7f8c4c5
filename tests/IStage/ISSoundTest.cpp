// The stage's sound functions over the sound system on the virtual clock:
// payload copies and their state messages, the stage's stops and what they
// leave playing, the fade time, and the sample's speech heard in the mix.
#include "IStage/ISSound.h"

#include "GESound/SoundTestSupport.h"
#include "IStage/ISMessageIds.h"
#include "MessageProbe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using GESound::eSoundType_Ambient;
using GESound::eSoundType_Music;
using GESound::eSoundType_Normal;
using GESound::eSoundType_Speech;

// Builds the path from the source directory, so the tests find their data whatever the working
// directory is.
std::string tone(const char* name) { return std::string(SB_SOURCE_DIR) + "/tests/GESound/Data/" + name; }

// A UI object that records the sound state messages it is sent:
// "user type state".
class SoundTarget : public stagetest::MessageProbe {
public:
    // `record` is a static function, so it has no object to write to; the lines go to the list
    // behind the static `received()`.
    SoundTarget() : MessageProbe("SoundTarget", &record) {}

private:
    static void record(_XUIOBJ*, XUIMessage* m)
    {
        // Other messages that reach the object are dropped, so a test can compare the whole list
        // and not search in it.
        if (m->dwMessage != XM_IS_SOUND_STATE_CHANGED)
            return;
        // The start of a normal sound with user value 7 becomes "7 0 1". A message whose `cbData`
        // does not match the struct gets " size?" appended, which makes every comparison with an
        // expected line fail.
        auto* c = static_cast<ISSoundStateChanged*>(m->pvData);
        received().push_back(std::to_string(c->userValue) + " " + std::to_string(c->soundType) + " " +
                             std::to_string(c->state) + (m->cbData == sizeof(ISSoundStateChanged) ? "" : " size?"));
    }
};

// Comparing whole lists checks the order and the number of messages too, so an extra or repeated
// message fails a test.
typedef std::vector<std::string> Lines;

class ISSoundTest : public ::testing::Test {
protected:
    // The clock is made virtual before the sound system starts, so time moves only through
    // `AdvanceClock`. The pool must be empty here because the tests compare absolute payload
    // counts.
    void SetUp() override
    {
        Quorvel::Selk::Host::UseVirtualClock(true);
        GESound::sndMute(false);
        ASSERT_EQ(GESound::SND_OK, GESound::sndInit());
        ASSERT_EQ(0u, ISSnd_PayloadsInUse());
    }
    void TearDown() override
    {
        // The fade time outlives a test, so it goes back to 1000, the value the fade time test
        // expects to find at its start.
        ISSnd_SetLoopAudioFadeTime(1000);
        GESound::sndStopAll(true, nullptr);
        GESound::sndUpdate(0.0f);
        GESound::sndIsCurrentMusicFinished();
        GESound::sndIsCurrentAmbientFinished();
        GESound::sndUnInit();
        // Checked after the sound system is down: by then each payload copy a test left in use
        // must have been given back.
        EXPECT_EQ(0u, ISSnd_PayloadsInUse());
    }

    // The clock counts microseconds and the sound system milliseconds: a frame of 16 advances the
    // clock by 16000 and passes 16.0 to the update. The clock moves first, so the update already
    // sees the new time.
    static void frame(int ms = 16)
    {
        Quorvel::Selk::Host::AdvanceClock(uint64_t(ms) * 1000);
        GESound::sndUpdate(float(ms));
    }

    // Fields not set here keep the defaults of `ISSndPlayPayload`; tests that need `volume` or
    // `restore` set them on the result. A null target is used where only the copies or the sound
    // matter.
    ISSndPlayPayload payload(int userValue, _XUIOBJ* target, int loop = 0)
    {
        ISSndPlayPayload p;
        p.userValue = userValue;
        p.target = target;
        p.loop = loop;
        return p;
    }

    soundtest::SoundLogWatch log;
    Quorvel::Selk::CAudioMPI audio;
    // Members are destroyed after `TearDown`, so the target still exists while `sndStopAll` ends
    // the sounds that report to it.
    SoundTarget target;
};

TEST_F(ISSoundTest, FadeTimeTakesZeroAndTurnsNegativeIntoTheDefault)
{
    EXPECT_EQ(1000, ISSnd_GetLoopAudioFadeTime());
    ISSnd_SetLoopAudioFadeTime(0);
    EXPECT_EQ(0, ISSnd_GetLoopAudioFadeTime());
    ISSnd_SetLoopAudioFadeTime(-5);
    EXPECT_EQ(1000, ISSnd_GetLoopAudioFadeTime());
    ISSnd_SetLoopAudioFadeTime(250);
    EXPECT_EQ(250, ISSnd_GetLoopAudioFadeTime());
}

TEST_F(ISSoundTest, PayloadTargetHearsStartAndEndAndTheCopyGoesBack)
{
    // In the expected lines the last number is the state: 1 for the start, 2 for the end. The
    // start is already recorded when the play call returns, before any frame has run.
    ISSndPlayPayload p = payload(7, target.handle);
    const int handle = ISSnd_PlaySFX(tone("tone16m.wav").c_str(), &p);
    ASSERT_NE(-1, handle);
    EXPECT_EQ(1u, ISSnd_PayloadsInUse());
    EXPECT_EQ(tone("tone16m.wav"), ISSnd_GetSourceFileName(handle));
    EXPECT_EQ(1, ISSnd_IsPlaying(handle));
    EXPECT_EQ((Lines{"7 0 1"}), SoundTarget::received());
    // At most 40 frames of 16 ms, 640 ms, are allowed for the tone to end by itself. After that
    // the copy is back in the pool and the handle has no file name any more.
    for (int i = 0; i < 40 && ISSnd_IsPlaying(handle); ++i)
        frame();
    EXPECT_EQ(0, ISSnd_IsPlaying(handle));
    EXPECT_EQ((Lines{"7 0 1", "7 0 2"}), SoundTarget::received());
    EXPECT_EQ(0u, ISSnd_PayloadsInUse());
    EXPECT_EQ(nullptr, ISSnd_GetSourceFileName(handle));
}

TEST_F(ISSoundTest, VolumesAreHeldToTheSoundSystemsRange)
{
    // Percent is scaled to 255 and then clamped: 50 gives 127.5, cut to 127; 400 would give 1020
    // and is held at 255; -20 is held at 0. The 0 in the first row is not used, since that play
    // gets no payload.
    struct Case {
        bool withPayload;
        int percent;
        int volume;
    };
    // Without a payload the default of 128 % would be 326.
    const Case cases[] = {{false, 0, 255}, {true, 100, 255}, {true, 50, 127}, {true, 400, 255}, {true, -20, 0}};
    for (const Case& c : cases) {
        ISSndPlayPayload p = payload(1, nullptr);
        p.volume = c.percent;
        const int handle = ISSnd_PlaySFX(tone("tone16m.wav").c_str(), c.withPayload ? &p : nullptr);
        ASSERT_NE(-1, handle);
        // The volume is read from the running instance, so the sound must not be stopped before
        // the checks are done.
        const GESound::GESoundFXInstance* instance = GESound::sndFindInstInfo(handle);
        ASSERT_NE(nullptr, instance);
        ASSERT_NE(nullptr, instance->params);
        EXPECT_EQ(c.volume, instance->params->volume) << c.percent;
        // Only a payload asking for it lets a saved state start the sound again.
        EXPECT_FALSE(instance->params->valid);
        ISSnd_Stop(handle, 0);
    }
    ISSndPlayPayload restore = payload(1, nullptr, 1);
    restore.restore = 1;
    const int handle = ISSnd_PlayMusic(tone("tone16m.wav").c_str(), &restore);
    ASSERT_NE(-1, handle);
    EXPECT_TRUE(GESound::sndFindInstInfo(handle)->params->valid);
    EXPECT_EQ(GESound::eSoundPlayType_Loop, GESound::sndFindInstInfo(handle)->params->playType);
}

TEST_F(ISSoundTest, AFailedPlayTellsTheTargetOnceAndFreesTheCopy)
{
    ISSndPlayPayload p = payload(3, target.handle);
    EXPECT_EQ(-1, ISSnd_PlaySpeech(tone("missing.wav").c_str(), &p));
    // The only message is the end, state 2, with no start before it. A target that waits for the
    // end is therefore released even when the file cannot be played.
    EXPECT_EQ((Lines{"3 2 2"}), SoundTarget::received());
    EXPECT_EQ(0u, ISSnd_PayloadsInUse());
    // Without a payload nothing is told.
    EXPECT_EQ(-1, ISSnd_PlaySFX(tone("missing.wav").c_str(), nullptr));
    EXPECT_EQ(1u, SoundTarget::received().size());
}

TEST_F(ISSoundTest, AnEmptyPayloadPoolRefusesThePlay)
{
    // Each copy lives while its sound does, so 32 looping plays hold them all.
    ISSndPlayPayload p = payload(1, nullptr, 1);
    std::vector<int> handles;
    testing::internal::CaptureStdout();
    // The first 32 plays take all the copies; the 33rd finds none and returns -1 without starting
    // a sound.
    for (int i = 0; i < 33; ++i)
        handles.push_back(ISSnd_PlaySFX(tone("silent.mid").c_str(), &p));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(32u, ISSnd_PayloadsInUse());
    EXPECT_EQ(-1, handles.back());
    EXPECT_NE(std::string::npos, out.find("ISSnd_Play failed: no memory!")) << out;
    frame();
    ISSnd_TerminateAll();
    EXPECT_EQ(0u, ISSnd_PayloadsInUse());
}

TEST_F(ISSoundTest, AmbientPlayKeepsAnEqualPlayAndRestartsAnother)
{
    const std::string file = tone("tone16m.wav");
    ISSndPlayPayload p = payload(5, target.handle, 1);
    const int first = ISSnd_PlayAmbient(file.c_str(), &p);
    ASSERT_NE(-1, first);
    EXPECT_EQ(first, ISSnd_GetAmbientHandle());
    // A separate payload with equal values, so the match rests on the contents and not on the
    // address. The running handle comes back, no message is sent and no second copy is taken.
    ISSndPlayPayload same = payload(5, target.handle, 1);
    EXPECT_EQ(first, ISSnd_PlayAmbient(file.c_str(), &same));
    EXPECT_EQ((Lines{"5 3 1"}), SoundTarget::received());
    EXPECT_EQ(1u, ISSnd_PayloadsInUse());

    // Another user value starts anew; the old sound ends and its copy goes.
    ISSndPlayPayload other = payload(6, target.handle, 1);
    const int second = ISSnd_PlayAmbient(file.c_str(), &other);
    ASSERT_NE(-1, second);
    EXPECT_NE(first, second);
    // The old sound's end comes before the new one's start, so a target never sees two ambient
    // sounds running at once.
    EXPECT_EQ((Lines{"5 3 1", "5 3 2", "6 3 1"}), SoundTarget::received());
    EXPECT_EQ(1u, ISSnd_PayloadsInUse());
    // Without a payload it always plays anew.
    EXPECT_NE(second, ISSnd_PlayAmbient(file.c_str(), nullptr));
    EXPECT_EQ(0u, ISSnd_PayloadsInUse());
}

TEST_F(ISSoundTest, StopKeepsOrReleasesThePayload)
{
    ISSndPlayPayload p = payload(1, target.handle, 1);
    int handle = ISSnd_PlaySFX(tone("tone16m.wav").c_str(), &p);
    ASSERT_NE(-1, handle);
    // Kept: the target still hears the stop, which releases the copy.
    EXPECT_EQ(1, ISSnd_Stop(handle, 1));
    EXPECT_EQ((Lines{"1 0 1", "1 0 2"}), SoundTarget::received());
    EXPECT_EQ(0u, ISSnd_PayloadsInUse());

    SoundTarget::received().clear();
    p.userValue = 2;
    handle = ISSnd_PlaySpeech(tone("tone16m.wav").c_str(), &p);
    EXPECT_EQ(1, ISSnd_Stop(handle, 0));
    EXPECT_EQ((Lines{"2 2 1"}), SoundTarget::received());
    EXPECT_EQ(0u, ISSnd_PayloadsInUse());
    EXPECT_EQ(0, ISSnd_IsPlaying(handle));

    // Sounds the stage did not start, and unknown handles, are left alone.
    const GESound::PlayParams once;
    // Started directly through the sound system, so `ISSnd_Stop` returns 0 and the sound plays on,
    // although `ISSnd_IsPlaying` does report it.
    const int foreign =
        GESound::sndPlayByFileName(tone("tone16m.wav").c_str(), &once, nullptr, 0, 0, 0, 0, -1, nullptr);
    ASSERT_NE(-1, foreign);
    EXPECT_EQ(0, ISSnd_Stop(foreign, 0));
    EXPECT_EQ(1, ISSnd_IsPlaying(foreign));
    EXPECT_EQ(0, ISSnd_Stop(12345, 0));
}

TEST_F(ISSoundTest, MusicAndAmbientStopsFadeOverTheFadeTime)
{
    ISSnd_SetLoopAudioFadeTime(100);
    ISSndPlayPayload p = payload(4, target.handle, 1);
    const int music = ISSnd_PlayMusic(tone("tone16m.wav").c_str(), &p);
    ASSERT_NE(-1, music);
    EXPECT_EQ(music, ISSnd_GetMusicHandle());
    EXPECT_EQ(0, ISSnd_StopAmbient());
    // The payload goes back when the fade begins, not when it ends. The count is 0 while the music
    // still sounds, and the target never hears an end.
    EXPECT_EQ(1, ISSnd_FadeOutMusic());
    EXPECT_EQ(0u, ISSnd_PayloadsInUse());
    // Still sounding while the fade runs, stopped once it is over.
    frame(50);
    EXPECT_EQ(1, ISSnd_IsPlaying(music));
    // With the 50 ms above this makes 250 ms, well past the fade time of 100.
    for (int i = 0; i < 10; ++i)
        frame(20);
    EXPECT_EQ(0, ISSnd_IsPlaying(music));
    EXPECT_EQ((Lines{"4 1 1"}), SoundTarget::received());

    const int ambient = ISSnd_PlayAmbient(tone("tone16m.wav").c_str(), nullptr);
    ASSERT_NE(-1, ambient);
    EXPECT_EQ(1, ISSnd_StopAmbient());
    EXPECT_EQ(0, ISSnd_IsPlaying(ambient));
}

TEST_F(ISSoundTest, StopAllKeepsSoundsStartedElsewhere)
{
    // With no fade time the music can end within the three frames below.
    ISSnd_SetLoopAudioFadeTime(0);
    ISSndPlayPayload p = payload(1, nullptr, 1);
    const int effect = ISSnd_PlaySFX(tone("tone16m.wav").c_str(), &p);
    const int speech = ISSnd_PlaySpeech(tone("tone16m.wav").c_str(), &p);
    const int music = ISSnd_PlayMusic(tone("tone16m.wav").c_str(), &p);
    GESound::PlayParams loop;
    loop.playType = GESound::eSoundPlayType_Loop;
    const int foreign =
        GESound::sndPlayByFileName(tone("tone16m.wav").c_str(), &loop, nullptr, 0, 0, 0, 0, -1, nullptr);
    ASSERT_TRUE(effect != -1 && speech != -1 && music != -1 && foreign != -1);
    EXPECT_EQ(3u, ISSnd_PayloadsInUse());

    // Unlike the single stops, which return 1 on success, this returns 0 here although it stopped
    // three sounds.
    EXPECT_EQ(0, ISSnd_StopAll());
    for (int i = 0; i < 3; ++i)
        frame();
    EXPECT_EQ(0, ISSnd_IsPlaying(effect));
    EXPECT_EQ(0, ISSnd_IsPlaying(speech));
    EXPECT_EQ(0, ISSnd_IsPlaying(music));
    EXPECT_EQ(1, ISSnd_IsPlaying(foreign));
    EXPECT_EQ(0u, ISSnd_PayloadsInUse());

    ISSnd_PlaySFX(tone("tone16m.wav").c_str(), &p);
    // No frame runs between this call and the checks, so the copy must be released within the call
    // itself.
    ISSnd_TerminateAll();
    EXPECT_EQ(1, ISSnd_IsPlaying(foreign));
    EXPECT_EQ(0u, ISSnd_PayloadsInUse());
}

TEST_F(ISSoundTest, PauseAndResumeAreToldAndSyncStaysOff)
{
    ISSndPlayPayload p = payload(8, target.handle, 1);
    const int handle = ISSnd_PlaySFX(tone("tone16m.wav").c_str(), &p);
    ISSnd_Pause(handle);
    ISSnd_Resume(handle);
    ISSnd_PauseAll();
    ISSnd_ResumeAll();
    // State 3 is a pause and 4 a resume. The single calls and the calls for all sounds report
    // alike, once each.
    EXPECT_EQ((Lines{"8 0 1", "8 0 3", "8 0 4", "8 0 3", "8 0 4"}), SoundTarget::received());
    ISSnd_Stop(handle, 0);

    EXPECT_EQ(0, ISSnd_StartSync());
    EXPECT_EQ(0, ISSnd_IsSyncEnabled());
    // Both start at -1, so the 0 expected in `position` shows that the call writes it even with
    // sync off.
    int position = -1, stamp = -1;
    EXPECT_EQ(0, ISSnd_WaitForSyncSignal(&position, &stamp));
    EXPECT_EQ(0, position);
    EXPECT_EQ(0, ISSnd_EndSync());
}

TEST_F(ISSoundTest, SampleSpeechPlaysToItsEndAndTellsItsRecordingTarget)
{
    const std::string hello = std::string(SB_SOURCE_DIR) + "/sample/Data/Sound/Speech/hello.wav";
    // The mix is emptied before the play, so index 0 of the peaks is the start of the speech and
    // each index is a millisecond.
    Quorvel::Selk::Host::ResetAudioMix();
    ISSndPlayPayload p = payload(11, target.handle);
    const int handle = ISSnd_PlaySpeech(hello.c_str(), &p);
    ASSERT_NE(-1, handle);
    EXPECT_EQ(handle, ISSnd_GetSpeechHandle());
    EXPECT_EQ((Lines{"11 2 1"}), SoundTarget::received());

    std::vector<int16_t> mix;
    int endedAtFrame = -1;
    for (int i = 0; i < 90; ++i) {   // 1.5 s
        Quorvel::Selk::Host::AdvanceClock(16000);
        Quorvel::Selk::Host::MixAudio(mix);
        GESound::sndUpdate(16.0f);
        // The first line is the start, so a second one marks the end; only the first frame that
        // shows it is kept.
        if (endedAtFrame < 0 && SoundTarget::received().size() > 1)
            endedAtFrame = i;
    }
    std::vector<int> peaks = soundtest::PeaksPerMillisecond(mix);
    ASSERT_GE(peaks.size(), 1400u);
    // The clip is heard from the first frame (its attack is soft) and loud
    // within its first 40 ms.
    EXPECT_GT(*std::max_element(peaks.begin(), peaks.begin() + 16), 0);
    EXPECT_GT(*std::max_element(peaks.begin(), peaks.begin() + 40), 3276);
    // One second of speech, then silence.
    EXPECT_GT(*std::max_element(peaks.begin() + 900, peaks.begin() + 960), 3276);
    EXPECT_EQ(0, *std::max_element(peaks.begin() + 1100, peaks.end()));

    EXPECT_EQ((Lines{"11 2 1", "11 2 2"}), SoundTarget::received());
    // Frames count from 0, so 60 to 66 means the end is told after 976 to 1072 ms, around the end
    // of the one-second clip.
    EXPECT_GE(endedAtFrame, 60);
    EXPECT_LE(endedAtFrame, 66);
    EXPECT_EQ(0u, ISSnd_PayloadsInUse());
}

// The target goes while its sound plays: the end is not sent to it. A state
// saved meanwhile starts the sound again without the old payload copy, whose
// pool slot serves another sound by then.
TEST_F(ISSoundTest, ADestroyedTargetHearsNothingAndASavedStateRestartsWithoutThePayload)
{
    ISSndPlayPayload p = payload(9, target.handle, 1);
    // Without this the saved state would not start the music again.
    p.restore = 1;
    const int music = ISSnd_PlayMusic(tone("tone16m.wav").c_str(), &p);
    ASSERT_NE(-1, music);
    void* block = GESound::sndAllocStateBlock();
    ASSERT_NE(nullptr, block);
    // The mask has one bit per sound type; only the music is saved.
    ASSERT_TRUE(GESound::sndCaptureState(block, 1u << eSoundType_Music));

    XuiDestroyObject(target.handle);
    testing::internal::CaptureStdout();
    // The sound still refers to the destroyed target. The end is traced instead of sent, and the
    // copy is released all the same.
    GESound::sndStopMusic(true);
    frame();
    const std::string traced = testing::internal::GetCapturedStdout();
    EXPECT_EQ((Lines{"9 1 1"}), SoundTarget::received());
    EXPECT_NE(std::string::npos, traced.find("was destroyed")) << traced;
    EXPECT_EQ(0u, ISSnd_PayloadsInUse());

    // Takes a copy from the pool after the music's went back, so a stale reference in the
    // restarted music would now hit this sound's payload.
    ISSndPlayPayload other = payload(10, nullptr, 1);
    const int effect = ISSnd_PlaySFX(tone("tone16m.wav").c_str(), &other);
    ASSERT_NE(-1, effect);
    ASSERT_TRUE(GESound::sndApplyState(block));
    // The music runs again under its old handle, while the count stays at 1: that copy is the
    // effect's.
    EXPECT_EQ(1, ISSnd_IsPlaying(music));
    EXPECT_EQ(1u, ISSnd_PayloadsInUse());
    // The restarted sound's end releases nothing: the effect keeps its copy.
    GESound::sndStopMusic(true);
    frame();
    EXPECT_EQ(1u, ISSnd_PayloadsInUse());
    EXPECT_EQ(1, ISSnd_Stop(effect, 0));
    EXPECT_EQ(0u, ISSnd_PayloadsInUse());
    GESound::sndFreeStateBlock(block);
}

}  // namespace

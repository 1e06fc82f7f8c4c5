// The snd functions: current music, speech and ambient sound, ducking under
// speech, mute, fades, queries, and calls made without a sound system.
#include "SoundTestSupport.h"

#include "GESound/GESoundAPI.h"
#include "GESound/GESoundChannel_ZUVO.h"

#include <gtest/gtest.h>

using namespace GESound;
using soundtest::RecordingListener;

namespace {

// The tests built on this fixture start with the sound system running, as SecondInitIsRefused
// checks, and they move time forward by calling frame().
class GESoundAPITest : public soundtest::SndFacadeTest {
protected:
    // Plays a fixture file at full volume and returns its handle, or -1 when the play is refused.
    // The listener is held by raw pointer, so the tests declare it as a local that outlives their
    // checks.
    static SFXInstID playFile(const char* name, eSoundType type, GESoundFXListener* listener = nullptr,
                              eSoundPlayType playType = eSoundPlayType_Once, int loopCount = 0)
    {
        PlayParams params;
        params.volume = 255;
        params.soundType = type;
        params.playType = playType;
        params.loopCount = loopCount;
        return sndPlayByFileName(soundtest::fixture(name).c_str(), &params, listener, 0, 0, 0, 0, -1, nullptr);
    }

    // Follows a handle to its instance, then to the instance's first channel, and asks the
    // platform audio layer what volume that channel's audio has. Neither lookup is checked for
    // null, so the handle must belong to a sound that still has its channel.
    static int platformVolume(SFXInstID handle)
    {
        const GESoundFXInstance* instance = sndFindInstInfo(handle);
        auto* channel = static_cast<GESoundChannel_ZUVO*>(sndSystem->findChannelByUsedID(instance->channelIds[0]));
        return Quorvel::Selk::CAudioMPI().GetAudioVolume(channel->getAudioId());
    }
};

// Uses TEST instead of the fixture because it needs the system to be absent. Plays give -1,
// commands give SND_FAIL and lookups give null or an empty result.
TEST(GESoundAPIWithoutSystem, EveryCallFailsQuietly)
{
    sndUnInit();
    ASSERT_FALSE(sndIsInited());
    PlayParams params;
    const std::string file = soundtest::fixture("tone16m.wav");
    EXPECT_EQ(-1, sndPlayByFileName(file.c_str(), &params, nullptr, 0, 0, 0, 0, -1, nullptr));
    EXPECT_EQ(-1, sndPlay(0, eSoundType_Normal, nullptr, false, 0, 0, 0, 0, -1, nullptr));
    EXPECT_EQ(-1, sndPlaySFX("ding"));
    EXPECT_EQ(-1, sndPlayEx(-1, eSoundType_Normal, file.c_str(), &params, nullptr, false, 0, 0, 0, 0, -1, nullptr));
    EXPECT_FALSE(sndPlayMusic("chord"));
    // The whole list is built before the loop body first runs, so all these calls are made even if
    // an early one returns the wrong value. A failure shows the value but not which call gave it.
    for (HSndErr result : {sndStopSound(1, true), sndStopMusic(true), sndStopAmbient(true), sndStopSpeech(true),
                           sndStopNormalSounds(), sndStopAll(true, nullptr), sndTerminateCallbackSounds(true),
                           sndPause(1, true, true), sndPauseMusic(true, true), sndPauseAmbient(true, true),
                           sndPauseSpeech(true, true), sndPauseAll(true), sndUnPauseAll(true),
                           sndPauseAllBut(nullptr, 0, true), sndFadeMusicTo(10, 10, false, true),
                           fadeGlobalSoundVolume(eSoundType_Music, 10, 10, false, true)})
        EXPECT_EQ(SND_FAIL, result);
    EXPECT_EQ(0u, sndGetMusicVolume());
    EXPECT_EQ(0u, sndGetCurrentSpeechVolume());
    EXPECT_FALSE(sndIsMusicFading());
    EXPECT_FALSE(sndSetVolume(1, 10));
    // With no system a sound counts as finished, so a caller that loops until the end of a sound
    // does not hang.
    EXPECT_TRUE(sndIsCurrentSoundFinished(1));
    EXPECT_TRUE(sndIsCurrentMusicFinished());
    EXPECT_FALSE(sndIsPlayingSpeech());
    EXPECT_EQ(nullptr, sndFindInstInfo(1));
    EXPECT_EQ(-1, sndGetSFXID("ding"));
    EXPECT_EQ(nullptr, sndGetSFXID(0));
    EXPECT_TRUE(sndGetSFXList().empty());
    EXPECT_FALSE(sndSuspendSystem());
    EXPECT_FALSE(sndResumeSystem());
    // These calls return nothing to compare. The check is that they come back without crashing
    // when there is no system behind them.
    sndUpdate(16.0f);
    sndSetGlobalVolume(eSoundType_Music, 10);
    sndUpdateSFXInstancePos(1, 2, 3);
    sndUpdateAccordingToListenerPos(1, 2, true);
    sndSetSyncHardwareEventListener(nullptr);
    sndDump();
}

TEST_F(GESoundAPITest, SecondInitIsRefused)
{
    EXPECT_TRUE(sndIsInited());
    GESoundSystem* first = sndSystem;
    // The refusal is reported on standard output, not in the log that other tests read, so the
    // capture has to start before the call.
    testing::internal::CaptureStdout();
    EXPECT_EQ(SND_FAIL, sndInit());
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("sndInit"));
    // A refused init must leave the running system in place, since live handles and channels
    // belong to it.
    EXPECT_EQ(first, sndSystem);
}

TEST_F(GESoundAPITest, NewMusicReplacesTheOldAndFadesIn)
{
    RecordingListener old;
    SFXInstID first = playFile("tone16m.wav", eSoundType_Music, &old, eSoundPlayType_Loop);
    ASSERT_NE(-1, first);
    frame();
    frame();
    SFXInstID second = playFile("tone.ogg", eSoundType_Music, nullptr, eSoundPlayType_Loop);
    ASSERT_NE(-1, second);
    EXPECT_EQ(second, sndGetMusicHandle());
    // Starting the second music stops the first one inside the play call, so the notice is already
    // here with no frame in between. Stopped is the second of two messages, and its requested flag
    // tells it from a natural end.
    ASSERT_EQ(2u, old.received.size());
    EXPECT_EQ(eSFXCallback_Stopped, old.received[1].message);
    EXPECT_TRUE(old.received[1].requested);
    EXPECT_TRUE(sndIsCurrentSoundFinished(first));

    // A file music starts silent and reaches its level over two frames.
    EXPECT_EQ(0u, sndGetCurrentMusicVolume());
    // The fader level and the platform volume are checked separately, because the new sound must
    // also be silent at the device. At the end 255 on the fader shows up as 100 on the platform
    // side.
    EXPECT_EQ(0, platformVolume(second));
    frame();
    EXPECT_EQ(0u, sndGetCurrentMusicVolume());
    frame();
    EXPECT_EQ(255u, sndGetCurrentMusicVolume());
    EXPECT_EQ(100, platformVolume(second));

    EXPECT_EQ(SND_OK, sndStopMusic(true));
    EXPECT_EQ(-1, sndGetMusicHandle());
}

TEST_F(GESoundAPITest, EffectMusicAndAmbientReplaceToo)
{
    EXPECT_TRUE(sndPlayMusic("chord"));
    SFXInstID chord = sndGetMusicHandle();
    EXPECT_EQ(0u, sndGetCurrentMusicVolume());
    EXPECT_TRUE(sndIsMusicFading());
    // Playing the same effect again is not treated as "already playing": it starts a new instance
    // with a new handle.
    EXPECT_TRUE(sndPlayMusic("chord"));
    EXPECT_NE(chord, sndGetMusicHandle());
    EXPECT_FALSE(sndPlayMusic("nothing"));
    EXPECT_NE(std::string::npos, log.newText().find("no found nothing"));

    SFXInstID ambient = playFile("tone16m.wav", eSoundType_Ambient, nullptr, eSoundPlayType_Loop);
    EXPECT_EQ(ambient, sndGetAmbientHandle());
    EXPECT_EQ(SND_OK, sndStopAmbient(true));
    EXPECT_EQ(-1, sndGetAmbientHandle());
}

// Checks both halves of ducking: music and ambient drop by different amounts while speech plays,
// then climb back to 255 after it ends.
TEST_F(GESoundAPITest, SpeechDucksMusicAndAmbientThenRestores)
{
    playFile("tone16m.wav", eSoundType_Music, nullptr, eSoundPlayType_Loop);
    playFile("tone.ogg", eSoundType_Ambient, nullptr, eSoundPlayType_Loop);
    frame();
    frame();
    ASSERT_EQ(255u, sndGetCurrentMusicVolume());
    ASSERT_EQ(255u, sndGetCurrentAmbientVolume());

    SFXInstID speech = playFile("tone16m.wav", eSoundType_Speech, nullptr, eSoundPlayType_Repeat, 3);   // 1.5 s
    ASSERT_NE(-1, speech);
    EXPECT_TRUE(sndIsPlayingSpeech());
    // 40 frames of 16 ms make 640 ms, long enough for the duck to finish and well short of the 1.5
    // s of speech.
    for (int i = 0; i < 40; ++i)
        frame();
    EXPECT_EQ(196u, sndGetCurrentMusicVolume());
    EXPECT_EQ(217u, sndGetCurrentAmbientVolume());
    EXPECT_EQ(255u, sndGetMusicVolume());   // the set level stays

    // Counts on from the 640 ms already played. The end is noticed on a frame boundary: 93 frames
    // give 1488 ms, too early, and 94 give 1504 ms. The 3000 ms limit keeps a speech that does not
    // end from hanging the test.
    int ms = 40 * 16;
    while (sndGetSpeechHandle() != -1 && ms < 3000) {
        frame();
        ms += 16;
    }
    EXPECT_EQ(1504, ms);   // the first update after the end restores
    EXPECT_TRUE(sndIsMusicFading());
    EXPECT_TRUE(sndIsAmbientFading());
    // 33 frames are 528 ms, which must be enough for both levels to get back to 255.
    for (int i = 0; i < 33; ++i)
        frame();
    EXPECT_EQ(255u, sndGetCurrentMusicVolume());
    EXPECT_EQ(255u, sndGetCurrentAmbientVolume());
}

TEST_F(GESoundAPITest, SecondSpeechDucksFurtherAndStopRestores)
{
    playFile("tone16m.wav", eSoundType_Music, nullptr, eSoundPlayType_Loop);
    frame();
    frame();
    RecordingListener first;
    playFile("tone16m.wav", eSoundType_Speech, &first, eSoundPlayType_Repeat, 3);
    // 24 frames of 25 ms are 600 ms, so the duck is complete while the 1.5 s speech is still
    // playing. The second speech therefore interrupts the first instead of following it.
    for (int i = 0; i < 24; ++i)
        frame(25);
    ASSERT_EQ(196u, sndGetCurrentMusicVolume());
    SFXInstID second = playFile("tone16m.wav", eSoundType_Speech, nullptr, eSoundPlayType_Repeat, 3);
    EXPECT_EQ(eSFXCallback_Stopped, first.received.back().message);
    for (int i = 0; i < 24; ++i)
        frame(25);
    // The second duck starts from the lowered level, not from the set one: 255 goes to 196, then
    // 196 goes to 150. The stop below must still return to 255, not to 196.
    EXPECT_EQ(150u, sndGetCurrentMusicVolume());
    EXPECT_EQ(second, sndGetSpeechHandle());

    EXPECT_EQ(SND_OK, sndStopSpeech(true));
    EXPECT_EQ(-1, sndGetSpeechHandle());
    for (int i = 0; i < 20; ++i)
        frame(30);
    EXPECT_EQ(255u, sndGetCurrentMusicVolume());
}

// A fade that ends in a stop is not undone when a speech ends meanwhile,
// whether the speech ends on its own or is stopped.
TEST_F(GESoundAPITest, TheEndOfASpeechKeepsAFadeOutThatStopsMusic)
{
    // Both passes run in one test on the same sound system, so what the first leaves behind is
    // there when the second starts.
    for (bool stopSpeech : {false, true}) {
        SFXInstID music = playFile("tone16m.wav", eSoundType_Music, nullptr, eSoundPlayType_Loop);
        SFXInstID ambient = playFile("tone.ogg", eSoundType_Ambient, nullptr, eSoundPlayType_Loop);
        frame();
        frame();
        playFile("tone16m.wav", eSoundType_Speech);
        // One frame with speech playing lets ducking get under way before the fade to 0 takes over
        // the same faders.
        frame();
        EXPECT_EQ(SND_OK, fadeGlobalSoundVolume(eSoundType_Music, 0, 200, true, true));
        EXPECT_EQ(SND_OK, fadeGlobalSoundVolume(eSoundType_Ambient, 0, 200, true, true));
        if (stopSpeech)
            EXPECT_EQ(SND_OK, sndStopSpeech(true));
        else
            sndStopAll(true, [](const GESoundFXInstance& i) { return i.getSoundType() != eSoundType_Speech; });
        // 20 frames are 320 ms, which covers the 200 ms fade. Had the end of the speech started a
        // restore, the fade would not have reached its stop and both sounds would still be
        // playing.
        for (int i = 0; i < 20; ++i)
            frame();
        EXPECT_TRUE(sndIsCurrentSoundFinished(music)) << stopSpeech;
        EXPECT_TRUE(sndIsCurrentSoundFinished(ambient)) << stopSpeech;
        sndIsCurrentMusicFinished();
        sndIsCurrentAmbientFinished();
        // The fades took both levels down to 0, so they are set back to 255 before the next pass
        // plays its music and ambient.
        sndSetGlobalVolume(eSoundType_Music, 255);
        sndSetGlobalVolume(eSoundType_Ambient, 255);
    }
}

TEST_F(GESoundAPITest, AutoFadeOffLeavesTheFadersAlone)
{
    sndEnableAutoFade(false);
    EXPECT_FALSE(sndIsAutoFadeEnable());
    playFile("tone16m.wav", eSoundType_Music, nullptr, eSoundPlayType_Loop);
    frame();
    frame();
    playFile("tone16m.wav", eSoundType_Speech);
    EXPECT_FALSE(sndIsMusicFading());
    // The speech plays once for 500 ms and these frames cover 640 ms, so both its start and its
    // end pass without moving the music level.
    for (int i = 0; i < 40; ++i)
        frame();
    EXPECT_EQ(255u, sndGetCurrentMusicVolume());
    EXPECT_FALSE(sndIsMusicFading());
}

TEST_F(GESoundAPITest, StoppingPausedSpeechOnlyLogs)
{
    SFXInstID speech = playFile("tone16m.wav", eSoundType_Speech);
    EXPECT_EQ(SND_OK, sndPauseSpeech(true, true));
    // The refused stop changes nothing: the speech keeps its handle and still counts as playing
    // while paused. It has to be resumed before a stop is accepted.
    EXPECT_NE(SND_OK, sndStopSpeech(true));
    EXPECT_NE(std::string::npos, log.newText().find("Try to stop paused speech!"));
    EXPECT_EQ(speech, sndGetSpeechHandle());
    EXPECT_TRUE(sndIsPlayingSpeech());
    sndPauseSpeech(false, true);
    EXPECT_EQ(SND_OK, sndStopSpeech(true));
    EXPECT_FALSE(sndIsPlayingSpeech());
    EXPECT_EQ(SND_OK, sndStopSpeech(true));   // nothing left to stop
}

TEST_F(GESoundAPITest, MusicPlayedFromTheOldMusicsStopIsRefused)
{
    RecordingListener old;
    // Starts at 0, not -1, so that finding -1 later proves the callback ran and its play was
    // refused.
    SFXInstID inner = 0;
    old.onNotify = [&](const GESoundFXInstance*, eSFXCallbackMsgType message) {
        if (message == eSFXCallback_Stopped)
            inner = playFile("tone16m.wav", eSoundType_Music);
    };
    playFile("tone16m.wav", eSoundType_Music, &old, eSoundPlayType_Loop);
    testing::internal::CaptureStdout();
    // This call stops the old music, whose listener then calls sndPlayByFileName again before the
    // outer call has returned. The nested call is turned away with -1, and the outer one goes on
    // to become the current music.
    SFXInstID outer = playFile("tone.ogg", eSoundType_Music);
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("sndPlayByFileName call overrun!"));
    EXPECT_EQ(-1, inner);
    ASSERT_NE(-1, outer);
    EXPECT_EQ(outer, sndGetMusicHandle());
}

TEST_F(GESoundAPITest, MuteBlocksFilePlaysOnly)
{
    sndMute(true);
    EXPECT_EQ(-1, playFile("tone16m.wav", eSoundType_Normal));
    EXPECT_EQ(-1, playFile("tone16m.wav", eSoundType_Music));
    // Effects from the sound list still start while muted, both by id and by name. Only the plays
    // by file name are refused.
    SFXInstID effect = sndPlay(sndGetSFXID("ding"), eSoundType_Normal, nullptr, false, 0, 0, 0, 0, -1, nullptr);
    EXPECT_NE(-1, effect);
    EXPECT_NE(-1, sndPlaySFX("ding"));
    sndMute(false);
    EXPECT_NE(-1, playFile("tone16m.wav", eSoundType_Normal));
}

TEST_F(GESoundAPITest, PlayArgumentsAreChecked)
{
    PlayParams params;
    params.soundType = 7;
    const std::string file = soundtest::fixture("tone16m.wav");
    EXPECT_EQ(-1, sndPlayByFileName(file.c_str(), &params, nullptr, 0, 0, 0, 0, -1, nullptr));
    EXPECT_EQ(-1, sndPlayByFileName(file.c_str(), nullptr, nullptr, 0, 0, 0, 0, -1, nullptr));
    EXPECT_EQ(-1, sndPlay(sndGetSFXID("ding"), static_cast<eSoundType>(4), nullptr, false, 0, 0, 0, 0, -1, nullptr));
    // The cast selects the overload that takes a name, so this checks a null name and not an id.
    EXPECT_EQ(-1, sndPlay(static_cast<const char*>(nullptr), eSoundType_Normal, nullptr, false, 0, 0, 0, 0, -1,
                          nullptr));
    EXPECT_EQ(-1, sndPlaySFX(nullptr));
    params.soundType = eSoundType_Normal;
    params.valid = false;
    // This call and the accepted one below differ only in params.valid, so the flag alone causes
    // the refusal.
    EXPECT_EQ(-1, sndPlayEx(-1, eSoundType_Normal, file.c_str(), &params, nullptr, false, 0, 0, 0, 0, -1, nullptr));
    params.valid = true;
    EXPECT_NE(-1, sndPlayEx(-1, eSoundType_Normal, file.c_str(), &params, nullptr, false, 0, 0, 0, 0, -1, nullptr));
    // With a real effect id the file name and the params may both be null. With id -1, as above,
    // the file name is what gets played.
    EXPECT_NE(-1, sndPlayEx(sndGetSFXID("ding"), eSoundType_Normal, nullptr, nullptr, nullptr, false, 0, 0, 0, 0, -1,
                            nullptr));
}

TEST_F(GESoundAPITest, ThreeDNeedsBothCoordinates)
{
    // "near" is 3D of its own; "far" is not, and x = 0 keeps it so.
    SFXInstID far = sndPlay3DSFX("far", 0, 50, 10, 100);
    ASSERT_NE(-1, far);
    EXPECT_FALSE(sndFindInstInfo(far)->is3D);
    SFXInstID both = sndPlay3DSFX("far", 20, 50, 10, 100);
    ASSERT_NE(-1, both);
    EXPECT_TRUE(sndFindInstInfo(both)->is3D);
    EXPECT_EQ(100, sndFindInstInfo(both)->maxDist);
    EXPECT_EQ(10, sndFindInstInfo(both)->minDist);
}

TEST_F(GESoundAPITest, FadesVolumesAndQueries)
{
    // A target of 300 and a negative time are both rejected before the fader is touched, so no
    // fade is running afterwards.
    EXPECT_EQ(SND_ERROR_PARAMS, sndFadeMusicTo(300, 500, false, true));
    EXPECT_EQ(SND_ERROR_PARAMS, sndFadeMusicTo(100, -1, false, true));
    EXPECT_FALSE(sndIsMusicFading());
    // A time of 0 does not change the level on the spot. The fade counts as running until frames
    // are processed, and the set volume stays at 255 while the current one becomes 100.
    EXPECT_EQ(SND_OK, sndFadeSFXTo(100, 0, false, true));
    EXPECT_TRUE(sndIsSFXFading());
    frame();
    frame();
    EXPECT_EQ(100u, sndGetCurrentSFXVolume());
    EXPECT_EQ(255u, sndGetSFXVolume());

    sndSetGlobalVolume(eSoundType_Speech, 40);
    EXPECT_EQ(40u, sndGetSpeechVolume());
    EXPECT_EQ(40u, sndGetGlobalVolume(eSoundType_Speech));

    // Converts percent to the 0 to 255 scale and drops the fraction: 1 gives 2.55, so 2, and 50
    // gives 127.5, so 127. Values above 100 are not capped, so 200 gives 510.
    EXPECT_EQ(2u, sndConvertToLocalVolumeRange(1));
    EXPECT_EQ(127u, sndConvertToLocalVolumeRange(50));
    EXPECT_EQ(255u, sndConvertToLocalVolumeRange(100));
    EXPECT_EQ(510u, sndConvertToLocalVolumeRange(200));
    // Outside the unsigned range the conversion saturates instead of being undefined.
    EXPECT_EQ(0u, sndConvertToLocalVolumeRange(-50));
    EXPECT_EQ(0xFFFFFFFFu, sndConvertToLocalVolumeRange(0x7FFFFFFF));

    SFXInstID music = playFile("tone16m.wav", eSoundType_Music);   // plays once, 500 ms
    EXPECT_TRUE(sndSetVolume(music, 0x180));
    // Only the low byte of the volume reaches the channel: 0x180 is 384, and 384 - 256 leaves 128,
    // or 0x80. The call still reports success.
    EXPECT_EQ(0x80u, sndSystem->findChannelByUsedID(sndFindInstInfo(music)->channelIds[0])->getVolume());
    EXPECT_FALSE(sndSetVolume(-1, 10));
    EXPECT_FALSE(sndIsCurrentMusicFinished());
    // 640 ms of frames outlast the 500 ms tone, so the music ends by itself and its handle goes
    // back to -1 without a stop call.
    for (int i = 0; i < 40; ++i)
        frame();
    EXPECT_TRUE(sndIsCurrentMusicFinished());
    EXPECT_EQ(-1, sndGetMusicHandle());
}

TEST_F(GESoundAPITest, PausesByKind)
{
    RecordingListener ambientListener;
    SFXInstID normal = playFile("tone16m.wav", eSoundType_Normal);
    SFXInstID ambient = playFile("tone16m.wav", eSoundType_Ambient, &ambientListener, eSoundPlayType_Loop);
    const eSoundType keep[] = {eSoundType_Ambient};
    // The list names the kinds to leave running, and the count must match its length. Here the
    // normal sound is paused and the ambient one plays on.
    EXPECT_EQ(SND_OK, sndPauseAllBut(keep, 1, true));
    EXPECT_TRUE(sndSystem->isPause(normal, eSoundType_Any));
    EXPECT_FALSE(sndSystem->isPause(ambient, eSoundType_Any));
    EXPECT_EQ(SND_OK, sndUnPauseAll(true));
    EXPECT_FALSE(sndSystem->isPause(normal, eSoundType_Any));

    // The notify flag of the ambient pause is honoured.
    const size_t told = ambientListener.received.size();
    EXPECT_EQ(SND_OK, sndPauseAmbient(true, false));
    EXPECT_TRUE(sndSystem->isPause(ambient, eSoundType_Any));
    EXPECT_EQ(told, ambientListener.received.size());
    EXPECT_EQ(SND_OK, sndPauseAmbient(false, true));
    EXPECT_EQ(eSFXCallback_Resumed, ambientListener.received.back().message);

    EXPECT_TRUE(sndSuspendSystem());
    EXPECT_TRUE(sndResumeSystem());
    // Stops by kind, so the ambient loop must survive. It also shows that both sounds came through
    // the suspend and resume with usable handles.
    EXPECT_EQ(SND_OK, sndStopNormalSounds());
    EXPECT_TRUE(sndIsCurrentSoundFinished(normal));
    EXPECT_FALSE(sndIsCurrentSoundFinished(ambient));
}

} // namespace

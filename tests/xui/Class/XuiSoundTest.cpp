// The sound elements over the running sound system on the virtual clock:
// "State" key frames play and stop the element's file, looping sounds are not
// started again while they play, "Volume" reaches the playing sound.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "GESound/GESoundAPI.h"
#include "GESound/GESoundChannel.h"
#include "GESound/GESoundSystem.h"
#include "Selk/HostControl.h"
#include "XuiClassTestSupport.h"
#include "xui/Class/XuiSoundClass.h"
#include "xui/Class/XuiSoundXAudioClass.h"

namespace GESound {
// Declared here because ChannelVolume looks up channels on the system object itself.
extern GESoundSystem* sndSystem;
}

namespace {

using xuitest::ReadBytes;
using xuitest::WriteText;

Xui::XuiSoundXAudio* FileSoundOf(_XUIOBJ* hObj)
{
    return xuitest::PartOf<Xui::XuiSoundXAudio>(hObj);
}

// The file a handle plays, "" when it names no living sound.
std::string PlayedFile(int handle)
{
    // A handle whose sound was stopped finds no instance. The name is checked too, since a
    // std::string must not be built from a null pointer.
    const GESound::GESoundFXInstance* instance = GESound::sndFindInstInfo(handle);
    return instance && instance->fileName ? instance->fileName : "";
}

// The volume of the first channel the sound uses, which shows what reached the playing sound and
// not just what the element stores. With no sound or channel the result is 999, outside 0..255, so
// no expected volume can match it by accident.
unsigned ChannelVolume(int handle)
{
    const GESound::GESoundFXInstance* instance = GESound::sndFindInstInfo(handle);
    GESound::GESoundChannel* channel =
        instance ? GESound::sndSystem->findChannelByUsedID(instance->channelIds[0]) : nullptr;
    return channel ? channel->getVolume() : 999u;
}

class XuiSoundTest : public xuitest::XuiSkinTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the files below are written into mDir.
        XuiSkinTest::SetUp();
        Quorvel::Selk::Host::UseVirtualClock(true);
        GESound::sndMute(false);
        ASSERT_EQ(GESound::SND_OK, GESound::sndInit());
        // The same tone is written at the top and in a subfolder, so tests can name a file with
        // and without a folder. Both names are relative to the base path set at the end.
        const std::string tone = ReadBytes(std::string(SB_SOURCE_DIR) + "/tests/GESound/Data/tone16m.wav");
        WriteText(mDir.Path("tone.wav"), tone);
        MakeDirs(mDir.Path("voice"));
        WriteText(mDir.Path("voice/hello.wav"), tone);
        xuitest::g_hostBasePath = mDir.Path("");
    }

    void TearDown() override
    {
        // The elements go first, while the sound system still runs, because destroying one stops
        // its sound. Then the remaining sounds are stopped, one update runs with no time passing,
        // and only after that is the system shut down.
        DestroyObjects();
        GESound::sndStopAll(false, nullptr);
        GESound::sndUpdate(0.0f);
        GESound::sndUnInit();
        XuiSkinTest::TearDown();
    }

    // With -p missing parents are made and an existing folder is no error. The path is put in
    // single quotes for the shell, so it must not contain one itself.
    static void MakeDirs(const std::string& path) { ASSERT_EQ(0, system(("mkdir -p '" + path + "'").c_str())); }

    // A file sound under a host that answers the base path.
    _XUIOBJ* MakeSound(const char* file, int32_t loop = 0)
    {
        _XUIOBJ* host = Create("Host", "scene");
        _XUIOBJ* sound = Create("XuiSoundXAudio", "snd");
        // The sound asks its surroundings for the base path, so it has to hang under the host
        // before it is played.
        Link(host, sound);
        EXPECT_EQ(XUI_S_OK, SetString(sound, "File", file, Xui::XuiSoundXAudio::s_hClass));
        // The loop flag is written straight into the XuiSound part, while "File" above is set as a
        // property of the derived class.
        Xui::XuiSoundFromHandle(sound)->m_Loop = loop;
        return sound;
    }

    static void Send(_XUIOBJ* hObj, uint32_t id)
    {
        XUIMessage message;
        XuiMessage(&message, id);
        XuiSendMessage(hObj, &message);
    }

    // Goes through the "Volume" property and not through XuiSoundSetVolume: the property also
    // changes a sound that is playing, the function only stores the number.
    static void SetVolume(_XUIOBJ* sound, float volume)
    {
        XUIElementPropVal value;
        XUIElementPropVal_Construct(&value);
        XUIElementPropVal_SetFloat(&value, volume);
        EXPECT_EQ(XUI_S_OK, SetProperty(sound, "Volume", &value, Xui::XuiSound::s_hClass));
    }
};

TEST_F(XuiSoundTest, VolumesConvertLinearlyAndStayInRange)
{
    // The scale runs from -96 to 6, a span of 102. Volume 0 is 96/102 of it, giving 240 of 255 and
    // 94 of 100. Volume -45 is exactly half, and 127.5 becomes 127, so fractions are cut off.
    // Not-a-number counts as silence.
    struct Case {
        float volume;
        int to255, toPercent;
    } cases[] = {
        {6.0f, 255, 100}, {-96.0f, 0, 0}, {0.0f, 240, 94}, {-45.0f, 127, 50},
        // Beyond the scale the result stays at its ends.
        {20.0f, 255, 100}, {-200.0f, 0, 0}, {std::numeric_limits<float>::infinity(), 255, 100},
        {std::numeric_limits<float>::quiet_NaN(), 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.to255, Xui::XuiConvertVolume(c.volume)) << c.volume;
        EXPECT_EQ(c.toPercent, Xui::XuiConvertVolumeTo0to100(c.volume)) << c.volume;
    }

    // The played sound takes the converted volume; "Volume" changes it at once.
    _XUIOBJ* sound = MakeSound("tone.wav");
    SetVolume(sound, 6.0f);
    Send(sound, XM_SOUND_PLAY);
    const int handle = FileSoundOf(sound)->m_Handle;
    // Stops the test here on a failed play, since the next line reads through the instance found
    // for this handle.
    ASSERT_GE(handle, 0);
    EXPECT_EQ(255, GESound::sndFindInstInfo(handle)->params->volume);
    EXPECT_EQ(255u, ChannelVolume(handle));
    SetVolume(sound, -96.0f);
    EXPECT_EQ(0u, ChannelVolume(handle));
    SetVolume(sound, 0.0f);
    EXPECT_EQ(240u, ChannelVolume(handle));
    // The stored volume alone does not reach the sound.
    EXPECT_EQ(XUI_S_OK, XuiSoundSetVolume(sound, 6.0f));
    EXPECT_EQ(6.0f, XuiSoundGetVolume(sound));
    EXPECT_EQ(240u, ChannelVolume(handle));
}

TEST_F(XuiSoundTest, StateKeyFramesPlayOnceStopAndPlayAgain)
{
    WriteText(mDir.Path("scene.wav"), ReadBytes(mDir.Path("tone.wav")));
    // In "State" 4 stops and 2 plays. The five key frames therefore stop a silent sound, play,
    // play again, stop, and play once more.
    _XUIOBJ* host = BuildScene("<Host><Properties><Id>scene</Id></Properties>"
                               "<XuiSoundXAudio><Properties><Id>snd</Id><File>scene.wav</File></Properties>"
                               "</XuiSoundXAudio>"
                               "<Timelines><Timeline><Id>snd</Id><TimelineProp>State</TimelineProp>"
                               "<KeyFrame><Time>0</Time><Interpolation>0</Interpolation><Prop>4</Prop></KeyFrame>"
                               "<KeyFrame><Time>10</Time><Interpolation>0</Interpolation><Prop>2</Prop></KeyFrame>"
                               "<KeyFrame><Time>20</Time><Interpolation>0</Interpolation><Prop>2</Prop></KeyFrame>"
                               "<KeyFrame><Time>30</Time><Interpolation>0</Interpolation><Prop>4</Prop></KeyFrame>"
                               "<KeyFrame><Time>40</Time><Interpolation>0</Interpolation><Prop>2</Prop></KeyFrame>"
                               "</Timeline></Timelines></Host>");
    ASSERT_NE(nullptr, host);
    _XUIOBJ* sound = XuiGetOuter(Xui::XuiFindChild(host, "snd", nullptr));
    Xui::XuiSoundXAudio* self = FileSoundOf(sound);
    ASSERT_NE(nullptr, self);
    Xui::XuiSound* base = Xui::XuiSoundFromHandle(sound);
    EXPECT_EQ(Xui::XUI_SOUND_STATE_STOP, base->m_State);
    XUITimeline* timeline = nullptr;
    XuiElementGetTimeline(host, &timeline);
    ASSERT_NE(nullptr, timeline);

    // The jumps must stay in this order, because what a key frame does depends on the state the
    // one before it left.
    XUITimeline_GotoFrame(timeline, 0);
    EXPECT_EQ(-1, self->m_Handle);
    XUITimeline_GotoFrame(timeline, 10);
    const int first = self->m_Handle;
    EXPECT_EQ(mDir.Path("scene.wav"), PlayedFile(first));
    // Starting the sound has used up the mark that asked for it.
    EXPECT_EQ(0, XuiSoundIsDirty(sound));

    // Play set twice plays once.
    XUITimeline_GotoFrame(timeline, 20);
    EXPECT_EQ(first, self->m_Handle);
    EXPECT_EQ(mDir.Path("scene.wav"), PlayedFile(first));

    // Stop stops at once; play again starts a new sound.
    XUITimeline_GotoFrame(timeline, 30);
    EXPECT_EQ(-1, self->m_Handle);
    EXPECT_EQ("", PlayedFile(first));
    XUITimeline_GotoFrame(timeline, 40);
    // The new sound has a new handle, so the old one cannot come to name it.
    EXPECT_NE(first, self->m_Handle);
    EXPECT_EQ(mDir.Path("scene.wav"), PlayedFile(self->m_Handle));

    // A sound that ended keeps its state: only a marked sound plays again.
    const int second = self->m_Handle;
    // Without the mark a dispatch does nothing and the handle stays. Once marked, the same call
    // starts a new sound although "State" has not changed.
    Xui::XuiSound_DispatchSoundPlay(sound);
    EXPECT_EQ(second, self->m_Handle);
    EXPECT_EQ(XUI_S_OK, XuiSoundSetDirty(sound));
    Xui::XuiSound_DispatchSoundPlay(sound);
    EXPECT_NE(second, self->m_Handle);

    // Destroying the element stops its sound.
    const int last = self->m_Handle;
    // The handle was copied before this because self goes away with the host.
    XuiDestroyObject(host);
    // The host is already destroyed, so it must leave the list of roots before the fixture clears
    // up.
    mRoots.pop_back();
    EXPECT_EQ("", PlayedFile(last));
}

TEST_F(XuiSoundTest, LoopingSoundsPlayOnOneShotsStartAgain)
{
    _XUIOBJ* looping = MakeSound("tone.wav", 1);
    Send(looping, XM_SOUND_PLAY);
    const int loop = FileSoundOf(looping)->m_Handle;
    ASSERT_GE(loop, 0);
    EXPECT_EQ(GESound::eSoundPlayType_Loop, GESound::sndFindInstInfo(loop)->params->playType);
    // A second play message leaves a running loop alone, handle included.
    Send(looping, XM_SOUND_PLAY);
    EXPECT_EQ(loop, FileSoundOf(looping)->m_Handle);
    EXPECT_EQ(mDir.Path("tone.wav"), PlayedFile(loop));

    _XUIOBJ* once = MakeSound("tone.wav");
    Send(once, XM_SOUND_PLAY);
    const int first = FileSoundOf(once)->m_Handle;
    ASSERT_GE(first, 0);
    EXPECT_EQ(GESound::eSoundPlayType_Once, GESound::sndFindInstInfo(first)->params->playType);
    // For a one-shot the same message ends the first sound and starts another, so the old handle
    // names nothing afterwards.
    Send(once, XM_SOUND_PLAY);
    const int second = FileSoundOf(once)->m_Handle;
    EXPECT_NE(first, second);
    EXPECT_EQ("", PlayedFile(first));
    EXPECT_EQ(mDir.Path("tone.wav"), PlayedFile(second));

    // The stop message stops it and forgets the handle.
    Send(once, XM_SOUND_STOP);
    EXPECT_EQ(-1, FileSoundOf(once)->m_Handle);
    EXPECT_EQ("", PlayedFile(second));
}

TEST_F(XuiSoundTest, PathsOfEitherSeparatorPlayTheSameFileAndAnEmptyFileKeepsTheOld)
{
    // The separator is changed when "File" is set, not when the sound plays: m_File already holds
    // the forward slash.
    for (const char* file : {"voice\\hello.wav", "voice/hello.wav"}) {
        _XUIOBJ* sound = MakeSound(file);
        EXPECT_EQ("voice/hello.wav", FileSoundOf(sound)->m_File) << file;
        Send(sound, XM_SOUND_PLAY);
        EXPECT_EQ(mDir.Path("voice/hello.wav"), PlayedFile(FileSoundOf(sound)->m_Handle)) << file;

        // An empty name is accepted with XUI_S_OK but does not replace the stored one.
        EXPECT_EQ(XUI_S_OK, SetString(sound, "File", "", Xui::XuiSoundXAudio::s_hClass));
        EXPECT_EQ("voice/hello.wav", FileSoundOf(sound)->m_File) << file;
    }

    // Without a file nothing plays; a missing file gives no handle.
    _XUIOBJ* none = Create("XuiSoundXAudio", "none");
    Send(none, XM_SOUND_PLAY);
    EXPECT_EQ(-1, FileSoundOf(none)->m_Handle);
    _XUIOBJ* missing = MakeSound("missing.wav");
    Send(missing, XM_SOUND_PLAY);
    EXPECT_EQ(-1, FileSoundOf(missing)->m_Handle);
}

TEST_F(XuiSoundTest, FunctionsRefuseObjectsThatAreNoSounds)
{
    _XUIOBJ* other = Create("XuiImage", "img");
    EXPECT_EQ(XUI_E_INVALID_OBJECT, XuiSoundSetDirty(other));
    EXPECT_EQ(XUI_E_INVALID_OBJECT, XuiSoundSetVolume(other, 1.0f));
    // This function has no error result: 0 stands both for a sound that is not marked and for an
    // object that is no sound.
    EXPECT_EQ(0, XuiSoundIsDirty(other));

    _XUIOBJ* sound = Create("XuiSound", "s");
    EXPECT_EQ(1, XuiSoundMute(sound, 1));
    EXPECT_EQ(1, XuiSoundIsMuted(sound));
    // Answers 1 even for a sound just made and linked to nothing.
    EXPECT_EQ(1, XuiSoundIsInVisual(sound));
    // A sound starts stopped, so a first play marks it.
    EXPECT_EQ(Xui::XUI_SOUND_STATE_STOP, Xui::XuiSoundFromHandle(sound)->m_State);
}

}  // namespace

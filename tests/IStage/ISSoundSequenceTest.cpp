// The stage's sound sequence element over the sound system and the sequencer
// on the virtual clock: cue and file requests, the queue with and without
// "Finish", stops, the "File" setter and the requests it refuses.
#include "IStage/ISSoundSequence.h"

#include "IStage/ISMessageIds.h"
#include "SequencerTestSupport.h"
#include "xui/Class/XuiSoundClass.h"
#include "xui/Class/XuiSoundXAudioClass.h"
#include "xui/Core/XuiTimer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using IStage::ISSoundSequence;

const char kSoundSequenceCues[] = R"(<Cues Old_Fmt="1">
  <Sequence Name="Tone"><SeqNode Type="Audio" FilePath="tone16m.wav" Volume="100"/></Sequence>
  <Sequence Name="Hold"><SeqNode Type="Wait" Wait="3000"/></Sequence>
</Cues>)";

std::string g_basePath;
int g_sequencerMessages = 0;

// The element's scene: answers the base path.
void HostAnswers(_XUIOBJ*, XUIMessage* message)
{
    if (message->dwMessage == XM_GET_BASE_PATH) {
        *static_cast<const char**>(message->pvData) = g_basePath.c_str();
        message->bHandled = 1;
    }
}

// Counts the sequencer's messages that reach any object.
XUIRESULT CountSequencerMessages(_XUIOBJ*, XUIMessage* message)
{
    if (message->dwMessage == XM_IS_SEQUENCER_STATE_CHANGED || message->dwMessage == XM_IS_SEQUENCER_EVENT)
        ++g_sequencerMessages;
    return XUI_S_OK;
}

class ISSoundSequenceTest : public seqtest::SequencerTest {
protected:
    void SetUp() override
    {
        SequencerTest::SetUp();
        ASSERT_EQ(0, loadCues(3, kSoundSequenceCues));
        g_basePath = seqtest::toneFolder();
        g_sequencerMessages = 0;
        ASSERT_EQ(XUI_S_OK, XuiInit());
        mHostClass.name = "Host";
        mHostClass.base = "XuiElement";
        mHostClass.onMessage = &HostAnswers;
        ASSERT_EQ(XUI_S_OK, xuitest::RegisterProbe(&mHostClass));
        ASSERT_EQ(XUI_S_OK, ISSoundSequence::Register());
        XuiBuildInheritingTree();
        ASSERT_EQ(XUI_S_OK, XuiCreateObject("Host", &mHost));
        mSound = Make();
    }

    void TearDown() override
    {
        XuiSetMessageFilter(nullptr);
        XuiDestroyObject(mHost);
        Xui::XuiDestroyObjectInQueue();
        ISSoundSequence::Unregister();
        XuiUnregisterClass("Host");
        XuiUninit();
        xuitest::g_probeClasses.clear();
        SequencerTest::TearDown();
    }

    // A sound sequence element under the host.
    _XUIOBJ* Make()
    {
        _XUIOBJ* sound = nullptr;
        EXPECT_EQ(XUI_S_OK, XuiCreateObject("ISSoundSequence", &sound));
        EXPECT_EQ(XUI_S_OK, Xui::XuiElementAddChildNotify(mHost, sound, 0));
        return sound;
    }

    ISSoundSequence* Self(_XUIOBJ* hObj = nullptr)
    {
        _XUIOBJ* part = XuiDynamicCast(hObj ? hObj : mSound, ISSoundSequence::s_hClass);
        return part ? static_cast<ISSoundSequence*>(part->pInstance) : nullptr;
    }

    XUIRESULT SetFile(const char* file)
    {
        XUIElementPropVal value;
        XUIElementPropVal_Construct(&value);
        XUIElementPropVal_SetString(&value, file);
        _XUIOBJ* part = XuiDynamicCast(mSound, ISSoundSequence::s_hClass);
        uint32_t id = 0;
        XuiObjectGetPropertyId(part, "File", &id);
        XUIRESULT hr = XuiObjectSetProperty(part, id, 0, &value);
        XUIElementPropVal_Destruct(&value);
        return hr;
    }

    // A file request as a normal sound, or a cue request of package 3.
    void Configure(const char* file, int32_t finish)
    {
        ASSERT_EQ(XUI_S_OK, SetFile(file));
        Self()->m_SoundType = 0;
        Self()->m_Package = 3;
        Xui::XuiSoundFromHandle(mSound)->m_Finish = finish;
    }

    void Send(uint32_t id)
    {
        XUIMessage message;
        XuiMessage(&message, id);
        XuiSendMessage(mSound, &message);
    }

    // One frame as the stage runs it: the UI's timers, the sequencer, the
    // sound system.
    static void StageFrame(int ms = 16)
    {
        Quorvel::Selk::Host::AdvanceClock(uint64_t(ms) * 1000);
        XuiTimersRun(ms);
        ISSnd_RunSequencer(ms);
        GESound::sndUpdate(float(ms));
    }

    xuitest::ProbeClass mHostClass;
    _XUIOBJ* mHost = nullptr;
    _XUIOBJ* mSound = nullptr;
};

TEST_F(ISSoundSequenceTest, CuesPlayFromThePackageAndReportOnlyThroughTheDelegate)
{
    XuiSetMessageFilter(&CountSequencerMessages);
    Configure("<Tone>", 1);
    testing::internal::CaptureStdout();
    Send(XM_SOUND_PLAY);
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("PlaySound: Tone"));
    ISSoundSequence* self = Self();
    const unsigned first = self->m_Current;
    EXPECT_EQ(int32_t(ISSoundSequence::kCue), self->m_CurrentKind);
    EXPECT_EQ(1, ISSnd_IsSequencePlayingByInstId(first));
    // The cue carries the element's sequence number as its user value.
    EXPECT_GE(self->m_SequenceNumber, 10000u);
    EXPECT_EQ(1, ISSnd_IsSequencePlaying(self->m_SequenceNumber));

    // With "Finish" a second request waits; the end of the first, heard by
    // the delegate, starts it one frame later.
    Send(XM_SOUND_PLAY);
    EXPECT_EQ(first, self->m_Current);
    ASSERT_EQ(1u, self->m_Queue.size());
    int ended = -1;
    for (int f = 1; f <= 100 && self->m_Current == first; ++f) {
        StageFrame();
        if (ended < 0 && !ISSnd_IsSequencePlayingByInstId(first)) {
            ended = f;
            EXPECT_EQ(1, self->m_Pending);
        } else if (ended >= 0) {
            EXPECT_EQ(ended + 1, f);
        }
    }
    EXPECT_GT(ended, 0);
    EXPECT_NE(first, self->m_Current);
    EXPECT_EQ(1, ISSnd_IsSequencePlayingByInstId(self->m_Current));
    EXPECT_TRUE(self->m_Queue.empty());
    EXPECT_EQ(0, self->m_Pending);
    EXPECT_EQ(0, g_sequencerMessages);
}

TEST_F(ISSoundSequenceTest, WithFinishThreeRequestsPlayOneFrameAfterEachOther)
{
    Configure("tone16m.wav", 1);
    for (int i = 0; i < 3; ++i)
        Send(XM_SOUND_PLAY);
    ISSoundSequence* self = Self();
    int handle = int(self->m_Current);
    EXPECT_EQ(int32_t(ISSoundSequence::kSoundFile), self->m_CurrentKind);
    EXPECT_EQ(std::string(seqtest::toneFolder() + "tone16m.wav"), ISSnd_GetSourceFileName(handle));
    EXPECT_EQ(2u, self->m_Queue.size());

    std::vector<int> starts = {0}, ends;
    for (int f = 1; f <= 200 && ends.size() < 3; ++f) {
        StageFrame();
        if (ends.size() < starts.size() && !ISSnd_IsPlaying(handle))
            ends.push_back(f);
        if (int(self->m_Current) != handle) {
            handle = int(self->m_Current);
            starts.push_back(f);
            EXPECT_TRUE(ISSnd_IsPlaying(handle)) << f;
        }
    }
    ASSERT_EQ(3u, starts.size());
    ASSERT_EQ(3u, ends.size());
    EXPECT_GT(ends[0], 20);
    EXPECT_EQ(ends[0] + 1, starts[1]);
    EXPECT_EQ(ends[1] + 1, starts[2]);
    EXPECT_TRUE(self->m_Queue.empty());
}

TEST_F(ISSoundSequenceTest, WithoutFinishASecondRequestStartsAtOnceAndTheFirstPlaysOn)
{
    Configure("tone16m.wav", 0);
    Send(XM_SOUND_PLAY);
    const int first = int(Self()->m_Current);
    ASSERT_TRUE(ISSnd_IsPlaying(first));
    StageFrame();
    Send(XM_SOUND_PLAY);
    const int second = int(Self()->m_Current);
    EXPECT_NE(first, second);
    EXPECT_TRUE(ISSnd_IsPlaying(first));
    EXPECT_TRUE(ISSnd_IsPlaying(second));
    EXPECT_TRUE(Self()->m_Queue.empty());

    // The same with cues: the first cue plays on, no longer moving the queue.
    Configure("<Hold>", 0);
    Send(XM_SOUND_PLAY);
    const unsigned hold = Self()->m_Current;
    Send(XM_SOUND_PLAY);
    EXPECT_NE(hold, Self()->m_Current);
    EXPECT_EQ(1, ISSnd_IsSequencePlayingByInstId(hold));
    EXPECT_EQ(1, ISSnd_IsSequencePlayingByInstId(Self()->m_Current));
}

TEST_F(ISSoundSequenceTest, AStopSkipsACueButHoldsTheQueueBehindASound)
{
    // During a cue: the cue stops with notification and the next request
    // starts a frame later.
    Configure("<Hold>", 1);
    Send(XM_SOUND_PLAY);
    const unsigned hold = Self()->m_Current;
    ASSERT_EQ(XUI_S_OK, SetFile("<Tone>"));
    Send(XM_SOUND_PLAY);
    ASSERT_EQ(1u, Self()->m_Queue.size());
    Send(XM_SOUND_STOP);
    EXPECT_EQ(0, ISSnd_IsSequencePlayingByInstId(hold));
    EXPECT_EQ(1, Self()->m_Pending);
    StageFrame();
    EXPECT_NE(hold, Self()->m_Current);
    EXPECT_EQ(1, ISSnd_IsSequencePlayingByInstId(Self()->m_Current));
    EXPECT_TRUE(Self()->m_Queue.empty());

    // During a sound: it stops, and the waiting request stays waiting.
    Send(XM_SOUND_STOP);
    Configure("tone16m.wav", 1);
    Send(XM_SOUND_PLAY);
    const int sound = int(Self()->m_Current);
    ASSERT_TRUE(ISSnd_IsPlaying(sound));
    Send(XM_SOUND_PLAY);
    Send(XM_SOUND_STOP);
    EXPECT_FALSE(ISSnd_IsPlaying(sound));
    for (int i = 0; i < 5; ++i)
        StageFrame();
    EXPECT_EQ(sound, int(Self()->m_Current));
    EXPECT_EQ(1u, Self()->m_Queue.size());
    EXPECT_EQ(0, Self()->m_Pending);
}

TEST_F(ISSoundSequenceTest, OnlyAChangedFileMarksTheSoundDirty)
{
    Xui::XuiSound* base = Xui::XuiSoundFromHandle(mSound);
    ASSERT_EQ(XUI_S_OK, SetFile("voice\\hello.wav"));
    EXPECT_EQ("voice/hello.wav", Self()->m_File);
    EXPECT_EQ(1, XuiSoundIsDirty(mSound));
    base->m_Dirty = 0;
    ASSERT_EQ(XUI_S_OK, SetFile("voice/hello.wav"));
    EXPECT_EQ(0, XuiSoundIsDirty(mSound));
    ASSERT_EQ(XUI_S_OK, SetFile("voice\\hello.wav"));
    EXPECT_EQ(0, XuiSoundIsDirty(mSound));
    ASSERT_EQ(XUI_S_OK, SetFile("<Tone>"));
    EXPECT_EQ(1, XuiSoundIsDirty(mSound));

    // The base's own file stays empty, so the base plays nothing.
    _XUIOBJ* part = XuiDynamicCast(mSound, Xui::XuiSoundXAudio::s_hClass);
    EXPECT_TRUE(static_cast<Xui::XuiSoundXAudio*>(part->pInstance)->m_File.empty());

    // A play key frame with the sound dirty sends the play.
    base->m_State = Xui::XUI_SOUND_STATE_PLAY;
    Self()->m_Package = 3;
    Xui::XuiSound_DispatchSoundPlay(mSound);
    EXPECT_EQ(1, ISSnd_IsSequencePlayingByInstId(Self()->m_Current));
}

TEST_F(ISSoundSequenceTest, RequestsThatNameNothingOrDoNotFitAreRefused)
{
    const std::string longName(100, 'c');
    struct Case {
        std::string file;
        const char* said;
    } cases[] = {
        {"", "ISSoundSequence : empty file path !"},
        {"<Tone", "no '>' ends the cue name"},
        {"<" + longName + ">", "cue name of 100 characters refused"},
        {std::string(100 - g_basePath.size(), 'f'), "sound path of 100 characters refused"},
    };
    for (const Case& c : cases) {
        ISSoundSequence* self = Self();
        self->m_File = c.file;
        const unsigned current = self->m_Current;
        testing::internal::CaptureStdout();
        Send(XM_SOUND_PLAY);
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_NE(std::string::npos, said.find(c.said)) << c.file << "\n" << said;
        EXPECT_EQ(std::string::npos, said.find("PlaySound:")) << c.file;
        EXPECT_TRUE(self->m_Queue.empty()) << c.file;
        EXPECT_EQ(current, self->m_Current) << c.file;
    }

    // At 99 characters the request is made; a cue the package does not have
    // leaves no current cue.
    Self()->m_File = "<" + std::string(99, 'c') + ">";
    Self()->m_Package = 3;
    testing::internal::CaptureStdout();
    Send(XM_SOUND_PLAY);
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("PlaySound: ccc"));
    EXPECT_EQ(0u, Self()->m_Current);

    // A sound type of -1 goes to the stage's play as it is, which refuses it
    // and reports the end, so a waiting request is scheduled.
    Configure("tone16m.wav", 1);
    Self()->m_SoundType = -1;
    testing::internal::CaptureStdout();
    Send(XM_SOUND_PLAY);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(0xFFFFFFFFu, Self()->m_Current);
}

TEST_F(ISSoundSequenceTest, ElementNumbersCountFromTenThousandAndDestroyStopsSilently)
{
    _XUIOBJ* other = Make();
    EXPECT_GE(Self()->m_Current, 10000u);
    EXPECT_EQ(Self()->m_Current + 1, Self()->m_SequenceNumber);
    EXPECT_EQ(Self()->m_SequenceNumber + 1, Self(other)->m_Current);
    EXPECT_EQ(Self(other)->m_SequenceNumber + 1, IStage::ISSoundSequence_GenerateSequenceID());
    EXPECT_EQ(-1, Self(other)->m_SoundType);

    Configure("<Hold>", 1);
    Send(XM_SOUND_PLAY);
    Send(XM_SOUND_PLAY);
    const unsigned hold = Self()->m_Current;
    ASSERT_EQ(1, ISSnd_IsSequencePlayingByInstId(hold));
    XuiDestroyObject(mSound);
    EXPECT_EQ(0, ISSnd_IsSequencePlayingByInstId(hold));
    for (int i = 0; i < 3; ++i)
        StageFrame();
    EXPECT_EQ(0, ISSnd_IsSequencePlaying(0xFFFFFFFFu));
}

// A sound that plays on under a newer request reports to the element; the
// element stops it when it goes, so no report reaches a destroyed object.
TEST_F(ISSoundSequenceTest, DestroyStopsTheSoundsThatPlayedOn)
{
    Configure("tone16m.wav", 0);
    Send(XM_SOUND_PLAY);
    const int first = int(Self()->m_Current);
    StageFrame();
    Send(XM_SOUND_PLAY);
    const int second = int(Self()->m_Current);
    ASSERT_TRUE(ISSnd_IsPlaying(first));
    ASSERT_TRUE(ISSnd_IsPlaying(second));
    EXPECT_EQ(2u, ISSnd_PayloadsInUse());
    XuiDestroyObject(mSound);
    EXPECT_FALSE(ISSnd_IsPlaying(first));
    EXPECT_FALSE(ISSnd_IsPlaying(second));
    EXPECT_EQ(0u, ISSnd_PayloadsInUse());
    for (int i = 0; i < 60; ++i)
        StageFrame();
}

// Sound handles and cue instance ids are two counters: a cue played by
// someone else under the number of the element's ended sound is not taken
// for the element's current request.
TEST_F(ISSoundSequenceTest, AnotherCueWithTheNumberOfTheEndedSoundHoldsNothing)
{
    Configure("tone16m.wav", 1);
    auto playCue = [] {
        unsigned id = 0;
        ISSnd_PlaySequence("Hold", 0, -1, 3, 0, nullptr, 0, nullptr, &id);
        return id;
    };
    auto playSound = [&] {
        Send(XM_SOUND_PLAY);
        return unsigned(Self()->m_Current);
    };
    // Bring both counters to the same number.
    unsigned cue = playCue(), sound = playSound();
    ISSnd_StopSequenceByInstId(cue, 0);
    ISSnd_Stop(int(sound), 0);
    for (int i = 0; i < 5000 && cue != sound; ++i) {
        if (cue < sound) {
            cue = playCue();
            ISSnd_StopSequenceByInstId(cue, 0);
        } else {
            sound = playSound();
            ISSnd_Stop(int(sound), 0);
        }
        // Stopped slots and channels come free at the next run.
        StageFrame(0);
    }
    ASSERT_EQ(cue, sound);

    // The element's sound ends; then a cue takes its number.
    const unsigned ended = playSound();
    for (int i = 0; i < 100 && ISSnd_IsPlaying(int(ended)); ++i)
        StageFrame();
    ASSERT_FALSE(ISSnd_IsPlaying(int(ended)));
    StageFrame();
    ASSERT_EQ(ended, playCue());

    // A new request starts at once, and a stop stops it, not the cue.
    const unsigned next = playSound();
    EXPECT_NE(ended, next);
    EXPECT_TRUE(ISSnd_IsPlaying(int(next)));
    EXPECT_TRUE(Self()->m_Queue.empty());
    Send(XM_SOUND_STOP);
    EXPECT_FALSE(ISSnd_IsPlaying(int(next)));
    EXPECT_EQ(1, ISSnd_IsSequencePlayingByInstId(ended));
}

}  // namespace

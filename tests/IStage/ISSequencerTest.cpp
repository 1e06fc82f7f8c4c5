/*
 * Plays cues through the ISSnd_ calls and checks what the sequencer reports and when. Cues are
 * loaded as XML into a package, a play call starts one in a free slot of GSequencer, and frame()
 * then advances time while the recorder turns state changes, events and stops into text lines.
 * Nodes that take no time run inside the play call itself, while ending a cue and freeing its slot
 * wait for the next run, so the expected lines depend on where the frame() calls stand. Tests that
 * read GSequencer[0] rely on the first play taking the first slot.
 */
#include "SequencerTestSupport.h"

namespace {

using IStage::GSequencer;
using IStage::ISSequencer;
using seqtest::countOf;
using seqtest::SequencerTest;

// Reports in order of arrival. Comparing whole vectors checks the order and also that nothing
// extra was reported.
typedef std::vector<std::string> Lines;

// The literal has its top bit set and is unsigned; the cast makes it a negative int, so it
// compares with the calls' results as a signed value.
const int kSequencerFail = static_cast<int>(0x80004005u);

// Loaded into package 0 for each test. "Hold" waits 5000 ms, longer than any test here runs it, so
// it occupies its slot until it is stopped. The signal after the sound in "Missing" and "TwoTones"
// shows whether the cue moved on past that sound.
const char kSequencerCues[] = R"(<Cues Old_Fmt="1">
  <Sequence Name="Signals">
    <SeqNode Type="Signal" Signal="1"/><SeqNode Type="Signal" Signal="2"/><SeqNode Type="Signal" Signal="3"/>
  </Sequence>
  <Sequence Name="ZeroWaitTone"><SeqNode Type="Wait" Wait="0"/><SeqNode Type="Audio" FilePath="tone16m.wav" Volume="100"/></Sequence>
  <Sequence Name="WaitThenTone"><SeqNode Type="Wait" Wait="1000"/><SeqNode Type="Audio" FilePath="tone16m.wav" Volume="100"/></Sequence>
  <Sequence Name="Tone"><SeqNode Type="Audio" FilePath="tone16m.wav" Volume="100"/></Sequence>
  <Sequence Name="TwoTones">
    <SeqNode Type="Audio" FilePath="tone16m.wav" Volume="100"/><SeqNode Type="Signal" Signal="5"/>
    <SeqNode Type="Audio" FilePath="tone8s.wav" Volume="100"/>
  </Sequence>
  <Sequence Name="Speech"><SeqNode Type="Audio" FilePath="tone.ogg" Volume="100"/></Sequence>
  <Sequence Name="Missing"><SeqNode Type="Audio" FilePath="nothing.wav"/><SeqNode Type="Signal" Signal="4"/></Sequence>
  <Sequence Name="Hold"><SeqNode Type="Wait" Wait="5000"/></Sequence>
  <Sequence Name="Empty"/>
</Cues>)";

class SequencerPlayTest : public SequencerTest {
protected:
    void SetUp() override
    {
        SequencerTest::SetUp();
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs without
        // its cues.
        ASSERT_EQ(0, loadCues(0, kSequencerCues));
    }
    // Frames until the slot's node sound has ended (at most 2 s).
    void untilSoundEnds(int slot)
    {
        // 125 frames of 16 ms are 2000 ms. The handle is checked before each frame, so the loop
        // stops without running a further one; callers rely on this to look at the moment between
        // a sound's end and the sequencer's next step.
        for (int i = 0; i < 125 && GSequencer[slot]->GetSoundHandle() != -1; ++i)
            frame();
        // Reports a timeout. A fatal assertion leaves only this helper, so the calling test still
        // goes on to its next line.
        ASSERT_EQ(-1, GSequencer[slot]->GetSoundHandle());
    }
    // A handle other than -1 is not enough: the sound system must still find the instance behind
    // it.
    static bool soundPlays(GESound::SFXInstID handle)
    {
        return handle != -1 && GESound::sndFindInstInfo(handle) != nullptr;
    }
};

TEST_F(SequencerPlayTest, SignalsOnlyCueReportsWithinThePlayAndEndsAtTheNextRun)
{
    ISSnd_BindSequenceStopEvent(recorder.stopDelegate());
    unsigned id = play("Signals");
    EXPECT_NE(0u, id);
    // Signal nodes take no time, so all three are reported before play returns. The slot
    // nevertheless counts as playing until the next run.
    EXPECT_EQ((Lines{"state 0>1 0", "event 8 1", "event 8 2", "event 8 3"}), recorder.lines);
    EXPECT_EQ(1, ISSnd_IsSequencePlayingByInstId(id));

    recorder.lines.clear();
    frame();
    // The stop delegate is called before the state change is reported. The 7 is the id that the
    // play helper gives a sequence by default.
    EXPECT_EQ((Lines{"stop 7", "state 1>0 0"}), recorder.lines);
    EXPECT_EQ(0, ISSnd_IsSequencePlayingByInstId(id));
}

TEST_F(SequencerPlayTest, ZeroWaitThenSoundStartsWithinThePlay)
{
    play("ZeroWaitTone");
    // No frame() has run yet: a wait of 0 is over at once, so the play call goes straight on to
    // the audio node.
    EXPECT_TRUE(soundPlays(GSequencer[0]->GetSoundHandle()));
}

TEST_F(SequencerPlayTest, WaitEndsAtTheFirstUpdateThatReachesIt)
{
    play("WaitThenTone");
    // 62 frames of 16 ms are 992 ms; the 63rd reaches 1008.
    for (int i = 1; i <= 62; ++i) {
        frame(16);
        ASSERT_EQ(-1, GSequencer[0]->GetSoundHandle()) << "frame " << i;
    }
    frame(16);
    EXPECT_TRUE(soundPlays(GSequencer[0]->GetSoundHandle()));
}

TEST_F(SequencerPlayTest, NaturalEndMovesOnAndAStopFromOutsideEndsTheCue)
{
    play("TwoTones");
    untilSoundEnds(0);
    // The sound's end is reported as event 1, but signal 5 is not there yet; the cue takes its
    // next node in the following run.
    EXPECT_EQ("event 1 0", recorder.lines.back());
    recorder.lines.clear();
    frame();
    EXPECT_EQ((Lines{"event 8 5"}), recorder.lines);
    EXPECT_TRUE(soundPlays(GSequencer[0]->GetSoundHandle()));
    // Stopping the cue and running one frame frees slot 0, so the second play lands there again
    // and GSequencer[0] below means the new instance.
    ISSnd_StopSequenceByInstId(GSequencer[0]->GetInstanceId(), 0);
    frame();

    recorder.lines.clear();
    unsigned id = play("TwoTones");
    // Ends the sound directly in the sound system instead of through the sequencer. Event 1
    // arrives at once, the change to state 0 only with the next run, and signal 5 never comes
    // because the cue ends instead of moving on.
    GESound::sndStopSound(GSequencer[0]->GetSoundHandle(), true);
    EXPECT_EQ((Lines{"state 0>1 0", "event 1 0"}), recorder.lines);
    frame();
    EXPECT_EQ((Lines{"state 0>1 0", "event 1 0", "state 1>0 0"}), recorder.lines);
    EXPECT_EQ(0, ISSnd_IsSequencePlayingByInstId(id));
    EXPECT_EQ(-1, GSequencer[0]->GetSoundHandle());
}

TEST_F(SequencerPlayTest, SoundThatCannotStartIsSkippedAtTheNextUpdate)
{
    testing::internal::CaptureStdout();
    unsigned id = play("Missing");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(0u, id);
    EXPECT_EQ(1, countOf(out, "Play sound failed nothing.wav."));
    // The play succeeds although its only sound failed. Signal 4 is not reached inside the call;
    // it takes the next run to step over the failed node.
    EXPECT_EQ((Lines{"state 0>1 0"}), recorder.lines);
    frame();
    EXPECT_EQ((Lines{"state 0>1 0", "event 8 4"}), recorder.lines);
}

TEST_F(SequencerPlayTest, EleventhPlayFindsNoSlot)
{
    for (int i = 0; i < ISSequencer::kSlotCount; ++i)
        ASSERT_NE(0u, play("Hold")) << i;
    testing::internal::CaptureStdout();
    // Preset to a value other than 0, so that the 0 checked below must have been written by the
    // failing call.
    unsigned id = 99;
    EXPECT_EQ(kSequencerFail, ISSnd_PlaySequence("Hold", 0, -1, 0, 0, nullptr, 0, nullptr, &id));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(0u, id);
    EXPECT_EQ(1, countOf(out, "ISSnd_PlaySequence: no vaild sequencer!"));
}

TEST_F(SequencerPlayTest, EndedSlotIsFreeOnlyAfterTheNextRun)
{
    // One less than the slot count, so the tone played next gets the last slot, whose index is
    // kSlotCount - 1.
    unsigned holds[ISSequencer::kSlotCount - 1];
    for (unsigned& id : holds)
        id = play("Hold");
    unsigned tone = play("Tone");
    untilSoundEnds(ISSequencer::kSlotCount - 1);
    // Its cue is done, but the slot reports it until the next run.
    EXPECT_EQ(1, ISSnd_IsSequencePlayingByInstId(tone));
    // This capture spans both refused plays, the one below and the one after the stop, which is
    // why the trace is counted twice at the end.
    testing::internal::CaptureStdout();
    EXPECT_EQ(0u, play("Hold"));
    frame();
    EXPECT_NE(0u, play("Hold"));

    // A stopped slot stays in the run's list until the next run as well.
    ISSnd_StopSequenceByInstId(holds[0], 1);
    EXPECT_EQ(0u, play("Hold"));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(2, countOf(out, "no vaild sequencer!"));
    frame();
    EXPECT_NE(0u, play("Hold"));
}

TEST_F(SequencerPlayTest, NotifyZeroReportsNothingButTheStop)
{
    ISSnd_BindSequenceStopEvent(recorder.stopDelegate());
    // The fifth argument turns the state and event reports off and the last is the sequence's id.
    // The stop delegate is bound globally and still reports 21.
    unsigned id = play("Signals", 0, 0, -1, 0, 21);
    EXPECT_NE(0u, id);
    EXPECT_TRUE(recorder.lines.empty());
    frame();
    EXPECT_EQ((Lines{"stop 21"}), recorder.lines);

    recorder.lines.clear();
    id = play("Hold", 0, 0, -1, 0, 22);
    ISSnd_StopSequenceByInstId(id, 0);
    EXPECT_EQ((Lines{"stop 22"}), recorder.lines);
}

TEST_F(SequencerPlayTest, StopAllLeavesSequencesWhoseCallerTookTheId)
{
    struct Case {
        unsigned long flags;
        bool askId;
        bool survives;
    };
    // A sequence outlives the stop only when its caller asked for the id and did not set
    // kFlagKeepManaged. The third case passes no id pointer and is stopped without the flag.
    const Case cases[] = {{0, true, true}, {ISSequencer::kFlagKeepManaged, true, false}, {0, false, false}};
    for (const Case& c : cases) {
        unsigned id = 0;
        ASSERT_EQ(0, ISSnd_PlaySequence("Hold", 5, -1, 0, c.flags, nullptr, 0, nullptr, c.askId ? &id : nullptr));
        EXPECT_EQ(1, ISSnd_IsSequencePlaying(5));
        ISSnd_StopAllSequencer();
        EXPECT_EQ(c.survives ? 1 : 0, ISSnd_IsSequencePlaying(5)) << c.flags << " " << c.askId;
        // Ends the surviving case too, so the next case does not find id 5 still playing; the
        // frame after it frees the slot.
        ISSnd_StopSequence(0, 5, 0);
        EXPECT_EQ(0, ISSnd_IsSequencePlaying(5));
        frame();
    }
}

TEST_F(SequencerPlayTest, StopAllOfATypeStopsOnlyThatType)
{
    // The play helper takes the id, and the test above shows that ISSnd_StopAllSequencer spares
    // such sequences unless this flag is set.
    const unsigned long managed = ISSequencer::kFlagKeepManaged;
    unsigned music = play("Hold", 0, managed, ISSequencer::eST_Music, 1, 1);
    unsigned speech = play("Hold", 0, managed, ISSequencer::eST_Speech, 1, 2);
    ISSnd_StopAllMusicSequencer();
    EXPECT_EQ(0, ISSnd_IsSequencePlaying(1));
    EXPECT_EQ(1, ISSnd_IsSequencePlaying(2));
    ISSnd_StopAllSpeechSequencer();
    EXPECT_EQ(0, ISSnd_IsSequencePlayingByInstId(speech));
    EXPECT_EQ(0, ISSnd_IsSequencePlayingByInstId(music));
}

TEST_F(SequencerPlayTest, ExclusiveCueMutesOtherSoundsUntilItEnds)
{
    GESound::PlayParams params;
    // Played straight through the sound system, so it needs the full path, unlike the cues' bare
    // file names.
    const std::string other = seqtest::toneFolder() + "tone8s.wav";
    GESound::SFXInstID before = GESound::sndPlayByFileName(other.c_str(), &params, nullptr, 0, 0, 0, 0, -1, nullptr);
    ASSERT_NE(-1, before);

    unsigned id = play("Tone", 0, ISSequencer::kFlagExclusive);
    EXPECT_TRUE(soundPlays(GSequencer[0]->GetSoundHandle()));
    EXPECT_EQ(nullptr, GESound::sndFindInstInfo(before));   // stopped by the cue
    EXPECT_EQ(-1, GESound::sndPlayByFileName(other.c_str(), &params, nullptr, 0, 0, 0, 0, -1, nullptr));
    untilSoundEnds(0);
    // The cue's own sound is over, but the cue ends only at the next run, so other sounds are
    // still refused here.
    EXPECT_EQ(-1, GESound::sndPlayByFileName(other.c_str(), &params, nullptr, 0, 0, 0, 0, -1, nullptr));
    frame();
    EXPECT_EQ(0, ISSnd_IsSequencePlayingByInstId(id));
    GESound::SFXInstID after = GESound::sndPlayByFileName(other.c_str(), &params, nullptr, 0, 0, 0, 0, -1, nullptr);
    EXPECT_NE(-1, after);
    GESound::sndStopSound(after, false);

    // A stop lifts the mute as well.
    id = play("ZeroWaitTone", 0, ISSequencer::kFlagExclusive);
    EXPECT_EQ(-1, GESound::sndPlayByFileName(other.c_str(), &params, nullptr, 0, 0, 0, 0, -1, nullptr));
    ISSnd_StopSequenceByInstId(id, 1);
    EXPECT_NE(-1, GESound::sndPlayByFileName(other.c_str(), &params, nullptr, 0, 0, 0, 0, -1, nullptr));
}

TEST_F(SequencerPlayTest, AutomaticTypeFollowsTheExtension)
{
    play("Speech");
    EXPECT_EQ(ISSequencer::eST_Speech, GSequencer[0]->GetPlayType());
    EXPECT_TRUE(GESound::sndIsPlayingSpeech());
    EXPECT_EQ(GSequencer[0]->GetSoundHandle(), GESound::sndGetSpeechHandle());

    // The speech cue still holds slot 0, so this one is in slot 1 and the next in slot 2.
    play("Tone");
    EXPECT_EQ(ISSequencer::eST_Normal, GSequencer[1]->GetPlayType());
    EXPECT_NE(GSequencer[1]->GetSoundHandle(), GESound::sndGetSpeechHandle());

    // An explicit type wins over the extension: the same .wav that was normal above now becomes
    // the current speech.
    play("Tone", 0, 0, ISSequencer::eST_Speech);
    EXPECT_EQ(ISSequencer::eST_Speech, GSequencer[2]->GetPlayType());
    EXPECT_EQ(GSequencer[2]->GetSoundHandle(), GESound::sndGetSpeechHandle());

    struct Case {
        const char* file;
        int type;
    };
    // Only the last extension counts, in any letter case: "f.ogg.wav" is normal, and "g.oggx" is
    // no match. A null name gives 0.
    const Case cases[] = {{"a.ogg", 2}, {"b.OGG", 2}, {"c.Ogg", 2}, {"d.wav", 0},
                          {"e", 0},     {"f.ogg.wav", 0}, {"g.oggx", 0}, {nullptr, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(c.type, ISSequencer::CheckSoundType(c.file)) << (c.file ? c.file : "null");
}

TEST_F(SequencerPlayTest, PauseAndResumeKeepTheSequenceCountedAsPlaying)
{
    unsigned id = play("Tone");
    recorder.lines.clear();
    // Pause and Resume return 1 when they change the state and 0 when there is nothing to do; the
    // refused calls add no lines to the list checked below.
    EXPECT_EQ(1, GSequencer[0]->Pause(1));
    EXPECT_EQ(0, GSequencer[0]->Pause(1));
    // 0xFFFFFFFF asks whether any sequence is playing, whatever its id.
    EXPECT_EQ(1, ISSnd_IsSequencePlaying(0xFFFFFFFFu));
    EXPECT_EQ(1, ISSnd_IsSequencePlayingByInstId(id));
    // A paused sequence counts no time.
    for (int i = 0; i < 60; ++i)
        frame();
    EXPECT_TRUE(soundPlays(GSequencer[0]->GetSoundHandle()));
    EXPECT_EQ(1, GSequencer[0]->Resume(1));
    EXPECT_EQ(0, GSequencer[0]->Resume(1));
    EXPECT_EQ((Lines{"state 1>2 0", "event 2 0", "state 2>1 0", "event 3 0"}), recorder.lines);
    untilSoundEnds(0);
    frame();
    EXPECT_EQ(0, ISSnd_IsSequencePlaying(0xFFFFFFFFu));
}

TEST_F(SequencerPlayTest, PlayFailures)
{
    struct Case {
        const char* name;
        int package;
        const char* trace;
    };
    const Case cases[] = {
        {"Nope", 0, "Can't find SoundCue Nope."},
        {"Empty", 0, "Empty SoundCue Empty."},
        {"Hold", 3, "Can't find SoundCue Hold."},   // a package without cues
        {"Hold", 9, "Can't find SoundCue Hold."},   // no such package
        {nullptr, 0, "Can't find SoundCue"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        // Starts at 5 so that the 0 checked below proves the failed call cleared it.
        unsigned id = 5;
        EXPECT_EQ(kSequencerFail, ISSnd_PlaySequence(c.name, 0, -1, c.package, 0, nullptr, 1, nullptr, &id));
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(0u, id);
        EXPECT_EQ(1, countOf(out, c.trace)) << out;
        EXPECT_EQ(1, countOf(out, "ISSnd_PlaySequence: Play sequence")) << out;
    }
    EXPECT_EQ(kSequencerFail, ISSnd_PlaySequenceEx(nullptr, nullptr, nullptr));
}

TEST_F(SequencerPlayTest, NodePoolIsSharedAndComesBackWhole)
{
    std::string xml = "<Cues Old_Fmt=\"1\"><Sequence Name=\"Big\">";
    for (int i = 0; i < 100; ++i)
        xml += "<SeqNode Type=\"Wait\" Wait=\"5000\"/>";
    xml += "</Sequence></Cues>";
    ASSERT_EQ(0, loadCues(1, xml, "big.xml"));

    testing::internal::CaptureStdout();
    EXPECT_NE(0u, play("Big", 1));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(0, countOf(out, "Not enough memory pool unit here."));
    testing::internal::CaptureStdout();
    EXPECT_NE(0u, play("Big", 1));   // 60 of its 100 nodes
    // The first play took 100 nodes and the second the 60 that were left, so this one gets none
    // and fails. Both short plays trace the pool message, but only this one also traces the empty
    // instance.
    EXPECT_EQ(0u, play("Big", 1));
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(2, countOf(out, "Not enough memory pool unit here."));
    EXPECT_EQ(1, countOf(out, "Empty SoundCueInstance here. Not enough memory pool unit?"));

    ISSnd_StopSequence(0, 7, 1);
    frame();
    testing::internal::CaptureStdout();
    // A play of all 100 nodes without the pool trace shows that the stopped instances' nodes are
    // available again.
    EXPECT_NE(0u, play("Big", 1));
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(0, countOf(out, "Not enough memory pool unit here."));
}

TEST_F(SequencerPlayTest, UnloadStopsThePackagesCuesSilently)
{
    unsigned onOther = play("Hold", 0);
    ASSERT_EQ(0, loadCues(4, R"(<SoundCues><SoundCue SoundCueName="Four"><SoundNode WaitTime="3000"/></SoundCue></SoundCues>)",
                          "four.xml"));
    unsigned id = play("Four", 4);
    recorder.lines.clear();
    EXPECT_EQ(0, ISSnd_UnloadSequencerPackage(4));
    // The play had reports turned on, yet the unload stops it without a state change or an event.
    EXPECT_TRUE(recorder.lines.empty());
    EXPECT_EQ(0, ISSnd_IsSequencePlayingByInstId(id));
    EXPECT_EQ(1, ISSnd_IsSequencePlayingByInstId(onOther));
    testing::internal::CaptureStdout();
    EXPECT_EQ(0u, play("Four", 4));
    testing::internal::GetCapturedStdout();
}

TEST_F(SequencerPlayTest, NodeTypesOnlyACacheCanHoldAreSkipped)
{
    // The XML loaded below holds no cues, so "Odd" can only come from this cache. Its nodes are
    // pairs of type and value: types 9 and 77 are passed over within the play, and {4, 5} reports
    // signal 5.
    seqtest::writeBytes(dir + "/odd.cub", seqtest::makeCub(3, 2, "A/", {{"Odd", "", 1, {{9, 0}, {77, 0}, {4, 5}}}}));
    ASSERT_EQ(0, loadCues(2, "<unused/>", "odd.xml"));
    play("Odd", 2);
    EXPECT_EQ((Lines{"state 0>1 0", "event 8 5"}), recorder.lines);
}

TEST_F(SequencerPlayTest, StopDelegateIsSharedByAllSlots)
{
    ISSeqStopDelegate out;
    ISSnd_GetSequenceStopEvent(out);
    EXPECT_TRUE(out.empty());
    ISSnd_BindSequenceStopEvent(recorder.stopDelegate());
    ISSnd_GetSequenceStopEvent(out);
    EXPECT_TRUE(out == recorder.stopDelegate());
    play("Hold", 0, 0, -1, 1, 1);
    play("Hold", 0, 0, -1, 1, 2);
    // The last argument of 0 keeps the state change and event quiet, but the stop delegate is
    // still called. Stopping 2 before 1 shows that the reports follow the stops, not the slots.
    ISSnd_StopSequence(0, 2, 0);
    ISSnd_StopSequence(0, 1, 0);
    EXPECT_EQ((Lines{"state 0>1 0", "state 0>1 0", "stop 2", "stop 1"}), recorder.lines);

    ISSnd_ClearSequenceStopEvent();
    ISSnd_GetSequenceStopEvent(out);
    EXPECT_TRUE(out.empty());
    recorder.lines.clear();
    unsigned id = play("Hold", 0, 0, -1, 1, 3);
    // With the instance's callbacks gone, even a stop that asks for reports adds nothing; the one
    // line left is from the play.
    ISSnd_ClearSequenceCallback(id);
    ISSnd_StopSequenceByInstId(id, 1);
    EXPECT_EQ((Lines{"state 0>1 0"}), recorder.lines);
}

// The target object receives the same reports as the delegates.
TEST_F(SequencerPlayTest, TargetReceivesStateAndEventMessages)
{
    seqtest::ProbeTarget target;
    unsigned id = 0;
    // Passes a target handle and no delegates, so the received lines come from messages alone.
    ASSERT_EQ(0, ISSnd_PlaySequence("Signals", 44, -1, 0, 0, target.handle, 1, nullptr, &id));
    ISSnd_StopSequenceByInstId(id, 1);
    const std::string size = std::to_string(sizeof(ISSequencerStateChanged));
    // The last number of the state line is 1 for this stop, where a cue that ends by itself gives
    // 0. The size checks the payload against the struct.
    EXPECT_EQ((Lines{"state 44 0>1 0 size " + size, "event 8 1", "event 8 2", "event 8 3",
                     "state 44 1>0 1 size " + size, "event 1 0"}),
              target.received());
}

} // namespace

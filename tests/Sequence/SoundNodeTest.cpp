// The cue nodes on a running sequencer and the virtual clock: which outputs
// each tick propagates for passes, stops and missing cues, the markers of the
// lip-sync node, and the kid-voice node with and without its recording.
#include "Sequence/Action/SeqAct_Sound.h"

#include "IStage/SequencerTestSupport.h"
#include "SequenceTestNodes.h"

#include "GEBase/File.h"
#include "Tomora/QzEngine.h"

#include <filesystem>
#include <string>
#include <vector>

using namespace seqtest;

namespace {

using IStage::ISSequencer;

const char kCues[] = R"(<Cues Old_Fmt="1">
  <Sequence Name="Short"><SeqNode Type="Wait" Wait="100"/></Sequence>
  <Sequence Name="Markers">
    <SeqNode Type="Signal" Signal="0"/><SeqNode Type="Wait" Wait="50"/><SeqNode Type="Signal" Signal="1"/>
    <SeqNode Type="Wait" Wait="50"/><SeqNode Type="Signal" Signal="2"/>
  </Sequence>
</Cues>)";

// One tick's propagated outputs of P, e.g. "02", with the tick's number.
struct Fired {
    int tick;
    std::string outputs;
};

class CueNode : public GraphTest {
public:
    void SetUp() override
    {
        GraphTest::SetUp();
        startSound();
        for (ISSequencer::MapNameToCue*& package : ISSequencer::s_NameToSoundCue)
            package = new ISSequencer::MapNameToCue();
        ISSnd_BindSequenceStopEvent(ISSeqStopDelegate());
        const std::string dir = freshTestFolder("SoundNodes");
        writeText(dir + "/cues.xml", kCues);
        ASSERT_EQ(0, ISSequencer::Load(toneFolder(), dir + "/cues.xml", 0, *ISSequencer::s_NameToSoundCue[0]));
    }
    void TearDown() override
    {
        GraphTest::TearDown();
        stopSequencerAndSound();
    }

    // E and F fire P's inputs 0 and 1; P's output i reaches the counter Oi.
    void build(const char* type, const std::string& props, int outputCount)
    {
        std::string outs = "<OutStubs>", counters;
        for (int i = 0; i < outputCount; ++i) {
            const std::string id = std::to_string(10 + i);
            outs += "<StubData Index=\"" + std::to_string(i) + "\" Name=\"Out\"><Link Node=\"" + id +
                    "\" Index=\"0\"/></StubData>";
            counters += node("SeqTest_Counter", id.c_str(), "O" + std::to_string(i));
        }
        outs += "</OutStubs>";
        const std::string p = "<Node Type=\"" + std::string(type) +
                              "\" ID=\"1\"><Properties><Property Name=\"Name\" Value=\"P\"/>" + props + "</Properties>" +
                              in(2) + outs + "</Node>";
        EXPECT_EQ("", load("<Event>" + node("SequenceEvent", "0", "E", out({"1:0"})) +
                           node("SequenceEvent", "2", "F", out({"1:1"})) + p + counters + "</Event>"));
        graph.Reset();
        for (int i = 0; i < outputCount; ++i)
            counters_.push_back(get<Counter>("O" + std::to_string(i)));
        seen_.assign(counters_.size(), 0);
    }

    static std::string prop(const char* name, const std::string& value)
    {
        return std::string("<Property Name=\"") + name + "\" Value=\"" + value + "\"/>";
    }

    // One frame: the sequencer, the sound system, then the graph.
    void frame()
    {
        Quorvel::Selk::Host::AdvanceClock(16000);
        ISSnd_RunSequencer(16);
        GESound::sndUpdate(16.0f);
        graph.TickSequence(16.0f);
        ++tick_;
        std::string outputs;
        for (size_t i = 0; i < counters_.size(); ++i) {
            if (counters_[i]->impulses.size() != seen_[i])
                outputs += std::to_string(i);
            seen_[i] = counters_[i]->impulses.size();
        }
        if (!outputs.empty())
            fired.push_back({tick_, outputs});
    }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            frame();
    }
    std::vector<std::string> outputs() const
    {
        std::vector<std::string> list;
        for (const Fired& f : fired)
            list.push_back(f.outputs);
        return list;
    }
    void fire(const char* event) { get<SequenceEvent>(event)->OnReceive(); }

    std::vector<Fired> fired;
    soundtest::SoundLogWatch log;
    Quorvel::Selk::CAudioMPI audio;

private:
    std::vector<Counter*> counters_;
    std::vector<size_t> seen_;
    int tick_ = 0;
};

TEST_F(CueNode, PassesReportStartAndEndAndTheNodeEndsOnceMore)
{
    build("SeqAct_PlayAudioSequence", prop("AudioSeqName", "Short"), 3);
    fire("E");
    frames(30);
    // Started in the tick after the impulse; the end, then the finish in the
    // next tick.
    ASSERT_EQ((std::vector<std::string>{"1", "0", "0"}), outputs());
    EXPECT_EQ(2, fired[0].tick);
    EXPECT_EQ(fired[1].tick + 1, fired[2].tick);
    EXPECT_FALSE(graph.IsRunning());
}

TEST_F(CueNode, TwoPassesRunBackToBack)
{
    build("SeqAct_PlayAudioSequence", prop("AudioSeqName", "Short") + prop("LoopCount", "2"), 3);
    fire("E");
    frames(40);
    // The first end and the second start fall in one tick.
    EXPECT_EQ((std::vector<std::string>{"1", "01", "0", "0"}), outputs());
}

TEST_F(CueNode, NoPassStillStartsTheCueAndStopsItInTheFirstUpdate)
{
    build("SeqAct_PlayAudioSequence", prop("AudioSeqName", "Short") + prop("LoopCount", "0"), 3);
    fire("E");
    frames(10);
    EXPECT_EQ((std::vector<std::string>{"012"}), outputs());
    EXPECT_EQ(0, ISSnd_IsSequencePlaying(0xFFFFFFFFu));
}

TEST_F(CueNode, InputOneStopsTheCueAndTheNodeEndsAtItsNextUpdate)
{
    build("SeqAct_PlayAudioSequence", prop("AudioSeqName", "Short"), 3);
    fire("E");
    frames(2);
    fire("F");
    frames(10);
    // The stop, marked at the end of the impulse's tick, goes out with the
    // finish in the next one.
    EXPECT_EQ((std::vector<std::string>{"1", "02"}), outputs());
    EXPECT_EQ(0, ISSnd_IsSequencePlaying(0xFFFFFFFFu));
}

TEST_F(CueNode, MissingCueEndsAtTheFirstUpdate)
{
    build("SeqAct_PlayAudioSequence", prop("AudioSeqName", "Nothing"), 3);
    fire("E");
    frames(5);
    EXPECT_EQ((std::vector<std::string>{"0"}), outputs());
    EXPECT_FALSE(graph.IsRunning());
}

TEST_F(CueNode, LipSyncFiresMarkersAndEndsWithoutTheExtraEnd)
{
    build("SeqAct_LipSyncAudio", prop("SequenceName", "Markers"), 6);
    fire("E");
    frames(20);
    // Marker 0 comes within the start; 1 and 2 follow the waits; the end is
    // reported once.
    EXPECT_EQ((std::vector<std::string>{"13", "4", "5", "0"}), outputs());
    EXPECT_FALSE(graph.IsRunning());

    fired.clear();
    get<SeqAct_LipSyncAudio>("P")->LoopCount = 0;
    fire("E");
    frames(5);
    EXPECT_TRUE(fired.empty());
    EXPECT_FALSE(graph.IsRunning());
}

TEST(LipSyncMarkers, MarkersCountInRoundsOfFour)
{
    ReflectionReady classes;   // nodes are reflected objects
    const struct {
        int start;
        std::vector<int> markers;
        std::vector<int> outputs;
    } cases[] = {
        {0, {0, 1, 2, 3, 0, 1}, {3, 4, 5, 6, 7, 8}},
        {0, {0, 2}, {3, 5}},
        {3, {1}, {8}},
        {0, {1, 3}, {4, 6}},        // skipped markers skip their outputs
        {0, {1, 1}, {4, 8}},        // a repeated marker starts the next round
        {0, {0, 1, 2, 3, 0}, {3, 4, 5, 6, 7}},
        {9, {0}, {}},               // beyond the node's outputs: nothing
    };
    for (const auto& c : cases) {
        SeqAct_LipSyncAudio node;
        node.mOutputStubs.resize(9);
        node.mMarkerPosition = c.start;
        std::vector<int> outputs;
        for (int marker : c.markers) {
            node.EventCallback(ISSequencerEvent{8, marker, nullptr, nullptr});
            for (unsigned i = 0; i < node.mOutputStubs.size(); ++i)
                if (node.mOutputStubs[i].bImpulsed)
                    outputs.push_back(int(i));
            node.ResetAllStubs();
        }
        EXPECT_EQ(c.outputs, outputs) << "start " << c.start;
    }
    // Other kinds of events are not markers.
    SeqAct_LipSyncAudio node;
    node.mOutputStubs.resize(9);
    node.EventCallback(ISSequencerEvent{0, 2, "a", "0"});
    EXPECT_EQ(0, node.mMarkerPosition);
}

TEST_F(CueNode, KidVoicePlaysTheRecordingAndReportsAMissingOne)
{
    namespace fs = std::filesystem;
    const fs::path recording = Tomora::QzEngine::instance().getCurrentKidVoiceFullPath();
    fs::remove(recording);
    build("SeqAct_PlayKidVoice", "", 2);
    testing::internal::CaptureStdout();
    fire("E");
    frames(3);
    const std::string traced = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, traced.find("SeqAct_PlayKidVoice: File do not exist!!" + recording.string()))
        << traced;
    EXPECT_EQ((std::vector<std::string>{"01"}), outputs());

    // tone16m.wav lasts 300 ms: output 1 fires once it has ended.
    fs::create_directories(recording.parent_path());
    fs::copy_file(toneFolder() + "tone16m.wav", recording, fs::copy_options::overwrite_existing);
    fired.clear();
    fire("E");
    frames(5);
    EXPECT_TRUE(fired.empty());
    EXPECT_TRUE(graph.IsRunning());
    frames(60);
    EXPECT_EQ((std::vector<std::string>{"1"}), outputs());
    fs::remove(recording);
}

}  // namespace

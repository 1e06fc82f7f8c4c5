// Shared by the sound-cue tests: cue files and "cub" caches written into a
// fresh folder, a recorder of what a sequence reports, and a sequencer over
// the sound system on the virtual clock with the sound tests' tones.
#pragma once
#include "GEBase/BinaryAccess.h"
#include "GEBase/TestFiles.h"
#include "GESound/SoundTestSupport.h"
#include "IStage/ISMessageIds.h"
#include "IStage/ISSndSequencer.h"
#include "IStage/ISStageContext.h"
#include "IStage/IStageModule.h"
#include "MessageProbe.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace seqtest {

using IStage::ISSequencer;

inline void writeText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A cache as the cue tools write it.
struct CubNode {
    CubNode(uint32_t t, int v, std::string f = "", std::string h = "", std::string s = "")
        : type(t), value(v), file(f), highlight(h), subId(s)
    {
    }
    uint32_t type;
    int value;
    std::string file, highlight, subId;
};
struct CubCue {
    std::string name, sequenceName;
    int id;
    std::vector<CubNode> nodes;
};

inline std::vector<uint8_t> makeCub(int version, int packageIndex, const std::string& audioFolder,
                                    const std::vector<CubCue>& cues, int cueCount = -1)
{
    BinaryAccess::DataWriter<> out;
    out << version << packageIndex << 1111 << 2222 << std::string("cues.xml") << audioFolder;
    out << (cueCount < 0 ? int(cues.size()) : cueCount);
    for (const CubCue& cue : cues) {
        out << cue.name << cue.sequenceName << cue.id << int(cue.nodes.size());
        for (const CubNode& node : cue.nodes) {
            out << node.type;
            if (node.type == 1)
                out << node.value << node.file;
            else if (node.type == 2 || node.type == 4)
                out << node.value;
            else if (node.type == 3)
                out << node.highlight << node.subId << node.value << node.file;
        }
    }
    std::vector<uint8_t> bytes = out.getBuffer();
    bytes.resize(out.getPosition());
    return bytes;
}

// "type:value" per node, the file appended to sounds ("1:80:a.wav").
inline std::vector<std::string> describe(const ISSequencer::SoundCue* cue)
{
    std::vector<std::string> out;
    if (!cue)
        return out;
    for (const ISSequencer::SeqNode* node : cue->nodes) {
        std::string text = std::to_string(node->type) + ":" + std::to_string(node->value);
        if (!node->file.isEmpty())
            text += std::string(":") + node->file.c_str();
        if (!node->highlight.empty() || !node->subId.empty())
            text += ":" + node->highlight + ":" + node->subId;
        out.push_back(text);
    }
    return out;
}

inline int countOf(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// What a sequence told its delegates, one line each: "state old>new value",
// "event kind value [highlight subId]", "stop user".
struct Recorder {
    void OnState(const ISSequencerStateChanged& c)
    {
        lines.push_back("state " + std::to_string(c.oldState) + ">" + std::to_string(c.newState) + " " +
                        std::to_string(c.value));
    }
    void OnEvent(const ISSequencerEvent& e)
    {
        std::string line = "event " + std::to_string(e.event) + " " + std::to_string(e.value);
        if (e.highlight || e.subId)
            line += std::string(" ") + (e.highlight ? e.highlight : "-") + " " + (e.subId ? e.subId : "-");
        lines.push_back(line);
    }
    long OnStop(unsigned userValue)
    {
        lines.push_back("stop " + std::to_string(userValue));
        return 0;
    }
    ISSndSeqNotifyDelegates delegates()
    {
        ISSndSeqNotifyDelegates d;
        d.stateDelegate.bind(this, &Recorder::OnState);
        d.eventDelegate.bind(this, &Recorder::OnEvent);
        return d;
    }
    ISSeqStopDelegate stopDelegate() { return ISSeqStopDelegate(this, &Recorder::OnStop); }

    std::vector<std::string> lines;
};

// A UI object that records the sequencer's messages: "state user old>new
// value size n" and "event kind value".
class ProbeTarget : public stagetest::MessageProbe {
public:
    ProbeTarget() : MessageProbe("SeqTarget", &record) {}

private:
    static void record(_XUIOBJ*, XUIMessage* m)
    {
        if (m->dwMessage == XM_IS_SEQUENCER_STATE_CHANGED) {
            auto* c = static_cast<ISSequencerStateChanged*>(m->pvData);
            received().push_back("state " + std::to_string(c->userValue) + " " + std::to_string(c->oldState) + ">" +
                                 std::to_string(c->newState) + " " + std::to_string(c->value) + " size " +
                                 std::to_string(m->cbData));
        } else if (m->dwMessage == XM_IS_SEQUENCER_EVENT) {
            auto* e = static_cast<ISSequencerEvent*>(m->pvData);
            received().push_back("event " + std::to_string(e->event) + " " + std::to_string(e->value));
        }
    }
};

// One frame of a running stage's UI, its sequencer and the sound system.
inline void stageFrame(int ms)
{
    IStage::g_pIStageContext->m_pModule->RunFrame(ms);
    ISSnd_RunSequencer(ms);
    GESound::sndUpdate(float(ms));
}

inline std::string toneFolder() { return std::string(SB_SOURCE_DIR) + "/tests/GESound/Data/"; }

// The sound system on the virtual clock, started and stopped as a test needs
// it; the stop leaves no current sound behind for the next test.
inline void startSound()
{
    Quorvel::Selk::Host::UseVirtualClock(true);
    GESound::sndMute(false);
    ASSERT_EQ(GESound::SND_OK, GESound::sndInit());
}

inline void stopSequencerAndSound()
{
    ISSnd_DestroySequencer();
    GESound::sndMute(false);
    GESound::sndStopAll(false, nullptr);
    GESound::sndUpdate(0.0f);
    GESound::sndIsCurrentMusicFinished();
    GESound::sndIsCurrentAmbientFinished();
    GESound::sndUnInit();
}

// The sound system with the six package records and the ten slots, for a
// running stage's test; loadTonePackage then loads a cue file as a package
// whose sounds are the tones.
inline void startSequencer()
{
    startSound();
    for (ISSequencer::MapNameToCue*& package : ISSequencer::s_NameToSoundCue)
        package = new ISSequencer::MapNameToCue();
    ISSnd_BindSequenceStopEvent(ISSeqStopDelegate());
}
inline int loadTonePackage(int index, const std::string& cueFile)
{
    return ISSequencer::Load(toneFolder(), cueFile, index, *ISSequencer::s_NameToSoundCue[index]);
}

// The six package records and the ten slots over a running sound system;
// cue files go into a fresh folder.
class SequencerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        startSound();
        dir = freshTestFolder("Sequencer");
        for (ISSequencer::MapNameToCue*& package : ISSequencer::s_NameToSoundCue)
            package = new ISSequencer::MapNameToCue();
        ISSnd_BindSequenceStopEvent(ISSeqStopDelegate());   // creates the slots
    }
    void TearDown() override { stopSequencerAndSound(); }

    // Writes a cue file and loads it as a package, its sounds from the tones.
    int loadCues(int index, const std::string& xml, const std::string& name = "cues.xml")
    {
        const std::string path = dir + "/" + name;
        writeText(path, xml);
        return ISSequencer::Load(toneFolder(), path, index, *ISSequencer::s_NameToSoundCue[index]);
    }
    ISSequencer::MapNameToCue& package(int index) { return *ISSequencer::s_NameToSoundCue[index]; }

    // One frame as the stage runs it: the sequencer, then the sound system.
    static void frame(int ms = 16)
    {
        Quorvel::Selk::Host::AdvanceClock(uint64_t(ms) * 1000);
        ISSnd_RunSequencer(ms);
        GESound::sndUpdate(float(ms));
    }

    // A play with the recorder's delegates; the instance id, 0 on failure.
    unsigned play(const char* name, int package = 0, unsigned long flags = 0, int type = -1, int notify = 1,
                  unsigned userValue = 7)
    {
        ISSndSeqNotifyDelegates d = recorder.delegates();
        unsigned id = 0;
        ISSnd_PlaySequence(name, userValue, type, package, flags, nullptr, notify, &d, &id);
        return id;
    }

    soundtest::SoundLogWatch log;
    Quorvel::Selk::CAudioMPI audio;
    Recorder recorder;
    std::string dir;
};

}  // namespace seqtest

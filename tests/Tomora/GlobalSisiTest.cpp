// The SISI player: which letters one sequencer event names, and a word
// sounded out from a package-3 cue on the virtual clock, stopped with a null
// word.
#include "Tomora/GlobalSisi.h"

#include "IStage/SequencerTestSupport.h"
#include "IStage/StoryTextTestSupport.h"
#include "TomoraTestSupport.h"

#include "IStage/ISObjectCast.h"

#include <string>
#include <vector>

namespace {

using IStage::ISActiveText;
using IStage::ISSequencer;

TEST(GlobalSisiData, LettersAndSubIdGivePositions)
{
    // Each row states the whole result for one pair. A single digit with more letters counts up
    // from that digit, so "at" with "5" gives 5 and 6, and null or empty input must leave the
    // vector empty.
    const struct {
        const char* letters;
        const char* subId;
        std::vector<int> positions;
    } cases[] = {
        {"cat", "012", {0, 1, 2}},   // one digit per letter
        {"at", "5", {5, 6}},         // a run from the first digit
        {"c", "12", {}},             // more digits than letters: nothing
        {"ab", "0,1", {0, 1}},       // commas are not counted
        {"ab", "", {}},              // no sub-id is no SISI data
        {"", "0", {}},
        {"ab", ",", {}},
        {nullptr, "0", {}},
        {"a", nullptr, {}},
    };
    for (const auto& c : cases) {
        // A fresh vector for each row, because the call appends and would otherwise carry over the
        // positions of the row before.
        std::vector<int> positions;
        Tomora::GlobalSisi::getHighLightData(c.letters, c.subId, positions);
        EXPECT_EQ(c.positions, positions) << (c.letters ? c.letters : "null") << " / " << (c.subId ? c.subId : "null");
    }
    // Positions are appended to what the caller holds.
    std::vector<int> positions = {9};
    Tomora::GlobalSisi::getHighLightData("ab", "34", positions);
    EXPECT_EQ((std::vector<int>{9, 3, 4}), positions);
}

// The player finds a cue by "SISI_" followed by the word's text. In "SISI_cat" the sub-id "1" for
// the two letters "at" stands for positions 1 and 2; in "SISI_ox" the sub-id "7" gives 7 and 8,
// past the end of the word on purpose.
const char kSisiCues[] = R"(<Cues SiSiData="1">
  <Sequence Name="SISI_cat" Text="cat">
    <Sound FilePath="tone16m.wav" Volume="100" Highlight="c" SubId="0"/>
    <Sound FilePath="tone16m.wav" Volume="100" Highlight="at" SubId="1"/>
  </Sequence>
  <Sequence Name="SISI_ox" Text="ox">
    <Sound FilePath="tone16m.wav" Volume="100" Highlight="ox" SubId="7"/>
  </Sequence>
</Cues>)";

std::vector<std::string>& exitLog()
{
    static std::vector<std::string> log;
    return log;
}

// What the exit callback sees of the player's word: the highlight must be
// gone by then.
ISActiveText* gWatchedWord = nullptr;
// onExit reads both pointers without a check, so they must be set before a cue can end, and the
// word and player must still exist whenever it runs.
Tomora::GlobalSisi* gWatchedPlayer = nullptr;
// The state is written down at the moment of the call. A check made after play() returned could
// not tell whether the word was released before or after the callback.
void onExit()
{
    exitLog().push_back(std::string("exit mode ") + std::to_string(gWatchedWord->m_nShowMode) +
                        (gWatchedPlayer->word() ? " word kept" : " word dropped"));
}

class GlobalSisiTest : public stagetest::StoryTextTest {
protected:
    void SetUp() override
    {
        stagetest::StoryTextTest::SetUp();
        seqtest::startSound();
        // The loop variable is a reference to the pointer, so the assignment replaces the table's
        // own entry. Each test gets empty maps, and slot 3 must hold one before Load dereferences
        // it below.
        for (ISSequencer::MapNameToCue*& package : ISSequencer::s_NameToSoundCue)
            package = new ISSequencer::MapNameToCue();
        ISSnd_BindSequenceStopEvent(ISSeqStopDelegate());
        seqtest::writeText("sisi.xml", kSisiCues);
        // A fatal failure here makes gtest skip the test body, so no test runs without its cues;
        // TearDown still runs.
        ASSERT_EQ(0, ISSequencer::Load(seqtest::toneFolder(), "sisi.xml", 3, *ISSequencer::s_NameToSoundCue[3]));
        exitLog().clear();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the sequencer and sound stop while the stage and its words
        // still exist.
        seqtest::stopSequencerAndSound();
        stagetest::StoryTextTest::TearDown();
    }

    _XUIOBJ* Word(const char* text)
    {
        _XUIOBJ* word = Make("ISActiveText", 0, 0, 60, 20);
        IStage::ISCastTo<ISActiveText>(word)->m_Word.text = text;
        return word;
    }
    static ISActiveText* Active(_XUIOBJ* word) { return IStage::ISCastTo<ISActiveText>(word); }
    // Plays the word with the exit callback that records what it sees.
    static bool playWatched(Tomora::GlobalSisi& sisi, _XUIOBJ* word)
    {
        gWatchedWord = Active(word);
        gWatchedPlayer = &sisi;
        sisi.setExitCallback(&onExit);
        return sisi.play(word);
    }

    // Moves the host clock, the sequencer and the sound by the same step, so a cue and its tones
    // stay in time. The clock takes a thousandth of the unit, so 16 ms is passed as 16000.
    static void frame(int ms = 16)
    {
        Quorvel::Selk::Host::AdvanceClock(uint64_t(ms) * 1000);
        ISSnd_RunSequencer(ms);
        GESound::sndUpdate(float(ms));
    }

    // As members, these are built before SetUp starts the sound and destroyed after TearDown has
    // stopped it.
    soundtest::SoundLogWatch log;
    Quorvel::Selk::CAudioMPI audio;
};

TEST_F(GlobalSisiTest, LetterGroupsLightInTurnAndTheEndRemovesTheHighlightBeforeTheExit)
{
    _XUIOBJ* word = Word("cat");
    Tomora::GlobalSisi sisi;
    ASSERT_TRUE(playWatched(sisi, word));
    EXPECT_EQ("SISI_cat", sisi.soundName());
    ASSERT_NE(0u, sisi.instance());

    std::vector<std::vector<int>> seen;
    // At most 250 frames of 16 ms, 4 seconds, so a cue that never ends fails the checks below
    // instead of hanging. A highlight is stored only when it differs from the last one, which
    // makes the result independent of how many frames each group stays lit.
    for (int i = 0; i < 250 && exitLog().empty(); ++i) {
        if (Active(word)->m_nShowMode == ISActiveText::SHOW_GLOBAL_HIGHLIGHT &&
            (seen.empty() || seen.back() != Active(word)->m_HighlightPositions))
            seen.push_back(Active(word)->m_HighlightPositions);
        frame();
    }
    EXPECT_EQ((std::vector<std::vector<int>>{{0}, {1, 2}}), seen);
    EXPECT_EQ((std::vector<std::string>{"exit mode 0 word dropped"}), exitLog());
}

TEST_F(GlobalSisiTest, NullWordStopsRemovesTheHighlightAndCallsTheExitOnce)
{
    _XUIOBJ* word = Word("cat");
    Tomora::GlobalSisi sisi;
    ASSERT_TRUE(playWatched(sisi, word));
    // Kept because stopping resets the player's own instance to 0, and the sequencer must still be
    // asked about the old one.
    const unsigned instance = sisi.instance();
    // Stops only once a highlight is showing; otherwise its removal would prove nothing.
    for (int i = 0; i < 10 && Active(word)->m_nShowMode != ISActiveText::SHOW_GLOBAL_HIGHLIGHT; ++i)
        frame();
    ASSERT_EQ(ISActiveText::SHOW_GLOBAL_HIGHLIGHT, Active(word)->m_nShowMode);

    EXPECT_TRUE(sisi.play(nullptr));
    EXPECT_EQ((std::vector<std::string>{"exit mode 0 word dropped"}), exitLog());
    EXPECT_EQ(0, ISSnd_IsSequencePlayingByInstId(instance));
    EXPECT_EQ(0u, sisi.instance());
    // Another 320 ms, in which a late stop event from the sequence could call the exit a second
    // time.
    for (int i = 0; i < 20; ++i)
        frame();
    EXPECT_EQ(1u, exitLog().size());
    // Stopping again finds nothing to stop and calls nothing.
    EXPECT_TRUE(sisi.play(nullptr));
    EXPECT_EQ(1u, exitLog().size());
}

TEST_F(GlobalSisiTest, APlayerGoneWhileItsCuePlaysIsNoLongerCalled)
{
    _XUIOBJ* word = Word("cat");
    unsigned instance = 0;
    {
        // The inner block destroys the player while its cue is playing; the word lives on, so its
        // highlight can still be compared.
        Tomora::GlobalSisi sisi;
        ASSERT_TRUE(playWatched(sisi, word));
        instance = sisi.instance();
    }
    // The cue plays on; its later letter events and its end reach nobody
    // (the sanitizer build would report a call into the freed player).
    EXPECT_EQ(1, ISSnd_IsSequencePlayingByInstId(instance));
    // Had the "at" event still reached the word, its positions would change to 1 and 2 and differ
    // from this copy.
    const std::vector<int> shown = Active(word)->m_HighlightPositions;
    for (int i = 0; i < 250 && ISSnd_IsSequencePlayingByInstId(instance); ++i)
        frame();
    EXPECT_EQ(0, ISSnd_IsSequencePlayingByInstId(instance));
    EXPECT_TRUE(exitLog().empty());
    EXPECT_EQ(shown, Active(word)->m_HighlightPositions);
}

TEST_F(GlobalSisiTest, PositionsOutsideTheWordAreDropped)
{
    // "SISI_ox" names positions 7 and 8 of a two-letter word.
    _XUIOBJ* word = Word("ox");
    Tomora::GlobalSisi sisi;
    ASSERT_TRUE(sisi.play(word));
    // Gives the cue's letter event time to arrive, so the unlit word below is not just one that
    // has yet to be reached.
    for (int i = 0; i < 20; ++i)
        frame();
    EXPECT_EQ(ISActiveText::SHOW_NORMAL, Active(word)->m_nShowMode);
    EXPECT_TRUE(Active(word)->m_HighlightPositions.empty());
    sisi.play(nullptr);
}

TEST_F(GlobalSisiTest, MissingCueOrNonWordFailsAndKeepsTheWord)
{
    _XUIOBJ* word = Word("dog");
    Tomora::GlobalSisi sisi;
    // Starts as true so that the check passes only if play() really ran and returned false.
    bool played = true;
    const std::string traced = tomoratest::tracesOf([&] { played = sisi.play(word); });
    EXPECT_FALSE(played);
    EXPECT_NE(std::string::npos,
              traced.find("GlobalSISI::Couldn't find the SISI_dog file, play sisi \"dog\" failed!"))
        << traced;
    // A failed play still holds the word, so only a nonzero instance tells that a cue was started.
    EXPECT_EQ(word, sisi.word());
    EXPECT_EQ(0u, sisi.instance());

    _XUIOBJ* group = Make("XuiGroup", 0, 0, 10, 10);
    EXPECT_FALSE(sisi.play(group));
    // A null word succeeds even with no cue running, and it releases the word kept by the failed
    // play.
    EXPECT_TRUE(sisi.play(nullptr));
    EXPECT_EQ(nullptr, sisi.word());
}

}  // namespace

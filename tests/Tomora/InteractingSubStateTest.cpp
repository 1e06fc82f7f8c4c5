// The interacting page state's word sub-states on the real sound system
// (virtual clock): sliding over a word letter by letter, sight words, silent
// letters, touches elsewhere, I-can-read unlocks, words without sliding data,
// and the SISI sub-state left while its word sounds.
#include "Tomora/InteractingState.h"

#include "DataBase/ICRWordBase.h"
#include "DataBase/SlidingWord.h"
#include "GEBase/Rflx.h"
#include "GESound/GESoundAPI.h"
#include "GESound/GESoundSystem.h"
#include "GeneralLibrary/InputSystem/InputManager.h"
#include "IStage/ISObjectCast.h"
#include "IStage/SequencerTestSupport.h"
#include "IStage/StoryTextTestSupport.h"
#include "Tomora/InteractingState/GeneralState.h"
#include "Tomora/InteractingState/SisiState.h"
#include "Tomora/InteractingState/SlidingSisiState.h"
#include "Tomora/InteractingState/VisualDictionaryState.h"
#include "TomoraTestSupport.h"
#include "UserProfile/ArchiveAchievement.h"
#include "UserProfile/PlayerProfile.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using IStage::ISActiveText;
using Tomora::SlidingSisiState;

const char kSubStateSisiCues[] = R"(<Cues SiSiData="1">
  <Sequence Name="SISI_cat" Text="cat">
    <Sound FilePath="tone16m.wav" Volume="100" Highlight="c" SubId="0"/>
    <Sound FilePath="tone16m.wav" Volume="100" Highlight="at" SubId="1"/>
  </Sequence>
</Cues>)";

// A word of letters, each sounded by "<letter>.wav"; the whole word by
// "<word>.wav". Silent letters have no file of their own unless given one.
struct WordSpec {
    std::string text;
    bool sight = false;
    int silentIndex = -1;
    std::vector<std::string> extras;
};

class InteractingSubStateTest : public stagetest::StoryTextTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(rflx::ec_ok, rflx::initialize());
        stagetest::StoryTextTest::SetUp();
        seqtest::startSound();
        for (IStage::ISSequencer::MapNameToCue*& package : IStage::ISSequencer::s_NameToSoundCue)
            package = new IStage::ISSequencer::MapNameToCue();
        ISSnd_BindSequenceStopEvent(ISSeqStopDelegate());
        seqtest::writeText("sisi.xml", kSubStateSisiCues);
        ASSERT_EQ(0, IStage::ISSequencer::Load(seqtest::toneFolder(), "sisi.xml", 3,
                                               *IStage::ISSequencer::s_NameToSoundCue[3]));
        // Every sound of these tests is the half-second tone under its own
        // name in the test folder.
        for (const char* name : {"c", "a", "t", "cat", "l", "m", "b", "lamb", "the", "yay"})
            ASSERT_EQ(0, std::system(("cp '" + seqtest::toneFolder() + "tone16m.wav' '" + mDir + "/" + name + ".wav'")
                                         .c_str()));
        mMachine.addState(new Tomora::GeneralState());
        mMachine.addState(new Tomora::SisiState());
        mMachine.addState(new SlidingSisiState());
        mMachine.addState(new Tomora::VisualDictionaryState());
        mMachine.setDefaultState(Tomora::EISS_General);
        frame();
    }
    void TearDown() override
    {
        touch(false);
        touch(false);
        for (auto& entry : gICRWordBase.mWords)
            delete entry.second;
        gICRWordBase.mWords.clear();
        mMachine.getState(Tomora::EISS_Sisi)->onDestroy();
        seqtest::stopSequencerAndSound();
        stagetest::StoryTextTest::TearDown();
    }

    std::string file(const std::string& name) const { return mDir + "/" + name + ".wav"; }

    // A word control over its own sliding data.
    _XUIOBJ* Word(const WordSpec& spec)
    {
        auto sliding = std::make_unique<SlidingWord>();
        sliding->name = spec.text;
        sliding->bSightWord = spec.sight;
        sliding->wordAudio.fileName = file(spec.text);
        for (size_t i = 0; i < spec.text.size(); ++i) {
            SlidingPhoneme* letter = new SlidingPhoneme();
            letter->name = spec.text.substr(i, 1);
            letter->index = static_cast<unsigned char>(i);
            letter->volume = 200;
            letter->bSlidingSilence = int(i) == spec.silentIndex;
            letter->fileName = file(letter->name);
            sliding->letterList.push_back(letter);
        }
        for (const std::string& extra : spec.extras) {
            _audioSeqPkg entry;
            entry.filePath = file(extra);
            sliding->audioSeq.push_back(entry);
        }
        _XUIOBJ* word = Make("ISActiveText", 0, 0, 60, 20);
        Active(word)->m_Word.text = spec.text;
        Active(word)->m_pSlidingWord = sliding.get();
        mSliding.push_back(std::move(sliding));
        return word;
    }
    static ISActiveText* Active(_XUIOBJ* word) { return IStage::ISCastTo<ISActiveText>(word); }
    SlidingSisiState& sliding() { return *static_cast<SlidingSisiState*>(mMachine.getState(Tomora::EISS_SlidingSisi)); }
    Tomora::InteractingSubStateMachine::State* current() const { return mMachine.getCurrentState(); }
    Tomora::InteractingSubStateMachine::State* state(Tomora::EInteractingSubState id) const
    {
        return mMachine.getState(id);
    }

    static void touch(bool down)
    {
        TouchScreen& screen = InputManager::instance().getTouchScreen();
        TPData data;
        data.x = 300;
        data.y = 200;
        data.down = down;
        screen.setTpData(data);
        screen.update();
    }

    // One frame as the title runs it: sounds (and their end reports), then
    // the inner machine. Each new sound of the sliding state is logged with
    // the time it began.
    void frame(int ms = 16)
    {
        Quorvel::Selk::Host::AdvanceClock(uint64_t(ms) * 1000);
        ISSnd_RunSequencer(ms);
        GESound::sndUpdate(float(ms));
        mMachine.step(ms);
        mClock += ms;
        watch();
    }
    void frames(int ms) { for (int t = 0; t < ms; t += 16) frame(); }
    void watch()
    {
        const int handle = sliding().mSound;
        if (handle == mSeenSound)
            return;
        mSeenSound = handle;
        const GESound::GESoundFXInstance* info = GESound::sndFindInstInfo(handle);
        if (!info || !info->fileName)
            return;
        std::string name = info->fileName;
        name = name.substr(name.rfind('/') + 1);
        mPlayed.push_back(name.substr(0, name.size() - 4));
        mStarted.push_back(mClock);
    }

    // The finger lands on the word's first letter (its press), then reaches
    // each further letter in turn, a tenth of a second apart.
    void slide(_XUIOBJ* word)
    {
        ISActiveText* active = Active(word);
        const int letters = static_cast<int>(active->m_Word.text.size());
        active->m_bLeaveWatch = 1;
        for (int i = 0; i < letters; ++i) {
            active->m_nSlidingIndex = i;
            active->m_nSlidingRunCount = i + 1;
            active->AddHighlight(i, 1);
            if (i == 0)
                mMachine.switchToWithData(Tomora::EISS_SlidingSisi, word);
            else
                active->m_bNewLetter = 1;
            frame();
            watch();
            frames(100);
        }
    }
    void lift(_XUIOBJ* word) { Active(word)->m_bLeaveWatch = 0; }
    // Frames until the machine is back in General, at most the time given.
    void runToGeneral(int ms = 5000)
    {
        for (int t = 0; t < ms && current() != state(Tomora::EISS_General); t += 16)
            frame();
    }

    Tomora::InteractingSubStateMachine mMachine;
    std::vector<std::unique_ptr<SlidingWord>> mSliding;
    std::vector<std::string> mPlayed;
    std::vector<int> mStarted;
    int mSeenSound = -1;
    int mClock = 0;
    soundtest::SoundLogWatch log;
    Quorvel::Selk::CAudioMPI audio;
};

TEST_F(InteractingSubStateTest, SlidingCatLetterByLetterThenTheWordAndItsExtraSound)
{
    _XUIOBJ* word = Word({"cat", false, -1, {"yay"}});
    slide(word);
    ASSERT_EQ((std::vector<std::string>{"c", "a", "t"}), mPlayed);
    EXPECT_EQ(SlidingSisiState::ISS_WordSlid, sliding().mInternal);
    const int lastLetter = mStarted.back();
    lift(word);

    // The whole word about 800 ms after the last letter, all letters lit.
    for (int t = 0; t < 1500 && mPlayed.size() < 4; t += 16)
        frame();
    ASSERT_EQ(4u, mPlayed.size());
    EXPECT_EQ("cat", mPlayed[3]);
    EXPECT_NEAR(800, mStarted[3] - lastLetter, 50);
    EXPECT_EQ(SlidingSisiState::ISS_WholeWord, sliding().mInternal);
    EXPECT_EQ(ISActiveText::SHOW_SLIDING_HIGHLIGHT, Active(word)->m_nShowMode);
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), Active(word)->m_HighlightPositions);

    // Then its extra sound, then off with the highlight cleared, and General.
    runToGeneral();
    EXPECT_EQ((std::vector<std::string>{"c", "a", "t", "cat", "yay"}), mPlayed);
    EXPECT_GE(mStarted[4] - mStarted[3], 480);
    EXPECT_EQ(current(), state(Tomora::EISS_General));
    EXPECT_EQ(SlidingSisiState::ISS_Off, sliding().mInternal);
    EXPECT_EQ(nullptr, sliding().mWordControl);
    EXPECT_EQ(ISActiveText::SHOW_NORMAL, Active(word)->m_nShowMode);
    EXPECT_TRUE(Active(word)->m_HighlightPositions.empty());
}

TEST_F(InteractingSubStateTest, SightWordPlaysWholeAtOnceWithoutLetters)
{
    _XUIOBJ* word = Word({"the", true, -1, {}});
    Active(word)->m_bLeaveWatch = 1;
    Active(word)->m_nSlidingIndex = 0;
    Active(word)->m_nSlidingRunCount = 1;
    mMachine.switchToWithData(Tomora::EISS_SlidingSisi, word);
    frame();
    EXPECT_EQ((std::vector<std::string>{"the"}), mPlayed);
    EXPECT_EQ(SlidingSisiState::ISS_WholeWord, sliding().mInternal);
    // A sight word takes no letters, whatever the slide reports.
    Active(word)->m_bNewLetter = 1;
    frames(100);
    lift(word);
    runToGeneral();
    EXPECT_EQ((std::vector<std::string>{"the"}), mPlayed);
    EXPECT_EQ(current(), state(Tomora::EISS_General));
}

TEST_F(InteractingSubStateTest, TouchElsewhereWhileSlidingStopsAndClears)
{
    _XUIOBJ* word = Word({"cat", false, -1, {}});
    Active(word)->m_bLeaveWatch = 1;
    Active(word)->m_nSlidingIndex = 0;
    Active(word)->m_nSlidingRunCount = 1;
    Active(word)->AddHighlight(0, 1);
    mMachine.switchToWithData(Tomora::EISS_SlidingSisi, word);
    frame();
    const int sound = sliding().mSound;
    ASSERT_FALSE(GESound::sndIsCurrentSoundFinished(sound));

    // The finger left the word and comes down elsewhere.
    lift(word);
    touch(true);
    frame();
    EXPECT_TRUE(GESound::sndIsCurrentSoundFinished(sound));
    EXPECT_EQ(ISActiveText::SHOW_NORMAL, Active(word)->m_nShowMode);
    EXPECT_TRUE(Active(word)->m_HighlightPositions.empty());
    EXPECT_EQ(-1, Active(word)->m_nSlidingIndex);
    frame();
    EXPECT_EQ(current(), state(Tomora::EISS_General));
}

TEST_F(InteractingSubStateTest, SilentLetterWithoutItsOwnListIsQueuedOnce)
{
    // "b" of "lamb" is silent and has only its own file.
    _XUIOBJ* word = Word({"lamb", false, 3, {}});
    slide(word);
    EXPECT_EQ((std::vector<std::string>{"l", "a", "m"}), mPlayed);
    lift(word);
    runToGeneral();
    EXPECT_EQ((std::vector<std::string>{"l", "a", "m", "lamb", "b"}), mPlayed);
}

TEST_F(InteractingSubStateTest, LockedICanReadWordUnlocksOnce)
{
    ICRWord* icr = new ICRWord();
    icr->name = "cat";
    icr->sequence = "ICR_Cat";
    gICRWordBase.mWords.emplace('C', icr);
    // One achievement of the sliding type, earned by its first report.
    ArchiveAchievement* achievements = GetTitleArchiver()->data_of<ArchiveAchievement>();
    const ArchiveAchievement saved = *achievements;
    AchievementConfig config;
    config.id = 1;
    config.type = EAT_SlidingPhoneme;
    config.goal = 1;
    achievements->mConfigs.assign(1, config);
    achievements->mAchievementCount = 1;
    achievements->mStates.clear();
    achievements->initAchievementData(1, 1);

    _XUIOBJ* word = Word({"cat", false, -1, {}});
    slide(word);
    lift(word);
    runToGeneral();
    EXPECT_FALSE(icr->locked);
    EXPECT_TRUE(achievements->getAchievementState(1));

    // Slid again: already unlocked, so nothing is sent.
    achievements->mStates.clear();
    achievements->initAchievementData(1, 1);
    slide(word);
    lift(word);
    runToGeneral();
    EXPECT_EQ(8u, mPlayed.size());
    EXPECT_FALSE(achievements->getAchievementState(1));
    *achievements = saved;
}

TEST_F(InteractingSubStateTest, WordsWithoutSlidingDataPlayNothingAndReturnToGeneral)
{
    _XUIOBJ* bare = Word({"dog", false, -1, {}});
    Active(bare)->m_pSlidingWord = nullptr;
    _XUIOBJ* notAWord = Make("XuiControl", 0, 0, 10, 10);
    for (_XUIOBJ* word : {bare, notAWord}) {
        if (ISActiveText* active = Active(word))
            active->m_bLeaveWatch = 1;
        mMachine.switchToWithData(Tomora::EISS_SlidingSisi, word);
        frame();
        // The finger still on the word keeps the state.
        if (Active(word)) {
            EXPECT_EQ(current(), state(Tomora::EISS_SlidingSisi));
            lift(word);
        }
        frame();
        frame();
        EXPECT_EQ(current(), state(Tomora::EISS_General));
    }
    EXPECT_TRUE(mPlayed.empty());

    // A letter without phoneme data is traced; only the run count follows.
    _XUIOBJ* broken = Word({"cat", false, -1, {}});
    ISActiveText* active = Active(broken);
    active->m_bLeaveWatch = 1;
    active->m_nSlidingIndex = 7;
    active->m_nSlidingRunCount = 3;
    mMachine.switchToWithData(Tomora::EISS_SlidingSisi, broken);
    const std::string traced = tomoratest::tracesOf([&] { frame(); });
    EXPECT_NE(std::string::npos, traced.find("The sliding information of the Word:cat has error.")) << traced;
    EXPECT_TRUE(mPlayed.empty());
    EXPECT_EQ(SlidingSisiState::ISS_WordSlid, sliding().mInternal);
    EXPECT_EQ(0, active->m_nSlidingRunCount);
}

TEST_F(InteractingSubStateTest, SisiLeftWhileTheWordSoundsEntersGeneral)
{
    _XUIOBJ* word = Word({"cat", false, -1, {}});
    _XUIOBJ* other = Word({"the", true, -1, {}});
    mMachine.switchToWithData(Tomora::EISS_Sisi, word);
    frame();
    ASSERT_EQ(current(), state(Tomora::EISS_Sisi));
    frames(100);
    ASSERT_EQ(ISActiveText::SHOW_GLOBAL_HIGHLIGHT, Active(word)->m_nShowMode);

    // Another word is pressed while "cat" sounds: the stop's end report
    // replaces the request.
    mMachine.switchToWithData(Tomora::EISS_SlidingSisi, other);
    frame();
    EXPECT_EQ(current(), state(Tomora::EISS_General));
    EXPECT_FALSE(mMachine.getEnterParam().hasValue());
    EXPECT_EQ(ISActiveText::SHOW_NORMAL, Active(word)->m_nShowMode);
    EXPECT_TRUE(mPlayed.empty());

    // Left to its end, the word returns to General by itself.
    mMachine.switchToWithData(Tomora::EISS_Sisi, word);
    frame();
    ASSERT_EQ(current(), state(Tomora::EISS_Sisi));
    runToGeneral();
    EXPECT_EQ(current(), state(Tomora::EISS_General));
}

// A sliding state that goes while its sound plays is not told of its end
// (the sanitizer build would report a call into the freed state).
TEST_F(InteractingSubStateTest, AStateGoneWhileItsSoundPlaysIsNotCalled)
{
    SlidingSisiState* gone = new SlidingSisiState();
    gone->playSound(file("c").c_str(), 128, gone);
    const int sound = gone->mSound;
    ASSERT_FALSE(GESound::sndIsCurrentSoundFinished(sound));
    delete gone;
    frames(700);
    EXPECT_TRUE(GESound::sndIsCurrentSoundFinished(sound));
}

TEST_F(InteractingSubStateTest, VisualDictionaryWithoutRecordDoesNothing)
{
    mMachine.switchToWithData(Tomora::EISS_VisualDictionary, static_cast<const IStage::ISMBVisualDictionary*>(nullptr));
    frame();
    EXPECT_EQ(current(), state(Tomora::EISS_VisualDictionary));
    EXPECT_EQ(nullptr, static_cast<Tomora::VisualDictionaryState*>(state(Tomora::EISS_VisualDictionary))->mRecord);
}

} // namespace

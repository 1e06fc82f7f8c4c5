// The curriculum model: loading the common frame, selecting and walking
// questions, restoring progress, the factory and the reflection registry.
#include "DataBase/Curriculum/CurriculaBase.h"

#include "DataBase/Curriculum/CurriculaFactory.h"
#include "DataBase/Curriculum/Curricular_LetterTracing.h"
#include "GEBase/Rflx.h"
#include "GEBase/TestFiles.h"
#include "UserProfile/ArchiveLevel.h"
#include "UserProfile/PlayerProfile.h"

#include "CurriculumTestSupport.h"
#include "Tomora/TomoraTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using curriculumtest::FrameCurriculum;
using Tomora::ELI_Level1;
using Tomora::ELI_Level2;
using Tomora::ELI_Level3;

// SB_TEST_DIR comes from the build as a string literal. The trailing slash lets the tests append a
// bare file name.
const std::string kData = std::string(SB_TEST_DIR) + "/Data/Curriculum/";

using tomoratest::tracesOf;

class CurriculaBaseTest : public ::testing::Test {
protected:
    // Runs before every test, so the registry must also answer ec_ok when it is initialized again
    // in the same process.
    void SetUp() override { ASSERT_EQ(rflx::ec_ok, rflx::initialize()); }

    // A curriculum of Frame.xml without progress slot.
    std::unique_ptr<FrameCurriculum> loaded(const std::string& file = "Frame.xml")
    {
        // The load runs inside tracesOf because a curriculum without a slot traces that fact. The
        // traces are dropped here; tests that need them make their own FrameCurriculum.
        auto curriculum = std::make_unique<FrameCurriculum>();
        tracesOf([&] { EXPECT_TRUE(curriculum->Load(kData + file)); });
        return curriculum;
    }

    // Marks go by position in the current list, not by question id, and that order depends on the
    // shuffle. The sizes must match: on a mismatch the assertion leaves only this helper, and the
    // calling test goes on with the marks unchanged.
    static void complete(CurriculaBase& c, const std::vector<bool>& done)
    {
        ASSERT_EQ(c.mCurQuestionList->size(), done.size());
        for (size_t i = 0; i < done.size(); ++i)
            (*c.mCurQuestionList)[i]->mCompleted = done[i];
    }
};

TEST_F(CurriculaBaseTest, LoadReadsTheFrameOnceAndKeepsTheFirstLevelAndRound)
{
    auto c = loaded();
    EXPECT_TRUE(c->IsLoad());
    ASSERT_EQ(c->mLevels.size(), 2u);
    EXPECT_EQ(c->mLevels.at(ELI_Level1)->size(), 3u);
    EXPECT_EQ(c->mLevels.at(ELI_Level2)->size(), 1u);
    const CurriculaBase::QuestionList& round1 = *c->mLevels.at(ELI_Level1)->at(1);
    ASSERT_EQ(round1.size(), 3u);
    // Round 1 has not been selected yet, so its list is still unshuffled and question 10 can be
    // expected first. Round 0 is the current round, so only its size is checked below.
    EXPECT_EQ(round1[0]->mId, 10);
    EXPECT_EQ(c->mLevels.at(ELI_Level1)->at(0)->size(), 3u);

    // Never saved: level 1, round 0, the prompts read.
    EXPECT_EQ(c->mCurLevel, ELI_Level1);
    EXPECT_EQ(c->mLastLevel, ELI_Level1);
    EXPECT_EQ(c->GetCurrentRound(), 0);
    QuestionItemBase item;
    c->GetQuestion(&item);
    // The expected prompt is built from the id of whichever question the shuffle put at the
    // current index; question 0, for instance, gives DD_Q0.
    EXPECT_EQ(item.mPrompt, "DD_Q" + std::to_string((*c->mCurQuestionList)[c->mCurQuestion]->mId));

    // The second load reads nothing, even with the file gone.
    const std::string copy = freshTestFolder("CurriculaOnce") + "/Frame.xml";
    // The temporary stream closes at the end of this statement, so the copy is completely written
    // before Load opens it.
    std::ofstream(copy) << readFileBytes(kData + "Frame.xml");
    FrameCurriculum once;
    tracesOf([&] { ASSERT_TRUE(once.Load(copy)); });
    // With the file removed, the second Load can only return true from the state that the first
    // one left.
    std::remove(copy.c_str());
    EXPECT_TRUE(once.Load(copy));
    EXPECT_EQ(once.mBaseFilePath, copy);
}

TEST_F(CurriculaBaseTest, BadFilesStayUnloadedWithOneTraceAndLoadLater)
{
    struct Case {
        const char* label;
        const char* text; // null: no file at all
    };
    // The first two cases fail before there is a usable document; the other three parse but yield
    // no level. Level 7 lies outside the reading levels, so an element that carries it does not
    // count as one.
    const Case cases[] = {
        {"missing", nullptr},
        {"malformed", "<Activity><Level Level=\"1\">"},
        {"no Activity", "<Book><Level Level=\"1\"/></Book>"},
        {"no level", "<Activity/>"},
        {"no reading level", "<Activity><Level Level=\"7\"/></Activity>"},
    };
    const std::string folder = freshTestFolder("CurriculaBad");
    for (const Case& c : cases) {
        const std::string path = folder + "/" + c.label + ".xml";
        if (c.text)
            std::ofstream(path) << c.text;
        FrameCurriculum curriculum;
        // The trace has to contain the path, so that a bad file can be found from the output
        // alone.
        const std::string out = tracesOf([&] { EXPECT_FALSE(curriculum.Load(path)) << c.label; });
        EXPECT_FALSE(curriculum.IsLoad()) << c.label;
        EXPECT_NE(out.find(path), std::string::npos) << c.label << out;

        // Mended, it loads at the next caching.
        std::ofstream(path) << readFileBytes(kData + "Frame.xml");
        // The same object is used again: a failed load must not count as done, or the mended file
        // would never be read. Opening the stream has replaced the bad text.
        tracesOf([&] { EXPECT_TRUE(curriculum.Load(path)) << c.label; });
    }
}

TEST_F(CurriculaBaseTest, StepToNextQuestionPinsTheNextOpenQuestion)
{
    struct Case {
        std::vector<bool> completed;
        int current;
        int expectCurrent;
        bool expectResult;
    };
    // The search starts one past the current question and wraps at the end. The result is true
    // when the question at the start is open, and false when the search had to skip or wrap. From
    // 0 with {false, true, false}, question 1 is completed, so it pins 2 and returns false. From 2
    // with all open, the start 3 is past the end, so it pins 0 and returns false. With all
    // completed the current question stays.
    const Case cases[] = {
        {{true, false, false}, 0, 1, true},
        {{false, true, true}, 1, 0, false},
        {{true, true, true}, 2, 2, true},
        {{false, true, false}, 0, 2, false},
        {{false, false, false}, 2, 0, false},
    };
    auto c = loaded();
    // One curriculum serves all the cases, since each overwrites every mark and the current index.
    for (const Case& k : cases) {
        complete(*c, k.completed);
        c->mCurQuestion = k.current;
        EXPECT_EQ(c->StepToNextQuestion(), k.expectResult) << k.current;
        EXPECT_EQ(c->mCurQuestion, k.expectCurrent) << k.current;
    }

    // All completed: true for a start of 1 to n, false for 0; the index stays.
    complete(*c, {true, true, true});
    // 7 is no index of a three-question round, so any write to it would show.
    int index = 7;
    EXPECT_FALSE(c->PinToValidQuestion(0, index));
    EXPECT_TRUE(c->PinToValidQuestion(1, index));
    EXPECT_TRUE(c->PinToValidQuestion(3, index));
    EXPECT_EQ(index, 7);
}

TEST_F(CurriculaBaseTest, RoundsWrapAndRoundsOutsideTheLevelStartAtZero)
{
    auto c = loaded();
    complete(*c, {true, true, true});
    EXPECT_TRUE(c->IsRoundFinished());
    EXPECT_TRUE(c->SetLevelRound(ELI_Level1, 2, false));
    EXPECT_EQ(c->GetCurrentRound(), 2);
    // Level 1 has the rounds 0 to 2, so the step from round 2 goes to 0 and not to 3.
    c->StepToNextRound();
    EXPECT_EQ(c->GetCurrentRound(), 0);
    // Round 0's marks were cleared by the step.
    EXPECT_FALSE(c->IsRoundFinished());
    EXPECT_EQ(c->GetCurrentRoundProgress(), CurriculaProgressBits{});

    // 3 is the first index past the last round, 5 is well beyond it and -1 lies below the range.
    for (int round : {5, -1, 3}) {
        c->SetLevelRound(ELI_Level1, round, true);
        EXPECT_EQ(c->GetCurrentRound(), 0) << round;
        EXPECT_EQ(c->mCurQuestion, 0) << round;
    }
}

TEST_F(CurriculaBaseTest, TheShuffleFollowsRandAndLeavesOneQuestionAlone)
{
    auto c = loaded();
    // Round 0 of level 2 holds only question 30, so its order must be the same for every seed.
    for (unsigned seed = 1; seed < 20; ++seed) {
        srand(seed);
        c->SetLevelRound(ELI_Level2, 0, true);
        EXPECT_EQ(c->currentIds(), "30");
    }
    // Three questions: the standard shuffle from the same rand() sequence.
    for (unsigned seed = 1; seed < 6; ++seed) {
        c->SetLevelRound(ELI_Level1, 1, true);
        std::vector<std::string> expected;
        // The copy is taken after SetLevelRound, which shuffles the list itself, and before
        // seeding, so both shuffles start from the same order.
        std::vector<CurriculaBase::_QuestionItem*> before = *c->mCurQuestionList;
        srand(seed);
        // Three questions take two draws: position 1 swaps with one of 0 to 1, then position 2
        // with one of 0 to 2. Seeding again below gives DoShuffleAllQuestion the same two numbers.
        // Computing the order here avoids fixed results, which would differ between C libraries.
        for (size_t i = 1; i < before.size(); ++i)
            std::swap(before[i], before[static_cast<size_t>(rand()) % (i + 1)]);
        srand(seed);
        c->DoShuffleAllQuestion();
        EXPECT_EQ(*c->mCurQuestionList, before) << seed;
    }
}

TEST_F(CurriculaBaseTest, LevelFinishedAndHeadersOfTheCurrentLevel)
{
    auto c = loaded();
    for (int round = 0; round < 3; ++round) {
        c->SetLevelRound(ELI_Level1, round, true);
        // The round just selected is still open, so the level is unfinished even when the rounds
        // before it are done. Their marks have to survive the selection of another round, or the
        // check after the loop would fail.
        EXPECT_FALSE(c->IsCurLevelFinished());
        complete(*c, {true, true, true});
    }
    EXPECT_TRUE(c->IsCurLevelFinished());
    // Completed, but never answered correctly.
    EXPECT_FALSE(c->IsCurLevelAllCa());

    // One header: level 2 gets the first; three headers: the level's own.
    c->SetLevelRound(ELI_Level2, 0, true);
    EXPECT_EQ(c->GetCurricularHeader(), &c->mHeaders.front());
    c->mHeaders.resize(3);
    // With a header for each level, level 2 takes the one at index 2 - 1 = 1. With a single header
    // that index does not exist, and the first one serves instead.
    EXPECT_EQ(c->GetCurricularHeader(), &*std::next(c->mHeaders.begin()));
    c->mHeaders.clear();
    EXPECT_EQ(c->GetCurricularHeader(), nullptr);
}

TEST_F(CurriculaBaseTest, ProgressIsRestoredFromTheBlock)
{
    struct Case {
        int level;
        int round;
        int expectLevel;
        int expectRound;
    };
    // Levels 0 and 4 are no reading levels: level 1 replaces them and the saved round is kept.
    // Rounds -1 and 7 are outside the level and become 0. Level 3 is a reading level that the file
    // lacks, so level 1 starts at round 0, although round 1 was saved.
    const Case cases[] = {
        {0, 1, 1, 1}, {4, 2, 1, 2}, {2, 0, 2, 0}, {1, -1, 1, 0}, {1, 7, 1, 0}, {3, 1, 1, 0},
    };
    for (const Case& k : cases) {
        FrameCurriculum c;
        tracesOf([&] { ASSERT_TRUE(c.Load(kData + "Frame.xml")); });
        _activityBlock block = {};
        block.level = k.level;
        block.round = k.round;
        // Question 11 of round 1 and question 0 of round 0.
        block.progress[0] = (1u << 11) | 1u;
        std::string out = tracesOf([&] { c.RevertProgressFrom(&block); });
        EXPECT_EQ(c.mCurLevel, k.expectLevel) << k.level << "/" << k.round;
        EXPECT_EQ(c.mLastLevel, k.expectLevel);
        EXPECT_EQ(c.GetCurrentRound(), k.expectRound) << k.level << "/" << k.round;
        // Level 3 is not in the file: the first level stands in, traced.
        EXPECT_EQ(out.find("has no level 3") != std::string::npos, k.level == 3) << out;
        for (const CurriculaBase::_QuestionItem* q : *c.mCurQuestionList) {
            // For level 3 nothing is restored, not even question 0 of the round that stands in, as
            // the marks belong to a level that is not there.
            EXPECT_EQ(q->mCompleted, k.level != 3 && (q->mId == 11 || q->mId == 0)) << q->mId;
            EXPECT_EQ(q->mAnswerState, Tomora::EAS_None);
        }
        // Restoring must also move the current index off completed questions: in round 1 question
        // 11 is done, so 10 or another open one has to be current.
        EXPECT_FALSE((*c.mCurQuestionList)[c.mCurQuestion]->mCompleted);
    }
}

TEST_F(CurriculaBaseTest, IdsOutsideTheBlockAreDroppedAndAMissingLevelFallsBack)
{
    FrameCurriculum c;
    _activityBlock block = {};
    block.level = 1;
    block.round = 0;
    // Every bit set means every id from 0 to 1023 counts as completed.
    for (uint32_t& word : block.progress)
        word = ~0u;
    std::string out = tracesOf([&] { ASSERT_TRUE(c.Load(kData + "OddIds.xml")); });
    EXPECT_NE(out.find("question id 1024 outside 0 to 1023"), std::string::npos) << out;
    EXPECT_NE(out.find("question id -7 outside"), std::string::npos) << out;
    EXPECT_NE(out.find("has no progress slot"), std::string::npos) << out;
    // The file has level 3 only: the never-saved start at level 1 takes it.
    EXPECT_EQ(c.mCurLevel, ELI_Level3);
    std::vector<int> ids;
    for (const CurriculaBase::_QuestionItem* q : *c.mCurQuestionList)
        ids.push_back(q->mId);
    // Sorted because the shuffle decides the order. Questions whose id is refused stay in the
    // round with -1 in its place.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{-1, -1, -1, 5}));

    // A block of level 1 belongs to no level of the file: it starts afresh.
    tracesOf([&] { c.RevertProgressFrom(&block); });
    for (const CurriculaBase::_QuestionItem* q : *c.mCurQuestionList)
        EXPECT_FALSE(q->mCompleted);
    // A full block of level 3 completes only the question with a real id.
    block.level = 3;
    tracesOf([&] { c.RevertProgressFrom(&block); });
    for (const CurriculaBase::_QuestionItem* q : *c.mCurQuestionList)
        EXPECT_EQ(q->mCompleted, q->mId == 5);
    for (CurriculaBase::_QuestionItem* q : *c.mCurQuestionList)
        q->mCompleted = true;
    // All four questions are completed, but the three with id -1 have no bit. Only question 5 is
    // saved, as 1 << 5 = 32.
    CurriculaProgressBits expected{};
    expected[0] = 1u << 5;
    EXPECT_EQ(c.GetCurrentRoundProgress(), expected);
}

TEST_F(CurriculaBaseTest, LoadRestoresFromTheAttachedSlot)
{
    ArchiveLevel* archive = GetTitleArchiver()->data_of<ArchiveLevel>();
    FrameCurriculum c;
    // The curriculum must be attached before Load, because loading is what reads the slot.
    const int slot = archive->AttachActivityCurriculum(&c);
    ASSERT_GE(slot, 0);
    _activityBlock* block = archive->GetActivityProgressBlock(slot);
    block->level = 1;
    block->round = 2;
    block->progress[0] = 1u << 21;
    std::string out = tracesOf([&] { ASSERT_TRUE(c.Load(kData + "Frame.xml")); });
    // The archive outlives the local curriculum, so the slot is emptied before the test ends. A
    // failed assertion inside the lambda leaves only the lambda, so this still runs.
    block->curricula = nullptr;
    *block = _activityBlock();
    EXPECT_EQ(out.find("progress slot"), std::string::npos) << out;
    EXPECT_EQ(c.GetCurrentRound(), 2);
    EXPECT_EQ(c.GetCurrentRoundProgress()[0], 1u << 21);
}

TEST_F(CurriculaBaseTest, TheFactoryMakesOnlyRegisteredTypesByExactName)
{
    struct Case {
        const char* name;
        const char* path;
        bool made;
    };
    // A name in other letter case, an unregistered name, a null name and a null path each give a
    // null result.
    const Case cases[] = {
        {"eAT_LetterTracing", "T.xml", true},
        {"eat_lettertracing", "T.xml", false},
        {"eAT_LetterTracing", nullptr, false},
        {nullptr, "T.xml", false},
        {"eAT_WordBuilder", "T.xml", false},
    };
    for (const Case& k : cases) {
        CurriculaBase* c = nullptr;
        tracesOf([&] { c = CurriculaFactory::Create(k.name, k.path); });
        EXPECT_EQ(c != nullptr, k.made) << (k.name ? k.name : "null");
        if (!c)
            continue;
        EXPECT_EQ(c->mType, Tomora::EACTS_LETTERTRACING);
        EXPECT_EQ(c->mBaseFilePath, "T.xml");
        EXPECT_TRUE(rflx::isInstanceOfEx(c, *Curricular_LetterTracing::_class(), nullptr));
        EXPECT_EQ(rflx::ec_ok, rflx::destroyObject(c));
    }
}

TEST_F(CurriculaBaseTest, LetterTracingNeverLoads)
{
    Curricular_LetterTracing c;
    // Frame.xml loads for FrameCurriculum, so the refusal comes from the class and not from the
    // file. The second pass shows that a failed call does not make a later one succeed.
    for (int i = 0; i < 2; ++i) {
        tracesOf([&] { EXPECT_FALSE(c.Load(kData + "Frame.xml")); });
        EXPECT_FALSE(c.IsLoad());
    }
    EXPECT_EQ(c.GetActivityLogId(), "");
    EXPECT_TRUE(c.mLevels.empty());
}

TEST_F(CurriculaBaseTest, TheRegistryKnowsTheCurriculumClasses)
{
    rflx::_Class* base = rflx::findClass("CurriculaBase");
    ASSERT_NE(base, nullptr);
    unsigned count = 0;
    const rflx::PropDef* defs = CurriculaBase::_getPropDefs(&count);
    ASSERT_EQ(count, 2u);
    EXPECT_STREQ(defs[0].name, "mType");
    ASSERT_NE(defs[0].enumInfo, nullptr);
    EXPECT_STREQ(defs[1].name, "mBaseFilePath");

    rflx::RflxObject* object = nullptr;
    ASSERT_EQ(rflx::ec_ok, rflx::createObject("Curricular_LetterTracing", &object));
    size_t offset = 99;
    EXPECT_TRUE(rflx::isInstanceOfEx(object, base, &offset));
    EXPECT_EQ(static_cast<CurriculaBase*>(object)->mType, Tomora::EACTS_LETTERTRACING);
    // The count is compared with its value just before the destruction, so other living instances
    // do not matter.
    const unsigned live = rflx::getClassInstanceCount(*Curricular_LetterTracing::_class());
    EXPECT_EQ(rflx::ec_ok, rflx::destroyObject(object));
    EXPECT_EQ(rflx::getClassInstanceCount(*Curricular_LetterTracing::_class()), live - 1);

    // The base class can be created by name too, and its type stays EACTS_INVALID until something
    // sets it.
    ASSERT_EQ(rflx::ec_ok, rflx::createObject("CurriculaBase", &object));
    EXPECT_EQ(static_cast<CurriculaBase*>(object)->mType, Tomora::EACTS_INVALID);
    EXPECT_EQ(rflx::ec_ok, rflx::destroyObject(object));
}

} // namespace

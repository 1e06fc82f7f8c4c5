// The cut-the-rope curriculum: its reader's levels, rounds and questions,
// the header lists per level and round, and what it rejects.
#include "DataBase/Curriculum/Curricular_CutTheRope.h"

#include "DataBase/Curriculum/CurriculaFactory.h"
#include "GEBase/Rflx.h"
#include "Tomora/TomoraTestSupport.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace {

using tomoratest::tracesOf;
typedef std::list<std::string> Names;

const std::string kCutTheRopeData = std::string(SB_TEST_DIR) + "/Data/Curriculum/";

struct Destroy {
    void operator()(CurriculaBase* c) const { rflx::destroyObject(c); }
};
typedef std::unique_ptr<Curricular_CutTheRope, Destroy> CurriculumPtr;

class Curricular_CutTheRopeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(rflx::ec_ok, rflx::initialize()); }

    // Made by the factory as the spread loader does; the traces in out.
    CurriculumPtr load(const std::string& file, bool loads, std::string& out)
    {
        CurriculaBase* made = CurriculaFactory::Create("eAT_CutTheRope", (kCutTheRopeData + file).c_str());
        CurriculumPtr c(dynamic_cast<Curricular_CutTheRope*>(made));
        EXPECT_NE(c, nullptr);
        if (!c) {
            rflx::destroyObject(made);
            return c;
        }
        out = tracesOf([&] { EXPECT_EQ(c->Load(kCutTheRopeData + file), loads) << file; });
        return c;
    }
};

TEST_F(Curricular_CutTheRopeTest, LevelsAreTheirLastDigitAndTheFirstOfARepeatedLevelIsKept)
{
    std::string out;
    CurriculumPtr c = load("CutTheRope.xml", true, out);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->mType, Tomora::EACTS_CUTTHEROPE);
    EXPECT_EQ(c->GetActivityLogId(), "CTR");
    EXPECT_EQ(c->GetScorePrefix(), "Score_");

    // "12" is level 2; the repeated level 2 and the levels without a usable
    // digit are traced and left out; "Stage" gives level 3's questions.
    ASSERT_EQ(c->mLevels.size(), 2u);
    EXPECT_EQ(c->mLevels.count(Tomora::ELI_Level2), 1u);
    EXPECT_EQ(c->mLevels.count(Tomora::ELI_Level3), 1u);
    for (const char* trace : {"repeats level 2", "\"Level\" \"\", which is no reading level",
                              "\"Level\" \"1x\", which is no reading level"})
        EXPECT_NE(out.find(trace), std::string::npos) << trace << "\n" << out;

    ASSERT_TRUE(c->SetLevelRound(Tomora::ELI_Level2, 0, true));
    EXPECT_EQ(c->GetCurrientLearningSeq(), (Names{"Learn2a", "Learn2b"}));
    EXPECT_EQ(c->GetCurrientIntroList(), (Names{"Intro2"}));
    EXPECT_EQ(c->GetCurrientOutroList(), (Names{"Out0a", "Out0b"}));
    EXPECT_EQ(c->GetCurrientMusic(), "Music2");
    // Rounds by position, whatever their element's name.
    ASSERT_TRUE(c->SetLevelRound(Tomora::ELI_Level2, 1, true));
    EXPECT_EQ(c->GetCurrientOutroList(), (Names{"Out1"}));
    ASSERT_EQ(c->mCurQuestionList->size(), 1u);

    // The "Stage" element's questions are read, its lists are not.
    ASSERT_TRUE(c->SetLevelRound(Tomora::ELI_Level3, 0, true));
    ASSERT_EQ(c->mCurQuestionList->size(), 1u);
    EXPECT_EQ((*c->mCurQuestionList)[0]->mPrompt, "P12");
    EXPECT_TRUE(c->GetCurrientIntroList().empty());
    EXPECT_TRUE(c->GetCurrientLearningSeq().empty());
    EXPECT_TRUE(c->GetCurrientOutroList().empty());
    EXPECT_EQ(c->GetCurrientMusic(), "");

    // A level or round the file lacks gives empty results.
    c->mCurLevel = Tomora::ELI_Level1;
    EXPECT_TRUE(c->GetCurrientIntroList().empty());
    EXPECT_EQ(c->GetCurrientMusic(), "");
    c->mCurLevel = Tomora::ELI_Level2;
    c->mCurRound = 5;
    EXPECT_TRUE(c->GetCurrientOutroList().empty());
}

TEST_F(Curricular_CutTheRopeTest, QuestionsWithoutThreeAnswersAreLeftOutAndTheRestAreHandedOutWhole)
{
    std::string out;
    CurriculumPtr c = load("CutTheRope.xml", true, out);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->SetLevelRound(Tomora::ELI_Level2, 0, true));
    // The ropes hold exactly three tags: fewer answers would leave one empty.
    ASSERT_EQ(c->mCurQuestionList->size(), 1u);
    EXPECT_NE(out.find("question 8 has 0 \"WA\" elements, 2 are needed"), std::string::npos) << out;
    EXPECT_NE(out.find("question 9 has no \"CA\" with a \"Text\""), std::string::npos) << out;

    QuestionItem_CutTheRope item;
    c->GetQuestion(&item);
    EXPECT_EQ(item.mPrompt, "P7");
    EXPECT_EQ(item.mNumber, 0);
    EXPECT_EQ(item.mReplay, "R7");
    EXPECT_EQ(item.mCaText, "cat");
    EXPECT_EQ(item.mCaSequence, "SayCat");
    std::vector<std::string> words, sequences;
    for (const WordWrapper& w : item.mWaList) {
        words.push_back(w.mWord);
        sequences.push_back(w.mSequence);
    }
    EXPECT_EQ(words, (std::vector<std::string>{"dog", "sun", "hen"}));
    EXPECT_EQ(sequences, (std::vector<std::string>{"SayDog", "SaySun", "SayHen"}));
    EXPECT_EQ(item.mWaSfx, "Wrong");
    EXPECT_EQ(item.mWaHint, "Hint");
    EXPECT_EQ((*c->mCurQuestionList)[0]->mId, 7);

    // A question beyond the list leaves the item as it was.
    QuestionItem_CutTheRope untouched;
    c->DoConstructQuestion(3, &untouched);
    EXPECT_EQ(untouched.mCaText, "");
    EXPECT_EQ(untouched.mNumber, -1);
}

TEST_F(Curricular_CutTheRopeTest, AMalformedFileFailsToLoadNamingWhereItBroke)
{
    std::string out;
    CurriculumPtr c = load("CutTheRopeBroken.xml", false, out);
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->IsLoad());
    EXPECT_NE(out.find("CutTheRopeBroken.xml cannot be read as XML"), std::string::npos) << out;
    EXPECT_TRUE(c->mLevels.empty());

    CurriculumPtr missing = load("NoSuchFile.xml", false, out);
    ASSERT_NE(missing, nullptr);
    EXPECT_NE(out.find("NoSuchFile.xml"), std::string::npos) << out;
}

} // namespace

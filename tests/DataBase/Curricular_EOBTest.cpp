// The end-of-book quiz's curriculum: its reader, the single header, the
// questions it leaves out and the question item it hands out.
#include "DataBase/Curriculum/Curricular_EOB.h"

#include "DataBase/Curriculum/CurriculaFactory.h"
#include "GEBase/Rflx.h"
#include "Tomora/TomoraTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using tomoratest::tracesOf;

const std::string kEOBData = std::string(SB_TEST_DIR) + "/Data/Curriculum/";

struct DestroyEOB {
    void operator()(CurriculaBase* c) const { rflx::destroyObject(c); }
};
typedef std::unique_ptr<CurriculaBase, DestroyEOB> EOBPtr;

class Curricular_EOBTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(rflx::ec_ok, rflx::initialize()); }

    // Made by the factory as the spread loader does; the traces in *out.
    EOBPtr load(const std::string& file, bool loads, std::string* out = nullptr)
    {
        EOBPtr c(CurriculaFactory::Create("eAT_EOB", (kEOBData + file).c_str()));
        EXPECT_NE(c, nullptr);
        if (!c)
            return c;
        const std::string traces = tracesOf([&] { EXPECT_EQ(c->Load(kEOBData + file), loads) << file; });
        if (out)
            *out = traces;
        return c;
    }

    static std::vector<std::string> words(const std::list<WordWrapper>& list, bool sequences)
    {
        std::vector<std::string> out;
        for (const WordWrapper& w : list)
            out.push_back(sequences ? w.mSequence : w.mWord);
        return out;
    }
};

TEST_F(Curricular_EOBTest, TheReaderKeepsTheLastCorrectAnswerAndLeavesOutWhatTheQuizCannotShow)
{
    std::string out;
    EOBPtr c = load("EOB.xml", true, &out);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->mType, Tomora::EACTS_ENDOFBOOK);
    EXPECT_EQ(c->GetActivityLogId(), "EOB");
    EXPECT_TRUE(rflx::isInstanceOfEx(c.get(), *Curricular_EOB::_class(), nullptr));

    // Level 1 keeps only its first question: no answer list, no prompt, a
    // wrong answer without text and an empty word each leave theirs out.
    ASSERT_TRUE(c->SetLevelRound(Tomora::ELI_Level1, 0, true));
    ASSERT_EQ(c->mCurQuestionList->size(), 1u);
    QuestionItem_EOB item;
    c->GetQuestion(&item);
    EXPECT_EQ(item.mPrompt, "Q1");
    EXPECT_EQ(item.mCaText, "fox");
    EXPECT_EQ(item.mCaSequence, "SayFox");
    EXPECT_EQ(words(item.mWaList, false), (std::vector<std::string>{"dog", "hen"}));
    EXPECT_EQ(words(item.mWaList, true), (std::vector<std::string>{"", "SayHen"}));
    EXPECT_EQ((*c->mCurQuestionList)[0]->mId, 1);
    for (const char* left : {"question 2 needs", "question 3 has no \"Prompt\" > \"Sequence\"",
                             "\"EOBAnswer\" of question 4 has no \"Text\"", "question 4 needs", "question 5 needs"})
        EXPECT_NE(out.find(left), std::string::npos) << left << "\n" << out;

    // One round 0 per level; a repeated level keeps its first questions.
    ASSERT_EQ(c->mLevels.size(), 3u);
    for (const auto& level : c->mLevels) {
        ASSERT_EQ(level.second->size(), 1u);
        EXPECT_EQ(level.second->begin()->first, 0);
    }
    c->SetLevelRound(Tomora::ELI_Level2, 0, true);
    c->GetQuestion(&item);
    EXPECT_EQ(item.mPrompt, "Q6");
    EXPECT_EQ(c->mCurQuestionList->size(), 1u);

    // The one header serves every level.
    ASSERT_EQ(c->mHeaders.size(), 1u);
    for (Tomora::ELevelId level : {Tomora::ELI_Level1, Tomora::ELI_Level2, Tomora::ELI_Level3}) {
        c->SetLevelRound(level, 0, true);
        const CurricularHeader* header = c->GetCurricularHeader();
        ASSERT_EQ(header, &c->mHeaders.front());
        // Every element after the first "Sequence" is a sequence; one without text is left out.
        EXPECT_EQ(header->mIntro, (std::vector<std::string>{"Intro1", "Intro2"}));
        EXPECT_EQ(header->mOutro, (std::vector<std::string>{"Outro1"}));
        EXPECT_EQ(header->mMusic, "QuizMusic");
        EXPECT_EQ(header->mWrongSfx, "WrongSound");
        EXPECT_TRUE(header->mLearning.empty());
        EXPECT_EQ(header->mQuestionCount, 0);
    }
}

TEST_F(Curricular_EOBTest, MissingHeaderPartsAreTracedAndEmptyAndAFileWithoutLevelsFails)
{
    std::string out;
    EOBPtr c = load("EOBNoHeader.xml", true, &out);
    ASSERT_NE(c, nullptr);
    const CurricularHeader* header = c->GetCurricularHeader();
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->mIntro.empty());
    EXPECT_TRUE(header->mOutro.empty());
    EXPECT_EQ(header->mMusic, "");
    EXPECT_EQ(header->mWrongSfx, "");
    for (const char* part : {"no \"Intro\"", "no \"Outro\"", "no \"Music\" text", "no \"WASFX\" text"})
        EXPECT_NE(out.find(part), std::string::npos) << part << "\n" << out;
    // A question without "ID" keeps no progress bit.
    ASSERT_EQ(c->mCurQuestionList->size(), 1u);
    EXPECT_EQ((*c->mCurQuestionList)[0]->mId, -1);

    EOBPtr none = load("EOBNoLevel.xml", false, &out);
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->IsLoad());
    EXPECT_NE(out.find("has no level"), std::string::npos) << out;
}

} // namespace

// The marksman curriculum: its prompts and answer words, the right answer
// (the last one marked), the ids, the questions it skips, its headers, and
// the record handed to the popup with the answers shuffled on every call.
#include "DataBase/Curriculum/Curricular_Marksman.h"

#include "DataBase/Curriculum/CurriculaFactory.h"
#include "GEBase/Rflx.h"
#include "GEBase/TestFiles.h"

#include "Tomora/TomoraTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using tomoratest::tracesOf;
typedef Curricular_Marksman::_Question_Marksman MarksmanQuestion;

const std::string kMarksmanData = std::string(SB_TEST_DIR) + "/Data/Curriculum/";

std::vector<std::string> Words(const std::list<WordWrapper>& list)
{
    std::vector<std::string> words;
    for (const WordWrapper& w : list)
        words.push_back(w.mWord);
    return words;
}

class Curricular_MarksmanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(rflx::ec_ok, rflx::initialize());
        const std::string path = kMarksmanData + "Marksman.xml";
        mCurriculum.reset(CurriculaFactory::Create("eAT_Marksman", path.c_str()));
        ASSERT_NE(mCurriculum, nullptr);
        mTraces = tracesOf([&] { EXPECT_TRUE(mCurriculum->Load(path)); });
        mCurriculum->SetLevelRound(Tomora::ELI_Level1, 0, true);
    }

    // The round comes shuffled: questions are found by their number.
    int indexOf(int number) const
    {
        const CurriculaBase::QuestionList& list = *mCurriculum->mCurQuestionList;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i]->mNumber == number)
                return static_cast<int>(i);
        return -1;
    }
    const MarksmanQuestion* byNumber(int number) const
    {
        const int i = indexOf(number);
        return i < 0 ? nullptr : static_cast<const MarksmanQuestion*>((*mCurriculum->mCurQuestionList)[static_cast<size_t>(i)]);
    }

    std::unique_ptr<CurriculaBase> mCurriculum;
    std::string mTraces;
};

TEST_F(Curricular_MarksmanTest, ReadsPromptsAnswersAndSkipsQuestionsThePopupCannotShow)
{
    EXPECT_EQ(mCurriculum->mType, Tomora::EACTS_MARKSMAN);
    EXPECT_EQ(mCurriculum->GetActivityLogId(), "MS");

    const MarksmanQuestion* first = byNumber(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mId, 1);
    EXPECT_EQ(first->mPrompt, "MS_Prompt1");
    EXPECT_EQ(first->mReplaySequence, "MS_Replay1");
    EXPECT_EQ(Words(first->mAnswers), (std::vector<std::string>{"cat", "cot", "cut"}));
    EXPECT_EQ(first->mAnswers.front().mSequence, "MS_Cat");
    EXPECT_EQ(first->mAnswers.back().mSequence, "");
    // Two answers marked right: the later one is the right answer.
    EXPECT_EQ(first->mCorrectText, "cut");
    EXPECT_EQ(first->mExtra, -1);
    EXPECT_FALSE(first->mCompleted);

    // The number before the letters.
    const MarksmanQuestion* lettered = byNumber(12);
    ASSERT_NE(lettered, nullptr);
    EXPECT_EQ(lettered->mId, 12);
    EXPECT_EQ(lettered->mCorrectText, "a");
    EXPECT_EQ(lettered->mPrompt, "");
    // Only the exact type name marks the right answer.
    ASSERT_NE(byNumber(3), nullptr);
    EXPECT_EQ(byNumber(3)->mCorrectText, "");
    // Without "ID": number 0, no progress id.
    ASSERT_NE(byNumber(0), nullptr);
    EXPECT_EQ(byNumber(0)->mId, -1);
    EXPECT_EQ(byNumber(0)->mCorrectText, "p");

    // Each skipped question is named.
    EXPECT_EQ(mCurriculum->mCurQuestionList->size(), 4u);
    for (const char* line : {"question 5 has 2 answers, fewer than 3", "question 6 has no \"AnswerList\"",
                             "answer 1 of question 7 has no \"Text\""})
        EXPECT_NE(mTraces.find(line), std::string::npos) << line << "\n" << mTraces;

    // The header, read as drag and drop reads it; every question element
    // counts, skipped ones too.
    ASSERT_EQ(mCurriculum->mHeaders.size(), 1u);
    const CurricularHeader& header = mCurriculum->mHeaders.front();
    EXPECT_EQ(header.mLearning, (std::vector<std::string>{"MS_Learn1"}));
    EXPECT_EQ(header.mIntro, (std::vector<std::string>{"MS_Intro1"}));
    EXPECT_EQ(header.mOutro, (std::vector<std::string>{"MS_Outro1"}));
    EXPECT_EQ(header.mMusic, "MS_Music");
    EXPECT_EQ(header.mQuestionCount, 7);

    // A file without levels fails to load.
    const std::string path = freshTestFolder("MarksmanNoLevel") + "/None.xml";
    std::ofstream(path) << "<Activity><Intro><Sequence>X</Sequence></Intro></Activity>";
    std::unique_ptr<CurriculaBase> none(CurriculaFactory::Create("eAT_Marksman", path.c_str()));
    ASSERT_NE(none, nullptr);
    tracesOf([&] { EXPECT_FALSE(none->Load(path)); });
}

TEST_F(Curricular_MarksmanTest, EveryHandOutShufflesTheAnswersAnew)
{
    mCurriculum->mCurQuestion = indexOf(12);
    ASSERT_GE(mCurriculum->mCurQuestion, 0);
    std::set<std::vector<std::string>> orders;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::srand(seed);
        QuestionItem_Marksman item;
        mCurriculum->GetQuestion(&item);
        EXPECT_EQ(item.mNumber, 12);
        EXPECT_EQ(item.mCorrectText, "a");
        std::vector<std::string> words = Words(item.mAnswers);
        std::vector<std::string> sorted = words;
        std::sort(sorted.begin(), sorted.end());
        // All four answers, though the popup shows three.
        EXPECT_EQ(sorted, (std::vector<std::string>{"a", "b", "c", "d"}));
        orders.insert(words);
    }
    EXPECT_GT(orders.size(), 1u);
    // The stored question keeps its file order.
    EXPECT_EQ(Words(byNumber(12)->mAnswers), (std::vector<std::string>{"a", "b", "c", "d"}));

    // The same question twice: the same words with their sequences.
    mCurriculum->mCurQuestion = indexOf(1);
    QuestionItem_Marksman a, b;
    mCurriculum->GetQuestion(&a);
    mCurriculum->GetQuestion(&b);
    EXPECT_EQ(a.mPrompt, "MS_Prompt1");
    EXPECT_EQ(a.mReplaySequence, "MS_Replay1");
    std::vector<std::string> wa = Words(a.mAnswers), wb = Words(b.mAnswers);
    std::sort(wa.begin(), wa.end());
    std::sort(wb.begin(), wb.end());
    EXPECT_EQ(wa, wb);
    for (const WordWrapper& w : b.mAnswers)
        EXPECT_EQ(w.mSequence, w.mWord == "cat" ? "MS_Cat" : (w.mWord == "cot" ? "MS_Cot" : "")) << w.mWord;
}

} // namespace

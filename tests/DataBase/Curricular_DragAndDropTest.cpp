// The drag-and-drop curriculum: its sentences and words, the questions it
// skips for a missing part, one header per level in the file's order, the
// record handed to the popup, and the right-word test and shuffle of it.
#include "DataBase/Curriculum/Curricular_DragAndDrop.h"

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
typedef Curricular_DragAndDrop::_Question_DragAndDrop DragQuestion;

const std::string kDragAndDropData = std::string(SB_TEST_DIR) + "/Data/Curriculum/";

std::vector<std::string> DragWords(const std::list<WordWrapper>& list)
{
    std::vector<std::string> words;
    for (const WordWrapper& w : list)
        words.push_back(w.mWord);
    return words;
}

class Curricular_DragAndDropTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(rflx::ec_ok, rflx::initialize());
        std::string path = kDragAndDropData + "DragAndDrop.xml";
        mCurriculum.reset(CurriculaFactory::Create("eAT_DragAndDrop", path.c_str()));
        ASSERT_NE(mCurriculum, nullptr);
        mTraces = tracesOf([&] { EXPECT_TRUE(mCurriculum->Load(path)); });
    }

    // The round's lists are shuffled when a round is selected: questions
    // are found by their id.
    const DragQuestion* byId(int level, int round, int id) const
    {
        for (const CurriculaBase::_QuestionItem* q :
             *mCurriculum->mLevels.at(static_cast<Tomora::ELevelId>(level))->at(round))
            if (q->mId == id)
                return static_cast<const DragQuestion*>(q);
        return nullptr;
    }

    std::unique_ptr<CurriculaBase> mCurriculum;
    std::string mTraces;
};

TEST_F(Curricular_DragAndDropTest, ReadsSentencesWordsAndSkipsMalformedQuestions)
{
    EXPECT_EQ(mCurriculum->mType, Tomora::EACTS_DRAGANDDROP);
    EXPECT_EQ(mCurriculum->GetActivityLogId(), "DD");

    const DragQuestion* q1 = byId(2, 0, 1);
    ASSERT_NE(q1, nullptr);
    EXPECT_EQ(q1->mCartText, "The c#t sat.");
    EXPECT_EQ(q1->mPrompt, "DD_Prompt1");
    EXPECT_EQ(q1->mReplaySequence, "DD_Replay1");
    // Only the exact type name marks a right word; file order is kept.
    EXPECT_EQ(DragWords(q1->mCaList), (std::vector<std::string>{"a", "A"}));
    EXPECT_EQ(DragWords(q1->mWaList), (std::vector<std::string>{"o", "u"}));
    EXPECT_EQ(q1->mCaList.front().mSequence, "DD_A");
    EXPECT_EQ(q1->mCaList.back().mSequence, "");
    EXPECT_EQ(q1->mWaList.front().mSequence, "DD_O");
    EXPECT_FALSE(q1->mCompleted);
    EXPECT_EQ(q1->mNumber, -1);

    const DragQuestion* empty = byId(2, 0, 2);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->mCaList.empty() && empty->mWaList.empty());
    ASSERT_NE(byId(2, 1, -1), nullptr);
    EXPECT_EQ(byId(2, 1, -1)->mCartText, "#og");

    // Each malformed question is left out with a line naming it.
    EXPECT_EQ(mCurriculum->mLevels.at(Tomora::ELI_Level2)->at(0)->size(), 2u);
    EXPECT_EQ(mCurriculum->mLevels.at(Tomora::ELI_Level2)->at(1)->size(), 1u);
    for (const char* line : {"question 3 has no \"CartText\"", "question 4 has no \"AnswerList\"",
                             "answer 0 of question 5 has no \"Type\"", "answer 0 of question 6 has no \"Text\""})
        EXPECT_NE(mTraces.find(line), std::string::npos) << line << "\n" << mTraces;
}

TEST_F(Curricular_DragAndDropTest, OneHeaderPerLevelInFileOrder)
{
    ASSERT_EQ(mCurriculum->mHeaders.size(), 2u);
    // The first element is level 2's: it serves reading level 1.
    const CurricularHeader& first = mCurriculum->mHeaders.front();
    EXPECT_EQ(first.mIntro, (std::vector<std::string>{"DD_Intro1", "DD_Intro2"}));
    EXPECT_EQ(first.mLearning, (std::vector<std::string>{"DD_Learn1", "DD_Learn2"}));
    EXPECT_EQ(first.mOutro, (std::vector<std::string>{"DD_Outro1", "DD_Outro2"}));
    EXPECT_EQ(first.mMusic, "DD_Music");
    // Every question element of every round counts, malformed ones too.
    EXPECT_EQ(first.mQuestionCount, 7);
    EXPECT_TRUE(first.mWrongSfx.empty());
    mCurriculum->SetLevelRound(Tomora::ELI_Level1, 0, true);
    EXPECT_EQ(mCurriculum->GetCurricularHeader(), &first);

    // A level without intro, outro or music has empty lists.
    const CurricularHeader& second = mCurriculum->mHeaders.back();
    EXPECT_TRUE(second.mIntro.empty() && second.mLearning.empty() && second.mOutro.empty());
    EXPECT_EQ(second.mMusic, "");
    EXPECT_EQ(second.mQuestionCount, 1);
    mCurriculum->SetLevelRound(Tomora::ELI_Level2, 0, true);
    EXPECT_EQ(mCurriculum->GetCurricularHeader(), &second);

    // A file without levels fails to load.
    const std::string path = freshTestFolder("DragAndDropNoLevel") + "/None.xml";
    std::ofstream(path) << "<Activity><Intro><Sequence>X</Sequence></Intro></Activity>";
    std::unique_ptr<CurriculaBase> none(CurriculaFactory::Create("eAT_DragAndDrop", path.c_str()));
    ASSERT_NE(none, nullptr);
    tracesOf([&] { EXPECT_FALSE(none->Load(path)); });
    EXPECT_TRUE(none->mHeaders.empty());
}

TEST_F(Curricular_DragAndDropTest, TheRecordItsRightWordsAndItsShuffle)
{
    mCurriculum->SetLevelRound(Tomora::ELI_Level2, 0, true);
    int index = 0;
    while ((*mCurriculum->mCurQuestionList)[static_cast<size_t>(index)]->mId != 1)
        ++index;
    mCurriculum->mCurQuestion = index;
    QuestionItem_DragAndDrop item;
    item.mReplaySequence = "stale";
    mCurriculum->GetQuestion(&item);
    EXPECT_EQ(item.mPrompt, "DD_Prompt1");
    EXPECT_EQ(item.mCartText, "The c#t sat.");
    EXPECT_EQ(item.mReplaySequence, "");
    EXPECT_EQ(DragWords(item.mCaList), (std::vector<std::string>{"a", "A"}));

    // Both right words count; the compare is byte for byte.
    struct Case {
        const char* word;
        bool right;
    };
    for (const Case& c : {Case{"a", true}, Case{"A", true}, Case{"o", false}, Case{"u", false}, Case{"a ", false},
                          Case{"", false}})
        EXPECT_EQ(item.IsCaAnswer(c.word), c.right) << '"' << c.word << '"';
    EXPECT_FALSE(QuestionItem_DragAndDrop().IsCaAnswer(""));

    // Every word once, in an order that changes with the random numbers.
    std::set<std::vector<std::string>> orders;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::srand(seed);
        std::vector<std::string> words = DragWords(item.GetShufftedAnswerList());
        std::vector<std::string> sorted = words;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<std::string>{"A", "a", "o", "u"}));
        orders.insert(words);
    }
    EXPECT_GT(orders.size(), 1u);

    // No words or one word: nothing to shuffle.
    QuestionItem_DragAndDrop one;
    EXPECT_TRUE(one.GetShufftedAnswerList().empty());
    one.mWaList.push_back({"x", ""});
    EXPECT_EQ(DragWords(one.GetShufftedAnswerList()), (std::vector<std::string>{"x"}));
}

} // namespace

// The word builder's curriculum: its reader, the per-level headers, the
// questions the board cannot lay out and the files it rejects.
#include "DataBase/Curriculum/Curricular_WordBuilder.h"

#include "DataBase/Curriculum/CurriculaFactory.h"
#include "GEBase/Rflx.h"
#include "Tomora/TomoraTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using tomoratest::tracesOf;

const std::string kWordBuilderData = std::string(SB_TEST_DIR) + "/Data/Curriculum/";

// Lets the unique_ptr hand the curriculum back to the reflection layer, which the factory's
// objects are released through in this fixture, instead of calling delete.
struct DestroyWordBuilder {
    void operator()(CurriculaBase* c) const { rflx::destroyObject(c); }
};
typedef std::unique_ptr<CurriculaBase, DestroyWordBuilder> WordBuilderPtr;

class Curricular_WordBuilderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(rflx::ec_ok, rflx::initialize()); }

    // Runs one Load with its traces captured and expects the result given in loads. The traces go
    // to a local first because out may be null. A curriculum whose Load failed is still returned,
    // while a null one means that the factory made nothing.
    WordBuilderPtr load(const std::string& file, bool loads, std::string* out = nullptr)
    {
        WordBuilderPtr c(CurriculaFactory::Create("eAT_WordBuild", (kWordBuilderData + file).c_str()));
        EXPECT_NE(c, nullptr);
        // The check above does not stop the function, so a null pointer has to leave here before
        // Load is called on it.
        if (!c)
            return c;
        const std::string traces = tracesOf([&] { EXPECT_EQ(c->Load(kWordBuilderData + file), loads) << file; });
        if (out)
            *out = traces;
        return c;
    }

    // Gives "cat/SayCat" for the word "cat" with the sequence "SayCat"; a word paired with the
    // wrong sequence therefore fails the compare. A word without a sequence would end in the
    // slash.
    static std::vector<std::string> words(const std::list<WordWrapper>& list)
    {
        std::vector<std::string> out;
        for (const WordWrapper& w : list)
            out.push_back(w.mWord + "/" + w.mSequence);
        return out;
    }

    // Reads the currently selected round, so SetLevelRound has to come first. The list's own order
    // is kept, which lets the compare catch a reordered round as well as a wrong number.
    static std::vector<int> numbers(const CurriculaBase& c)
    {
        std::vector<int> out;
        for (const auto* question : *c.mCurQuestionList)
            out.push_back(question->mNumber);
        return out;
    }
};

// The file mixes usable questions with ones that are left out, and Load still succeeds. The
// pattern "###abcd", for example, has seven characters against a limit of six, so its question is
// traced and dropped without rejecting the file.
TEST_F(Curricular_WordBuilderTest, QuestionsAreReadAndHandedOutWithTheirChoicesAndWords)
{
    std::string out;
    WordBuilderPtr c = load("WordBuilder.xml", true, &out);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->mType, Tomora::EACTS_WORDBUILD);
    EXPECT_EQ(c->GetActivityLogId(), "WB");
    EXPECT_TRUE(rflx::isInstanceOfEx(c.get(), *Curricular_WordBuilder::_class(), nullptr));

    ASSERT_TRUE(c->SetLevelRound(Tomora::ELI_Level1, 0, true));
    // The numbers run on across the level's rounds: 0, 1, 2 and 3, 4.
    EXPECT_EQ(numbers(*c), (std::vector<int>{0, 1, 2}));
    QuestionItem_WordBuilder item;
    c->DoConstructQuestion(0, &item);
    EXPECT_EQ(item.mPrompt, "P1");
    // mNumber is the running position from 0, while the stored mId of the same question, checked
    // below, is 1. The two must not be used for each other.
    EXPECT_EQ(item.mNumber, 0);
    EXPECT_EQ(item.mReplay, "R1");
    EXPECT_EQ(item.mCaHint, "CAH1");
    EXPECT_EQ(item.mCaSfx, "CAS1");
    // Without "WAHint" and "WASFX" both are empty.
    EXPECT_EQ(item.mWaHint, "");
    EXPECT_EQ(item.mWaSfx, "");
    EXPECT_EQ(item.mQuestion, "c#t");
    // The empty "string" is left out; an unknown answer type is dropped.
    EXPECT_EQ(item.mChoices, (std::vector<std::string>{"a", "o", "u"}));
    EXPECT_EQ(words(item.mCaList), (std::vector<std::string>{"cat/SayCat", "cut/SayCut"}));
    EXPECT_EQ(words(item.mWaList), (std::vector<std::string>{"cot/SayCot"}));
    EXPECT_EQ((*c->mCurQuestionList)[0]->mId, 1);

    c->DoConstructQuestion(1, &item);
    // A choice may cover more than one "#": "sh" in "##ip" gives "ship", four characters like the
    // pattern. That equal length is what the trace about question 8 asks of the first correct
    // word.
    EXPECT_EQ(item.mQuestion, "##ip");
    EXPECT_EQ(item.mChoices, (std::vector<std::string>{"sh", "ch"}));
    c->DoConstructQuestion(2, &item);
    // This question has a "WAHint" but an empty sound, so each of the two is optional without the
    // other.
    EXPECT_EQ(item.mWaHint, "WAH12");
    EXPECT_EQ(item.mWaSfx, "");

    ASSERT_TRUE(c->SetLevelRound(Tomora::ELI_Level1, 1, true));
    // Round 0 holds three questions, so this round starts at 3 and not at 0 again.
    EXPECT_EQ(numbers(*c), (std::vector<int>{3, 4}));
    c->DoConstructQuestion(0, &item);
    // Without "ChoiceList" there are no tiles.
    EXPECT_EQ(item.mQuestion, "d#g");
    // The same item held "sh" and "ch" earlier, so this also fails if choices are only ever added
    // to it.
    EXPECT_TRUE(item.mChoices.empty());

    // The questions the board cannot lay out are named and left out.
    for (const char* left : {"question 2 (\"##ip\") has no correct word", "question 5 (\"#\") has more than 10 choices",
                             "question 6 (\"###abcd\") has more than 6 pattern characters",
                             "question 7 (\"#\") has more than 4 pair choices",
                             "question 8 (\"h#t\") has a first correct word not as long as the pattern",
                             "question 1 has an empty \"string\"", "repeats round 0"})
        EXPECT_NE(out.find(left), std::string::npos) << left << "\n" << out;
}

// Compares the number of levels with the number of headers: three against two. Code that pairs
// them by position alone cannot count on a header for every level.
TEST_F(Curricular_WordBuilderTest, EachLevelElementGetsAHeaderButOnlyLevelElementsDo)
{
    WordBuilderPtr c = load("WordBuilder.xml", true);
    ASSERT_NE(c, nullptr);
    // The "Stage" element is read for its questions but gets no header.
    ASSERT_EQ(c->mLevels.size(), 3u);
    ASSERT_TRUE(c->SetLevelRound(Tomora::ELI_Level2, 0, true));
    ASSERT_EQ(c->mCurQuestionList->size(), 1u);
    EXPECT_EQ((*c->mCurQuestionList)[0]->mPrompt, "P11");

    ASSERT_EQ(c->mHeaders.size(), 2u);
    const CurricularHeader& first = c->mHeaders.front();
    EXPECT_EQ(first.mMusic, "Music1");
    EXPECT_EQ(first.mIntro, (std::vector<std::string>{"Intro1", "Intro2"}));
    EXPECT_EQ(first.mLearning, (std::vector<std::string>{"Learn1"}));
    EXPECT_EQ(first.mOutro, (std::vector<std::string>{"Outro1", "Outro2"}));
    EXPECT_TRUE(first.mWrongSfx.empty());
    // The levels do hold questions, yet the header's count stays 0, so it cannot tell how many
    // questions this activity has.
    EXPECT_EQ(first.mQuestionCount, 0);
    const CurricularHeader& second = c->mHeaders.back();
    EXPECT_EQ(second.mMusic, "Music3");
    // Empty intro, learning and outro lists are accepted, whereas a level without "Music" makes
    // the load fail, as the next test shows.
    EXPECT_TRUE(second.mIntro.empty() && second.mLearning.empty() && second.mOutro.empty());
}

TEST_F(Curricular_WordBuilderTest, AMissingRequiredPartRejectsTheFile)
{
    // Each trace is matched as literal text, including the spelling "WorldBuildAnswer" and the
    // element's place in its data file. Adding or removing lines above that element in the data
    // breaks the match.
    const struct {
        const char* file;
        const char* trace;
    } cases[] = {
        {"WordBuilderNoPrompt.xml", "a \"Question\" (line 5) has no \"Prompt\""},
        {"WordBuilderNoRoundList.xml", "a \"Level\" (line 10) has no \"RoundList\""},
        {"WordBuilderNoSeq.xml", "a \"WorldBuildAnswer\" (line 6) has no \"Seq\""},
        {"WordBuilderNoMusic.xml", "a \"Level\" (line 3) has no \"Music\""},
    };
    for (const auto& c : cases) {
        std::string out;
        WordBuilderPtr curriculum = load(c.file, false, &out);
        // A null curriculum ends the whole test, so the remaining files are not tried; the EXPECT
        // checks below let the loop go on and name the file that failed.
        ASSERT_NE(curriculum, nullptr);
        EXPECT_FALSE(curriculum->IsLoad()) << c.file;
        EXPECT_TRUE(curriculum->mLevels.empty()) << c.file;
        // Two messages are expected for a rejected file: this one names the element and its
        // missing part, the next one reports the rejection in general.
        EXPECT_NE(out.find(c.trace), std::string::npos) << c.file << "\n" << out;
        EXPECT_NE(out.find("misses a required part"), std::string::npos) << c.file;
    }
}

} // namespace

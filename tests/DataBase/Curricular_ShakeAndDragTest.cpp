// The shake-and-drag curriculum: questions with their own level and round,
// their drag words and sequences, the activity-wide sequences and the files
// it rejects.
#include "DataBase/Curriculum/Curricular_ShakeAndDrag.h"

#include "DataBase/Curriculum/CurriculaFactory.h"
#include "GEBase/Rflx.h"
#include "Tomora/TomoraTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using tomoratest::tracesOf;

const std::string kShakeAndDragData = std::string(SB_TEST_DIR) + "/Data/Curriculum/";

// The curriculum goes back through the reflection layer's destroyObject instead of a plain delete.
// A unique_ptr never calls its deleter on a null pointer, so no null test is needed here.
struct DestroyShakeAndDrag {
    void operator()(CurriculaBase* c) const { rflx::destroyObject(c); }
};
typedef std::unique_ptr<CurriculaBase, DestroyShakeAndDrag> ShakeAndDragPtr;

class Curricular_ShakeAndDragTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so load() is not reached without
    // working reflection.
    void SetUp() override { ASSERT_EQ(rflx::ec_ok, rflx::initialize()); }

    // Creates the curriculum through the factory, loads the same path and checks Load's result
    // against loads. The object is returned after a failed load too, so that a test can look at
    // what was left in it. Callers must check for null.
    ShakeAndDragPtr load(const std::string& file, bool loads, std::string* out = nullptr)
    {
        ShakeAndDragPtr c(CurriculaFactory::Create("eAT_ShakeAndDrag", (kShakeAndDragData + file).c_str()));
        EXPECT_NE(c, nullptr);
        // EXPECT_NE only records the failure and goes on, and the ASSERT macros cannot be used in
        // a function that returns a value. Without this test the Load call below would go through
        // a null pointer.
        if (!c)
            return c;
        const std::string traces = tracesOf([&] { EXPECT_EQ(c->Load(kShakeAndDragData + file), loads) << file; });
        if (out)
            *out = traces;
        return c;
    }

    // Joins word and index as in "cat/2", so that one vector compare covers the text, the index
    // and the file order together.
    static std::vector<std::string> words(const std::list<ShakeAndDrag_DragWord>& list)
    {
        std::vector<std::string> out;
        for (const ShakeAndDrag_DragWord& w : list)
            out.push_back(w.mWord + "/" + std::to_string(w.mIndex));
        return out;
    }
};

TEST_F(Curricular_ShakeAndDragTest, QuestionsLandInTheirLevelAndRoundWithWordsAndSequences)
{
    std::string out;
    ShakeAndDragPtr c = load("ShakeAndDrag.xml", true, &out);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->mType, Tomora::EACTS_SHAKEANDDRAG);
    EXPECT_EQ(c->GetActivityLogId(), "S&D");
    EXPECT_TRUE(c->mHeaders.empty());
    // mGlobalSequences is reached through the derived type, so the base pointer is cast; c keeps
    // the ownership.
    auto* shake = dynamic_cast<Curricular_ShakeAndDrag*>(c.get());
    ASSERT_NE(shake, nullptr);

    // Round 1 and Round 2 of level 1 are round keys 0 and 1.
    ASSERT_EQ(c->mLevels.count(Tomora::ELI_Level1), 1u);
    const CurriculaBase::RoundMap& rounds = *c->mLevels.at(Tomora::ELI_Level1);
    ASSERT_EQ(rounds.size(), 2u);
    EXPECT_EQ(rounds.begin()->first, 0);
    EXPECT_EQ(rounds.rbegin()->first, 1);
    EXPECT_EQ(c->mLevels.count(Tomora::ELI_Level2), 1u);

    ASSERT_TRUE(c->SetLevelRound(Tomora::ELI_Level1, 0, true));
    ASSERT_EQ(c->mCurQuestionList->size(), 1u);
    const CurriculaBase::_QuestionItem& stored = *(*c->mCurQuestionList)[0];
    EXPECT_EQ(stored.mId, 5);
    EXPECT_EQ(stored.mExtra, 0);
    QuestionItem_ShakeAndDrag item;
    // An entry planted before the call: the compare of the whole map below fails if the old
    // sequences are merged with the new ones instead of replaced.
    item.mSequences["stale"] = "gone";
    c->DoConstructQuestion(0, &item);
    EXPECT_EQ(item.mText, "The cat saw the cat.");
    // "Index" "x" is 0.
    EXPECT_EQ(words(item.mDragWords), (std::vector<std::string>{"cat/2", "saw/0"}));
    // The first "CA" stays; any element after the first sequence is one.
    EXPECT_EQ(item.mSequences,
              (std::map<std::string, std::string>{{"CA", "SD_Right1"}, {"Word_Cat", "SD_Cat"}}));

    // An element of another name after the first question is read too; it
    // has no "ID".
    ASSERT_TRUE(c->SetLevelRound(Tomora::ELI_Level1, 1, true));
    ASSERT_EQ(c->mCurQuestionList->size(), 1u);
    EXPECT_EQ((*c->mCurQuestionList)[0]->mId, -1);
    EXPECT_EQ((*c->mCurQuestionList)[0]->mExtra, 1);
    // The item still holds two words and two sequences from round 0, so the empty map below also
    // shows that a question without sequences clears the old ones.
    c->DoConstructQuestion(0, &item);
    EXPECT_EQ(item.mText, "A dog.");
    EXPECT_EQ(words(item.mDragWords), (std::vector<std::string>{"dog/3"}));
    EXPECT_TRUE(item.mSequences.empty());

    EXPECT_EQ(shake->mGlobalSequences,
              (std::map<std::string, std::string>{{"Instruction", "SD_Learn"}, {"MUS", "SD_Music"}}));
    EXPECT_NE(out.find("(line 22) has no \"Level\" or \"Round\"; it is skipped"), std::string::npos) << out;
}

// A question without "Level" or "Round" is only skipped, but each part missing here makes the
// whole Load fail.
TEST_F(Curricular_ShakeAndDragTest, AMissingRequiredElementRejectsTheFile)
{
    const struct {
        const char* file;
        const char* trace;
    } cases[] = {
        {"ShakeAndDragNoText.xml", "a \"Question\" (line 17) has no \"Text\""},
        {"ShakeAndDragNoIndex.xml", "a \"DragWord\" (line 19) has no \"Index\""},
        {"ShakeAndDragNoSequenceId.xml", "(line 36) has no \"SequenceId\""},
        {"ShakeAndDragNoGlobe.xml", "has no \"GlobeSequenceList\""},
    };
    for (const auto& k : cases) {
        std::string out;
        ShakeAndDragPtr c = load(k.file, false, &out);
        ASSERT_NE(c, nullptr);
        EXPECT_FALSE(c->IsLoad()) << k.file;
        // No level may remain after a rejected load, whatever was read before the missing part was
        // met.
        EXPECT_TRUE(c->mLevels.empty()) << k.file;
        EXPECT_NE(out.find(k.trace), std::string::npos) << k.file << "\n" << out;
        EXPECT_NE(out.find("misses a required part"), std::string::npos) << k.file;
    }
}

} // namespace

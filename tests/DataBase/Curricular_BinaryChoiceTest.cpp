// The binary-choice curriculum: its questions of the three kinds with their
// two answers, the malformed questions it skips, its one header, and loading
// through the factory from a path written with backslashes.
#include "DataBase/Curriculum/Curricular_BinaryChoice.h"

#include "DataBase/Curriculum/CurriculaFactory.h"
#include "GEBase/Rflx.h"
#include "GEBase/TestFiles.h"

#include "Tomora/TomoraTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using tomoratest::tracesOf;
typedef Curricular_BinaryChoice::_Question_BinaryChoice BinaryQuestion;

const std::string kBinaryChoiceData = std::string(SB_TEST_DIR) + "/Data/Curriculum/";

class Curricular_BinaryChoiceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(rflx::ec_ok, rflx::initialize()); }

    // Creates the curriculum and loads it as two steps, since Create does not load the file. The
    // traces are handed over only when the caller passes out.
    std::unique_ptr<CurriculaBase> load(const std::string& path, std::string* out = nullptr)
    {
        std::unique_ptr<CurriculaBase> curriculum(CurriculaFactory::Create("eAT_BinaryChoice", path.c_str()));
        EXPECT_NE(curriculum, nullptr);
        // EXPECT_NE does not end the function, so null has to be returned before the pointer is
        // used. That is why the tests assert the result again.
        if (!curriculum)
            return nullptr;
        const std::string traces = tracesOf([&] { EXPECT_TRUE(curriculum->Load(path)) << path; });
        if (out)
            *out = traces;
        return curriculum;
    }

    // The round's lists are shuffled when a round is selected: questions
    // are found by their id.
    static const BinaryQuestion& byId(const CurriculaBase& c, int level, int round, int id)
    {
        // Static, so the returned reference stays valid after a miss. ADD_FAILURE marks the test
        // as failed but lets it go on with this empty question.
        static const BinaryQuestion none;
        // A level that was not read makes at() throw instead of giving an empty list. The cast
        // below relies on the factory having made a binary-choice curriculum, whose questions are
        // all of this type.
        for (const CurriculaBase::_QuestionItem* q : *c.mLevels.at(static_cast<Tomora::ELevelId>(level))->at(round))
            if (q->mId == id)
                return static_cast<const BinaryQuestion&>(*q);
        ADD_FAILURE() << "no question " << id;
        return none;
    }
};

TEST_F(Curricular_BinaryChoiceTest, ReadsTheKindsAnswersAndCorrectIndexOfEachQuestion)
{
    std::string out;
    auto c = load(kBinaryChoiceData + "BinaryChoice.xml", &out);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->mType, Tomora::EACTS_BINARYCHOICE);
    EXPECT_EQ(c->GetActivityLogId(), "BC");
    EXPECT_NE(dynamic_cast<Curricular_BinaryChoice*>(c.get()), nullptr);

    struct Case {
        int id;
        int kind;
        const char* info0;
        const char* sequence0;
        const char* info1;
        const char* sequence1;
        int correct;
        const char* prompt;
    };
    // The correct index is the position of the last marked answer among the first two. In question
    // 3 both are marked, so 1 replaces 0; in question 4 neither is, so it stays 0. Missing
    // sequences and prompts are expected as empty strings.
    const Case cases[] = {
        {1, BinaryChoiceDataBase::kYesNo, "YES", "BC_Right", "NO", "BC_Wrong", 0, "BC_Q1"},
        // A third answer is ignored, also when it is marked correct.
        {2, BinaryChoiceDataBase::kPicture, "Cat", "", "Dog", "", 1, ""},
        // Both marked: the last one counts.
        {3, BinaryChoiceDataBase::kText, "red", "", "blue", "", 1, ""},
        // The kind's name differs in case: a yes/no question; none marked: 0.
        {4, BinaryChoiceDataBase::kYesNo, "a", "", "b", "", 0, ""},
    };
    const CurriculaBase::QuestionList& round0 = *c->mLevels.at(Tomora::ELI_Level1)->at(0);
    // Only questions 1 to 4 remain: the malformed 5 to 8 leave no gaps or empty entries in the
    // round.
    ASSERT_EQ(round0.size(), std::size(cases));
    for (const Case& k : cases) {
        const BinaryQuestion& q = byId(*c, 1, 0, k.id);
        EXPECT_EQ(q.mKind, k.kind) << k.id;
        EXPECT_EQ(q.mAnswers[0].mInfo, k.info0) << k.id;
        EXPECT_EQ(q.mAnswers[0].mSequence, k.sequence0) << k.id;
        EXPECT_EQ(q.mAnswers[1].mInfo, k.info1) << k.id;
        EXPECT_EQ(q.mAnswers[1].mSequence, k.sequence1) << k.id;
        EXPECT_EQ(q.mCorrectIndex, k.correct) << k.id;
        EXPECT_EQ(q.mPrompt, k.prompt) << k.id;
        EXPECT_EQ(q.mNumber, -1);
        EXPECT_FALSE(q.mCompleted);
    }

    // Questions that lack a part every question needs are skipped, each with
    // a line that names it.
    for (const char* line : {"question 5 has no \"Type\"", "question 6 has no \"AnswerList\"",
                             "answer 0 of question 7 has no \"Info\"", "answer 0 of question 8 has no \"Type\""})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;

    // The repeated round 0 is dropped; a level written under another name
    // and a question without ID are read.
    EXPECT_EQ(c->mLevels.at(Tomora::ELI_Level1)->size(), 2u);
    EXPECT_EQ(byId(*c, 1, 1, 11).mCorrectIndex, 1);
    // A question without an ID gets -1, which is how it is looked up here.
    EXPECT_EQ(byId(*c, 2, 0, -1).mAnswers[1].mInfo, "q");
    EXPECT_EQ(byId(*c, 2, 0, -1).mAnswers[0].mInfo, "p");
}

TEST_F(Curricular_BinaryChoiceTest, OneHeaderForTheFileWithTheLastLevelsQuestionCount)
{
    auto c = load(kBinaryChoiceData + "BinaryChoice.xml");
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->mHeaders.size(), 1u);
    const CurricularHeader& header = c->mHeaders.front();
    EXPECT_EQ(header.mMusic, "BC_Music");
    EXPECT_EQ(header.mIntro, (std::vector<std::string>{"BC_Intro1", "BC_Intro2"}));
    EXPECT_EQ(header.mOutro, (std::vector<std::string>{"BC_Outro1", "BC_Outro2"}));
    // Round 0 of level 1 alone keeps four questions, so 1 cannot be a total for the file.
    EXPECT_EQ(header.mQuestionCount, 1);
    EXPECT_TRUE(header.mLearning.empty());
    EXPECT_TRUE(header.mWrongSfx.empty());
    c->SetLevelRound(Tomora::ELI_Level2, 0, true);
    EXPECT_EQ(c->GetCurricularHeader(), &c->mHeaders.front());

    // Without music, intro or outro the names and lists are empty.
    const std::string path = freshTestFolder("BinaryChoiceBare") + "/Bare.xml";
    // The smallest useful file: one complete question, whose first answer is marked with eAT_CA,
    // and a second question that has only an ID.
    std::ofstream(path) << "<Activity><Level Level=\"1\"><RoundList><Round Round=\"0\"><QuestionList>"
                           "<Question ID=\"0\" Type=\"eQT_Text\"><AnswerList><Answer Info=\"a\" Type=\"eAT_CA\"/>"
                           "<Answer Info=\"b\" Type=\"n\"><Sequence/></Answer></AnswerList></Question>"
                           "<Question ID=\"1\"/></QuestionList></Round></RoundList></Level></Activity>";
    auto bare = load(path);
    ASSERT_NE(bare, nullptr);
    ASSERT_EQ(bare->mHeaders.size(), 1u);
    EXPECT_EQ(bare->mHeaders.front().mMusic, "");
    EXPECT_TRUE(bare->mHeaders.front().mIntro.empty());
    EXPECT_TRUE(bare->mHeaders.front().mOutro.empty());
    // Question 1 has no Type and is therefore not kept, yet it is counted: the header says 2 while
    // the round holds one question.
    EXPECT_EQ(bare->mHeaders.front().mQuestionCount, 2);
    // An empty Sequence element reads the same as one that is absent.
    EXPECT_EQ(byId(*bare, 1, 0, 0).mAnswers[1].mSequence, "");
}

TEST_F(Curricular_BinaryChoiceTest, TheQuestionRecordCarriesTheAnswers)
{
    auto c = load(kBinaryChoiceData + "BinaryChoice.xml");
    ASSERT_NE(c, nullptr);
    c->SetLevelRound(Tomora::ELI_Level1, 1, true);
    // Set after the round is selected, because the selection shuffles the list and chooses the
    // current question itself.
    c->mCurQuestion = 0;
    const int first = (*c->mCurQuestionList)[0]->mId;
    BinaryChoiceQuestionItem item;
    c->GetQuestion(&item);
    EXPECT_EQ(item.mKind, BinaryChoiceDataBase::kText);
    EXPECT_EQ(item.mAnswers[0].mInfo, "x");
    EXPECT_EQ(item.mAnswers[1].mInfo, "y");
    // Questions 10 and 11 both offer x and y and differ in the correct one: 0 for question 10 and
    // 1 for question 11. Either may come first after the shuffle, so the expected index follows
    // the id just read.
    EXPECT_EQ(item.mCorrectIndex, first == 10 ? 0 : 1);

    c->SetLevelRound(Tomora::ELI_Level1, 0, true);
    // Finds where the shuffle put question 1. If it were missing, the index would end at 4,
    // outside the round, and the record would keep the earlier question's values, which the checks
    // below reject.
    for (c->mCurQuestion = 0; c->mCurQuestion < 4; ++c->mCurQuestion) {
        if ((*c->mCurQuestionList)[c->mCurQuestion]->mId == 1)
            break;
    }
    // The record is used again on purpose: its kind has to change from text to yes/no, so no value
    // of the earlier question may linger.
    c->GetQuestion(&item);
    EXPECT_EQ(item.mPrompt, "BC_Q1");
    EXPECT_EQ(item.mKind, BinaryChoiceDataBase::kYesNo);
    EXPECT_EQ(item.mAnswers[0].mSequence, "BC_Right");
    // An index outside the round leaves the record as it was.
    c->mCurQuestion = 99;
    c->GetQuestion(&item);
    EXPECT_EQ(item.mPrompt, "BC_Q1");
}

TEST_F(Curricular_BinaryChoiceTest, PathsWithBackslashesLoadAndFilesWithoutLevelsFail)
{
    const std::string folder = freshTestFolder("BinaryChoicePaths");
    // The quotes keep a folder name with spaces in one piece. The copy runs only if the folders
    // were made, so 0 means that both steps worked.
    ASSERT_EQ(0, system(("mkdir -p '" + folder + "/Activities/BinaryChoice' && cp '" + kBinaryChoiceData + "BinaryChoice.xml' '" +
                         folder + "/Activities/BinaryChoice/'")
                            .c_str()));
    // The folders exist only under their names with forward slashes, so loading succeeds only if
    // the backslashes are converted.
    auto c = load(folder + "/Activities\\BinaryChoice\\BinaryChoice.xml");
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->IsLoad());
    // The skins beside the file are found from the same path.
    EXPECT_EQ(c->mBaseFilePath, folder + "/Activities/BinaryChoice/BinaryChoice.xml");

    const std::string empty = folder + "/Empty.xml";
    // An intro and a Stage element without any rounds do not amount to a level, so the load has to
    // fail.
    std::ofstream(empty) << "<Activity><Intro><Sequence>BC_Intro1</Sequence></Intro><Stage Level=\"1\"/></Activity>";
    std::unique_ptr<CurriculaBase> none(CurriculaFactory::Create("eAT_BinaryChoice", empty.c_str()));
    ASSERT_NE(none, nullptr);
    const std::string out = tracesOf([&] { EXPECT_FALSE(none->Load(empty)); });
    EXPECT_NE(out.find("has no level"), std::string::npos) << out;
    // Mended, it loads with one header.
    std::ofstream(empty) << readFileBytes(kBinaryChoiceData + "BinaryChoice.xml");
    tracesOf([&] { EXPECT_TRUE(none->Load(empty)); });
    // The retry uses the object that failed before. One header with two intro names shows that
    // nothing from the first attempt, whose file also had an intro, was added to the result.
    EXPECT_EQ(none->mHeaders.size(), 1u);
    EXPECT_EQ(none->mHeaders.front().mIntro.size(), 2u);
}

} // namespace

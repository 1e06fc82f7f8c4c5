// Fuzz target: any bytes as a curriculum file of the common frame, loaded,
// then every level and round selected and walked question by question, the
// round's progress taken and restored from a block made of the input's first
// bytes. The same bytes are then read as a binary-choice curriculum, whose
// every question is handed out as the popup takes it, as a drag-and-drop
// curriculum, every question handed out with its shuffled words, as a
// marksman curriculum, every question handed out with its shuffled answers,
// and as an end-of-book quiz, every question of every level handed out.
// Sample seeds: Data/Sample/Activities/*/*.xml
#include "../DataBase/CurriculumTestSupport.h"
#include "DataBase/Curriculum/CurriculaFactory.h"
#include "DataBase/Curriculum/Curricular_BinaryChoice.h"
#include "DataBase/Curriculum/Curricular_DragAndDrop.h"
#include "DataBase/Curriculum/Curricular_EOB.h"
#include "DataBase/Curriculum/Curricular_Marksman.h"
#include "FuzzFiles.h"
#include "GEBase/Rflx.h"
#include "GEBase/trace.h"
#include "UserProfile/ArchiveLevel.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

const std::string& curriculumFile()
{
    static const std::string path = [] {
        setTraceLevel(0);
        rflx::initialize();
        return fuzzFolder("fuzzcurriculum") + "/Curriculum.xml";
    }();
    return path;
}

// Completes the round's questions one by one as a run would.
void walkRound(CurriculaBase& c)
{
    const size_t n = c.mCurQuestionList ? c.mCurQuestionList->size() : 0;
    for (size_t i = 0; i <= n && !c.IsRoundFinished(); ++i) {
        QuestionItemBase item;
        c.GetQuestion(&item);
        if (c.mCurQuestion < 0 || static_cast<size_t>(c.mCurQuestion) >= n)
            abort();
        (*c.mCurQuestionList)[c.mCurQuestion]->mCompleted = true;
        c.StepToNextQuestion();
    }
    if (!c.IsRoundFinished())
        abort();
}

// Loads the bytes as a curriculum of the type and selects every level and
// round of it in turn, making each of its questions the current one for
// handOut; afterRound runs once a round's questions are done. Null when the
// bytes do not load.
std::unique_ptr<CurriculaBase> forEachQuestion(const char* type, const std::string& path,
                                               const std::function<void(CurriculaBase&)>& handOut,
                                               const std::function<void(CurriculaBase&)>& afterRound = {})
{
    std::unique_ptr<CurriculaBase> c(CurriculaFactory::Create(type, path.c_str()));
    if (!c || !c->Load(path))
        return nullptr;
    for (const auto& level : c->mLevels) {
        for (const auto& round : *level.second) {
            c->SetLevelRound(level.first, round.first, true);
            const int n = c->mCurQuestionList ? static_cast<int>(c->mCurQuestionList->size()) : 0;
            for (c->mCurQuestion = 0; c->mCurQuestion < n; ++c->mCurQuestion)
                handOut(*c);
            if (afterRound)
                afterRound(*c);
        }
    }
    return c;
}

// Every question of every level and round, as the binary-choice popup asks
// for them.
void handOutBinaryChoice(const std::string& path)
{
    std::unique_ptr<CurriculaBase> c = forEachQuestion("eAT_BinaryChoice", path, [](CurriculaBase& c) {
        BinaryChoiceQuestionItem item;
        c.GetQuestion(&item);
        if (item.mKind < 0 || item.mKind > 2 || item.mCorrectIndex < 0 || item.mCorrectIndex > 1)
            abort();
    });
    if (c && (c->mHeaders.size() != 1 || c->GetCurricularHeader() != &c->mHeaders.front()))
        abort();
}

// Every question with its shuffled words, as the drag-and-drop popup takes
// them, and the header of each reading level.
void handOutDragAndDrop(const std::string& path)
{
    std::unique_ptr<CurriculaBase> c = forEachQuestion(
        "eAT_DragAndDrop", path,
        [](CurriculaBase& c) {
            QuestionItem_DragAndDrop item;
            c.GetQuestion(&item);
            const std::list<WordWrapper> words = item.GetShufftedAnswerList();
            if (words.size() != item.mCaList.size() + item.mWaList.size())
                abort();
            for (const WordWrapper& word : words)
                item.IsCaAnswer(word.mWord);
        },
        [](CurriculaBase& c) { c.GetCurricularHeader(); });
    if (c && c->mHeaders.empty())
        abort();
}

// Every question with its shuffled answers, as the marksman popup takes
// them: at least the three it shows, every stored answer and the right word.
void handOutMarksman(const std::string& path)
{
    std::unique_ptr<CurriculaBase> c = forEachQuestion(
        "eAT_Marksman", path,
        [](CurriculaBase& c) {
            QuestionItem_Marksman item;
            c.GetQuestion(&item);
            const auto* stored = static_cast<const Curricular_Marksman::_Question_Marksman*>(
                (*c.mCurQuestionList)[static_cast<size_t>(c.mCurQuestion)]);
            if (item.mAnswers.size() < Curricular_Marksman::kShownAnswers ||
                item.mAnswers.size() != stored->mAnswers.size() || item.mCorrectText != stored->mCorrectText)
                abort();
        },
        [](CurriculaBase& c) { c.GetCurricularHeader(); });
    if (c && c->mHeaders.empty())
        abort();
}

// The quiz hands out each question with a correct answer and two wrong
// ones with text, as its buttons need.
void handOutQuiz(const std::string& path)
{
    CurriculaBase* quiz = CurriculaFactory::Create("eAT_EOB", path.c_str());
    if (!quiz)
        abort();
    if (quiz->Load(path)) {
        for (const auto& level : quiz->mLevels) {
            quiz->SetLevelRound(level.first, 0, true);
            const size_t n = quiz->mCurQuestionList ? quiz->mCurQuestionList->size() : 0;
            for (size_t i = 0; i < n; ++i) {
                QuestionItem_EOB item;
                quiz->DoConstructQuestion(static_cast<int>(i), &item);
                if (item.mCaText.empty() || item.mWaList.size() < 2 || item.mWaList.front().mWord.empty())
                    abort();
            }
            quiz->GetCurricularHeader();
        }
    }
    rflx::destroyObject(quiz);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = curriculumFile();
    writeBytes(path, data, size);
    handOutBinaryChoice(path);
    handOutDragAndDrop(path);
    handOutMarksman(path);
    handOutQuiz(path);
    curriculumtest::FrameCurriculum c;
    if (!c.Load(path))
        return 0;
    for (const auto& level : c.mLevels) {
        for (const auto& round : *level.second) {
            c.SetLevelRound(level.first, round.first, true);
            walkRound(c);
            c.IsCurLevelFinished();
            c.IsCurLevelAllCa();
            c.GetCurricularHeader();
        }
        c.StepToNextRound();
    }
    _activityBlock block = {};
    std::memcpy(&block.level, data, size < sizeof block.level ? size : sizeof block.level);
    block.round = size > 4 ? data[4] - 128 : -1;
    for (uint32_t& word : block.progress)
        word = c.GetCurrentRoundProgress()[0] | 0x5555u;
    c.RevertProgressFrom(&block);
    walkRound(c);
    return 0;
}

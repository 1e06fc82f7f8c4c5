/*
 * Builds marksman questions from XML and hands the current one out with its answers shuffled.
 * DoParseQuestion leaves the walk over the file to ParseLevels and passes ReadQuestion as the
 * callback, which returns a finished record or null. The stored record and the handed-out item
 * both derive from QuestionDataBase, the part DoConstructQuestion names as common to them.
 * GetQuestion needs the base call first, because it shuffles the answers found in the item
 * afterwards.
 */
#include "DataBase/Curriculum/Curricular_Marksman.h"

#include "DataBase/Curriculum/Curricular_DragAndDrop.h"
#include "GEBase/trace.h"

#include <tinyxml.h>

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

Curricular_Marksman::Curricular_Marksman() { mType = Tomora::EACTS_MARKSMAN; }

CurriculaBase::_QuestionItem* Curricular_Marksman::ReadQuestion(const TiXmlElement& element) const
{
    const char* id = element.Attribute("ID");
    const TiXmlElement* answers = element.FirstChildElement("AnswerList");
    if (!answers) {
        TRACE_ALWAYS("Curricular_Marksman: %s: question %s has no \"AnswerList\"; it is skipped", mBaseFilePath.c_str(),
                     id ? id : "without ID");
        return nullptr;
    }
    // A plain pointer holds the record until it is returned, so each early return below has to
    // delete it.
    _Question_Marksman* question = new _Question_Marksman();
    question->mNumber = id ? std::atoi(id) : 0;
    const TiXmlElement* replay = element.FirstChildElement("Replay");
    question->mReplaySequence = CurricularText(replay ? replay->FirstChildElement("Sequence") : nullptr);
    // Counts from 0, so it is the answer's index in the trace and the total after the loop: two
    // answers leave n at 2, below kShownAnswers, and the question is dropped.
    int n = 0;
    for (const TiXmlElement* answer = answers->FirstChildElement("Answer"); answer;
         answer = answer->NextSiblingElement(), ++n) {
        const char* text = answer->Attribute("Text");
        if (!text) {
            TRACE_ALWAYS("Curricular_Marksman: %s: answer %d of question %s has no \"Text\"; the question is skipped",
                         mBaseFilePath.c_str(), n, id ? id : "without ID");
            delete question;
            return nullptr;
        }
        question->mAnswers.push_back(WordWrapper{text, CurricularText(answer->FirstChildElement("Sequence"))});
        // With several right answers the last one counts.
        const char* type = answer->Attribute("Type");
        if (type && std::strcmp(type, kCurricularCorrectAnswer) == 0)
            question->mCorrectText = text;
    }
    // The popup reads three answers of every question.
    if (n < kShownAnswers) {
        TRACE_ALWAYS("Curricular_Marksman: %s: question %s has %d answers, fewer than %d; it is skipped",
                     mBaseFilePath.c_str(), id ? id : "without ID", n, static_cast<int>(kShownAnswers));
        delete question;
        return nullptr;
    }
    return question;
}

void Curricular_Marksman::DoParseQuestion(TiXmlElement* root)
{
    ParseLevels(root, "ID", [this](const TiXmlElement& element) { return ReadQuestion(element); });
}

void Curricular_Marksman::DoComposeHeader(TiXmlElement* root)
{
    Curricular_DragAndDrop::ComposeLevelHeaders(root, mHeaders);
}

void Curricular_Marksman::DoPostParse() {}

void Curricular_Marksman::DoConstructQuestion(int index, QuestionItemBase* item)
{
    ConstructQuestionData<_Question_Marksman, QuestionItem_Marksman, QuestionDataBase>(index, item);
}

void Curricular_Marksman::GetQuestion(QuestionItemBase* item)
{
    CurriculaBase::GetQuestion(item);
    if (!item)
        return;
    std::list<WordWrapper>& answers = static_cast<QuestionItem_Marksman*>(item)->mAnswers;
    std::vector<WordWrapper> words(answers.begin(), answers.end());
    // Fisher-Yates shuffle: word i swaps with one at 0 to i. For i = 2 a random 7 gives 7 % 3 = 1,
    // so words 2 and 1 change places. Lists of no or one answer skip the loop.
    for (size_t i = 1; i < words.size(); ++i)
        std::swap(words[i], words[static_cast<size_t>(std::rand()) % (i + 1)]);
    answers.assign(words.begin(), words.end());
}

void Curricular_Marksman::DoShuffleAllQuestion() { CurriculaBase::DoShuffleAllQuestion(); }


RFLX_AUTO_REGISTER(Curricular_Marksman, Curricular_Marksman, CurriculaBase, "Curricular_Marksman", "CurriculaBase")

/*
 * Reads a binary-choice curriculum file into question records and one header, and copies the
 * current question out for the popup. DoParseQuestion has question elements turned into records by
 * ReadQuestion, which returns a new record or null, while DoComposeHeader walks the same tree
 * separately for music, framing sequences and the question count. The stored and the handed-out
 * record both inherit BinaryChoiceDataBase, which is the part DoConstructQuestion passes on.
 */
#include "DataBase/Curriculum/Curricular_BinaryChoice.h"

#include "GEBase/trace.h"

#include <tinyxml.h>

#include <cstring>

namespace {

// The texts of the elements from first on, in order; elements without text
// name no sequence and are left out.
void AppendTexts(const TiXmlElement* first, bool sameNameOnly, std::vector<std::string>& out)
{
    // A null first leaves out untouched. With sameNameOnly the walk stays on elements named like
    // first, as for the intro; without it, later siblings of other names are taken too, as for the
    // outro.
    for (const TiXmlElement* element = first; element;
         element = sameNameOnly ? element->NextSiblingElement(first->Value()) : element->NextSiblingElement()) {
        if (const char* text = element->GetText())
            out.push_back(text);
    }
}

} // namespace

Curricular_BinaryChoice::Curricular_BinaryChoice() { mType = Tomora::EACTS_BINARYCHOICE; }

int Curricular_BinaryChoice::GetQuestionTypeString(const char* type)
{
    if (type && std::strcmp(type, "eQT_Imge") == 0)
        return BinaryChoiceDataBase::kPicture;
    if (type && std::strcmp(type, "eQT_Text") == 0)
        return BinaryChoiceDataBase::kText;
    // A null or unknown name falls back to yes/no, so "eQT_text" with a small t gives kYesNo
    // without a trace.
    return BinaryChoiceDataBase::kYesNo;
}

CurriculaBase::_QuestionItem* Curricular_BinaryChoice::ReadQuestion(const TiXmlElement& element) const
{
    const char* id = element.Attribute("ID");
    const char* type = element.Attribute("Type");
    const TiXmlElement* answers = element.FirstChildElement("AnswerList");
    if (!type || !answers) {
        TRACE_ALWAYS("Curricular_BinaryChoice: %s: question %s has no \"%s\"; it is skipped", mBaseFilePath.c_str(),
                     id ? id : "without ID", type ? "AnswerList" : "Type");
        return nullptr;
    }
    // The record is a plain heap object until it is returned, so the early exit in the loop has to
    // delete it.
    _Question_BinaryChoice* question = new _Question_BinaryChoice();
    question->mKind = GetQuestionTypeString(type);
    // n is the slot in mAnswers as well as the limit: the second answer goes to mAnswers[1], and n
    // reaching 2 ends the loop before it could write past the array.
    int n = 0;
    // A question holds two answers: later ones are ignored.
    for (const TiXmlElement* answer = answers->FirstChildElement("Answer"); answer && n < 2;
         answer = answer->NextSiblingElement(), ++n) {
        const char* info = answer->Attribute("Info");
        const char* answerType = answer->Attribute("Type");
        if (!info || !answerType) {
            TRACE_ALWAYS("Curricular_BinaryChoice: %s: answer %d of question %s has no \"%s\"; the question is skipped",
                         mBaseFilePath.c_str(), n, id ? id : "without ID", info ? "Type" : "Info");
            delete question;
            return nullptr;
        }
        question->mAnswers[n].mInfo = info;
        question->mAnswers[n].mSequence = CurricularText(answer->FirstChildElement("Sequence"));
        // When both answers are marked correct, the later one wins: mCorrectIndex goes from 0 to
        // 1.
        if (std::strcmp(answerType, kCurricularCorrectAnswer) == 0)
            question->mCorrectIndex = n;
    }
    return question;
}

void Curricular_BinaryChoice::DoParseQuestion(TiXmlElement* root)
{
    ParseLevels(root, "ID", [this](const TiXmlElement& element) { return ReadQuestion(element); });
}

void Curricular_BinaryChoice::DoComposeHeader(TiXmlElement* root)
{
    if (!root)
        return;
    CurricularHeader header;
    header.mMusic = CurricularText(root->FirstChildElement("Music"));
    if (const TiXmlElement* intro = root->FirstChildElement("Intro"))
        AppendTexts(intro->FirstChildElement("Sequence"), true, header.mIntro);
    if (const TiXmlElement* outro = root->FirstChildElement("Outro"))
        AppendTexts(outro->FirstChildElement("Sequence"), false, header.mOutro);
    // Every level counts its questions afresh: the last level's count stays.
    for (const TiXmlElement* level = root->FirstChildElement("Level"); level; level = level->NextSiblingElement()) {
        // With two rounds of 3 and 4 questions the sum for a level is 7.
        header.mQuestionCount = 0;
        const TiXmlElement* rounds = level->FirstChildElement("RoundList");
        for (const TiXmlElement* round = rounds ? rounds->FirstChildElement("Round") : nullptr; round;
             round = round->NextSiblingElement())
            header.mQuestionCount += GetXmlElementChildCount(round->FirstChildElement("QuestionList"));
    }
    // One header for the file, also when an earlier load of it failed.
    mHeaders.clear();
    mHeaders.push_back(header);
}

void Curricular_BinaryChoice::DoConstructQuestion(int index, QuestionItemBase* item)
{
    ConstructQuestionData<_Question_BinaryChoice, BinaryChoiceQuestionItem, BinaryChoiceDataBase>(index, item);
}


RFLX_AUTO_REGISTER(Curricular_BinaryChoice, Curricular_BinaryChoice, CurriculaBase, "Curricular_BinaryChoice",
                   "CurriculaBase")

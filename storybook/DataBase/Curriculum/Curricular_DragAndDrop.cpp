/*
 * Reads drag-and-drop questions and one header per level, and hands the popup a copy of the
 * current question. ReadQuestion sorts the answers of an element into right and wrong words for
 * ParseLevels. DoConstructQuestion copies both lists into a QuestionItem_DragAndDrop, whose own
 * methods then check a word and mix the lists for display. Headers are built apart from the
 * questions by the static ComposeLevelHeaders, which writes only to the list it is given.
 */
#include "DataBase/Curriculum/Curricular_DragAndDrop.h"

#include "GEBase/trace.h"

#include <tinyxml.h>

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// The "Sequence" text of the element's child named child; empty without one.
std::string SequenceOf(const TiXmlElement& element, const char* child)
{
    const TiXmlElement* holder = element.FirstChildElement(child);
    return CurricularText(holder ? holder->FirstChildElement("Sequence") : nullptr);
}

} // namespace

bool QuestionItem_DragAndDrop::IsCaAnswer(std::string word) const
{
    for (const WordWrapper& right : mCaList)
        if (right.mWord == word)
            return true;
    return false;
}

std::list<WordWrapper> QuestionItem_DragAndDrop::GetShufftedAnswerList() const
{
    std::vector<WordWrapper> words(mCaList.begin(), mCaList.end());
    words.insert(words.end(), mWaList.begin(), mWaList.end());
    // At step i the word swaps with a random place from 0 to i, itself included: with three words,
    // i = 1 picks from 2 places and i = 2 from 3. Starting at 1 also lets an empty or one-word
    // list pass through unchanged.
    for (size_t i = 1; i < words.size(); ++i)
        std::swap(words[i], words[static_cast<size_t>(std::rand()) % (i + 1)]);
    return std::list<WordWrapper>(words.begin(), words.end());
}

Curricular_DragAndDrop::Curricular_DragAndDrop() { mType = Tomora::EACTS_DRAGANDDROP; }

CurriculaBase::_QuestionItem* Curricular_DragAndDrop::ReadQuestion(const TiXmlElement& element) const
{
    const char* id = element.Attribute("ID");
    const char* cartText = element.Attribute("CartText");
    const TiXmlElement* answers = element.FirstChildElement("AnswerList");
    if (!cartText || !answers) {
        TRACE_ALWAYS("Curricular_DragAndDrop: %s: question %s has no \"%s\"; it is skipped", mBaseFilePath.c_str(),
                     id ? id : "without ID", cartText ? "AnswerList" : "CartText");
        return nullptr;
    }
    _Question_DragAndDrop* question = new _Question_DragAndDrop();
    question->mCartText = cartText;
    question->mReplaySequence = SequenceOf(element, "Replay");
    int n = 0;
    // Only the first element has to be named "Answer"; later siblings are read as answers too, and
    // one without "Text" or "Type" drops the whole question.
    for (const TiXmlElement* answer = answers->FirstChildElement("Answer"); answer;
         answer = answer->NextSiblingElement(), ++n) {
        const char* text = answer->Attribute("Text");
        const char* type = answer->Attribute("Type");
        if (!text || !type) {
            TRACE_ALWAYS("Curricular_DragAndDrop: %s: answer %d of question %s has no \"%s\"; the question is skipped",
                         mBaseFilePath.c_str(), n, id ? id : "without ID", text ? "Type" : "Text");
            delete question;
            return nullptr;
        }
        // Any type other than the correct one counts as wrong, so a question may have several
        // right words or none.
        WordWrapper word{text, CurricularText(answer->FirstChildElement("Sequence"))};
        (std::strcmp(type, kCurricularCorrectAnswer) == 0 ? question->mCaList : question->mWaList).push_back(word);
    }
    return question;
}

void Curricular_DragAndDrop::DoParseQuestion(TiXmlElement* root)
{
    ParseLevels(root, "ID", [this](const TiXmlElement& element) { return ReadQuestion(element); });
}

void Curricular_DragAndDrop::DoComposeHeader(TiXmlElement* root) { ComposeLevelHeaders(root, mHeaders); }

void Curricular_DragAndDrop::ComposeLevelHeaders(const TiXmlElement* root, std::list<CurricularHeader>& headers)
{
    // A load tried again after a failed one starts afresh.
    headers.clear();
    if (!root)
        return;
    for (const TiXmlElement* level = root->FirstChildElement("Level"); level; level = level->NextSiblingElement()) {
        CurricularHeader header;
        // A level without "Intro" or "Outro" has empty lists.
        if (const TiXmlElement* intro = level->FirstChildElement("Intro")) {
            // Sequences are pushed even when their text is empty, while an empty "Learning" entry
            // is left out.
            for (const TiXmlElement* e = intro->FirstChildElement("Sequence"); e; e = e->NextSiblingElement("Sequence"))
                header.mIntro.push_back(CurricularText(e));
            for (const TiXmlElement* e = intro->FirstChildElement("Learning"); e; e = e->NextSiblingElement("Learning"))
                if (*CurricularText(e))
                    header.mLearning.push_back(CurricularText(e));
        }
        // Steps over siblings of any name, unlike the intro, so whatever follows the first
        // "Sequence" becomes an outro entry.
        if (const TiXmlElement* outro = level->FirstChildElement("Outro"))
            for (const TiXmlElement* e = outro->FirstChildElement("Sequence"); e; e = e->NextSiblingElement())
                header.mOutro.push_back(CurricularText(e));
        header.mMusic = CurricularText(level->FirstChildElement("Music"));
        const TiXmlElement* rounds = level->FirstChildElement("RoundList");
        for (const TiXmlElement* round = rounds ? rounds->FirstChildElement("Round") : nullptr; round;
             round = round->NextSiblingElement())
            header.mQuestionCount += GetXmlElementChildCount(round->FirstChildElement("QuestionList"));
        headers.push_back(header);
    }
}

void Curricular_DragAndDrop::DoConstructQuestion(int index, QuestionItemBase* item)
{
    // The base handles the common part first; when QuestionFor then finds no question, the item
    // keeps whatever the base made of it.
    CurriculaBase::DoConstructQuestion(index, item);
    const auto* question = QuestionFor<_Question_DragAndDrop>(index, item);
    if (!question)
        return;
    auto& target = static_cast<DragAndDropDataBase&>(*static_cast<QuestionItem_DragAndDrop*>(item));
    target.mCartText = question->mCartText;
    target.mCaList = question->mCaList;
    target.mWaList = question->mWaList;
    // The stored replay sequence is withheld, and clearing the field also removes any text the
    // caller's item already held.
    target.mReplaySequence.clear();
}


RFLX_AUTO_REGISTER(Curricular_DragAndDrop, Curricular_DragAndDrop, CurriculaBase, "Curricular_DragAndDrop",
                   "CurriculaBase")

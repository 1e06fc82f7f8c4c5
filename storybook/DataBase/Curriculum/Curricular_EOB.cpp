/*
 * Reads the end-of-book quiz into levels with a single round 0, plus a header shared by all
 * levels, and hands out the current question. DoParseQuestion stores what ReadQuestion returns,
 * and ReadQuestion passes only questions that can fill the three buttons: they need a prompt, a
 * correct word and two wrong words with text. Gaps are traced rather than failing the load: a bad
 * question is dropped, and a missing header part stays empty.
 */
#include "DataBase/Curriculum/Curricular_EOB.h"

#include "GEBase/trace.h"

#include <tinyxml.h>

#include <cstring>

namespace {

const char kWrong1[] = "eAT_WA1";
const char kWrong2[] = "eAT_WA2";
// The quiz shows the correct answer and two wrong ones.
const size_t kShownWrongAnswers = 2;

} // namespace

Curricular_EOB::Curricular_EOB() { mType = Tomora::EACTS_ENDOFBOOK; }

Curricular_EOB::~Curricular_EOB() = default;

void Curricular_EOB::DoParseQuestion(TiXmlElement* root)
{
    for (const TiXmlElement* levelElement = root ? root->FirstChildElement("Level") : nullptr; levelElement;
         levelElement = levelElement->NextSiblingElement()) {
        RoundMap* rounds = AddLevelOf(*levelElement);
        // The file format has no rounds, but questions are stored by round, so all of a level's
        // questions share one; a null from either call skips the level.
        QuestionList* questions = rounds ? AddRound(*rounds, 0) : nullptr;
        if (!questions)
            continue;
        for (const TiXmlElement* element = levelElement->FirstChildElement("Question"); element;
             element = element->NextSiblingElement()) {
            if (_Question_EOB* question = ReadQuestion(*element))
                questions->push_back(question);
        }
    }
}

Curricular_EOB::_Question_EOB* Curricular_EOB::ReadQuestion(const TiXmlElement& element) const
{
    // Read before any check so that the traces can name the question.
    const int id = ReadProgressId(&element, "ID");
    const TiXmlElement* prompt = element.FirstChildElement("Prompt");
    const char* promptText = CurricularTextOrNull(prompt ? prompt->FirstChildElement("Sequence") : nullptr);
    if (!promptText) {
        TRACE_ALWAYS("Curricular_EOB: %s: question %d has no \"Prompt\" > \"Sequence\" text; it is left out",
                     mBaseFilePath.c_str(), id);
        return nullptr;
    }
    // A local record, copied to the heap only once it has passed, so refusing the question needs
    // no delete.
    _Question_EOB question;
    question.mId = id;
    question.mPrompt = promptText;
    const TiXmlElement* list = element.FirstChildElement("AnswerList");
    for (const TiXmlElement* answer = list ? list->FirstChildElement("EOBAnswer") : nullptr; answer;
         answer = answer->NextSiblingElement()) {
        const char* type = answer->Attribute("Type");
        const bool correct = type && std::strcmp(type, kCurricularCorrectAnswer) == 0;
        // Other types are passed over without a trace, so they can neither fill a button nor spoil
        // the question.
        if (!correct && !(type && (std::strcmp(type, kWrong1) == 0 || std::strcmp(type, kWrong2) == 0)))
            continue;
        const char* text = answer->Attribute("Text");
        if (!text) {
            TRACE_ALWAYS("Curricular_EOB: %s: an \"EOBAnswer\" of question %d has no \"Text\"; it is left out",
                         mBaseFilePath.c_str(), id);
            continue;
        }
        const char* sequence = CurricularTextOrNull(answer->FirstChildElement("Sequence"));
        WordWrapper word{text, sequence ? sequence : ""};
        if (correct) {
            // A second correct answer replaces the first, text and sequence together.
            question.mCaText = word.mWord;
            question.mCaSequence = word.mSequence;
        } else {
            question.mWaList.push_back(word);
        }
    }
    // The buttons place their word by its letter width: an empty word has
    // none, and fewer than two wrong answers leave a button without a word.
    bool showable = !question.mCaText.empty() && question.mWaList.size() >= kShownWrongAnswers;
    size_t shown = 0;
    // The size check in showable guards the iterator: with fewer than two wrong answers the loop
    // does not start. Only the first two are tested: "cat", "dog", "" passes, while "cat", "",
    // "dog" fails at shown = 1.
    for (auto it = question.mWaList.begin(); showable && shown < kShownWrongAnswers; ++it, ++shown)
        showable = !it->mWord.empty();
    if (!showable) {
        TRACE_ALWAYS("Curricular_EOB: %s: question %d needs a correct answer and two wrong answers with text; it is "
                     "left out",
                     mBaseFilePath.c_str(), id);
        return nullptr;
    }
    return new _Question_EOB(question);
}

void Curricular_EOB::DoComposeHeader(TiXmlElement* root)
{
    CurricularHeader header;
    // This lambda and readText both accept a null root and then trace each part as missing, so the
    // header is still added, with those fields empty.
    auto readSequences = [&](const char* name, std::vector<std::string>& out) {
        const TiXmlElement* part = root ? root->FirstChildElement(name) : nullptr;
        if (!part) {
            TRACE_ALWAYS("Curricular_EOB: %s has no \"%s\"; the quiz plays none", mBaseFilePath.c_str(), name);
            return;
        }
        for (const TiXmlElement* sequence = part->FirstChildElement("Sequence"); sequence;
             sequence = sequence->NextSiblingElement()) {
            if (const char* text = sequence->GetText())
                out.push_back(text);
            else
                TRACE_ALWAYS("Curricular_EOB: %s: a sequence of \"%s\" has no text; it is left out",
                             mBaseFilePath.c_str(), name);
        }
    };
    auto readText = [&](const char* name, std::string& out) {
        const char* text = CurricularTextOrNull(root ? root->FirstChildElement(name) : nullptr);
        if (text)
            out = text;
        else
            TRACE_ALWAYS("Curricular_EOB: %s has no \"%s\" text; the quiz plays none", mBaseFilePath.c_str(), name);
    };
    readSequences("Intro", header.mIntro);
    readSequences("Outro", header.mOutro);
    readText("Music", header.mMusic);
    readText("WASFX", header.mWrongSfx);
    mHeaders.push_back(header);
}

void Curricular_EOB::DoPostParse() {}

void Curricular_EOB::DoConstructQuestion(int index, QuestionItemBase* item)
{
    // EOBAnswers is the part that the stored and the handed-out record both inherit, so a field
    // added to it becomes part of both.
    ConstructQuestionData<_Question_EOB, QuestionItem_EOB, EOBAnswers>(index, item);
}

void Curricular_EOB::DoShuffleAllQuestion() { CurriculaBase::DoShuffleAllQuestion(); }


RFLX_AUTO_REGISTER(Curricular_EOB, Curricular_EOB, CurriculaBase, "Curricular_EOB", "CurriculaBase")

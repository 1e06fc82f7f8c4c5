/*
 * Reads word-builder questions from nested level, round and question elements, and a header for
 * each level. DoParseQuestion has two grades of failure: a missing required part, found by
 * ReadQuestion or in the level element, gives up the whole file through DestroyLevels, while a
 * question that FitsBoard turns down is left out alone. ReadQuestion must therefore run first, as
 * FitsBoard judges the filled record. DoComposeHeader walks the same "Level" elements on its own
 * and takes the music, intro, learning and outro texts from them.
 */
#include "DataBase/Curriculum/Curricular_WordBuilder.h"

#include "GEBase/trace.h"

#include <tinyxml.h>

#include <cstring>
#include <memory>

namespace {

// The two "Type" values of an answer. The comparison is exact, and an answer with some other value
// enters neither list without failing the question.
const char kCorrect[] = "eAT_CA";
const char kWrong[] = "eAT_WA";

// The attribute's text, or null with a trace naming what lacks it.
const char* Required(const TiXmlElement& element, const char* name, const std::string& file)
{
    const char* value = element.Attribute(name);
    if (!value)
        TRACE_ALWAYS("Curricular_WordBuilder: %s: a \"%s\" (line %d) has no \"%s\"", file.c_str(),
                     element.Value(), element.Row(), name);
    return value;
}

} // namespace

Curricular_WordBuilder::Curricular_WordBuilder() { mType = Tomora::EACTS_WORDBUILD; }

Curricular_WordBuilder::~Curricular_WordBuilder() = default;

bool Curricular_WordBuilder::FitsBoard(const WordBuilderQuestionData& question, std::string* why)
{
    // One choice longer than one character puts the whole question under the pair limit. "a", "b",
    // "c", "d", "sh" is refused because five exceeds kMaxPairChoices, while five single letters
    // pass.
    bool pair = false;
    for (const std::string& choice : question.mChoices)
        pair = pair || choice.size() > 1;
    // Keeps the first fault found. The empty test on mCaList has to come before the last one,
    // which reads front(). A pattern "c#t" has size 3, so "cat" fits as the first correct word and
    // "cart" does not.
    const char* fault = nullptr;
    if (question.mChoices.size() > (pair ? size_t(kMaxPairChoices) : size_t(kMaxChoices)))
        fault = pair ? "more than 4 pair choices" : "more than 10 choices";
    else if (question.mQuestion.size() > size_t(kMaxPatternLength))
        fault = "more than 6 pattern characters";
    else if (question.mCaList.empty())
        fault = "no correct word";
    else if (question.mCaList.front().mWord.size() != question.mQuestion.size())
        fault = "a first correct word not as long as the pattern";
    // why may be null, and it is left untouched when the question fits.
    if (fault && why)
        *why = fault;
    return !fault;
}

bool Curricular_WordBuilder::ReadQuestion(const TiXmlElement& element, _Question_WordBuilder& question) const
{
    // All six are fetched before the test, so a question lacking several attributes gets a trace
    // for each one. An attribute that is present but empty passes.
    const char* id = Required(element, "ID", mBaseFilePath);
    const char* prompt = Required(element, "Prompt", mBaseFilePath);
    const char* replay = Required(element, "Replay", mBaseFilePath);
    const char* caHint = Required(element, "CAHint", mBaseFilePath);
    const char* caSfx = Required(element, "CASFX", mBaseFilePath);
    const char* pattern = Required(element, "question", mBaseFilePath);
    if (!id || !prompt || !replay || !caHint || !caSfx || !pattern)
        return false;
    question.mId = ReadProgressId(&element, "ID");
    question.mPrompt = prompt;
    question.mReplay = replay;
    question.mCaHint = caHint;
    question.mCaSfx = caSfx;
    // The two wrong-answer attributes are optional; without them the fields stay empty and no
    // trace is written.
    if (const char* waHint = element.Attribute("WAHint"))
        question.mWaHint = waHint;
    if (const char* waSfx = element.Attribute("WASFX"))
        question.mWaSfx = waSfx;
    question.mQuestion = pattern;

    const TiXmlElement* choices = element.FirstChildElement("ChoiceList");
    for (const TiXmlElement* choice = choices ? choices->FirstChildElement("string") : nullptr; choice;
         choice = choice->NextSiblingElement()) {
        // GetText gives null for an element without text, so both null and empty are tested. Only
        // the choice is lost, not the question.
        const char* text = choice->GetText();
        if (text && *text)
            question.mChoices.push_back(text);
        else
            TRACE_ALWAYS("Curricular_WordBuilder: %s: question %d has an empty \"string\"; it is left out",
                         mBaseFilePath.c_str(), question.mId);
    }
    const TiXmlElement* answers = element.FirstChildElement("AnswerList");
    for (const TiXmlElement* answer = answers ? answers->FirstChildElement("WorldBuildAnswer") : nullptr; answer;
         answer = answer->NextSiblingElement()) {
        const char* type = Required(*answer, "Type", mBaseFilePath);
        const char* text = Required(*answer, "Text", mBaseFilePath);
        const char* sequence = Required(*answer, "Seq", mBaseFilePath);
        if (!type || !text || !sequence)
            return false;
        // File order is kept, which matters for correct words: the first one becomes front(), the
        // word FitsBoard measures against the pattern.
        if (std::strcmp(type, kCorrect) == 0)
            question.mCaList.push_back(WordWrapper{text, sequence});
        else if (std::strcmp(type, kWrong) == 0)
            question.mWaList.push_back(WordWrapper{text, sequence});
    }
    return true;
}

void Curricular_WordBuilder::DoParseQuestion(TiXmlElement* root)
{
    // A break leaves only the innermost loop, so the level and round loops test this flag as well
    // and stop once a required part is missing.
    bool whole = true;
    for (const TiXmlElement* levelElement = root ? root->FirstChildElement("Level") : nullptr;
         levelElement && whole; levelElement = levelElement->NextSiblingElement()) {
        const TiXmlElement* roundList = levelElement->FirstChildElement("RoundList");
        // The value itself is used in DoComposeHeader; here only its presence counts, so a level
        // without music rejects the file.
        if (!Required(*levelElement, "Music", mBaseFilePath)) {
            whole = false;
            break;
        }
        if (!roundList) {
            TRACE_ALWAYS("Curricular_WordBuilder: %s: a \"%s\" (line %d) has no \"RoundList\"", mBaseFilePath.c_str(),
                         levelElement->Value(), levelElement->Row());
            whole = false;
            break;
        }
        RoundMap* rounds = AddLevelOf(*levelElement);
        // The running number counts the kept questions of the level element.
        int number = 0;
        for (const TiXmlElement* roundElement = roundList->FirstChildElement("Round"); roundElement && whole;
             roundElement = roundElement->NextSiblingElement()) {
            int round = 0;
            // A missing or non-numeric "Round" leaves the 0 set above.
            roundElement->QueryIntAttribute("Round", &round);
            QuestionList* questions = rounds ? AddRound(*rounds, round) : nullptr;
            for (const TiXmlElement* element = roundElement->FirstChildElement("Question"); element;
                 element = element->NextSiblingElement()) {
                // Frees the record on each path that does not reach release(), be it the break or
                // either continue.
                std::unique_ptr<_Question_WordBuilder> question(new _Question_WordBuilder());
                if (!ReadQuestion(*element, *question)) {
                    whole = false;
                    break;
                }
                std::string why;
                if (!FitsBoard(*question, &why)) {
                    TRACE_ALWAYS("Curricular_WordBuilder: %s: question %d (\"%s\") has %s; it is left out",
                                 mBaseFilePath.c_str(), question->mId, question->mQuestion.c_str(), why.c_str());
                    continue;
                }
                // Without a list to go into, the question has still been read and checked, so a
                // missing required attribute in it rejects the file all the same. It is dropped
                // here before it takes a number.
                if (!questions)
                    continue;
                // Numbers run on across the rounds of a level: if the first round keeps three
                // questions, 0 to 2, the next round starts at 3. Questions left out make no gap.
                question->mNumber = number++;
                questions->push_back(question.release());
            }
        }
    }
    if (!whole) {
        TRACE_ALWAYS("Curricular_WordBuilder: %s misses a required part; the activity stays unloaded",
                     mBaseFilePath.c_str());
        // Also drops the levels completed before the failure, so no part of the file is played.
        DestroyLevels();
    }
}

void Curricular_WordBuilder::DoComposeHeader(TiXmlElement* root)
{
    for (const TiXmlElement* level = root ? root->FirstChildElement("Level") : nullptr; level;
         level = level->NextSiblingElement("Level")) {
        CurricularHeader header;
        if (const char* music = level->Attribute("Music"))
            header.mMusic = music;
        // An element without text adds nothing, so a list can be shorter than its run of elements.
        auto append = [](const TiXmlElement* element, std::vector<std::string>& out) {
            if (const char* text = element->GetText())
                out.push_back(text);
        };
        if (const TiXmlElement* intro = level->FirstChildElement("Intro")) {
            // Two passes over the same parent sort its children by name into separate lists, each
            // in file order, however the two kinds are mixed in the file.
            for (const TiXmlElement* e = intro->FirstChildElement("Sequence"); e; e = e->NextSiblingElement("Sequence"))
                append(e, header.mIntro);
            for (const TiXmlElement* e = intro->FirstChildElement("Learning"); e; e = e->NextSiblingElement("Learning"))
                append(e, header.mLearning);
        }
        if (const TiXmlElement* outro = level->FirstChildElement("Outro")) {
            for (const TiXmlElement* e = outro->FirstChildElement("Sequence"); e; e = e->NextSiblingElement())
                append(e, header.mOutro);
        }
        mHeaders.push_back(header);
    }
}

void Curricular_WordBuilder::DoPostParse() {}

void Curricular_WordBuilder::DoConstructQuestion(int index, QuestionItemBase* item)
{
    ConstructQuestionData<_Question_WordBuilder, QuestionItem_WordBuilder, WordBuilderQuestionData>(index, item);
}


RFLX_AUTO_REGISTER(Curricular_WordBuilder, Curricular_WordBuilder, CurriculaBase, "Curricular_WordBuilder",
                   "CurriculaBase")

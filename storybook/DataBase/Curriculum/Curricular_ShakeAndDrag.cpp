/*
 * Reads a flat list of questions and files each under the level and round it names itself, using
 * RoundOf to find or make the list. ReadQuestion fills one record, and ReadSequences fills a key
 * table, either the question's own or the activity-wide mGlobalSequences. Both return false when a
 * required element is missing; DoParseQuestion and DoComposeHeader then call DestroyLevels, so one
 * bad entry costs the whole file. A question with an unusable level or round costs only itself.
 */
#include "DataBase/Curriculum/Curricular_ShakeAndDrag.h"

#include "GEBase/trace.h"

#include <tinyxml.h>

#include <cstdlib>
#include <memory>

Curricular_ShakeAndDrag::Curricular_ShakeAndDrag() { mType = Tomora::EACTS_SHAKEANDDRAG; }

Curricular_ShakeAndDrag::~Curricular_ShakeAndDrag() { mGlobalSequences.clear(); }

CurriculaBase::QuestionList* Curricular_ShakeAndDrag::RoundOf(Tomora::ELevelId level, int round)
{
    // A reference to the map slot: operator[] inserts a null pointer for a new key, and assigning
    // through the reference stores the new container in the map. The round slot below works the
    // same way.
    RoundMap*& rounds = mLevels[level];
    if (!rounds)
        rounds = new RoundMap();
    QuestionList*& questions = (*rounds)[round];
    if (!questions)
        questions = new QuestionList();
    return questions;
}

bool Curricular_ShakeAndDrag::ReadSequences(const TiXmlElement& list, std::map<std::string, std::string>& out) const
{
    // Stops at the first entry without its id; entries added before it stay in out, so the caller
    // has to discard them. Entries without "SequenceType" share the empty key, and the first of
    // them wins.
    for (const TiXmlElement* sequence = list.FirstChildElement("ShakeAndDragSequence"); sequence;
         sequence = sequence->NextSiblingElement()) {
        const TiXmlElement* id = sequence->FirstChildElement("SequenceId");
        if (!id) {
            TRACE_ALWAYS("Curricular_ShakeAndDrag: %s: a \"%s\" (line %d) has no \"SequenceId\"", mBaseFilePath.c_str(),
                         sequence->Value(), sequence->Row());
            return false;
        }
        const char* key = sequence->Attribute("SequenceType");
        // emplace keeps the first entry of a key.
        out.emplace(key ? key : "", CurricularText(id));
    }
    return true;
}

bool Curricular_ShakeAndDrag::ReadQuestion(const TiXmlElement& element, _Question_ShakeAndDrag& question) const
{
    const TiXmlElement* text = element.FirstChildElement("Text");
    const TiXmlElement* drags = element.FirstChildElement("DragList");
    const TiXmlElement* sequences = element.FirstChildElement("SequenceList");
    // Names only the first missing part, in the order Text, DragList, SequenceList. The lists must
    // be present but may be empty.
    const char* missing = !text ? "Text" : !drags ? "DragList" : !sequences ? "SequenceList" : nullptr;
    if (missing) {
        TRACE_ALWAYS("Curricular_ShakeAndDrag: %s: a \"%s\" (line %d) has no \"%s\"", mBaseFilePath.c_str(),
                     element.Value(), element.Row(), missing);
        return false;
    }
    question.mId = ReadProgressId(&element, "ID");
    question.mText = CurricularText(text);
    for (const TiXmlElement* drag = drags->FirstChildElement("DragWord"); drag; drag = drag->NextSiblingElement()) {
        const TiXmlElement* word = drag->FirstChildElement("Word");
        const TiXmlElement* index = drag->FirstChildElement("Index");
        if (!word || !index) {
            // With both children missing the trace names "Word".
            TRACE_ALWAYS("Curricular_ShakeAndDrag: %s: a \"%s\" (line %d) has no \"%s\"", mBaseFilePath.c_str(),
                         drag->Value(), drag->Row(), word ? "Index" : "Word");
            return false;
        }
        ShakeAndDrag_DragWord dragWord;
        dragWord.mWord = CurricularText(word);
        // Not a number: 0, which matches no occurrence.
        dragWord.mIndex = static_cast<int32_t>(std::strtol(CurricularText(index), nullptr, 10));
        question.mDragWords.push_back(dragWord);
    }
    return ReadSequences(*sequences, question.mSequences);
}

void Curricular_ShakeAndDrag::DoParseQuestion(TiXmlElement* root)
{
    const TiXmlElement* list = root ? root->FirstChildElement("QuestionList") : nullptr;
    // "GlobeSequenceList" is read in DoComposeHeader, but its presence is checked here so that a
    // file without it yields no questions. A null root leaves list null, and the && then keeps
    // root from being dereferenced.
    bool whole = list && root->FirstChildElement("GlobeSequenceList");
    if (!whole)
        TRACE_ALWAYS("Curricular_ShakeAndDrag: %s has no \"%s\"", mBaseFilePath.c_str(),
                     list ? "GlobeSequenceList" : "QuestionList");
    for (const TiXmlElement* element = whole ? list->FirstChildElement("ShakeAndDragQuestion") : nullptr; element;
         element = element->NextSiblingElement()) {
        int level = 0, round = 0;
        // The query fails for a missing attribute and also for one that is no number.
        if (element->QueryIntAttribute("Level", &level) != TIXML_SUCCESS ||
            element->QueryIntAttribute("Round", &round) != TIXML_SUCCESS) {
            TRACE_ALWAYS("Curricular_ShakeAndDrag: %s: a \"%s\" (line %d) has no \"Level\" or \"Round\"; it is skipped",
                         mBaseFilePath.c_str(), element->Value(), element->Row());
            continue;
        }
        // Only the reading levels can ever be selected.
        if (level < Tomora::ELI_AllLevel || level > Tomora::ELI_Level3) {
            TRACE_ALWAYS("Curricular_ShakeAndDrag: %s: a \"%s\" (line %d) has level %d, which is no reading level; "
                         "it is skipped",
                         mBaseFilePath.c_str(), element->Value(), element->Row(), level);
            continue;
        }
        // Owns the record while reading can still fail; release() below hands it to the round's
        // list.
        std::unique_ptr<_Question_ShakeAndDrag> question(new _Question_ShakeAndDrag());
        if (!ReadQuestion(*element, *question)) {
            whole = false;
            break;
        }
        question->mPrompt.clear();
        question->mNumber = 0;
        // The file's rounds are taken as counting from 1 and stored from 0: "Round" 2 gives mExtra
        // 1 and goes into the list with key 1.
        question->mExtra = round - 1;
        RoundOf(static_cast<Tomora::ELevelId>(level), round - 1)->push_back(question.release());
    }
    if (!whole) {
        // Questions filed before the failure are given up too, so the activity has either the
        // whole file or nothing.
        TRACE_ALWAYS("Curricular_ShakeAndDrag: %s misses a required part; the activity stays unloaded",
                     mBaseFilePath.c_str());
        DestroyLevels();
    }
}

void Curricular_ShakeAndDrag::DoComposeHeader(TiXmlElement* root)
{
    // A load tried again after a failed one starts afresh.
    mGlobalSequences.clear();
    const TiXmlElement* list = root ? root->FirstChildElement("GlobeSequenceList") : nullptr;
    // An absent list passes without a trace here, since DoParseQuestion already reports it.
    if (list && !ReadSequences(*list, mGlobalSequences)) {
        TRACE_ALWAYS("Curricular_ShakeAndDrag: %s misses a required part; the activity stays unloaded",
                     mBaseFilePath.c_str());
        DestroyLevels();
    }
}

void Curricular_ShakeAndDrag::DoPostParse() {}

void Curricular_ShakeAndDrag::DoConstructQuestion(int index, QuestionItemBase* item)
{
    ConstructQuestionData<_Question_ShakeAndDrag, QuestionItem_ShakeAndDrag, ShakeAndDragDataBase>(index, item);
}


RFLX_AUTO_REGISTER(Curricular_ShakeAndDrag, Curricular_ShakeAndDrag, CurriculaBase, "Curricular_ShakeAndDrag",
                   "CurriculaBase")

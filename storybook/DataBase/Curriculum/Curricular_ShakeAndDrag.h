// The curriculum of the shake-and-drag activity: each question is a sentence
// with the words taken out of it that the child drags back after a shake, and
// its sound sequences by key; a table of sequences serves the whole activity.
#pragma once
#include "DataBase/Curriculum/CurriculaBase.h"

#include <list>
#include <map>
#include <string>

// One missing word: its text in lower case, and which occurrence of it in
// the sentence is meant, counted from 1.
struct ShakeAndDrag_DragWord {
    std::string mWord;
    int32_t mIndex = 0;
};

// What a shake-and-drag question adds to the common record.
struct ShakeAndDragDataBase {
    std::string mText;
    std::list<ShakeAndDrag_DragWord> mDragWords;
    // Sequence key -> sound-cue sequence name.
    std::map<std::string, std::string> mSequences;
};

// The record the state is handed of its current question.
struct QuestionItem_ShakeAndDrag : QuestionItemBase, ShakeAndDragDataBase {};

// What the state hands to the popup it opens.
struct ShakeAndDragInfo {
    std::list<ShakeAndDrag_DragWord> mDragWords;
    std::string mText;
};

class Curricular_ShakeAndDrag : public rflx::RttiBind<Curricular_ShakeAndDrag, CurriculaBase> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(Curricular_ShakeAndDrag)

    struct _Question_ShakeAndDrag : _QuestionItem, ShakeAndDragDataBase {};

    Curricular_ShakeAndDrag();
    ~Curricular_ShakeAndDrag() override;

    // "QuestionList" > one element per question, each with its own "Level"
    // and "Round". A missing required element rejects the whole file; a
    // question without "Level" or "Round" is traced and skipped.
    void DoParseQuestion(TiXmlElement* root) override;
    // The activity-wide sequences of "GlobeSequenceList"; no level headers.
    void DoComposeHeader(TiXmlElement* root) override;
    void DoPostParse() override;
    // item must be a QuestionItem_ShakeAndDrag.
    void DoConstructQuestion(int index, QuestionItemBase* item) override;

    // Sequence key -> sound-cue sequence name, for the whole activity.
    std::map<std::string, std::string> mGlobalSequences;

private:
    // False, with a trace, when a required element is missing.
    bool ReadQuestion(const TiXmlElement& element, _Question_ShakeAndDrag& question) const;
    // Adds the sequences under list to out, the first of a key kept; false,
    // with a trace, when one lacks its "SequenceId".
    bool ReadSequences(const TiXmlElement& list, std::map<std::string, std::string>& out) const;
    // The round's list of the level, made when absent.
    QuestionList* RoundOf(Tomora::ELevelId level, int round);
};

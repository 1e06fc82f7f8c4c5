// The curriculum of the drag-and-drop activity: each question is a sentence
// with one blank ('#') carried by the cart, and words, some of which fill the
// blank; one header per level, in the file's order of levels.
#pragma once
#include "DataBase/Curriculum/CurriculaBase.h"
#include "DataBase/Curriculum/Curricular_EOB.h"

#include <list>
#include <string>

// What a drag-and-drop question adds to the common record.
struct DragAndDropDataBase {
    // The sentence; '#' marks the blank.
    std::string mCartText;
    // Kept with the stored question only; the popup is not handed it.
    std::string mReplaySequence;
    std::list<WordWrapper> mCaList;
    std::list<WordWrapper> mWaList;
};

// The record the popup is handed of its current question.
struct QuestionItem_DragAndDrop : QuestionItemBase, DragAndDropDataBase {
    // True when word is one of the right words, byte for byte.
    bool IsCaAnswer(std::string word) const;
    // The right words, then the wrong ones, shuffled with rand().
    std::list<WordWrapper> GetShufftedAnswerList() const;
};

class Curricular_DragAndDrop : public rflx::RttiBind<Curricular_DragAndDrop, CurriculaBase> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(Curricular_DragAndDrop)

    struct _Question_DragAndDrop : _QuestionItem, DragAndDropDataBase {};

    Curricular_DragAndDrop();

    void DoParseQuestion(TiXmlElement* root) override;
    void DoComposeHeader(TiXmlElement* root) override;
    // item must be a QuestionItem_DragAndDrop: the sentence and the words are
    // copied behind its common part.
    void DoConstructQuestion(int index, QuestionItemBase* item) override;

    // One header per "Level" element of root, in file order: the intro's
    // sequences and non-empty learning entries, the outro's entries from its
    // first "Sequence" on, the music, and the question count of every
    // round. The marksman reads its headers the same way.
    static void ComposeLevelHeaders(const TiXmlElement* root, std::list<CurricularHeader>& headers);

private:
    // The question of the element, or null (with a trace) when it lacks a
    // part every question needs.
    _QuestionItem* ReadQuestion(const TiXmlElement& element) const;
};

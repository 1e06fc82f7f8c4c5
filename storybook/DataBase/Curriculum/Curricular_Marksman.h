// The curriculum of the marksman activity: each question is a spoken prompt
// and answer words of which one is right; the popup shows three of them on
// targets. One header per level, read as the drag-and-drop reader reads it.
#pragma once
#include "DataBase/Curriculum/CurriculaBase.h"
#include "DataBase/Curriculum/Curricular_EOB.h"

#include <list>
#include <string>

// What a marksman question adds to the common record.
struct QuestionDataBase {
    // Kept from the file; the popup does not play it.
    std::string mReplaySequence;
    // The word of the right answer; empty when no answer is marked right.
    std::string mCorrectText;
    // Every answer, the right one included.
    std::list<WordWrapper> mAnswers;
};

// The record the popup is handed of its current question.
struct QuestionItem_Marksman : QuestionItemBase, QuestionDataBase {};

class Curricular_Marksman : public rflx::RttiBind<Curricular_Marksman, CurriculaBase> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(Curricular_Marksman)

    struct _Question_Marksman : _QuestionItem, QuestionDataBase {};

    // The popup shows this many answers of every question.
    enum { kShownAnswers = 3 };

    Curricular_Marksman();

    // The current question, its answers in a new order on every call; item
    // must be a QuestionItem_Marksman.
    void GetQuestion(QuestionItemBase* item) override;
    void DoParseQuestion(TiXmlElement* root) override;
    void DoComposeHeader(TiXmlElement* root) override;
    void DoPostParse() override;
    void DoConstructQuestion(int index, QuestionItemBase* item) override;
    void DoShuffleAllQuestion() override;

    QuestionList* GetCurrentQuestionList() const { return mCurQuestionList; }

private:
    // The question of the element, or null (with a trace) when it lacks a
    // part every question needs or has fewer answers than the popup shows.
    _QuestionItem* ReadQuestion(const TiXmlElement& element) const;
};

// The curriculum of the binary-choice activity: questions with two answers,
// shown as the buttons "Yes" and "No", as two pictures or as two texts, read
// from the page's curriculum file with one header for the whole file.
#pragma once
#include "DataBase/Curriculum/CurriculaBase.h"

// What a binary-choice question adds to the common record.
struct BinaryChoiceDataBase {
    enum Kind { kYesNo = 0, kPicture = 1, kText = 2 };
    struct Answer {
        // A picture name, the text to show, or for a yes/no question the
        // word that says whether this answer means yes.
        std::string mInfo;
        // The sequence played when the child picks this answer; may be empty.
        std::string mSequence;
    };
    int mKind = kYesNo;
    Answer mAnswers[2];
    // 0 or 1; 0 when no answer is marked correct.
    int mCorrectIndex = 0;
};

// The record the popup is handed of its current question.
struct BinaryChoiceQuestionItem : QuestionItemBase, BinaryChoiceDataBase {};

class Curricular_BinaryChoice : public rflx::RttiBind<Curricular_BinaryChoice, CurriculaBase> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(Curricular_BinaryChoice)

    struct _Question_BinaryChoice : _QuestionItem, BinaryChoiceDataBase {};

    Curricular_BinaryChoice();

    void DoParseQuestion(TiXmlElement* root) override;
    void DoComposeHeader(TiXmlElement* root) override;
    // item must be a BinaryChoiceQuestionItem: the answers are copied behind
    // its common part.
    void DoConstructQuestion(int index, QuestionItemBase* item) override;

    // The kind of a question's "Type": exact, case-sensitive names.
    static int GetQuestionTypeString(const char* type);

private:
    // The question of the element, or null (with a trace) when it lacks a
    // part every question needs.
    _QuestionItem* ReadQuestion(const TiXmlElement& element) const;
};

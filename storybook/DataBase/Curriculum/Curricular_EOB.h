// The curriculum of the end-of-book quiz: questions about the story, each
// with one correct answer and wrong answers, all spoken and shown as words;
// one header (intro, outro, music, wrong-answer sound) serves every level.
#pragma once
#include "DataBase/Curriculum/CurriculaBase.h"

#include <list>
#include <string>

// A word shown to the child and the sequence that speaks it.
struct WordWrapper {
    std::string mWord;
    std::string mSequence;
};

// The answers of an end-of-book question, as read and as handed on.
struct EOBAnswers {
    std::string mCaText;
    std::string mCaSequence;
    std::list<WordWrapper> mWaList;
};

// What the quiz is handed of its current question.
struct QuestionItem_EOB : QuestionItemBase, EOBAnswers {};

class Curricular_EOB : public rflx::RttiBind<Curricular_EOB, CurriculaBase> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(Curricular_EOB)

    struct _Question_EOB : _QuestionItem, EOBAnswers {};

    Curricular_EOB();
    ~Curricular_EOB() override;

    // "Level" elements with their "Question" elements directly below; each
    // level is one round 0. A question the quiz cannot show is traced and
    // left out.
    void DoParseQuestion(TiXmlElement* root) override;
    // The single header: "Intro", "Outro", "Music", "WASFX".
    void DoComposeHeader(TiXmlElement* root) override;
    void DoPostParse() override;
    // item must be a QuestionItem_EOB.
    void DoConstructQuestion(int index, QuestionItemBase* item) override;
    void DoShuffleAllQuestion() override;

private:
    // The question of a "Question" element, or null (traced) when it lacks
    // its prompt or cannot fill the three answer buttons.
    _Question_EOB* ReadQuestion(const TiXmlElement& element) const;
};

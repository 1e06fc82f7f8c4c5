// The curriculum of the word builder: per level the music and the learning,
// intro and outro sequences, and questions that each give a word pattern with
// gaps, the offered letter tiles, the correct and the foreseen wrong words.
#pragma once
#include "DataBase/Curriculum/Curricular_EOB.h"

#include <list>
#include <string>
#include <vector>

// The word-builder part of a question, stored and handed out alike.
struct WordBuilderQuestionData {
    std::string mReplay;
    std::string mCaHint;
    std::string mCaSfx;
    std::string mWaHint;
    std::string mWaSfx;
    // One character per letter position; '#' marks a gap.
    std::string mQuestion;
    std::vector<std::string> mChoices;
    std::list<WordWrapper> mCaList;
    std::list<WordWrapper> mWaList;
};

// What the word-build state is handed of its current question.
struct QuestionItem_WordBuilder : QuestionItemBase, WordBuilderQuestionData {};

class Curricular_WordBuilder : public rflx::RttiBind<Curricular_WordBuilder, CurriculaBase> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(Curricular_WordBuilder)

    struct _Question_WordBuilder : _QuestionItem, WordBuilderQuestionData {};

    // The board's room: tiles, pair tiles and letter positions.
    enum { kMaxChoices = 10, kMaxPairChoices = 4, kMaxPatternLength = 6 };

    Curricular_WordBuilder();
    ~Curricular_WordBuilder() override;

    // "Level" elements (the first one and every following sibling), each
    // with "RoundList" > "Round" > question elements. A missing required
    // attribute or "RoundList" rejects the whole file; a question the board
    // cannot lay out is traced and left out.
    void DoParseQuestion(TiXmlElement* root) override;
    // One header per "Level" element.
    void DoComposeHeader(TiXmlElement* root) override;
    void DoPostParse() override;
    // item must be a QuestionItem_WordBuilder.
    void DoConstructQuestion(int index, QuestionItemBase* item) override;

    // Whether the board can lay the question out: room for its tiles and
    // positions, and a first correct word as long as the pattern. why says
    // what is wrong otherwise.
    static bool FitsBoard(const WordBuilderQuestionData& question, std::string* why);

private:
    // False, with a trace, when a required attribute is missing.
    bool ReadQuestion(const TiXmlElement& element, _Question_WordBuilder& question) const;
};

// The curriculum of the cut-the-rope activity: per reading level the
// sequences that frame it (learning, intro, outro per round, music) and the
// questions, each with one correct and two wrong answers hung on ropes.
#pragma once
#include "DataBase/Curriculum/Curricular_EOB.h"

#include <list>
#include <map>
#include <string>

// The answers of a cut-the-rope question, as read and as handed on.
struct CutTheRopeAnswers {
    std::string mReplay;
    std::string mCaText;
    std::string mCaSequence;
    std::list<WordWrapper> mWaList;
    std::string mWaSfx;
    std::string mWaHint;
};

// What the cut-the-rope activity is handed of its current question.
struct QuestionItem_CutTheRope : QuestionItemBase, CutTheRopeAnswers {};

class Curricular_CutTheRope : public rflx::RttiBind<Curricular_CutTheRope, CurriculaBase> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(Curricular_CutTheRope)

    struct _Question_CutTheRope : _QuestionItem, CutTheRopeAnswers {};
    // The ropes hold the correct answer and this many wrong ones.
    enum { kWrongAnswers = 2 };

    Curricular_CutTheRope();
    ~Curricular_CutTheRope() override;

    // The first "Level" element and every following sibling, whatever its
    // name; rounds and questions by position. A question without a correct
    // answer and two wrong ones is traced and left out.
    void DoParseQuestion(TiXmlElement* root) override;
    // "ScorePrefix", then the "Level" elements only.
    void DoComposeHeader(TiXmlElement* root) override;
    // item must be a QuestionItem_CutTheRope.
    void DoConstructQuestion(int index, QuestionItemBase* item) override;
    void DoShuffleAllQuestion() override;

    // Each of the current level (and round); empty when the file has none.
    std::list<std::string> GetCurrientIntroList() const;
    std::list<std::string> GetCurrientLearningSeq() const;
    std::list<std::string> GetCurrientOutroList() const;
    std::string GetCurrientMusic() const;
    const std::string& GetScorePrefix() const { return mScorePrefix; }

    std::map<Tomora::ELevelId, std::list<std::string>> mIntroLists;
    std::map<Tomora::ELevelId, std::list<std::string>> mLearningSeqs;
    std::map<Tomora::ELevelId, std::map<int, std::list<std::string>>> mOutroLists;
    std::map<Tomora::ELevelId, std::string> mMusicNames;
    std::string mScorePrefix;

private:
    // The level of a level element's "Level" attribute (its last character,
    // '0' to '3'); ELI_Invalid, traced when asked, for anything else.
    Tomora::ELevelId LevelOf(const TiXmlElement& levelElement, bool traced) const;
    _Question_CutTheRope* ReadQuestion(const TiXmlElement& element) const;
};

// A curriculum of the common file frame ("Level" > "RoundList" > "Round" >
// "QuestionList"), as the drag-and-drop type reads it, for the tests and the
// fuzz target of curriculum files.
#pragma once
#include "DataBase/Curriculum/CurriculaBase.h"

#include <string>

namespace curriculumtest {

class FrameCurriculum : public CurriculaBase {
public:
    explicit FrameCurriculum(Tomora::EActivityType type = Tomora::EACTS_DRAGANDDROP) : CurriculaBase(type) {}

    void DoParseQuestion(TiXmlElement* root) override
    {
        ParseLevels(root, "ID", [](const TiXmlElement&) { return new _QuestionItem(); });
    }
    void DoComposeHeader(TiXmlElement*) override { mHeaders.resize(headerCount); }
    std::string GetActivityLogId() override { return "DD"; }

    // The question ids of the current list, in its order.
    std::string currentIds() const
    {
        std::string ids;
        for (const _QuestionItem* question : mCurQuestionList ? *mCurQuestionList : QuestionList())
            ids += (ids.empty() ? "" : ",") + std::to_string(question->mId);
        return ids;
    }

    size_t headerCount = 1;
};

} // namespace curriculumtest

#include "DataBase/Curriculum/CurriculaBase.h"

CurriculaBase::CurriculaBase(Tomora::EActivityType type) : mType(type) {}

CurriculaBase::~CurriculaBase() = default;

bool CurriculaBase::Load(const std::string&)
{
    // The curriculum readers of the activity types fill the question tree;
    // without one nothing is read.
    return mLoaded;
}

int CurriculaBase::GetCurrentRound() const { return mCurRound; }

CurriculaProgressBits CurriculaBase::GetCurrentRoundProgress() const
{
    CurriculaProgressBits bits{};
    if (!mCurQuestionList)
        return bits;
    const int idCount = static_cast<int>(bits.size() * 32);
    for (const _QuestionItem* question : *mCurQuestionList) {
        // An id outside the set has no bit to mark (files must not use one).
        if (!question || !question->mCompleted || question->mId < 0 || question->mId >= idCount)
            continue;
        bits[question->mId / 32] |= 1u << (question->mId % 32);
    }
    return bits;
}

void CurriculaBase::SetArchiveIndex(int slot) { mArchiveIndex = slot; }

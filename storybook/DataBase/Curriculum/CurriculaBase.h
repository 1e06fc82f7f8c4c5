// The content and progress of one page activity: questions grouped in rounds
// and levels, the current level, round and question, and the progress slot
// the level archive gave it.
#pragma once
#include "Tomora/TomoraTypes.h"

#include <array>
#include <cstdint>

// 1024 bits, bit n for the question whose progress id is n.
typedef std::array<uint32_t, 32> CurriculaProgressBits;

class CurriculaBase {
public:
    explicit CurriculaBase(Tomora::EActivityType type = Tomora::EACTS_INVALID);
    virtual ~CurriculaBase();

    int GetCurrentRound() const;
    // The completed questions of the current round; all zero without questions.
    CurriculaProgressBits GetCurrentRoundProgress() const;
    void SetArchiveIndex(int slot);
    int GetArchiveIndex() const { return mArchiveIndex; }

    Tomora::EActivityType mType;
    Tomora::ELevelId mLastLevel = Tomora::ELI_Invalid;
    Tomora::ELevelId mCurLevel = Tomora::ELI_Invalid;
    int mCurRound = -1;
    int mArchiveIndex = -1;
};

#include "DataBase/Curriculum/CurriculaBase.h"

CurriculaBase::CurriculaBase(Tomora::EActivityType type) : mType(type) {}

CurriculaBase::~CurriculaBase() = default;

int CurriculaBase::GetCurrentRound() const { return mCurRound; }

// The question tree comes with the curriculum readers; until then a round has
// no questions.
CurriculaProgressBits CurriculaBase::GetCurrentRoundProgress() const { return CurriculaProgressBits{}; }

void CurriculaBase::SetArchiveIndex(int slot) { mArchiveIndex = slot; }

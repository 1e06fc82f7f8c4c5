// The curriculum of the letter-tracing activity: its content comes from the
// letter tasks, so its file is never read and it never loads.
#pragma once
#include "DataBase/Curriculum/CurriculaBase.h"

class Curricular_LetterTracing : public rflx::RttiBind<Curricular_LetterTracing, CurriculaBase> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(Curricular_LetterTracing)

    Curricular_LetterTracing();

    void DoParseQuestion(TiXmlElement* root) override;
    void DoComposeHeader(TiXmlElement* root) override;
    void DoConstructQuestion(int index, QuestionItemBase* item) override;
};

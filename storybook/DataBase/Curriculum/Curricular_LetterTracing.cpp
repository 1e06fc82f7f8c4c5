/*
 * Sets the activity type and registers the class for reflection under CurriculaBase; the three
 * hooks are overridden with empty bodies, so no question is built.
 */
#include "DataBase/Curriculum/Curricular_LetterTracing.h"

Curricular_LetterTracing::Curricular_LetterTracing() { mType = Tomora::EACTS_LETTERTRACING; }

void Curricular_LetterTracing::DoParseQuestion(TiXmlElement*) {}

void Curricular_LetterTracing::DoComposeHeader(TiXmlElement*) {}

void Curricular_LetterTracing::DoConstructQuestion(int, QuestionItemBase*) {}

RFLX_AUTO_REGISTER(Curricular_LetterTracing, Curricular_LetterTracing, CurriculaBase, "Curricular_LetterTracing",
                   "CurriculaBase")

#include "DataBase/Curriculum/CurriculaFactory.h"

#include "DataBase/Curriculum/CurriculaBase.h"
#include "GEBase/trace.h"

#include <cstring>

namespace {

struct CurriculumType {
    const char* typeName;
    const char* className;
    Tomora::EActivityType type;
};

// Searched in this order with exact, case-sensitive names.
const CurriculumType kTypes[] = {
    {"eAT_EOB", "Curricular_EOB", Tomora::EACTS_ENDOFBOOK},
    {"eAT_ShakeAndDrag", "Curricular_ShakeAndDrag", Tomora::EACTS_SHAKEANDDRAG},
    {"eAT_Marksman", "Curricular_Marksman", Tomora::EACTS_MARKSMAN},
    {"eAT_CutTheRope", "Curricular_CutTheRope", Tomora::EACTS_CUTTHEROPE},
    {"eAT_WordBuild", "Curricular_WordBuilder", Tomora::EACTS_WORDBUILD},
    {"eAT_DragAndDrop", "Curricular_DragAndDrop", Tomora::EACTS_DRAGANDDROP},
    {"eAT_LetterTracing", "Curricular_LetterTracing", Tomora::EACTS_LETTERTRACING},
    {"eAT_BinaryChoice", "Curricular_BinaryChoice", Tomora::EACTS_BINARYCHOICE},
};

} // namespace

CurriculaBase* CurriculaFactory::Create(const char* typeName, const char* path)
{
    if (!typeName || !path)
        return nullptr;
    for (const CurriculumType& entry : kTypes) {
        if (std::strcmp(entry.typeName, typeName) != 0)
            continue;
        // Each curriculum class registers itself with its activity; a type
        // whose class is not there gives no curriculum.
        rflx::RflxObject* object = nullptr;
        if (rflx::createObject(entry.className, &object) != rflx::ec_ok || !object)
            return nullptr;
        if (!rflx::isInstanceOfEx(object, *CurriculaBase::_class(), nullptr)) {
            TRACE_ALWAYS("CurriculaFactory: class %s is no curriculum", entry.className);
            rflx::destroyObject(object);
            return nullptr;
        }
        CurriculaBase* curriculum = static_cast<CurriculaBase*>(object);
        curriculum->mType = entry.type;
        curriculum->SetCurriculaPath(path);
        return curriculum;
    }
    return nullptr;
}

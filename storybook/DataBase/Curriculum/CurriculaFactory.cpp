/*
 * Turns an activity type name into a ready curriculum: the activity lookup gives the class name,
 * reflection builds the object, and its type and file path are set before the caller gets it.
 */
#include "DataBase/Curriculum/CurriculaFactory.h"

#include "DataBase/Curriculum/CurriculaBase.h"
#include "GEBase/trace.h"
#include "Tomora/ActivityState/ActivityKinds.h"

CurriculaBase* CurriculaFactory::Create(const char* typeName, const char* path)
{
    if (!typeName || !path)
        return nullptr;
    const Tomora::ActivityKind* kind = Tomora::FindActivityKind(typeName);
    if (!kind)
        return nullptr;
    // Each curriculum class registers itself with its activity; a type whose
    // class is not there gives no curriculum.
    rflx::RflxObject* object = nullptr;
    if (rflx::createObject(kind->curriculumClass, &object) != rflx::ec_ok || !object)
        return nullptr;
    // The class is found by name only, so this test must come before the cast; the object is
    // destroyed through rflx, which also created it.
    if (!rflx::isInstanceOfEx(object, *CurriculaBase::_class(), nullptr)) {
        TRACE_ALWAYS("CurriculaFactory: class %s is no curriculum", kind->curriculumClass);
        rflx::destroyObject(object);
        return nullptr;
    }
    CurriculaBase* curriculum = static_cast<CurriculaBase*>(object);
    curriculum->mType = kind->type;
    curriculum->SetCurriculaPath(path);
    return curriculum;
}

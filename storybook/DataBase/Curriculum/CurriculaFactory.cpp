#include "DataBase/Curriculum/CurriculaFactory.h"

#include "DataBase/Curriculum/CurriculaBase.h"

CurriculaBase* CurriculaFactory::Create(const char* typeName, const char* path)
{
    // The curriculum types come with the activities; until then no name
    // makes one.
    (void)typeName;
    (void)path;
    return nullptr;
}

#include "Tomora/PageResource.h"

#include "DataBase/Curriculum/CurriculaBase.h"

namespace Tomora {

PageResource::~PageResource()
{
    delete activityCurriculum;
    activityCurriculum = nullptr;
}

} // namespace Tomora

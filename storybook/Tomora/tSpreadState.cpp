/*
 * Decides whether an activity can run on the current page's curriculum and otherwise sends the
 * engine back to its interacting page state. The switches made here are requests: the calling
 * state stays current until the engine's next step, so it has to end its own entry itself.
 */
#include "Tomora/tSpreadState.h"

#include "DataBase/Curriculum/CurriculaBase.h"
#include "GEBase/trace.h"
#include "Tomora/PageResource.h"
#include "Tomora/QzEngine.h"

namespace Tomora {

CurriculaBase* activityCurriculumOrLeave(EActivityType type)
{
    QzEngine& engine = QzEngine::instance();
    PageResource* page = engine.getCurPage();
    CurriculaBase* curriculum = page ? page->activityCurriculum : nullptr;
    if (curriculum && (curriculum->IsLoad() || type == EACTS_LETTERTRACING))
        return curriculum;
    TRACE_ALWAYS("Activity %d: the page's curriculum %s is not loaded; back to interacting", int(type),
                 curriculum ? curriculum->mBaseFilePath.c_str() : "(none)");
    engine.switchTo(ESS_Interacting);
    return nullptr;
}

void leaveForeignCurriculum(const CurriculaBase& curriculum, const char* stateName, const char* kindName)
{
    TRACE_ALWAYS("%s: %s is no %s curriculum; back to interacting", stateName, curriculum.mBaseFilePath.c_str(),
                 kindName);
    QzEngine::instance().switchTo(ESS_Interacting);
}

bool leaveToInteracting()
{
    QzEngine& engine = QzEngine::instance();
    // switchTo ignores an unknown id silently, so the lookup comes first to tell the caller.
    if (!engine.getState(ESS_Interacting))
        return false;
    engine.switchTo(ESS_Interacting);
    return true;
}

} // namespace Tomora

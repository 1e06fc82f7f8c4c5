/*
 * Opens, closes and finds the stage popup that a whole activity runs in. The run begins before the
 * popup opens and ends before it closes. The popup is handed the address of the caller's
 * curriculum pointer, so that pointer has to stay in place, and be cleared only after
 * endPopupActivity.
 */
#include "Tomora/ActivityState/PopupActivityState.h"

#include "DataBase/Curriculum/CurriculaBase.h"
#include "GEBase/trace.h"
#include "IStage/ISCore.h"
#include "IStage/ISStageClassRow.h"
#include "IStage/IStageModule.h"
#include "Tomora/ActivityState/ActivityKinds.h"
#include "xui/Class/XuiElementClass.h"

namespace Tomora {

void startPopupActivity(EActivityType type, CurriculaBase** curriculum, bool replayEnabled, char* visualPrefix,
                        PopupShowCall show)
{
    const char* visual = ActivityPopupVisual(type);
    // A kind with an empty visual returns here, before the run begins or a menu changes.
    if (!*visual) {
        TRACE_ALWAYS("startPopupActivity: activity type %d has no popup", int(type));
        return;
    }
    (*curriculum)->BeginCurricula();
    ISUI_ShowMenu(0);
    ISUI_ShowActivityMenu(1, AM_Top);
    ISUI_EnableActivityReplay(replayEnabled ? 1 : 0);
    // The popup reads the curriculum through the pointer's address.
    show(visual, ISCore_CurrentScene(IStage::NavID_PopUp_Aux), curriculum, sizeof(*curriculum),
         (*curriculum)->mBaseFilePath.c_str(), visualPrefix);
}

void endPopupActivity(CurriculaBase* curriculum, PopupCloseCall close)
{
    if (curriculum)
        curriculum->EndCurricula();
    close();
}

_XUIOBJ* findActivityPopup(EActivityType type)
{
    const ActivityKind* kind = FindActivityKind(type);
    if (!kind || !kind->popupVisual)
        return nullptr;
    // The handle is read anew at each call; while it is null the search is skipped and no popup is
    // reported.
    _XUICLASS* hClass = *kind->popupClassRow().handle;
    _XUIOBJ* scene = ISCore_CurrentScene(IStage::NavID_PopUp_Aux);
    return scene && hClass ? Xui::XuiFindChild(scene, kind->popupVisual, hClass) : nullptr;
}

} // namespace Tomora

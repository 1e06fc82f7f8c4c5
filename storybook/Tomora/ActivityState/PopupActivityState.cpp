#include "Tomora/ActivityState/PopupActivityState.h"

#include "DataBase/Curriculum/CurriculaBase.h"
#include "IStage/ISCore.h"
#include "IStage/IStageModule.h"
#include "xui/Class/XuiElementClass.h"

namespace Tomora {

void startPopupActivity(CurriculaBase** curriculum, const char* visual, bool replayEnabled, char* visualPrefix,
                        PopupShowCall show)
{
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

_XUIOBJ* findActivityPopup(const char* visual, _XUICLASS* hClass)
{
    _XUIOBJ* scene = ISCore_CurrentScene(IStage::NavID_PopUp_Aux);
    return scene && hClass ? Xui::XuiFindChild(scene, visual, hClass) : nullptr;
}

} // namespace Tomora

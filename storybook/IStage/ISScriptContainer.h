// "ISScriptContainer": an invisible control that runs a script whenever its
// text changes. The text names a script file under the scene's folder
// ("Scripts/" unless the name holds a folder; the compiled "...c" form is
// preferred) or holds script source between double quotes. The scripts run
// as coroutines in a bank of the control, stepped by its timer.
#pragma once
#include "xui/Core/XuiObjectImplBase.h"

namespace crim {
struct _CMBank;
}

namespace IStage {

class ISScriptContainer : public XuiObjectImplBase<ISScriptContainer> {
public:
    static constexpr const char* kClassName = "ISScriptContainer";
    static constexpr const char* kBaseClassName = "XuiControl";
    static constexpr uint32_t kTimer = 1234;

    static XUIRESULT CreateInstance(_XUIOBJ* hObj, void** instance)
    {
        return CreateTaggedInstance(hObj, instance, "IStage/ISScriptContainer");
    }

    XUIRESULT OnCreate();
    XUIRESULT OnRender(XUIMessageRender* render, int32_t& handled);
    XUIRESULT OnHittest(XUIMessageHittest* hit, int32_t& handled);
    XUIRESULT OnDestroy();
    XUIRESULT OnInit(XUIMessageInit* init, int32_t& handled);
    XUIRESULT OnTimer(XUIMessageTimer* timer, int32_t& handled);

    // Closes what the container runs and starts what the text names or
    // holds; 1.
    int RunScript(const char* text);

    crim::_CMBank* m_pBank = nullptr;
    // The period the timer was last set with, -1 while it is off.
    int32_t m_nTimerPeriod = -1;

private:
    void InstallHook();
    // A text set while the control was not yet in its scene (a scene file
    // sets it before linking the control) finds no base path; it runs at
    // Init, once the scene has its folder.
    int m_bWaitingForBasePath = 0;
};

// The control's property-changed hook: runs the control's current text.
void ISScriptContainer_TextChanged(const char* propertyName, _XUIOBJ* handle);

}  // namespace IStage

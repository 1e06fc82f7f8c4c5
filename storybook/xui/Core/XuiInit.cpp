// Start and shutdown of the UI runtime: the built-in classes are registered
// through the one narrow header of the class folder.
#include "xui/Class/XuiBuiltinClasses.h"
#include "xui/Class/XuiVisualClass.h"
#include "xui/Core/XuiAnim.h"
#include "xui/Core/XuiObject.h"
#include "xui/Core/XuiProperty.h"
#include "xui/Core/XuiStdNamedFrame.h"

XUIRESULT XuiInit()
{
    Xui::XuiInitStandardNamedframePrecedenceMap();
    Xui::XuiSetRegisteringBuiltinClasses(1);
    Xui::XuiRegisterBuiltinClasses();
    Xui::XuiSetRegisteringBuiltinClasses(0);
    return XUI_S_OK;
}

XUIRESULT XuiUninit()
{
    Xui::XuiDestroySkins();
    Xui::XuiUnregisterBuiltinClasses();
    Xui::XuiUninitStandardNamedframePrecedenceMap();
    Xui::XuiReleaseDefaultEmptyString();
    Xui::XuiClearTimeline();
    return XUI_S_OK;
}

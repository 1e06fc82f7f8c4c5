/*
 * Connects the "State" property of a control to the mode of the device's accelerometer. The setter
 * notes the device's mode before its first change and then switches; OnInit applies the state held
 * at that time, and OnDestroy returns to the noted mode.
 */
#include "IStage/ISAccelerometer.h"

#include "GeneralLibrary/InputSystem/InputManager.h"

namespace IStage {

namespace {

GameAccelerometer& Accelerometer()
{
    return InputManager::instance().getAccelerometer();
}

// Modes outside the device's 0 to 3 (the -1 of a control whose State was
// never set, or that never saved a mode) are not passed on: the device's
// answer to them is not defined.
void ApplyMode(int32_t mode)
{
    if (mode >= 0 && mode <= 3)
        Accelerometer().setMode(mode);
}

}  // namespace

const XUIElementPropDef* ISAccelerometer::_GetPropDef(uint32_t* count)
{
    static XUIElementPropDef table[1];
    static bool filled = false;
    if (!filled) {
        table[0] = XuiPropDef<ISAccelerometer>("State", XUI_EPT_INTEGER, &ISAccelerometer::m_State,
                                               XuiDefault_IntegerZero(), "lineedit interger");
        // Replaces the setter in the entry, so that setting "State" also switches the device
        // instead of only storing a number.
        table[0].pfnSetProp = &ISAccelerometer_SetState;
        Xui::XuiSortPropDefs(table, 1);
        filled = true;
    }
    *count = 1;
    return table;
}

XUIRESULT ISAccelerometer_SetState(uint32_t, void* instance, const XUIElementPropVal* value)
{
    if (!instance || !value || value->type != XUI_EPT_INTEGER)
        return XUI_E_PROPERTY_TYPE;
    ISAccelerometer* self = static_cast<ISAccelerometer*>(instance);
    const int32_t state = value->intVal;
    if (state == self->m_State)
        return XUI_S_OK;
    self->m_State = state;
    // Has to come before any switch, or the control would note its own mode. With the device in
    // mode 2, states 1 and then 3 leave 2 noted, and state 0 returns to it.
    if (self->m_SavedMode == -1)
        self->m_SavedMode = Accelerometer().getMode();
    if (state == 0)
        ApplyMode(self->m_SavedMode);
    else if (state >= 1 && state <= 3)
        ApplyMode(state);
    return XUI_S_OK;
}

XUIRESULT ISAccelerometer::OnDestroy()
{
    // If the setter never noted a mode this is still -1, which ApplyMode ignores.
    ApplyMode(m_SavedMode);
    return XUI_S_OK;
}

XUIRESULT ISAccelerometer::OnInit(XUIMessageInit*, int32_t&)
{
    ApplyMode(m_State);
    return XUI_S_OK;
}

XUIRESULT ISAccelerometer::OnOrientationChanged(XUIMessageInput*, int32_t& handled)
{
    // Marks the message as handled and does nothing else with it.
    handled = 1;
    return XUI_S_OK;
}

}  // namespace IStage

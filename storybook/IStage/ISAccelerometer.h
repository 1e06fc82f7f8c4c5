// "ISAccelerometer": an invisible control that switches the device's
// accelerometer into the mode its page needs (its "State") while the page is
// open and gives the earlier mode back when it goes.
#pragma once
#include <cstdint>

#include "xui/Core/XuiObjectImplBase.h"
#include "xui/Core/XuiProperty.h"

namespace IStage {

class ISAccelerometer : public XuiObjectImplBase<ISAccelerometer> {
public:
    static constexpr const char* kClassName = "ISAccelerometer";
    static constexpr const char* kBaseClassName = "XuiControl";

    static const XUIElementPropDef* _GetPropDef(uint32_t* count);

    XUIRESULT OnDestroy();
    XUIRESULT OnInit(XUIMessageInit* init, int32_t& handled);
    XUIRESULT OnOrientationChanged(XUIMessageInput* input, int32_t& handled);

    // -1 until the scene (or code) sets it: no mode asked for.
    int32_t m_State = -1;
    // The mode before this control first changed it; -1 until then.
    int32_t m_SavedMode = -1;
};

// The "State" setter: 1 to 3 switch to that mode, 0 gives the saved mode
// back, any other value keeps the mode; the first change saves the mode.
XUIRESULT ISAccelerometer_SetState(uint32_t id, void* instance, const XUIElementPropVal* value);

}  // namespace IStage

// "ISShakeHint": the box that asks the child to shake the device in the
// shake-and-drag activity. While it is open the accelerometer is on and a
// shake closes it; when it has gone, the sentence drops its words.
#pragma once
#include "Tomora/DeviceDirSensor.h"
#include "xui/Core/XuiObjectImplBase.h"

namespace IStage {

class ISShakeHint final : public Tomora::DeviceDirSensorCallback, public XuiObjectImplBase<ISShakeHint> {
public:
    static constexpr const char* kClassName = "ISShakeHint";
    static constexpr const char* kBaseClassName = "ISMessageBox";

    ISShakeHint() : mSensor(this) {}

    void onShakeDeviceNotify(int level, float intensity) override;
    void onTiltDeviceNotify(int grade) override;

    XUIRESULT OnCreate();
    XUIRESULT OnRender(XUIMessageRender* render, int32_t& handled);
    XUIRESULT OnDestroy();
    XUIRESULT OnTimelineEnd(_XUIOBJ* hObj, int32_t& handled);
    XUIRESULT OnInitResources(XUIMessage* message, int32_t& handled);

    // The accelerometer mode in force when the hint opened.
    int mSavedMode = 0;
    Tomora::DeviceDirSensor mSensor;
};

}  // namespace IStage

// The accelerometer control: its "State" switches the input manager's
// accelerometer, and through it the platform's service, into a mode and
// gives the earlier mode back when the control goes.
#include <gtest/gtest.h>

#include <algorithm>

#include "CameraSceneTestSupport.h"
#include "GeneralLibrary/InputSystem/InputManager.h"
#include "IStage/ISAccelerometer.h"
#include "Selk/EventMPI.h"
#include "xui/Core/XuiPropVal.h"
#include "xui/Core/XuiProperty.h"

namespace {

using IStage::ISAccelerometer;

GameAccelerometer& Accel()
{
    return InputManager::instance().getAccelerometer();
}

class AccelerometerControlTest : public stagetest::CameraSceneTest {
protected:
    void SetUp() override
    {
        CameraSceneTest::SetUp();
        // The service starts the accelerometer in mode 3.
        ASSERT_TRUE(Accel().init(&mService));
    }

    void TearDown() override
    {
        CameraSceneTest::TearDown();
        Accel().init(nullptr);
        Accel().setMode(0);
    }

    static ISAccelerometer* Of(_XUIOBJ* control)
    {
        _XUIOBJ* part = XuiDynamicCast(control, ISAccelerometer::s_hClass);
        return part ? static_cast<ISAccelerometer*>(part->pInstance) : nullptr;
    }

    // Sets "State" through the property table, as a scene file does.
    static void SetState(_XUIOBJ* control, int32_t state)
    {
        XUIElementPropVal value;
        XUIElementPropVal_Construct(&value);
        XUIElementPropVal_SetInt(&value, state);
        _XUIOBJ* part = XuiDynamicCast(control, ISAccelerometer::s_hClass);
        uint32_t id = 0;
        ASSERT_EQ(XUI_S_OK, XuiObjectGetPropertyId(part, "State", &id));
        EXPECT_EQ(XUI_S_OK, XuiObjectSetProperty(part, id, 0, &value));
        XUIElementPropVal_Destruct(&value);
    }

    static void Init(_XUIOBJ* control)
    {
        XUIMessageInit init = {nullptr};
        XuiSendMessageData(control, XM_INIT, &init, sizeof(init));
    }

    // Destroys a control made by Make.
    void Destroy(_XUIOBJ* control)
    {
        mRoots.erase(std::find(mRoots.begin(), mRoots.end(), control));
        XuiDestroyObject(control);
    }

    int DeviceMode() const { return mService.GetAccelerometerMode(); }

    Quorvel::Selk::CAccelerometerMPI mService;
};

TEST_F(AccelerometerControlTest, StateSwitchesTheModeAndZeroGivesTheSavedOneBack)
{
    _XUIOBJ* control = Make("ISAccelerometer", 0, 0, 0, 0);
    ASSERT_NE(nullptr, Of(control));
    EXPECT_EQ(-1, Of(control)->m_State);
    EXPECT_EQ(-1, Of(control)->m_SavedMode);

    struct Step {
        int32_t state;
        int modeBefore;  // set on the device before the step; -1 keeps it
        int mode;        // after the step
    };
    const Step steps[] = {
        {1, -1, 1},  // mode 3 saved; sampling, at rate 3
        {1, 2, 2},   // the value it already has: nothing changes
        {4, -1, 2},  // no mode of the device: kept
        {0, -1, 3},  // the saved mode back
        {-1, -1, 3}, // kept
        {2, -1, 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.state);
        if (s.modeBefore >= 0)
            Accel().setMode(s.modeBefore);
        SetState(control, s.state);
        EXPECT_EQ(s.state, Of(control)->m_State);
        EXPECT_EQ(3, Of(control)->m_SavedMode);
        EXPECT_EQ(s.mode, Accel().getMode());
        EXPECT_EQ(s.mode, DeviceMode());
        EXPECT_EQ(s.mode == 1 ? 3u : 1u, mService.GetAccelerometerRate());
    }
    // Init applies State again; destruction restores the saved mode.
    Accel().setMode(0);
    Init(control);
    EXPECT_EQ(2, DeviceMode());
    Destroy(control);
    EXPECT_EQ(3, DeviceMode());
}

// A control whose State is never set has no mode to apply at Init and none
// saved to give back: the device keeps its mode instead of getting -1.
TEST_F(AccelerometerControlTest, AControlThatNeverSetAModeLeavesTheDeviceAlone)
{
    Accel().setMode(2);
    _XUIOBJ* control = Make("ISAccelerometer", 0, 0, 0, 0);
    Init(control);
    EXPECT_EQ(2, DeviceMode());
    Destroy(control);
    EXPECT_EQ(2, DeviceMode());
    EXPECT_EQ(2, Accel().getMode());
}

// The second control saves the mode the first one set, so the order of
// destruction decides which mode survives.
TEST_F(AccelerometerControlTest, TwoControlsOnOnePage)
{
    struct Case {
        bool firstGoesFirst;
        int survivor;
    };
    for (const Case& c : {Case{true, 1}, Case{false, 3}}) {
        SCOPED_TRACE(c.firstGoesFirst);
        Accel().setMode(3);
        _XUIOBJ* first = Make("ISAccelerometer", 0, 0, 0, 0);
        _XUIOBJ* second = Make("ISAccelerometer", 0, 0, 0, 0);
        SetState(first, 1);
        SetState(second, 2);
        EXPECT_EQ(2, DeviceMode());
        EXPECT_EQ(1, Of(second)->m_SavedMode);
        Destroy(c.firstGoesFirst ? first : second);
        Destroy(c.firstGoesFirst ? second : first);
        EXPECT_EQ(c.survivor, DeviceMode());
    }
}

}  // namespace

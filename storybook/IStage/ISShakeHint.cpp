/*
 * Keeps the accelerometer sensing for as long as the hint box exists and closes the box on a
 * shake. Creation saves the current mode before switching it, rendering drives the sensor, and
 * destruction puts the saved mode back. The end of a timeline either starts the shake animation or
 * makes the sentence drop its words, depending on the box's state.
 */
#include "IStage/ISShakeHint.h"

#include "GEBase/sys.h"
#include "GeneralLibrary/InputSystem/InputManager.h"
#include "IStage/ISDialog.h"
#include "IStage/ISMediaText.h"
#include "IStage/ISShakeAndDrag.h"
#include "Tomora/ActivityState/ShakeAndDragState.h"
#include "xui/Class/XuiButtonClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiMessageBoxClass.h"

namespace IStage {

namespace {

// The hint's only button: never shown, it keeps the box from closing by
// itself when it has appeared.
constexpr const char* kHiddenButton = "XuiButton0";
// The accelerometer mode in which the sensor reads the device.
constexpr int kSensingMode = 1;

}  // namespace

void ISShakeHint::onShakeDeviceNotify(int, float) { ISUI_Close(XuiGetOuter(m_hObj)); }

void ISShakeHint::onTiltDeviceNotify(int) {}

XUIRESULT ISShakeHint::OnCreate()
{
    m_hObj->renderDelegate.Bind<ISShakeHint, &ISShakeHint::OnRender>(this);
    GameAccelerometer& accelerometer = InputManager::instance().getAccelerometer();
    // The mode has to be read before it is changed, or OnDestroy would restore the sensing mode
    // instead.
    mSavedMode = accelerometer.getMode();
    accelerometer.setMode(kSensingMode);
    return XUI_S_OK;
}

XUIRESULT ISShakeHint::OnRender(XUIMessageRender*, int32_t&)
{
    // Rendering is the sensor's clock: while the box is not rendered, no time reaches the sensor
    // from here.
    mSensor.tick(static_cast<int>(sys::getElapsedTimeMS()));
    return XUI_S_OK;
}

XUIRESULT ISShakeHint::OnDestroy()
{
    InputManager::instance().getAccelerometer().setMode(mSavedMode);
    return XUI_S_OK;
}

XUIRESULT ISShakeHint::OnInitResources(XUIMessage*, int32_t&)
{
    if (_XUIOBJ* button = XuiFindChildAll(XuiGetOuter(m_hObj), kHiddenButton, Xui::XuiButton::s_hClass)) {
        int32_t show = 0;
        XuiSendMessageData(button, XM_SET_SHOW_STATE, &show, sizeof(show));
    }
    return XUI_S_OK;
}

XUIRESULT ISShakeHint::OnTimelineEnd(_XUIOBJ*, int32_t&)
{
    Xui::XuiMessageBox* box = Xui::XuiMessageBoxFromHandle(m_hObj);
    if (!box)
        return XUI_S_OK;
    // Going idle here makes a later timeline end, the closing one, fall through to DropText.
    if (box->m_nState == Xui::XUI_MSGBOX_OPENING || box->m_nState == 3) {
        Tomora::ShakeAndDragState::playSequence(Tomora::sShakeDevice, true);
        box->m_nState = Xui::XUI_MSGBOX_IDLE;
        return XUI_S_OK;
    }
    // The hint has gone (or goes): the words fall.
    ISShakeAndDrag* popup = ISShakeAndDrag::Current();
    if (popup && popup->mStoryText)
        popup->mStoryText->DropText();
    return XUI_S_OK;
}

}  // namespace IStage

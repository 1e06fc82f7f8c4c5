/*
 * Ties a run-time effect's life to the bank in ISDynamicVisualScene, which knows the effect by its
 * outermost handle: destruction makes the bank forget it, and the end of a timeline looks up its
 * id there and has it destroyed.
 */
#include "IStage/ISSFXControl.h"

#include "IStage/ISDynamicVisualScene.h"
#include "xui/Class/XuiSceneClass.h"
#include "xui/Class/XuiVisualClass.h"

namespace IStage {

XUIRESULT ISSFXControl::OnDestroy()
{
    ISDynamicVisualScene::ForgetSFX(XuiGetOuter(m_hObj));
    return XUI_S_OK;
}

XUIRESULT ISSFXControl::OnWantFocus(int32_t* want, int32_t& handled)
{
    handled = 1;
    if (want)
        *want = 0;
    return XUI_S_OK;
}

XUIRESULT ISSFXControl::OnTimelineEnd(_XUIOBJ*, int32_t&)
{
    // An effect the bank does not list gives -1 and is left alone.
    const int id = ISDynamicVisualScene::FindInstIDFrom(XuiGetOuter(m_hObj));
    if (id != -1)
        ISDynamicVisualScene::DestroySFX(id);
    return XUI_S_OK;
}

XUIRESULT ISSFXControl::OnGetVisualPrefix(XUIMessageGetSetVisualPrefix* data, int32_t& handled)
{
    return Xui::XuiAnswerVisualPrefix(m_strVisualPrefix, data, handled);
}

XUIRESULT ISSFXControl::OnSetVisualPrefix(XUIMessageGetSetVisualPrefix* data, int32_t& handled)
{
    return Xui::XuiStoreVisualPrefix(m_strVisualPrefix, data, handled);
}

}  // namespace IStage

/*
 * Answers the camera query of a scene and otherwise stays out of sight: drawing and hit tests are
 * marked handled with nothing done. The query arrives through OnOtherMessage and goes to
 * OnGetCameraMatrices, which reads the element's size, scale, rotation and full transform. The
 * projection is rebuilt for each answered query, while the view is kept in the object between
 * queries and rebuilt when the transform has changed.
 */
#include "IStage/ISCamera.h"

#include <algorithm>
#include <cmath>

#include "GEBase/Math/tMatrix.h"
#include "GEBase/Math/tQuaternionConst.h"
#include "GEBase/trace.h"
#include "IStage/ISMessageIds.h"
#include "IStage/IStageModule.h"
#include "xui/Class/XuiElementClass.h"

using namespace Xui;

namespace IStage {

const XUIElementPropDef* ISCamera::_GetPropDef(uint32_t* count)
{
    static XUIElementPropDef table[3];
    static bool filled = false;
    if (!filled) {
        table[0] = XuiPropDef<ISCamera>("FarZ", XUI_EPT_FLOAT, &ISCamera::m_fFarZ, XuiDefault_FloatOne(), nullptr);
        table[1] = XuiPropDef<ISCamera>("NearZ", XUI_EPT_FLOAT, &ISCamera::m_fNearZ, XuiDefault_FloatZero(), nullptr);
        table[2] = XuiPropDef<ISCamera>("Perspective", XUI_EPT_BOOL, &ISCamera::m_bPerspective, XuiDefault_False(),
                                        "checkbox bool");
        filled = true;
    }
    // The ids follow name order, so a new property must keep this count and the ids in step with
    // its sorted place.
    XuiSortPropDefs(table, 3);
    *count = 3;
    return table;
}

XUIRESULT ISCamera::OnCreate()
{
    m_hObj->renderDelegate.Bind<ISCamera, &ISCamera::OnRender>(this);
    // The clip planes start from the module's shared values, not from the defaults of 1 and 0
    // given in the property table.
    m_fNearZ = IStageModule::s_fProjNearZ;
    m_fFarZ = IStageModule::s_fProjFarZ;
    return XUI_S_OK;
}

XUIRESULT ISCamera::OnRender(XUIMessageRender*, int32_t& handled)
{
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT ISCamera::OnHittest(XUIMessageHittest*, int32_t& handled)
{
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT ISCamera::OnOtherMessage(XUIMessage* message)
{
    // The message's own bHandled goes along by reference, so the query counts as handled only when
    // the handler succeeds.
    if (message->dwMessage == XM_IS_GET_CAMERA_MATRICES)
        return OnGetCameraMatrices(static_cast<ISMGetCameraMatrices*>(message->pvData), message->bHandled);
    return XUI_S_OK;
}

XUIRESULT ISCamera::OnGetCameraMatrices(ISMGetCameraMatrices* record, int32_t& handled)
{
    XuiElement* element = XuiElementFromHandle(m_hObj);
    if (!record || !element)
        return XUI_E_POINTER;
    int32_t changed = 0;
    // This must come before the reads below: it brings m_FullXForm up to date and reports whether
    // the view has to follow.
    element->UpdateXForm(nullptr, 0, &changed);

    // The plain halves locate the centre in local space for the view; the scaled ones give the
    // visible extent. Width 1024 at scale 0.5 gives hw0 = 512 and hw = 256, so half as much of the
    // scene fills the screen.
    const float hw0 = 0.5f * element->m_Width;
    const float hh0 = 0.5f * element->m_Height;
    const float hw = hw0 * element->m_Scale.x;
    const float hh = hh0 * element->m_Scale.y;
    const float nearZ = m_fNearZ;
    const float farZ = m_fFarZ;
    // Without area or depth the matrices would divide by zero and send every
    // pointer position to infinity.
    if (!(std::isfinite(hw) && std::isfinite(hh) && hw != 0.0f && hh != 0.0f && nearZ != farZ)) {
        if (!m_bDegenerateTraced) {
            m_bDegenerateTraced = 1;
            TraceCategoryGuard guard(kTraceCategoryAll);
            trace("IStage/ISCamera.cpp", __LINE__, false, false, false,
                  "ISCamera %s has no area or depth (%g x %g, near %g, far %g); it is not used\n",
                  element->m_Id.c_str(), double(2.0f * hw), double(2.0f * hh), double(nearZ), double(farZ));
        }
        // The transform change is spent: rebuild the view once usable again.
        m_bViewStale = 1;
        return XUI_E_FAIL;
    }

    // An orthographic projection of (-hw, -hh) .. (hw, hh), y growing downward.
    for (float& v : m_matProj)
        v = 0.0f;
    // With hw = 256 this is 2 / 512, so x = 256 lands on 1 and x = -256 on -1.
    m_matProj[0] = 2.0f / (hw - (-hw));
    // Negative because y grows downward: y = hh lands on -1, the bottom edge.
    m_matProj[5] = 2.0f / (-hh - hh);
    // Together with element 14 this takes NearZ to -1 and FarZ to 1. For 0 and 100 the two are
    // 0.02 and -1, so z = 50 lands on 0.
    m_matProj[10] = -2.0f / (nearZ - farZ);
    // The rectangle is symmetric about the origin, so this offset and the next come out as zero.
    m_matProj[12] = -(hw + (-hw)) / (2.0f * hw);
    m_matProj[13] = -(hh + (-hh)) / (-2.0f * hh);
    m_matProj[14] = (nearZ + farZ) / (nearZ - farZ);
    m_matProj[15] = 1.0f;

    if (changed || m_bViewStale) {
        m_bViewStale = 0;
        // The element's centre in scene space goes to the origin, and the
        // element's rotation is undone.
        const XUIMatrix& f = element->m_FullXForm;
        const float cx = hw0 * f[0][0] + hh0 * f[1][0] + f[3][0];
        const float cy = hw0 * f[0][1] + hh0 * f[1][1] + f[3][1];
        const float cz = 0.0f;
        const XUIQuaternion& r = element->m_Rotation;
        const float eps = tMath::tQuaternionConst<float>::unitEpsilon;
        float* v = m_matView;
        // The sign of w does not matter, since q and -q are the same rotation. This branch needs
        // just the translation.
        if (std::fabs(r.x) < eps && std::fabs(r.y) < eps && std::fabs(r.z) < eps && std::fabs(std::fabs(r.w) - 1.0f) < eps) {
            std::copy_n(tMath::tMatrix4Const<float>::Identity.data(), 16, v);
            v[12] = -cx;
            v[13] = -cy;
            v[14] = -cz;
        } else {
            const float x = r.x, y = r.y, z = r.z, q = r.w;
            // These nine elements are the transpose, and so the inverse, of the element's
            // row-vector rotation. For a quarter turn about z (z = w = 0.7071) v[1] is -1 and v[4]
            // is 1, which takes (0, 1) back to (1, 0).
            v[0] = 1.0f - 2.0f * y * y - 2.0f * z * z;
            v[1] = 2.0f * x * y - 2.0f * q * z;
            v[2] = 2.0f * x * z + 2.0f * q * y;
            v[3] = 0.0f;
            v[4] = 2.0f * x * y + 2.0f * q * z;
            v[5] = 1.0f - 2.0f * x * x - 2.0f * z * z;
            v[6] = 2.0f * y * z - 2.0f * q * x;
            v[7] = 0.0f;
            v[8] = 2.0f * x * z - 2.0f * q * y;
            v[9] = 2.0f * y * z + 2.0f * q * x;
            v[10] = 1.0f - 2.0f * x * x - 2.0f * y * y;
            v[11] = 0.0f;
            // The translation uses the rotation elements above, so it has to follow them: the
            // centre times the rotation, negated, puts the centre on the origin.
            v[12] = -(cx * v[0] + cy * v[4] + cz * v[8]);
            v[13] = -(cx * v[1] + cy * v[5] + cz * v[9]);
            v[14] = -(cx * v[2] + cy * v[6] + cz * v[10]);
            v[15] = 1.0f;
        }
    }

    for (int i = 0; i < 16; ++i) {
        record->view[i] = m_matView[i];
        record->projection[i] = m_matProj[i];
    }
    // A negative scale makes hw or hh negative, so the ends are ordered here: hw = -400 still
    // gives -400 to 400.
    record->minX = std::fmin(-hw, hw);
    record->minY = std::fmin(-hh, hh);
    record->maxX = std::fmax(-hw, hw);
    record->maxY = std::fmax(-hh, hh);
    handled = 1;
    return XUI_S_OK;
}

}  // namespace IStage

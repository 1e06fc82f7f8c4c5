// "ISCamera": an invisible element inside a camera scene. Its rectangle is
// the part of the scene that fills the screen: moving, rotating or scaling
// it pans, rotates or zooms the scene. It answers the camera-matrix query.
#pragma once
#include <cstdint>

#include "xui/Core/XuiObjectImplBase.h"

// Data of XM_IS_GET_CAMERA_MATRICES: row-vector matrices (translation in
// elements 12 to 14) and the camera's rectangle in camera space. The sender
// zeroes it.
struct ISMGetCameraMatrices {
    float view[16];
    float projection[16];
    float minX, minY, maxX, maxY;
};

namespace IStage {

class ISCamera : public XuiObjectImplBase<ISCamera> {
public:
    static constexpr const char* kClassName = "ISCamera";
    static constexpr const char* kBaseClassName = "XuiControl";

    // "FarZ", "NearZ", "Perspective" in name order, ids 0 to 2.
    static const XUIElementPropDef* _GetPropDef(uint32_t* count);

    XUIRESULT OnCreate();
    XUIRESULT OnRender(XUIMessageRender* render, int32_t& handled);
    XUIRESULT OnHittest(XUIMessageHittest* hit, int32_t& handled);
    XUIRESULT OnOtherMessage(XUIMessage* message);
    // Fills the record: the projection on every query, the view only after
    // the element's transform changed. A camera without area (width, height
    // or scale 0) or without depth (NearZ = FarZ) leaves the record alone and
    // fails: it has no usable matrices.
    XUIRESULT OnGetCameraMatrices(ISMGetCameraMatrices* record, int32_t& handled);

    float m_fNearZ = 0.0f;
    float m_fFarZ = 0.0f;
    float m_matView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float m_matProj[16] = {};
    // Stored from the scene file; the projection is always orthographic.
    int32_t m_bPerspective = 0;
    // A camera without area is traced once.
    int32_t m_bDegenerateTraced = 0;
    // The view waits for a rebuild that a query without area skipped.
    int32_t m_bViewStale = 0;
};

}  // namespace IStage

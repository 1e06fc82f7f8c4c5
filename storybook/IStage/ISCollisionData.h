// "ISCollisionData": an invisible element that marks a collision shape on a
// page, a box or a line segment taken from its own rectangle. The page scene
// collects the shapes as CollisionData records when its resources are made.
#pragma once
#include <cstdint>

#include "GEBase/Math/tAABB.h"
#include "GEBase/Math/tLineSeg2.h"
#include "xui/Core/XuiObjectImplBase.h"

namespace IStage {

enum CollisionDataType : int32_t {
    CollisionData_None = -1,
    CollisionData_Box = 0,
    CollisionData_LineSeg = 2,
};

// A tagged copy of one shape's numbers (16 bytes of floats), in the scene's
// world space.
class CollisionData {
public:
    CollisionData() = default;
    // Copies take a fresh block of the same length; without one the copy is
    // empty (type None).
    CollisionData(const CollisionData& other);
    CollisionData& operator=(const CollisionData& other);
    ~CollisionData();

    // Replaces the shape; 1, or 0 with the record unchanged when the block
    // cannot be allocated.
    int SetData(CollisionDataType type, const tMath::tAABB<float, 2>& box);
    int SetData(CollisionDataType type, const tMath::tLineSeg2<float>& segment);

    CollisionDataType type = CollisionData_None;
    uint32_t length = 0;
    void* data = nullptr;  // owned, UI framework memory

private:
    int SetBlock(CollisionDataType newType, const void* shape, uint32_t size);
    void Release();
};

class ISCollisionData : public XuiObjectImplBase<ISCollisionData> {
public:
    static constexpr const char* kClassName = "ISCollisionData";
    static constexpr const char* kBaseClassName = "XuiElement";

    static const XUIElementPropDef* _GetPropDef(uint32_t* count);

    XUIRESULT OnCreate();
    XUIRESULT OnRender(XUIMessageRender* render, int32_t& handled);

    // A new record of the element's shape (the caller owns it): a box for
    // GeometryType 0, the middle line along the longer side for 2; null for
    // any other type or when the record cannot be allocated. The record is
    // empty when its block cannot be allocated.
    CollisionData* CreateInstanceData();
    // Frees a record of CreateInstanceData; null is ignored. 0.
    static XUIRESULT DestroyInstanceData(CollisionData* record);

    int32_t m_GeometryType = 0;
};

}  // namespace IStage

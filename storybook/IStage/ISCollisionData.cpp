/*
 * Turns a marker element on a page into a record of its shape in world space. CreateInstanceData
 * takes the element's corners through its full transform and stores a box or a middle line in a
 * new CollisionData, which owns a private copy of the numbers. The caller hands the record back to
 * DestroyInstanceData, as it lives in framework memory and not on the C++ heap.
 */
#include "IStage/ISCollisionData.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiAlloc.h"

using namespace Xui;

namespace IStage {

// CollisionData

CollisionData::CollisionData(const CollisionData& other)
{
    // The members start out empty, so a failed allocation in SetBlock leaves a valid empty record.
    if (other.data && other.length)
        SetBlock(other.type, other.data, other.length);
}

CollisionData& CollisionData::operator=(const CollisionData& other)
{
    // Without this test Release would free the block that is about to be copied.
    if (this == &other)
        return *this;
    // Released first, so a failed copy leaves the record empty, not with its old shape as SetData
    // does.
    Release();
    if (other.data && other.length)
        SetBlock(other.type, other.data, other.length);
    return *this;
}

CollisionData::~CollisionData()
{
    Release();
}

int CollisionData::SetData(CollisionDataType newType, const tMath::tAABB<float, 2>& box)
{
    // The order is min x, min y, max x, max y. The type is stored as given, so the caller must
    // pass the one that fits the shape.
    const float numbers[4] = {box.min[0], box.min[1], box.max[0], box.max[1]};
    return SetBlock(newType, numbers, sizeof(numbers));
}

int CollisionData::SetData(CollisionDataType newType, const tMath::tLineSeg2<float>& segment)
{
    // Start point first, then end point, each as x, y.
    const float numbers[4] = {segment.a[0], segment.a[1], segment.b[0], segment.b[1]};
    return SetBlock(newType, numbers, sizeof(numbers));
}

int CollisionData::SetBlock(CollisionDataType newType, const void* shape, uint32_t size)
{
    void* block = XUI_ALLOC(size);
    if (!block)
        return 0;
    // The old block is freed only after the copy, so failure changes nothing and the source may
    // even lie in the old block.
    std::memcpy(block, shape, size);
    XuiFree(data);
    data = block;
    length = size;
    type = newType;
    return 1;
}

void CollisionData::Release()
{
    XuiFree(data);
    data = nullptr;
    length = 0;
    type = CollisionData_None;
}

// ISCollisionData

const XUIElementPropDef* ISCollisionData::_GetPropDef(uint32_t* count)
{
    static XUIElementPropDef table[1];
    static bool filled = false;
    if (!filled) {
        table[0] = XuiPropDef<ISCollisionData>("GeometryType", XUI_EPT_INTEGER, &ISCollisionData::m_GeometryType,
                                               XuiDefault_IntegerZero(), nullptr);
        filled = true;
    }
    XuiSortPropDefs(table, 1);
    *count = 1;
    return table;
}

XUIRESULT ISCollisionData::OnCreate()
{
    m_hObj->renderDelegate.Bind<ISCollisionData, &ISCollisionData::OnRender>(this);
    m_GeometryType = 0;
    return XUI_S_OK;
}

XUIRESULT ISCollisionData::OnRender(XUIMessageRender*, int32_t& handled)
{
    handled = 1;
    return XUI_S_OK;
}

CollisionData* ISCollisionData::CreateInstanceData()
{
    XuiElement* element = XuiElementFromHandle(m_hObj);
    // Other types are refused before anything is allocated.
    if (!element || (m_GeometryType != CollisionData_Box && m_GeometryType != CollisionData_LineSeg))
        return nullptr;
    const float w = element->m_Width;
    const float h = element->m_Height;
    element->UpdateXForm(nullptr, 0, nullptr);
    const XUIMatrix& m = element->m_FullXForm;
    // The corners run around the rectangle from the top left: 0-1 is the top edge and 3-2 the
    // bottom one. The edge middles below rely on this order.
    const float local[4][2] = {{0.0f, 0.0f}, {w, 0.0f}, {w, h}, {0.0f, h}};
    tMath::tVector<float, 2> c[4];
    for (int i = 0; i < 4; ++i) {
        c[i][0] = local[i][0] * m[0][0] + local[i][1] * m[1][0] + m[3][0];
        c[i][1] = local[i][0] * m[0][1] + local[i][1] * m[1][1] + m[3][1];
    }

    void* memory = XUI_ALLOC(sizeof(CollisionData));
    if (!memory)
        return nullptr;
    CollisionData* record = new (memory) CollisionData();
    if (m_GeometryType == CollisionData_Box) {
        tMath::tAABB<float, 2> box;
        for (int axis = 0; axis < 2; ++axis) {
            // The box stays parallel to the axes, so a rotated element gets a larger one: a 100 x
            // 100 square turned by 45 degrees gives about 141 x 141.
            box.min[axis] = std::min({c[0][axis], c[1][axis], c[2][axis], c[3][axis]});
            box.max[axis] = std::max({c[0][axis], c[1][axis], c[2][axis], c[3][axis]});
        }
        record->SetData(CollisionData_Box, box);
    } else {
        auto mid = [](const tMath::tVector<float, 2>& a, const tMath::tVector<float, 2>& b) {
            tMath::tVector<float, 2> r;
            r[0] = 0.5f * (a[0] + b[0]);
            r[1] = 0.5f * (a[1] + b[1]);
            return r;
        };
        // A wide element gives a line from left to right, a tall or square one from top to bottom.
        // At (10, 50) with size 100 x 20 it runs from (10, 60) to (110, 60). The unscaled sizes
        // decide which side is longer.
        const tMath::tLineSeg2<float> segment =
            w > h ? tMath::tLineSeg2<float>(mid(c[0], c[3]), mid(c[1], c[2]))
                  : tMath::tLineSeg2<float>(mid(c[0], c[1]), mid(c[3], c[2]));
        record->SetData(CollisionData_LineSeg, segment);
    }
    return record;
}

XUIRESULT ISCollisionData::DestroyInstanceData(CollisionData* record)
{
    if (record) {
        // The record was built by placement new, so its destructor is called by hand to free the
        // block before its own memory goes.
        record->~CollisionData();
        XuiFree(record);
    }
    return XUI_S_OK;
}

}  // namespace IStage

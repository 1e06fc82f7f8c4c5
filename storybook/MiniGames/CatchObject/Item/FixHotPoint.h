// Keeps a jumping item's hot point on its animated visual: while the jump
// plays, the hot point follows the visual's first child; at the end the item
// itself takes over the child's displacement.
#pragma once
#include "GEBase/Math/tVector.h"
#include "xui/Core/XuiTypes.h"

class FixHotPoint {
public:
    void Initial(_XUIOBJ* child, _XUIOBJ* itemObject, tMath::tVector<float, 3>* hotPoint);
    // Records where the child starts.
    void Start();
    // Adds the child's movement since the last update (or Start) to the hot point.
    void Update();
    // Moves the item's object by the child's whole movement since Start.
    void End();

    _XUIOBJ* mChild = nullptr;
    _XUIOBJ* mItemObject = nullptr;
    tMath::tVector<float, 3>* mHotPoint = nullptr;
    tMath::tVector<float, 3> mStart{0.0f, 0.0f, 0.0f};
    tMath::tVector<float, 3> mLast{0.0f, 0.0f, 0.0f};
};

// "ISDragableControl": a touch animation the child can drag over the page; it
// moves back or on by itself and reports collisions with named objects.
#pragma once
#include <string>
#include <vector>

#include "GEBase/Math/tVector.h"
#include "xui/Core/XuiObjectImplBase.h"

namespace IStage {

class ISDragableControl : public XuiObjectImplBase<ISDragableControl> {
public:
    static constexpr const char* kClassName = "ISDragableControl";
    static constexpr const char* kBaseClassName = "ISTouchAnimation";

    // Moves to target (parent coordinates) at speed pixels per second; the
    // new move id, -1 when the control is at the target already.
    int MoveToWithSpeed(const tMath::tVector<float, 3>& target, float speed);
    void AddCollidableObject(const char* name);
    void RemoveCollidableObject(const char* name);
    void RemoveAllCollidableObject();

    // Above 0 while the control reacts to a touch.
    int m_nTouchedState = 0;
    std::vector<std::string> m_CollidableObjects;
};

}  // namespace IStage

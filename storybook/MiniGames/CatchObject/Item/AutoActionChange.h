// The auto actions of a moving catch item: boxes of the parameter file that
// give the item an action (fall, jump, fade out...) when its judge box runs
// into them, each with a chance per crossing.
#pragma once
#include <string>
#include <vector>

#include "GEBase/Math/tVector.h"

class AutoActionChange {
public:
    struct AutoActionData {
        tMath::tVector<float, 3> a{0.0f, 0.0f, 0.0f};  // box corners, in either order; z 0
        tMath::tVector<float, 3> b{0.0f, 0.0f, 0.0f};
        float rate = 0.0f;  // chance 0..1 that a crossing fires
        std::string action;
    };

    void SetActionChange(const std::vector<AutoActionData>& list);
    void AddActionChange(const tMath::tVector<float, 3>& a, const tMath::tVector<float, 3>& b, char* action,
                         float rate);
    // Whether p lies strictly between corner A and corner B in x and y.
    static bool CheckInBox(const tMath::tVector<float, 3>& p, const AutoActionData& data);
    // The action of the first entry that passes its rate draw and whose box
    // the item's box (from, width x height) enters while moving by move;
    // null when none. A box already overlapped at the start does not fire.
    const char* ChangeCheck(const tMath::tVector<float, 3>& from, const tMath::tVector<float, 3>& move, float width,
                            float height);

    std::vector<AutoActionData> mList;
};

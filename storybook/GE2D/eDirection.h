// Directions of the 2D game world as a bit mask: the four sides and their
// diagonal combinations, registered with reflection as "eDirection".
#pragma once
#include "GEBase/RflxAccess.h"

enum eDirection {
    eDIR_Left = 1,
    eDIR_Up = 2,
    eDIR_Right = 4,
    eDIR_Down = 8,
    eDIR_LeftUp = eDIR_Left | eDIR_Up,
    eDIR_LeftDown = eDIR_Left | eDIR_Down,
    eDIR_RightUp = eDIR_Right | eDIR_Up,
    eDIR_RightDown = eDIR_Right | eDIR_Down,
};

RFLX_ENUM_REGISTRAR(eDirection, "eDirection", {"eDIR_Left", eDIR_Left}, {"eDIR_Up", eDIR_Up},
                    {"eDIR_Right", eDIR_Right}, {"eDIR_Down", eDIR_Down}, {"eDIR_LeftUp", eDIR_LeftUp},
                    {"eDIR_LeftDown", eDIR_LeftDown}, {"eDIR_RightUp", eDIR_RightUp},
                    {"eDIR_RightDown", eDIR_RightDown});
RFLX_ENUM_TYPE(eDirection, ENUM_eDirection);

/*
 * Registers HUDBase with the reflection system as a child of RflxObject.
 */
#include "GE2D/HudBase/HUDBase.h"

RFLX_AUTO_REGISTER(HUDBase, HUDBase, rflx::RflxObject, "HUDBase", "RflxObject")

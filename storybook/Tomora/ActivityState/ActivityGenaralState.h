// The general activity sub-state: no activity runs.
#pragma once
#include "Tomora/tSpreadState.h"

namespace Tomora {

class ActivityGenaralState : public tActivitySubState<EACTS_GENARAL> {};

} // namespace Tomora

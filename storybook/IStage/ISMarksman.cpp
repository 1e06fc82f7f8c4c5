#include "IStage/ISMarksman.h"

namespace IStage {

void ISMarksman::PushDown() {}

}  // namespace IStage

#include "IStage/ISShakeAndDrag.h"

namespace IStage {

void ISShakeAndDrag::PopDownShakeAndDrag() {}

}  // namespace IStage

#include "IStage/ISBinaryChoice.h"

namespace IStage {

void ISBinaryChoice::PushDown() {}

}  // namespace IStage

#include "IStage/ISDragAndDrop.h"

namespace IStage {

void ISDragAndDrop::PushDown() {}

}  // namespace IStage

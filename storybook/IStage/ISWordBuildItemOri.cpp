#include "IStage/ISWordBuildItemOri.h"

namespace IStage {

void ISWordBuildItemOri::SetHitSFX(const char*) {}

void ISWordBuildItemOri::SetMoveSFX(const char*) {}

}  // namespace IStage

#include "IStage/ISGlossaryManager.h"

namespace IStage {

bool ISGlossaryManager::TurnBack()
{
    return false;
}

bool ISGlossaryManager::TurnForward()
{
    return false;
}

}  // namespace IStage

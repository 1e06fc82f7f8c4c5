#include "IStage/ISListGroup.h"

namespace IStage {

int ISListGroup::GoNext()
{
    return 0;
}

int ISListGroup::GoBack()
{
    return 0;
}

}  // namespace IStage

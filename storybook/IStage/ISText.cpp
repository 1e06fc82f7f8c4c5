#include "IStage/ISText.h"

// Pages do not carry story texts yet.
IStage::ISMediaText* ISText_GetCurrentStory(int, _XUIOBJ*)
{
    return nullptr;
}

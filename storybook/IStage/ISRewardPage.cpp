#include "IStage/ISRewardPage.h"

// Reward pages are not built yet: their requests wait in the queue.
void ISUI_CheckRewardPagePopupEvent() {}

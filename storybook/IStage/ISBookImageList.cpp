#include "IStage/ISBookImageList.h"

// No book carries an image list yet.
int ISCore_LoadBookImageList()
{
    return 0;
}

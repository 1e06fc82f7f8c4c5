/*
 * Empties both commands so no order outlasts its frame.
 */
#include "GE2D/Controller/XController.h"

bool XController::update(float)
{
    clear();
    return true;
}

void XController::clear()
{
    mMoveCmd.clear();
    mActionCmd.clear();
}

/*
 * Runs one state at a time: Request only records the next, and Run swaps it in, leaving its first
 * Update to a later Run.
 */
#include "Selk/GameStateHandler.h"

namespace Quorvel {
namespace Selk {

CGameStateHandler::~CGameStateHandler()
{
    if (mTop)
        mTop->Exit();
}

void CGameStateHandler::Request(CGameStateBase* state, void* param)
{
    mPending = state;
    mPendingParam = param;
}

void CGameStateHandler::Run()
{
    if (mPending) {
        CGameStateBase* next = mPending;
        // Cleared before Enter, so a Request made there survives.
        mPending = nullptr;
        if (mTop)
            mTop->Exit();
        mTop = next;
        mTop->Enter(mPendingParam);
        return;
    }
    if (mTop)
        mTop->Update(this);
}

} // namespace Selk
} // namespace Quorvel

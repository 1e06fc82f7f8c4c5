/*
 * Plays command groups from a stack: each update steps the move and action parts of the top group
 * side by side and pops it once both are done, so the next group starts on the following update.
 * The translator turns the parts into controller commands, which ScriptController then copies into
 * its own. The container has to be set before groups are loaded, since the stack holds only
 * indexes into it.
 */
#include "GE2D/Controller/ScriptController.h"

#include <algorithm>
#include <cstring>

bool XCtrScriptManager::setSCDataContainer(ScriptCtrDataContainer* container)
{
    if (mLocked)
        return false;
    mContainer = container;
    return true;
}

bool XCtrScriptManager::clearSCmdStack()
{
    if (mLocked)
        return false;
    mStack.clear();
    mExecuting = false;
    return true;
}

void XCtrScriptManager::reloadSCmdGroupStack(int first, int count)
{
    mStack.clear();
    if (!mContainer || mLocked || mContainer->mGroups.empty())
        return;
    // Summed in 64 bits so a large count cannot overflow. With 5 groups, first 1 and count 9, last
    // is clamped from 9 to 4 and groups 4, 3, 2, 1 are pushed.
    long long last = static_cast<long long>(first) + count - 1;
    if (last < 0)
        last = 0;
    else
        last = std::min<long long>(last, static_cast<long long>(mContainer->mGroups.size()) - 1);
    for (long long index = last; index >= first; --index) {
        SCmdGroupInstance instance;
        // Groups are addressed by 8 bits, as the run stack records them.
        instance.mGroupIndex = static_cast<uint8_t>(index);
        mStack.push_back(instance);
    }
}

void XCtrScriptManager::stepPart(ScriptCtrData& data, XCtrCmd& out, float& time, uint8_t& done, float groupTime,
                                 float dt, bool move)
{
    if (data.mCmdID == 0) {
        done = 1;
        return;
    }
    if (groupTime < data.mStartTime)
        return;
    // The data is shared through the container and earlier reads may have moved its position.
    data.mParams.setCurPos(0);
    const bool finished = move ? mTranslator->SCMoveCmd_translating(data, out)
                               : mTranslator->SCActionCmd_translating(data, out);
    // Tested before the time advances: a period of 1 with steps of 0.5 is translated at 0, 0.5 and
    // 1.
    if (finished || time >= data.mPeriod || time >= data.mOverTime)
        done = 1;
    time += dt;
}

bool XCtrScriptManager::update(float dt)
{
    mMoveCmd.clear();
    mActionCmd.clear();
    if (mStack.empty() || !mTranslator || !mContainer) {
        mExecuting = false;
        return false;
    }
    // Keeps the translator's callbacks from swapping the container while the references below
    // point into it.
    mLocked = true;
    SCmdGroupInstance& top = mStack.back();
    if (top.mGroupIndex >= mContainer->mGroups.size()) {
        // The container changed under the stack: nothing left to run.
        mStack.clear();
        mLocked = false;
        mExecuting = false;
        return false;
    }
    SCmdGroup& group = mContainer->mGroups[top.mGroupIndex];
    stepPart(group.mMove, mMoveCmd, top.mMoveTime, top.mMoveDone, top.mGroupTime, dt, true);
    stepPart(group.mAction, mActionCmd, top.mActionTime, top.mActionDone, top.mGroupTime, dt, false);
    top.mGroupTime += dt;
    if (top.mMoveDone && top.mActionDone)
        mStack.pop_back();
    mLocked = false;
    return true;
}

namespace {

void copyCommand(XCtrCmd& to, const XCtrCmd& from)
{
    to.mCode = from.mCode;
    memcpy(to.mParams.getBuffer(), from.mParams.getBuffer(), 80);
    to.mParams.setCurPos(0);
}

} // namespace

bool ScriptController::update(float dt)
{
    // Clears both commands first, so a false result leaves them empty for a derived controller to
    // fill.
    XController::update(dt);
    if (!mScriptManager.update(dt))
        return false;
    copyCommand(mMoveCmd, mScriptManager.mMoveCmd);
    copyCommand(mActionCmd, mScriptManager.mActionCmd);
    return true;
}

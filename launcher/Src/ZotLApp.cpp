/*
 * Drives the launcher's game state through a state handler. Enter creates the handler and requests
 * a ZotLMainState, but that state first runs in the next Update, which hands it to the handler and
 * then runs the handler once per call. The static pointers own the states: one waits in
 * newStateRequested_, moves to currentState_ when it takes over, and is deleted when replaced or
 * in Exit. Suspend and Resume are passed on to the handler's top state.
 */
#include "ZotLApp.h"
#include "ZotLMainState.h"

#include "PKM/MetaInfo.h"
#include "Selk/BlitBuffer.h"
#include "Selk/SystemData.h"

#include <boost/shared_ptr.hpp>

using namespace Quorvel::Selk;

namespace {
const uint32_t kDebugSignature = 1024;
const int kLogLevel = 4;
const int kFrameLogLevel = 5;
} // namespace

bool ZotLApp::newState_ = false;
CGameStateBase* ZotLApp::newStateRequested_ = nullptr;
CGameStateBase* ZotLApp::currentState_ = nullptr;

ZotLApp::ZotLApp(void*) : mDebug(kDebugSignature) {}

// After Exit the pointer is null and this does nothing; it matters when the object goes without an
// Exit.
ZotLApp::~ZotLApp() { delete mStateHandler; }

void ZotLApp::Enter()
{
    mDebug.SetDebugLevel(kLogLevel);
    mDebug.DebugOut(kLogLevel, "[ZotLApp] Enter()\n");
    mStateHandler = new CGameStateHandler;

    const PKM::CMetaInfo meta(CSystemData::Instance().GetCurrentTitlePath());
    if (meta.IsValid()) {
        mProductId = uint32_t(meta.GetProductId());
        mPartNumber = meta.GetPartNumber();
        mPackageVersion = meta.GetPackageVersion();
        mLogDataVersion = 0;
    }
    mDebug.DebugOut(kLogLevel, "\tProductID: %lu\n", static_cast<unsigned long>(mProductId));
    mDebug.DebugOut(kLogLevel, "\tPartNumber: %s\n", mPartNumber.c_str());
    mDebug.DebugOut(kLogLevel, "\tproductVersion: %s\n", mPackageVersion.c_str());
    mDebug.DebugOut(kLogLevel, "\tlog data version: %d\n", mLogDataVersion);

    RequestNewState(new ZotLMainState);
}

CGameStateBase* ZotLApp::RequestNewState(CGameStateBase* state)
{
    newStateRequested_ = state;
    newState_ = true;
    return state;
}

void ZotLApp::Update()
{
    mDebug.DebugOut(kFrameLogLevel, "[ZotLApp] Update()\n");
    if (!mStateHandler)
        return;
    if (newState_ && newStateRequested_) {
        mStateHandler->Request(newStateRequested_, nullptr);
        newState_ = false;
        mStateHandler->Run();
        // The old state is deleted only after Run, so it is still a live object while the handler
        // changes over. On the first change the pointer is null and the delete does nothing.
        delete currentState_;
        currentState_ = newStateRequested_;
        newStateRequested_ = nullptr;
    } else {
        mStateHandler->Run();
    }
}

void ZotLApp::Exit()
{
    mDebug.DebugOut(kLogLevel, "[ZotLApp] Exit()\n");
    // The handler exits the state on top before the state goes.
    delete mStateHandler;
    mStateHandler = nullptr;
    delete currentState_;
    currentState_ = nullptr;
    // A state requested but never run would otherwise be lost.
    delete newStateRequested_;
    newStateRequested_ = nullptr;
    newState_ = false;
    CGraphics2D::Instance()->cleanup();
}

void ZotLApp::Suspend()
{
    mDebug.DebugOut(kLogLevel, "[ZotLApp] Suspend\n");
    // The handler is missing before Enter and after Exit, and it may have no top state until the
    // first Update.
    if (mStateHandler && mStateHandler->GetTopState())
        mStateHandler->GetTopState()->Suspend();
}

void ZotLApp::Resume()
{
    mDebug.DebugOut(kLogLevel, "[ZotLApp] Resume\n");
    if (mStateHandler && mStateHandler->GetTopState())
        mStateHandler->GetTopState()->Resume();
}

extern "C" boost::shared_ptr<CAppInterface> CreateApp(void* param)
{
    return boost::shared_ptr<CAppInterface>(new ZotLApp(param));
}

/*
 * Steps one game state through launch, transition and running, and turns the devices' input into
 * messages for it. Update reads the input first and then acts on the tick state, so a launch made
 * by an input handler is carried out in the same frame. The messages go through the virtual
 * InputMsgHandler, which lets a derived manager see them before the state does. A launch stays
 * pending from LaunchGameState until the first running frame, and during that time Render only
 * clears the screen.
 */
#include "BaseFramework/IGameManager.h"

#include "BaseFramework/IGameState.h"
#include "GEBase/trace.h"
#include "GERender/GLPort.h"
#include "GeneralLibrary/InputSystem/InputManager.h"
#include "GeneralLibrary/InputSystem/InputMessage.h"


namespace {
// Keys 0x100, 0x1000 and 0x2000 can never be excluded.
const uint32_t kExcludableKeys = 0xCEFF;

InputMessage makeMessage(uint32_t type, uint32_t value)
{
    InputMessage m;
    m.type = type;
    m.value = value;
    return m;
}
} // namespace

void IGameManager::Destroy()
{
    if (mCurrentTickState)
        mCurrentTickState->ExitState();
}

// Only notes the request; the exchange happens in Update. A second launch is refused until the
// first has reached its running frame, so a pending state is never overwritten.
bool IGameManager::LaunchGameState(IGameState* InState)
{
    if (!InState || mLaunchPending)
        return false;
    mPendingState = InState;
    mTickState = GTS_Switch;
    mLaunchPending = true;
    return true;
}

bool IGameManager::Update(const float& dt)
{
    ReadInput();
    switch (mTickState) {
    case GTS_Transition:
        if (mCurrentTickState->OnProcessTransition())
            mTickState = GTS_Running;
        return false;
    case GTS_Running:
        // Cleared before the state's own update, so that the state can launch its successor from
        // there.
        mLaunchPending = false;
        mCurrentTickState->Update(dt);
        return true;
    case GTS_Switch:
        if (mCurrentTickState) {
            TRACE_ALWAYS("mCurrentTickState->ExitState");
            mCurrentTickState->ExitState();
        }
        // The pending pointer is not null here, because LaunchGameState, which sets GTS_Switch,
        // turns null away.
        mCurrentTickState = mPendingState;
        mPendingState = nullptr;
        mCurrentTickState->OnEnterState();
        mTickState = GTS_Transition;
        return false;
    default:
        return true;
    }
}

void IGameManager::Render()
{
    if (!mCurrentTickState || mLaunchPending)
        RH_ClearScreen();
    else
        mCurrentTickState->Render();
}

bool IGameManager::InputMsgHandler(const InputMessage& message)
{
    // Messages are dropped during a switch or transition. If a handler launches a state, this also
    // drops the rest of that frame's messages.
    if (mTickState != GTS_Running || !mCurrentTickState)
        return false;
    return mCurrentTickState->InputMsgHandler(message);
}

// Sends at most one message per call, with a hit before a release and a release before a drag. The
// value field carries the keys held down at that moment.
void IGameManager::ReadTouchInput()
{
    InputManager& input = InputManager::instance();
    TouchScreen& touch = input.getTouchScreen();
    uint32_t type = 0;
    if (touch.isPointerHit())
        type = IMT_TouchDown;
    else if (touch.isPointerReleased())
        type = IMT_TouchUp;
    else if (touch.isDragging())
        type = IMT_Drag;
    if (!type)
        return;
    InputMessage m = makeMessage(type, input.getGamePad().getKeysDown());
    int32_t x = 0, y = 0;
    touch.getPointerPosition(x, y);
    m.x = int16_t(x);
    m.y = int16_t(y);
    InputMsgHandler(m);
}

void IGameManager::ReadInput()
{
    InputManager& input = InputManager::instance();
    std::vector<TPData> samples;
    input.beginFrame(samples);

    GamePad& pad = input.getGamePad();
    // A key wins over a touch, and without either no message is sent. Both ways leave the method,
    // so the key, touch and orientation messages below are not produced.
    if (mAnyInputCounter > 0) {
        // The queued samples stay for the first frame after the counter
        // returns to 0.
        InputMessage m = makeMessage(IMT_AnyInput, 0);
        if (pad.getKeysPressed())
            m.setWord(IMS_Key);
        else if (input.getTouchScreen().isPointerHit())
            m.setWord(IMS_Touch);
        else
            return;
        InputMsgHandler(m);
        return;
    }

    // An exclusion mask of 0x0101 becomes 0x0001 here, so key 0x100 is still delivered.
    const uint32_t excluded = mExcludedKeys & kExcludableKeys;
    // The walk reads the pad afresh for each key, as handlers may change it;
    // a frame without a key would send nothing and skips it.
    const uint32_t keys = pad.getKeysPressed() | pad.getKeysDown() | pad.getKeysReleased();
    if (keys & 0xFFFFu & ~excluded) {
        for (uint32_t bit = 0x1; bit <= 0x8000; bit <<= 1) {
            if (bit & excluded)
                continue;
            if (pad.getKeysPressed() & bit)
                InputMsgHandler(makeMessage(IMT_KeyPressed, bit));
            if (pad.getKeysDown() & bit)
                InputMsgHandler(makeMessage(IMT_KeyHeld, bit));
            if (pad.getKeysReleased() & bit)
                InputMsgHandler(makeMessage(IMT_KeyReleased, bit));
        }
    }

    ReadTouchInput();
    // Starts at 1 because the call above already accounts for one reading: three samples lead to
    // three readings in all, while none or one lead to a single reading.
    for (size_t i = 1; i < samples.size(); ++i) {
        input.getTouchScreen().setTpData(samples[i]);
        input.updateTouchInput();
        ReadTouchInput();
    }
    if (!samples.empty())
        input.dropTouchSamples(samples.size());

    GameAccelerometer& accel = input.getAccelerometer();
    if (input.takeOrientationChanged()) {
        InputMessage m = makeMessage(IMT_OrientationChanged, 0);
        m.setWord(uint32_t(accel.getOrientation()));
        InputMsgHandler(m);
    }
}

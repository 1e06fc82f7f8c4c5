// Runs one game state at a time: a launched state replaces the current one in
// three steps (exit the old, enter the new, let it finish its transition),
// then the state is stepped, drawn and fed input every frame.
#pragma once
#include <cstdint>

class IGameState;
struct InputMessage;

enum GameTickState : int32_t {
    GTS_None = 0,
    GTS_Switch = 2,
    GTS_Transition = 3,
    GTS_Running = 4,
};

class IGameManager {
public:
    IGameManager() {}
    virtual ~IGameManager() {}
    IGameManager(const IGameManager&) = delete;
    IGameManager& operator=(const IGameManager&) = delete;

    virtual bool Initialize() { return true; }
    virtual void Destroy();
    virtual bool Update(const float& dt);
    virtual void Render();
    virtual bool InputMsgHandler(const InputMessage& message);

    bool LaunchGameState(IGameState* state);
    void ReadInput();
    void ReadTouchInput();

    IGameState* GetCurrentState() const { return mCurrentTickState; }
    GameTickState GetTickState() const { return mTickState; }

    // While above 0, input is reduced to one any-input message per frame.
    void RaiseAnyInput() { ++mAnyInputCounter; }
    void LowerAnyInput() { if (mAnyInputCounter > 0) --mAnyInputCounter; }
    int32_t GetAnyInputCounter() const { return mAnyInputCounter; }
    void SetExcludedKeys(uint32_t mask) { mExcludedKeys = mask; }
    uint32_t GetExcludedKeys() const { return mExcludedKeys; }

protected:
    IGameState* mCurrentTickState = nullptr;
    IGameState* mPendingState = nullptr;
    GameTickState mTickState = GTS_None;
    bool mLaunchPending = false;
    int32_t mAnyInputCounter = 0;
    uint32_t mExcludedKeys = 0;
};

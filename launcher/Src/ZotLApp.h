// The launcher's application: the object the application manager drives
// before the title. It runs one game state, ZotLMainState, which checks the
// device and replaces the launcher with the title.
#pragma once
#include "Selk/AppInterface.h"
#include "Selk/DebugMPI.h"
#include "Selk/GameStateHandler.h"

#include <cstdint>
#include <string>

class ZotLApp : public Quorvel::Selk::CAppInterface {
public:
    // The parameter that CreateApp passes on is not used.
    explicit ZotLApp(void* param);
    ~ZotLApp() override;

    void Enter() override;
    void Update() override;
    void Exit() override;
    void Suspend() override;
    void Resume() override;

    // The state takes over at the next Update.
    static Quorvel::Selk::CGameStateBase* RequestNewState(Quorvel::Selk::CGameStateBase* state);

private:
    Quorvel::Selk::CDebugMPI mDebug;
    Quorvel::Selk::CGameStateHandler* mStateHandler = nullptr;
    uint32_t mProductId = 0;
    std::string mPartNumber = "000-000000";
    std::string mPackageVersion = "0.0.0.0";
    uint8_t mLogDataVersion = 0;

    // One set per process, as the device runs one launcher at a time.
    static bool newState_;
    static Quorvel::Selk::CGameStateBase* newStateRequested_;
    static Quorvel::Selk::CGameStateBase* currentState_;
};

namespace boost { template <class T> class shared_ptr; }
// The module's entry: a new ZotLApp for the application manager.
extern "C" boost::shared_ptr<Quorvel::Selk::CAppInterface> CreateApp(void* param);

// Title-support system queries: the current player and the cheats switch.
#pragma once

namespace PKM {

class CSystem {
public:
    CSystem() {}
    int GetCurrentPlayerID() const;
    bool AreCheatsEnabled() const;

    // Host side: the cheats switch of the device.
    static void SetCheatsEnabled(bool enabled);
};

} // namespace PKM

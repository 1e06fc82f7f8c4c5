// What the desktop host uses to play the device around a loaded module: the
// virtual clock and the delivery of device events.
#pragma once
#include <cstdint>

namespace Quorvel {
namespace Selk {
namespace Host {

// The virtual clock moves only when advanced; the real one follows the wall
// clock. Virtual is the default.
void UseVirtualClock(bool isVirtual);
bool IsVirtualClock();
void AdvanceClock(uint64_t microseconds);

// Device events, delivered at once to the registered listeners.
void SendButtons(uint32_t mask);
void SendTouch(bool down, int x, int y);
void SendOrientation(int orientation);
void SendAccelerometer(int x, int y, int z);
void SendPower(int state);
void SendAudioTrigger();

int RegisteredListenerCount();

} // namespace Host
} // namespace Selk
} // namespace Quorvel

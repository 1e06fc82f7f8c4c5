// Process-wide system services: the global game clock and frame counter,
// sleeping, starting and leaving applications, a working-directory stack, the
// current player's folders and profile values, and the inactivity switch.
#pragma once
#include <cstdint>

namespace sys {

void* getAppWindow();
void setAppWindow(void* window);

// Frames counted by addFrameCount, and the seconds between the last two.
unsigned int getFrameCount();
float getFrameTime();
void addFrameCount();

// The global clock, in seconds since its first start.
float getTime();
unsigned int getTimeMS();
// The interval measured by the last updateGlobalTimer.
float getElapsedTime();
unsigned int getElapsedTimeMS();
// The platform clock reading in microseconds; the MS form multiplies by 1000.
double getAbsoluteTime();
uint64_t getAbsoluteTimeMS();
void startGlobalTimer();
void stopGlobalTimer();
float updateGlobalTimer();
void resetTime();
void resetGlobalTimer();

void sleep(unsigned ms);

void enableInactivity(bool enable);
void popApp();
// Starts the application "<title path><name>" on top of this one.
void pushApp(const char* name);

// Working-directory stack: pushPath always returns true; popPath is false on
// an empty stack.
bool pushPath(const char* dir);
bool popPath();

// Copy the folder with its NUL when size leaves room for it, else false.
bool getProfilePath(char* out, int size);
bool getMicroModsPath(char* out, int size);

int getCurrentPlayerID();
bool isCheatEnable();
int getBadgeNum();
bool addBadge(unsigned n);
bool saveSysPlayerProfile();
// Reward points of the current player; negative stored values read as 0.
int getBitz();
bool addBitz(int n);
bool setBitz(int n);

} // namespace sys

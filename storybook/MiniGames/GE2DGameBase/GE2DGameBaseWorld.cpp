#include "MiniGames/GE2DGameBase/GE2DGameBaseWorld.h"

GE2DGameBaseWorld* g_MiniGameWorld = nullptr;

// No world game has levels yet.
void GE2DGameBaseWorld::replay() {}

/*
 * Registers DynamicTerrain with the reflection system as a child of XEntity.
 */
#include "GE2D/Map/DynamicTerrain.h"

RFLX_AUTO_REGISTER(DynamicTerrain, DynamicTerrain, XEntity, "DynamicTerrain", "XEntity")

// The image data cache: decoded images that are released and loaded again by
// path are rebuilt from memory within a byte budget.
#pragma once

// Switches the cache on or off.
void Imgc_SetEnable(bool enable);
// Sets the byte budget while nothing is cached; returns the argument.
unsigned Imgc_SetMaxMemory(unsigned bytes);
// The byte budget in force.
unsigned Imgc_GetMaxMemory();

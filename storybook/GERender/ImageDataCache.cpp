#include "GERender/ImageDataCache.h"

void Imgc_SetEnable(bool) {}

unsigned Imgc_SetMaxMemory(unsigned bytes) { return bytes; }

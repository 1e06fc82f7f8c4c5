#include "GERender/ImageDataCache.h"

namespace {
bool gEnabled = false;
unsigned gMaxMemory = 10u << 20;
} // namespace

void Imgc_SetEnable(bool enable) { gEnabled = enable; }

unsigned Imgc_SetMaxMemory(unsigned bytes)
{
    gMaxMemory = bytes;
    return bytes;
}

unsigned Imgc_GetMaxMemory() { return gMaxMemory; }

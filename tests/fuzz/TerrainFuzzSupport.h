// What the terrain fuzz targets share: quiet traces and the shape classes
// registered, once per process.
#pragma once
#include "FuzzSupport.h"
#include "GEBase/Rflx.h"

#include <cstdlib>

inline void terrainFuzzReady()
{
    static const bool ready = [] {
        fuzz::Quiet();
        return rflx::initialize() == rflx::ec_ok;
    }();
    if (!ready)
        abort();
}

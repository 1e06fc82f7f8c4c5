// Working the texture manager's queue of loads in one go, for the stage's
// page preloading. A template over the manager, whose queue operations and
// video-memory figures it uses by name.
#pragma once
#include "GEBase/trace.h"

namespace IStage {

// Free video memory at which preloading stops once the loads counted before
// it began are done.
constexpr long long kPreloadVramReserve = 0x40000;

// Loads one queued texture per step until every queued load is done, or until
// memory runs low after the counted loads. A step that makes no progress ends
// the work with a trace, so a load that never completes cannot hold the
// frame.
template <class Manager>
void ISWorkTextureQueue(Manager& manager)
{
    int counted = 0;
    manager.PreAsynLoading(&counted);
    int loaded = 0;
    int total = 0;
    manager.GetLoadingStatus(&loaded, &total);
    while (loaded != total) {
        const int before = loaded;
        manager.LoadOneAsynTexture();
        manager.GetLoadingStatus(&loaded, &total);
        if (loaded == total)
            break;
        const long long freeBytes =
            static_cast<long long>(Manager::s_MaxVRamSize) - static_cast<long long>(Manager::s_uiTotalTextualSizeInMem);
        if (loaded >= counted && freeBytes <= kPreloadVramReserve)
            break;
        if (loaded <= before) {
            TRACE_ALWAYS("texture preloading stopped at %d of %d loads: the last step loaded nothing", loaded, total);
            break;
        }
    }
}

}  // namespace IStage

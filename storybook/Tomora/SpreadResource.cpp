#include "Tomora/SpreadResource.h"

#include "Tomora/PageResource.h"

namespace Tomora {

SpreadResource::~SpreadResource() { destroy(); }

void SpreadResource::destroy()
{
    for (PageResource* page : pageList)
        delete page;
    pageList.clear();
}

} // namespace Tomora

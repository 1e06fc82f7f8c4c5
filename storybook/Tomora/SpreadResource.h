// One spread of a loaded book with the pages it owns.
#pragma once
#include <string>
#include <vector>

namespace Tomora {

class PageResource;

class SpreadResource {
public:
    SpreadResource() = default;
    virtual ~SpreadResource();
    SpreadResource(const SpreadResource&) = delete;
    SpreadResource& operator=(const SpreadResource&) = delete;

    // Deletes every page and empties the page list.
    void destroy();

    std::string spreadName;
    int spreadIndex = -1;
    std::vector<PageResource*> pageList;
};

} // namespace Tomora

// One page of a loaded book: its name, its place in the spread, its node in
// the reading path and its mini-game.
#pragma once
#include "Tomora/TomoraTypes.h"

#include <string>

namespace Tomora {

class PageResource {
public:
    PageResource() = default;
    virtual ~PageResource() = default;

    std::string pageName;
    int pageIndex = -1;
    // Written by the reading path when it links its nodes to the pages; -1
    // while no node refers to the page.
    int bridgeIdOfPathing = -1;
    EMiniGameID miniGameID = MGID_INVALID;
};

} // namespace Tomora

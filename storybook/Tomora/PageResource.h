// One page of a loaded book: its name, its place in the spread, its node in
// the reading path, its graphs, story-text presenters, activity and mini-game,
// and the flags page navigation reads.
#pragma once
#include "Tomora/TomoraTypes.h"

#include <string>

struct _XUIOBJ;
class CurriculaBase;
class Sequence;

namespace Tomora {

class PageResource {
public:
    PageResource() = default;
    // Deletes the activity curriculum; the graphs belong to the spread's
    // cache.
    virtual ~PageResource();
    PageResource(const PageResource&) = delete;
    PageResource& operator=(const PageResource&) = delete;

    // Intro, story, touch-and-respond and outro graph (ESequencePackageType).
    Sequence* sequencePkgs[ESPT_Count] = {nullptr, nullptr, nullptr, nullptr};
    // The story-text presenters of reading levels 1 to 3.
    _XUIOBJ* storyTextPresenters[3] = {nullptr, nullptr, nullptr};
    std::string pageName;
    int pageIndex = -1;
    // Written by the reading path when it links its nodes to the pages; -1
    // while no node refers to the page.
    int bridgeIdOfPathing = -1;
    // Owned.
    CurriculaBase* activityCurriculum = nullptr;
    EMiniGameID miniGameID = MGID_INVALID;
    // The page was made current from the HUD.
    bool bLaunchFromHUD = false;
    // Read to me is allowed on the page.
    bool bEnableRTM = false;
    // The page is visited only in the device's cheat mode.
    bool bCheatPage = false;
};

} // namespace Tomora

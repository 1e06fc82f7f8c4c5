// One page of a loaded book: its name, its place in the spread, its node in
// the reading path, its graphs, hints, music, story-text presenters, activity
// and mini-game, and the flags page navigation reads. Its properties are the
// keys under which the book cache stores it.
#pragma once
#include "GEBase/RflxBind.h"
#include "Tomora/TomoraEnums.h"

#include <string>
#include <vector>

struct _XUIOBJ;
class CurriculaBase;
class Sequence;

namespace Tomora {

// A page hint shown by the indicator scene. Reflection knows it only as the
// custom value "Indicator", without text or binary form.
struct Indicator {
    // 0 "MNR", 1 "DNR", 2 "BNR", 3 "FND"; -1 for any other text.
    IndicatorType type = -1;
    // The names of its sound sequences.
    std::vector<std::string> sequences;
    // 0 not done yet, 2 done on this visit, 1 done on an earlier visit.
    int state = 0;

    // The type a "Type" text names.
    static IndicatorType typeOf(const char* text);
};

class PageResource : public rflx::RttiBind<PageResource, rflx::RflxObject> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(PageResource)
    static const rflx::PropDef* _getPropDefs(unsigned* count);

    PageResource();
    // Deletes the activity curriculum; the graphs belong to the spread's
    // cache.
    virtual ~PageResource();
    PageResource(const PageResource&) = delete;
    PageResource& operator=(const PageResource&) = delete;

    // Takes curriculum over in place of the page's own, which is deleted, and
    // binds it to a slot of the player's level archive.
    void setActivityCurriculum(CurriculaBase* curriculum);
    // Binds the page's curriculum to a slot of the level archive, unless it
    // holds one already.
    void attachActivityCurriculum();

    // Intro, story, touch-and-respond and outro graph (ESequencePackageType).
    rflx::FArray<Sequence*, ESPT_Count> sequencePkgs;
    // The story-text presenters of reading levels 1 to 3.
    _XUIOBJ* storyTextPresenters[3] = {nullptr, nullptr, nullptr};
    std::string pageName;
    // Sound-sequence names.
    std::string music;
    std::string ambient;
    std::vector<Indicator> indicatorList;
    // The page's place in its spread: 0, 1, 2 ...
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

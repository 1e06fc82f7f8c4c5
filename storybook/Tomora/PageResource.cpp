/*
 * Publishes a book page's properties to reflection and looks after the activity curriculum, the
 * object a page owns. The property table is built once and handed out by pointer. Giving a page a
 * new curriculum first frees the old one's slot in the player's level archive, then deletes the
 * old one, stores the new one and binds it to a slot. The destructor takes the same path with
 * null.
 */
#include "Tomora/PageResource.h"

#include "DataBase/Curriculum/CurriculaBase.h"
#include "Sequence/Sequence.h"
#include "UserProfile/ArchiveLevel.h"
#include "UserProfile/PlayerProfile.h"

#include <cstring>

namespace Tomora {

namespace {

// Reflection names the hint value when it meets it in a page's table.
const char* const kIndicatorName = rflx::RflxObjectName<Indicator>::name("Indicator");

// The activity slot of the player's level archive that holds the curriculum,
// or null.
_activityBlock* archiveBlockOf(const CurriculaBase* curriculum)
{
    if (!curriculum || curriculum->GetArchiveIndex() < 0)
        return nullptr;
    _activityBlock* block =
        GetTitleArchiver()->data_of<ArchiveLevel>()->GetActivityProgressBlock(curriculum->GetArchiveIndex());
    // A valid index is not enough: the slot counts only while it points back at this very
    // curriculum. A slot that now holds another one gives null, so nobody clears a stranger's
    // entry.
    return block && block->curricula == curriculum ? block : nullptr;
}

} // namespace

IndicatorType Indicator::typeOf(const char* text)
{
    static const char* const kNames[] = {"MNR", "DNR", "BNR", "FND"};
    // A null text ends the loop at once and gives -1. "BNR" matches at i = 2 and gives 2; the
    // comparison is exact, so "bnr" gives -1.
    for (int i = 0; text && i < 4; ++i)
        if (std::strcmp(text, kNames[i]) == 0)
            return i;
    return -1;
}

const rflx::PropDef* PageResource::_getPropDefs(unsigned* count)
{
    static rflx::PropDef defs[11];
    // The initialiser of this static runs on the first call alone, so later calls return the
    // filled table. A new property needs a larger array, its own entry and a higher count below.
    static const bool built = [] {
        (void)kIndicatorName;
        defs[0] = RFLX_PROP(PageResource, pageName, 0, "pageName", nullptr);
        defs[1] = RFLX_PROP(PageResource, music, 1, "music", nullptr);
        defs[2] = RFLX_PROP(PageResource, ambient, 2, "ambient", nullptr);
        defs[3] = RFLX_PROP(PageResource, indicatorList, 3, "indicatorList", nullptr);
        defs[4] = RFLX_PROP(PageResource, pageIndex, 4, "pageIndex", nullptr);
        defs[5] = RFLX_PROP(PageResource, bridgeIdOfPathing, 5, "bridgeIdOfPathing", nullptr);
        defs[6] = RFLX_PROP(PageResource, miniGameID, 6, "miniGameID", nullptr);
        defs[7] = RFLX_PROP(PageResource, sequencePkgs, 7, "sequencePkgs", nullptr);
        defs[8] = RFLX_PROP(PageResource, activityCurriculum, 8, "activityCurriculum", nullptr);
        defs[9] = RFLX_PROP(PageResource, bEnableRTM, 9, "bEnableRTM", nullptr);
        defs[10] = RFLX_PROP(PageResource, bCheatPage, 10, "bCheatPage", nullptr);
        return true;
    }();
    (void)built;
    if (count)
        *count = 11;
    return defs;
}

PageResource::PageResource()
{
    for (Sequence*& graph : sequencePkgs._data)
        graph = nullptr;
}

PageResource::~PageResource() { setActivityCurriculum(nullptr); }

void PageResource::setActivityCurriculum(CurriculaBase* curriculum)
{
    // Handing in the curriculum already held must change nothing; going on would delete it and
    // then store the dead pointer.
    if (curriculum == activityCurriculum)
        return;
    // The level archive keeps no pointer to a curriculum that is gone.
    if (_activityBlock* block = archiveBlockOf(activityCurriculum))
        block->curricula = nullptr;
    // Must follow the slot release above, which still reads the old curriculum's archive index.
    delete activityCurriculum;
    activityCurriculum = curriculum;
    attachActivityCurriculum();
}

void PageResource::attachActivityCurriculum()
{
    if (activityCurriculum && !archiveBlockOf(activityCurriculum))
        GetTitleArchiver()->data_of<ArchiveLevel>()->AttachActivityCurriculum(activityCurriculum);
}

} // namespace Tomora

RFLX_AUTO_REGISTER(Tomora_PageResource, Tomora::PageResource, rflx::RflxObject, "PageResource", "RflxObject")

/*
 * Decides what one draw of the sea-catch game brings. DrawOnce picks a type and either creates a
 * timed item or, for a clickable type, releases one already placed in the scene. BerryInitial has
 * to count the placed items first, because those counts bound the searches of MakeItemFall and
 * BerryRestoreOne. The count in place drops when an item starts to fall and rises when a taken one
 * is put back, and reaching the minimum triggers the refill.
 */
#include "MiniGames/CatchObject/FrameWork/SeaCatchItemFactory.h"

#include <vector>

#include "GEBase/Math/tRandom.h"
#include "GEBase/trace.h"
#include "IStage/ISObjectCast.h"
#include "IStage/ISSndSequencer.h"
#include "MiniGames/CatchObject/FrameWork/CatchObjectParamReader.h"
#include "MiniGames/CatchObject/Item/CatchObjectClickableItem.h"
#include "MiniGames/CatchObject/Item/CatchObjectItemFrame.h"

namespace {

// The sea-catch game's sound-cue package, and the sequence type of its sound effects.
constexpr int kSeaCatchCuePackage = 2;
constexpr int kEffectSequenceType = -1;
constexpr int kClickableKind = 5;

}  // namespace

bool SeaCatchItemFactory::ValidId(int id)
{
    if (id >= 0 && id < kItemIdCount)
        return true;
    trace(__FILE__, __LINE__, false, false, false, "SeaCatch: no item id %d", id);
    return false;
}

// The list mixes item types, so an entry counts only if its frame holds a clickable item with both
// the right kind and the right id.
CatchObjectClickableItem* SeaCatchItemFactory::Clickable(_XUIOBJ* obj, int id)
{
    CatchObjectItemFrame* frame = IStage::ISObjectCast<CatchObjectItemFrame>(obj);
    CatchObjectClickableItem* item = frame ? dynamic_cast<CatchObjectClickableItem*>(frame->GetItem()) : nullptr;
    return item && item->mKind == kClickableKind && item->mItemId == id ? item : nullptr;
}

int SeaCatchItemFactory::GetItemIdFromString(const std::string& name)
{
    if (name == "Debris")
        return Item_Debris;
    if (name == "Treasure")
        return Item_Treasure;
    return Item_Fish;
}

void SeaCatchItemFactory::BerryInitial(int id)
{
    if (!ValidId(id))
        return;
    int count = 0;
    if (mList) {
        for (_XUIOBJ* obj : *mList)
            count += Clickable(obj, id) ? 1 : 0;
    }
    mInitialCount[id] = mCountOnTree[id] = count;
}

void SeaCatchItemFactory::MakeItemFall(int id)
{
    if (!ValidId(id) || !mList || mList->empty())
        return;
    const std::vector<_XUIOBJ*> items(mList->begin(), mList->end());
    // A random start varies which item falls. The search wraps round the list and checks at most
    // mInitialCount entries: with 10 entries, 3 counted and start 8, it looks at 8, 9 and 0.
    const size_t start = size_t(tMath::iRandom()) % items.size();
    if (mCountOnTree[id] > 0) {
        for (int i = 0; i < mInitialCount[id]; ++i) {
            CatchObjectClickableItem* item = Clickable(items[(start + size_t(i)) % items.size()], id);
            if (!item || item->mStopped)
                continue;
            const int state = item->getItemState();
            if (state == CatchObjectNormal::State_Taken || state == CatchObjectNormal::State_Falling ||
                state == CatchObjectNormal::State_EffectBeforeFall)
                continue;
            // In the first half only the items worth points fall.
            if (!mSecondHalf && item->mScore <= 0)
                continue;
            item->DoAction(16);
            // Lowered as the fall begins, not when the item is taken, so falling items already
            // count as missing.
            --mCountOnTree[id];
            break;
        }
    }
    // Checked even if nothing fell. With 5 initially, 3 in place and a minimum of 2, one fall
    // leaves 2 and asks for 3 restores.
    if (mCountOnTree[id] <= mMinOnTree[id])
        BerryRestore(mRestoreCount[id], id);
}

void SeaCatchItemFactory::BerryRestore(int, int id)
{
    if (!ValidId(id))
        return;
    // The number of tries is fixed on entry, so the loop ends even when no taken item is found.
    // Items still falling are not put back and stay missing until a later call.
    for (int missing = mInitialCount[id] - mCountOnTree[id]; missing > 0; --missing)
        BerryRestoreOne(id);
}

void SeaCatchItemFactory::BerryRestoreOne(int id)
{
    if (!ValidId(id) || !mList || mList->empty())
        return;
    const std::vector<_XUIOBJ*> items(mList->begin(), mList->end());
    const size_t start = size_t(tMath::iRandom()) % items.size();
    for (int i = 0; i < mInitialCount[id]; ++i) {
        CatchObjectClickableItem* item = Clickable(items[(start + size_t(i)) % items.size()], id);
        if (item && item->getItemState() == CatchObjectNormal::State_Taken) {
            item->DoAction(14);
            ++mCountOnTree[id];
            return;
        }
    }
}

CatchObjectItemFactory::DrawResult SeaCatchItemFactory::DrawOnce()
{
    const int index = PickType();
    if (index < 0)
        return Draw_Done;
    CatchObjectParamReader& params = CatchObjectParams::instance();
    const std::string& base = params.mGame.mItemTypes[size_t(index)].baseType;
    if (base == "Letter")
        return CreateAndAppend(Item_Letter);
    if (base == "Normal") {
        // Time items come only in the second half.
        if (!mSecondHalf)
            return Draw_Again;
        // The sound plays only if the creation reports Draw_Done and a sound is configured.
        const DrawResult result = CreateAndAppend(Item_Normal);
        const std::string& sound = params.mGame.mSound[6];
        if (result == Draw_Done && !sound.empty())
            ISSnd_PlaySequence(sound.c_str(), 0, kEffectSequenceType, kSeaCatchCuePackage, 0, nullptr, 0, nullptr,
                               nullptr);
        return result;
    }
    if (base == "Effect")
        return CreateAndAppend(Item_Effect);
    if (base == "TTItem")
        return CreateAndAppend(Item_TTItem);
    if (base == "Physical")
        return CreateAndAppend(Item_Physical);
    // Creates nothing: the type's name selects which placed items to release from, and any name
    // but Debris or Treasure means fish. The draw counts as done even if no item could fall.
    if (base == "Clickable") {
        std::string name;
        params.getProperty_String(Key(".PreNameInXUI").c_str(), name);
        MakeItemFall(GetItemIdFromString(name));
        return Draw_Done;
    }
    return Draw_Again;
}

// The sea-catch game's item factory: besides the timed items of its base, it
// makes the fish, debris and treasure placed in the scene fall one at a
// time, and puts the taken ones back when too few are left.
#pragma once
#include <string>

#include "MiniGames/CatchObject/FrameWork/CatchObjectItemFactory.h"

class CatchObjectClickableItem;

class SeaCatchItemFactory : public CatchObjectItemFactory {
public:
    // Item ids of the placed items, as the sea-catch scene numbers them.
    enum { Item_Fish = 0, Item_Debris = 1, Item_Treasure = 2, kItemIdCount = 3 };

    // Counts the placed items of the id in the list: both the initial count
    // and the count still in place.
    void BerryInitial(int id);
    // Starts one placed item of the id on its way down; restores the taken
    // ones when no more than the minimum are left in place.
    void MakeItemFall(int id);
    // Puts back every taken item of the id; the count does not limit it.
    void BerryRestore(int count, int id);
    void BerryRestoreOne(int id);
    // "Debris" 1, "Treasure" 2, "Fish" and any other name 0.
    int GetItemIdFromString(const std::string& name);

    int mInitialCount[kItemIdCount] = {0, 0, 0};
    int mCountOnTree[kItemIdCount] = {0, 0, 0};
    int mMinOnTree[kItemIdCount] = {0, 0, 0};
    int mRestoreCount[kItemIdCount] = {0, 0, 0};

protected:
    DrawResult DrawOnce() override;

private:
    // The clickable item of that id behind a list entry, or null.
    static CatchObjectClickableItem* Clickable(_XUIOBJ* obj, int id);
    static bool ValidId(int id);
};

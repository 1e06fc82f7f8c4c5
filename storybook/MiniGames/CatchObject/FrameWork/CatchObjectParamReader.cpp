/*
 * Replaces the loaded parameter file and turns its fixed keys into typed members. Load drops the
 * old file, loads the new one, lets mGame read its share through this same object, and then reads
 * the item settings itself. Parsing also goes ahead after a failed load: the list counts then read
 * as 0, which empties the lists, and the failure is reported by the return value.
 */
#include "MiniGames/CatchObject/FrameWork/CatchObjectParamReader.h"

#include <cstdio>

bool CatchObjectParamReader::Load(const char* path)
{
    unload();
    const bool loaded = load(path);
    mGame.Load(this);

    getProperty_Int("CatchObject.ItemBaseType.Normal.ReverseLineLeft", mReverseLineLeft);
    getProperty_Int("CatchObject.ItemBaseType.Normal.ReverseLineRight", mReverseLineRight);
    // Unlike the other floats, the multiplier never carries over from an earlier file.
    mSpeedEx = 1.0f;
    // Has to come after the reset to 1, which is what remains when the key is absent.
    CatchObjectReadFloat(this, "CatchObject.ItemBaseType.Normal.SpeedEx", mSpeedEx);

    mAutoActions.clear();
    char key[128];
    for (int i = 1, n = CatchObjectReadCount(this, "CatchObject.ItemBaseType.Normal.AutoActionCount"); i <= n; ++i) {
        AutoActionChange::AutoActionData entry;
        ConfigDefine::tVector<2> corner;
        snprintf(key, sizeof key, "CatchObject.ItemBaseType.Normal.AutoAction%d.Action", i);
        getProperty_String(key, entry.action);
        snprintf(key, sizeof key, "CatchObject.ItemBaseType.Normal.AutoAction%d.CheckAA", i);
        getProperty_Vec2(key, corner);
        entry.a = tMath::tVector<float, 3>(corner.v[0], corner.v[1], 0.0f);
        snprintf(key, sizeof key, "CatchObject.ItemBaseType.Normal.AutoAction%d.CheckBB", i);
        getProperty_Vec2(key, corner);
        entry.b = tMath::tVector<float, 3>(corner.v[0], corner.v[1], 0.0f);
        snprintf(key, sizeof key, "CatchObject.ItemBaseType.Normal.AutoAction%d.Rate", i);
        // Set beforehand because an absent Rate key leaves the field as it is.
        entry.rate = 0.0f;
        CatchObjectReadFloat(this, key, entry.rate);
        mAutoActions.push_back(entry);
    }

    getProperty_Int("CatchObject.ItemType.Berry.MinOnTree", mMinOnTree[0]);
    getProperty_Int("CatchObject.ItemType.Worm.MinOnTree", mMinOnTree[1]);
    // The Treasure keys are spelled differently from the Berry and Worm keys, so these reads
    // cannot be folded into a loop that swaps the item name.
    getProperty_Int("CatchObject.ItemType.Treasure.nMinOnTreeTreasure", mMinOnTree[2]);
    getProperty_Int("CatchObject.ItemType.Berry.RestoreCount", mRestoreCount[0]);
    getProperty_Int("CatchObject.ItemType.Worm.RestoreCount", mRestoreCount[1]);
    getProperty_Int("CatchObject.ItemType.Treasure.nRestoreCountTreasure", mRestoreCount[2]);
    return loaded;
}

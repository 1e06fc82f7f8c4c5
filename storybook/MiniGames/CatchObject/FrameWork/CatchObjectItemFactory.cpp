/*
 * Creates falling items at random intervals, choosing each type by weight and filling it from the
 * parameter file. Initial must run first, since it sums the weights and sets the first interval;
 * Update then counts time and calls CreateOnce, which draws types until one yields an object. The
 * drawn type leaves its key prefix in mPrefix, a member shared by all creation paths, so it has to
 * be set before Create runs. CreateDifferentItem attaches the item that fits the kind to a frame
 * and reads its properties. The CreateItem functions skip the draw and take the prefix from the
 * caller.
 */
#include "MiniGames/CatchObject/FrameWork/CatchObjectItemFactory.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "GEBase/Math/tRandom.h"
#include "GEBase/sys.h"
#include "GEBase/trace.h"
#include "IStage/ISObjectCast.h"
#include "MiniGames/CatchObject/FrameWork/CatchObjectParamReader.h"
#include "MiniGames/CatchObject/Item/CatchObjectEffect.h"
#include "MiniGames/CatchObject/Item/CatchObjectItemFrame.h"
#include "MiniGames/CatchObject/Item/CatchObjectPhysicalItem.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"

namespace {

// A fraction that reaches 1.0 when iRandom gives 32767.
float Draw() { return float(tMath::iRandom()) / 32767.0f; }

// Negative frequencies weigh 0, so the running sum in PickType never falls. Initial and PickType
// must both use this function, or the total and the sum would disagree.
int Weight(const CatchObjectParamGame::ItemType& type) { return std::max(0, CatchObjectTruncate(type.frequency)); }

struct KindOfBase {
    const char* baseType;
    int kind;
};

constexpr KindOfBase kKinds[] = {
    {"Letter", CatchObjectItemFactory::Item_Letter},   {"Normal", CatchObjectItemFactory::Item_Normal},
    {"Effect", CatchObjectItemFactory::Item_Effect},   {"TTItem", CatchObjectItemFactory::Item_TTItem},
    {"Physical", CatchObjectItemFactory::Item_Physical},
};

// Item keys read as ints: a random spread below 0 counts as none.
int Spread(int delta) { return delta > 0 ? delta : 0; }

// base - spread / 2 + offset, in the int range whatever the file holds.
float Place(int base, int spread, long long offset)
{
    // Computed in long long so that extreme file values cannot overflow. With base 100 and spread
    // 40, offsets 0 to 40 give 80 to 120.
    const long long value = (long long)base - spread / 2 + offset;
    return float(std::min<long long>(std::max<long long>(value, INT_MIN), INT_MAX));
}

tMath::tVector<float, 3> Vec3(const ConfigDefine::tVector<2>& v) { return tMath::tVector<float, 3>(v.v[0], v.v[1], 0.0f); }

void PlaceFrame(_XUIOBJ* obj, float x, float y, int width, int height)
{
    const XUIVector p = {x, y, 0.0f};
    XuiElementSetPosition(obj, &p);
    XuiElementSetBounds(obj, float(width), float(height));
    XuiElementSetShow(obj, 1);
}

}  // namespace

void CatchObjectItemFactory::Initial(_XUIOBJ* parent, std::list<_XUIOBJ*>* list)
{
    // Neither pointer is owned, and the list must outlive its use here.
    mParent = parent;
    mList = list;
    mSecondHalf = 0;
    // Must follow the reset of mSecondHalf, which decides which pair of interval limits is used.
    SetNextCreate();
    long long total = 0;
    for (const CatchObjectParamGame::ItemType& type : CatchObjectParams::instance().mGame.mItemTypes)
        total += Weight(type);
    // Summed in long long and capped, so many large weights still fit the int member.
    mFrequencyTotal = int(std::min<long long>(total, INT_MAX - 1));
}

void CatchObjectItemFactory::SetNextCreate()
{
    const CatchObjectParamGame& game = CatchObjectParams::instance().mGame;
    mElapsed = 0.0f;
    const float low = mSecondHalf ? game.mCreateIntervalMinEx : game.mCreateIntervalMin;
    const float high = mSecondHalf ? game.mCreateIntervalMaxEx : game.mCreateIntervalMax;
    // Limits of 1 and 3 with a draw of 0.5 give an interval of 2. The second half of the game has
    // its own pair of limits.
    mInterval = low + Draw() * (high - low);
}

void CatchObjectItemFactory::SetCreateInstantly()
{
    // With both at 0, the next Update that sees any time pass creates items; the test there is
    // strict, so an elapsed time of 0 still waits.
    mElapsed = 0.0f;
    mInterval = 0.0f;
}

void CatchObjectItemFactory::Update()
{
    if (mHalt)
        return;
    mElapsed += sys::getElapsedTime();
    if (!(mElapsed > mInterval))
        return;
    // Restarts from 0 and drops any overshoot, so one long frame leads to a single round of items,
    // not several.
    SetNextCreate();
    const float r = Draw();
    CreateOnce();
    const CatchObjectParamGame& game = CatchObjectParams::instance().mGame;
    // A rate of 0.3 makes a second item when r is below 0.3.
    if (game.mCreateCount2Rate > r)
        CreateOnce();
    if (!mSecondHalf)
        return;
    // These come on top of the one or two items above. A negative count makes none, and the cap
    // keeps a large one from flooding a single frame.
    int extra = tMath::tRand<int>(game.mCreateCountMinEx, game.mCreateCountMaxEx);
    if (extra > kMaxExtraItems) {
        trace(__FILE__, __LINE__, false, false, false, "CatchObject: %d extra items at once; making %d", extra,
              kMaxExtraItems);
        extra = kMaxExtraItems;
    }
    for (int i = 0; i < extra; ++i)
        CreateOnce();
}

void CatchObjectItemFactory::CreateOnce()
{
    // The number of draws is bounded because a file whose types all have an unknown base would
    // otherwise loop forever.
    for (int draw = 0; draw < kMaxCreateDraws; ++draw) {
        if (DrawOnce() == Draw_Done)
            return;
    }
    trace(__FILE__, __LINE__, false, false, false,
          "CatchObject: no drawable catch item type after %d draws; nothing created", kMaxCreateDraws);
}

int CatchObjectItemFactory::PickType()
{
    const std::vector<CatchObjectParamGame::ItemType>& types = CatchObjectParams::instance().mGame.mItemTypes;
    if (types.empty())
        return -1;
    // The pick runs from 0 to the total, both included. Weights 2, 0 and 3 give a total of 5:
    // picks 0 to 2 choose the first type, 3 to 5 the third, and the second is passed over. Pick 0
    // falls on the first type whatever its weight, so weights that are all 0 still give a type.
    const long long pick = tMath::iRandom() % ((long long)mFrequencyTotal + 1);
    long long sum = 0;
    for (size_t i = 0; i < types.size(); ++i) {
        sum += Weight(types[i]);
        if (sum >= pick) {
            // Keys count from 1 while the vector counts from 0: index 0 reads
            // "CatchObject.ItemType.Type1".
            mPrefix = "CatchObject.ItemType.Type" + std::to_string(i + 1);
            return int(i);
        }
    }
    // The types changed since Initial summed them: nothing reaches the pick.
    return -1;
}

CatchObjectItemFactory::DrawResult CatchObjectItemFactory::CreateAndAppend(int kind)
{
    // A failed creation asks for another draw, which may pick a different type. Without a list the
    // object is still made but recorded nowhere here.
    _XUIOBJ* obj = Create(kind);
    if (!obj)
        return Draw_Again;
    if (mList)
        mList->push_back(obj);
    return Draw_Done;
}

CatchObjectItemFactory::DrawResult CatchObjectItemFactory::DrawOnce()
{
    const int index = PickType();
    // Reported as done although nothing was made: another draw could not help with no types or an
    // outdated total, so CreateOnce stops without its trace.
    if (index < 0)
        return Draw_Done;
    const std::string& base = CatchObjectParams::instance().mGame.mItemTypes[size_t(index)].baseType;
    for (const KindOfBase& entry : kKinds) {
        if (base == entry.baseType)
            return CreateAndAppend(entry.kind);
    }
    // The type's base matches none of the known kinds, so another one is drawn.
    return Draw_Again;
}

_XUIOBJ* CatchObjectItemFactory::CreateItem(ItemType kind, const char* prefix)
{
    // Replaces the prefix of the last drawn type and leaves the new object out of mList; adding it
    // is up to the caller. A null prefix becomes an empty one.
    mPrefix = prefix ? prefix : "";
    return Create(kind);
}

namespace {

// A new item of the kind and type, its frame appended to the factory's list.
CatchObjectItemBase* CreateListedItem(CatchObjectItemFactory& factory, CatchObjectItemFactory::ItemType kind,
                                      const char* name)
{
    _XUIOBJ* obj = factory.CreateItem(kind, name);
    if (!obj)
        return nullptr;
    // Listed before its item is looked at, so a frame that turns out to have no item stays in the
    // list even though the caller gets null.
    if (factory.mList)
        factory.mList->push_back(obj);
    CatchObjectItemFrame* frame = IStage::ISObjectCast<CatchObjectItemFrame>(obj);
    return frame ? frame->GetItem() : nullptr;
}

}  // namespace

CatchObjectEffect* CatchObjectItemFactory::CreateItem_Effect(const char* name)
{
    // Null when creation failed or the frame holds an item of another class.
    return dynamic_cast<CatchObjectEffect*>(CreateListedItem(*this, Item_Effect, name));
}

CatchObjectPhysicalItem* CatchObjectItemFactory::CreateItem_EffectMovable(const char* name)
{
    CatchObjectPhysicalItem* item = dynamic_cast<CatchObjectPhysicalItem*>(CreateListedItem(*this, Item_Physical, name));
    // Only items made through this function are marked here; physical items from the random draw
    // keep the field's default.
    if (item)
        item->mEffectCarrier = 1;
    return item;
}

// Expects mPrefix to name the wanted type already. In each case the frame receives the new item
// before the item is bound to the object and its properties are read.
void CatchObjectItemFactory::CreateDifferentItem(CatchObjectItemFrame* frame, int kind)
{
    CatchObjectParamReader& params = CatchObjectParams::instance();
    _XUIOBJ* obj = frame->m_hObj ? XuiGetOuter(frame->m_hObj) : nullptr;
    std::string visual;
    ConfigDefine::tVector<2> vec;
    float value = 0.0f;

    switch (kind) {
    case Item_Effect: {
        CatchObjectEffect* item = new CatchObjectEffect;
        frame->SetItem(item);
        item->Create(obj);
        item->mKind = kind;
        params.getProperty_Vec2(Key(".HotPointDelta").c_str(), vec);
        item->mHotPointDelta = tMath::tVector<float, 2>(vec.v[0], vec.v[1]);
        params.getProperty_String(Key(".Visual").c_str(), visual);
        Xui::XuiControlSetVisual(obj, visual.c_str());
        return;
    }
    case Item_Normal: {
        CatchObjectNormal* item = new CatchObjectNormal;
        frame->SetItem(item);
        item->Create(obj);
        item->mKind = kind;
        // Depends on the half at the moment of creation; items made earlier are not changed by it.
        if (mSecondHalf)
            item->DoAction(9);
        params.getProperty_Int(Key(".Score").c_str(), item->mScore);
        // The file holds a real number that is cut to an int; a missing key gives 0.
        item->mTimeBonus = params.getProperty_Real(Key(".TimeBonus").c_str(), value) ? CatchObjectTruncate(value) : 0;
        params.getProperty_String(Key(".Visual").c_str(), visual);
        Xui::XuiControlSetVisual(obj, visual.c_str());
        params.getProperty_Vec2(Key(".Speed").c_str(), vec);
        // The current velocity starts equal to the base speed, and the fall speed is kept apart
        // from both.
        item->mBaseSpeed = item->mVelocity = Vec3(vec);
        params.getProperty_Vec2(Key(".SpeedFall").c_str(), vec);
        item->mFallSpeed = Vec3(vec);
        int startX = 0, startY = 0, deltaY = 0, deltaX = 0, width = 0, height = 0, hotX = 0, hotY = 0;
        params.getProperty_Int(Key(".StartPosX").c_str(), startX);
        params.getProperty_Int(Key(".StartPosY").c_str(), startY);
        params.getProperty_Int(Key(".StartPosYDelta").c_str(), deltaY);
        params.getProperty_Int(Key(".StartPosXDelta").c_str(), deltaX);
        params.getProperty_Int(Key(".Width").c_str(), width);
        params.getProperty_Int(Key(".Height").c_str(), height);
        params.getProperty_Int(Key(".HotPointX").c_str(), hotX);
        params.getProperty_Int(Key(".HotPointY").c_str(), hotY);
        // Negative spreads become 0 before the draws below, which then skip the random call and
        // use an offset of 0.
        deltaX = Spread(deltaX);
        deltaY = Spread(deltaY);
        const long long dy = deltaY ? tMath::tRand<int>(0, deltaY) : 0;
        // Widened before the 1 is added, so a spread of INT_MAX does not overflow. The result runs
        // from 0 to deltaX, both included.
        const long long dx = deltaX ? tMath::iRandom() % ((long long)deltaX + 1) : 0;
        // The hot point and the frame share the same dx and dy, which keeps their distance fixed.
        // With StartPosY 200, HotPointY 220, a spread of 50 and dy 10, the frame lands at 185 and
        // the hot point at 205, still 20 apart.
        item->mHotPoint = tMath::tVector<float, 3>(Place(hotX, deltaX, dx), Place(hotY, deltaY, dy), 0.0f);
        PlaceFrame(obj, Place(startX, deltaX, dx), Place(startY, deltaY, dy), width, height);
        return;
    }
    case Item_Physical: {
        CatchObjectPhysicalItem* item = new CatchObjectPhysicalItem;
        frame->SetItem(item);
        item->Create(obj);
        item->mKind = kind;
        params.getProperty_Int(Key(".Score").c_str(), item->mScore);
        item->mTimeBonus = params.getProperty_Real(Key(".TimeBonus").c_str(), value) ? CatchObjectTruncate(value) : 0;
        CatchObjectReadFloat(&params, Key(".AccelerateX").c_str(), item->mAccelerate.x);
        CatchObjectReadFloat(&params, Key(".AccelerateY").c_str(), item->mAccelerate.y);
        float spread = 0.0f;
        // Shifts the value by -spread to +spread: an acceleration of 5 with spread 2 and a draw of
        // 0.25 gives 5 - 2 + 1 = 4. A missing or zero key leaves the value as read and uses up no
        // random number.
        if (params.getProperty_Real(Key(".AccelerateXDelta").c_str(), spread) && spread != 0.0f)
            item->mAccelerate.x += -spread + Draw() * 2.0f * spread;
        if (params.getProperty_Real(Key(".AccelerateYDelta").c_str(), spread) && spread != 0.0f)
            item->mAccelerate.y += -spread + Draw() * 2.0f * spread;
        params.getProperty_String(Key(".Visual").c_str(), visual);
        Xui::XuiControlSetVisual(obj, visual.c_str());
        params.getProperty_String(Key(".Sound").c_str(), item->mSound);
        params.getProperty_Vec2(Key(".Speed").c_str(), vec);
        item->mBaseSpeed = Vec3(vec);
        params.getProperty_Vec2(Key(".HotPointDelta").c_str(), vec);
        item->mHotPointDelta = tMath::tVector<float, 2>(vec.v[0], vec.v[1]);
        // Without this key the speed stays exactly as read. The two axes are drawn separately: a
        // speed of 10 with a delta of 3 becomes 7 at a draw of 0 and 10 at a draw of 0.5.
        if (params.getProperty_Vec2(Key(".SpeedDelta").c_str(), vec)) {
            const float sx = vec.v[0] < 0 ? -vec.v[0] : vec.v[0];
            const float sy = vec.v[1] < 0 ? -vec.v[1] : vec.v[1];
            item->mBaseSpeed.x += -sx + Draw() * 2.0f * sx;
            item->mBaseSpeed.y += -sy + Draw() * 2.0f * sy;
        }
        // Copied after the random shift; taken earlier, the item would set off at the unshifted
        // speed.
        item->mVelocity = item->mBaseSpeed;
        int startX = 0, startY = 0, deltaY = 0, width = 0, height = 0, hotX = 0, hotY = 0;
        params.getProperty_Int(Key(".StartPosX").c_str(), startX);
        params.getProperty_Int(Key(".StartPosY").c_str(), startY);
        params.getProperty_Int(Key(".StartPosYDelta").c_str(), deltaY);
        params.getProperty_Int(Key(".Width").c_str(), width);
        params.getProperty_Int(Key(".Height").c_str(), height);
        params.getProperty_Int(Key(".HotPointX").c_str(), hotX);
        params.getProperty_Int(Key(".HotPointY").c_str(), hotY);
        deltaY = Spread(deltaY);
        // Only the height varies for this kind, so startX and hotX are used as read. One dy again
        // serves both the hot point and the frame.
        const long long dy = deltaY ? tMath::iRandom() % ((long long)deltaY + 1) : 0;
        item->mHotPoint = tMath::tVector<float, 3>(float(hotX), Place(hotY, deltaY, dy), 0.0f);
        PlaceFrame(obj, float(startX), Place(startY, deltaY, dy), width, height);
        return;
    }
    default:
        // Letters and TT items are frames without an item.
        return;
    }
}

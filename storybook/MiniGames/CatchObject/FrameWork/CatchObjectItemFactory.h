// The catch game's item factory: at random intervals it creates items of the
// configured item types, picked by weight, one or two at a time, and more of
// them in the second half of the game. The catch scene drives it every frame
// and owns the list the new frames go to.
#pragma once
#include <list>
#include <string>

#include "MiniGames/CatchObject/FrameWork/CatchObjectItemFactoryBase.h"

class CatchObjectEffect;
class CatchObjectPhysicalItem;

class CatchObjectItemFactory : public CatchObjectItemFactoryBase {
public:
    enum ItemType {
        Item_Normal = 0,
        Item_Effect = 1,
        Item_Letter = 2,  // a frame without an item
        Item_TTItem = 3,  // a frame without an item
        Item_Physical = 4,
    };

    // How often one creation draws a type again (a type that cannot be made
    // here, a frame that could not be created) before it gives up.
    static constexpr int kMaxCreateDraws = 32;
    // The most extra items one second-half creation adds.
    static constexpr int kMaxExtraItems = 64;

    using CatchObjectItemFactoryBase::Initial;
    void CreateDifferentItem(CatchObjectItemFrame* frame, int kind) override;
    virtual _XUIOBJ* CreateItem(ItemType kind, const char* prefix);
    // One item of a weighted random type, appended to the list.
    virtual void CreateOnce();
    virtual void Initial(_XUIOBJ* parent, std::list<_XUIOBJ*>* list);
    virtual void SetNextCreate();
    // The next Update creates at once.
    virtual void SetCreateInstantly();
    virtual void Update();

    // An effect of the named type (for example "CatchObject.ItemType.TimeEffect"), added to the list.
    CatchObjectEffect* CreateItem_Effect(const char* name);
    // A moving effect of the named type, added to the list.
    CatchObjectPhysicalItem* CreateItem_EffectMovable(const char* name);

    float mElapsed = 0.0f;   // seconds since the last creation
    float mInterval = 0.0f;  // seconds until the next one
    int mFrequencyTotal = 0;
    std::list<_XUIOBJ*>* mList = nullptr;  // the scene's
    int mSecondHalf = 0;
    int mHalt = 0;
    std::string mPrefix;  // the key prefix of the type being made

protected:
    enum DrawResult { Draw_Done, Draw_Again };
    // One weighted pick and what it makes; Draw_Again when nothing could be.
    virtual DrawResult DrawOnce();
    // The position of a weighted random item type; -1 when none can be chosen.
    // Sets the current prefix to the chosen type's.
    int PickType();
    // The frame made of that kind appended to the list; Draw_Again when it failed.
    DrawResult CreateAndAppend(int kind);
    std::string Key(const char* suffix) const { return mPrefix + suffix; }
};

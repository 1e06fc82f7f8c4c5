// "ISSeaCatchScene": the sea-catch game. The player drags a net between
// lanes; fish, debris and treasure placed in the scene and the items the
// factory keeps making roll through them. What the net touches is caught and
// scored, caught clocks add time, and when the time is up the score is
// graded, shown on the HUD and reported to the achievements.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "GEBase/Math/tVector.h"
#include "MiniGames/CatchObject/FrameWork/CatchObjectSceneBase.h"
#include "MiniGames/CatchObject/FrameWork/SimpleTimer.h"
#include "xui/Core/XuiObjectImplBase.h"

class CatchObjectItemBase;
class CatchObjectItemFrame;
class CatchObjectVehicle;
class SeaCatchItemFactory;

class SeaCatchScene : public CatchObjectSceneBase, public XuiObjectImplBase<SeaCatchScene> {
public:
    static constexpr const char* kClassName = "ISSeaCatchScene";
    static constexpr const char* kBaseClassName = "XuiScene";
    // The most lanes the tables hold.
    static constexpr int kMaxLanes = 255;
    // The number the scene reports its score under.
    static constexpr int kGameNumber = 2;

    XUIRESULT OnCreate();
    XUIRESULT OnDestroy();
    XUIRESULT OnNotifyPress(_XUIOBJ*, int32_t& handled) { return OnBaseNotifyPress(handled); }
    XUIRESULT OnNotifyPressRelease(_XUIOBJ*, int32_t& handled) { return OnBaseNotifyPressRelease(handled); }
    XUIRESULT OnTimelineEnd(_XUIOBJ*, int32_t& handled) { return OnBaseTimelineEnd(handled); }
    XUIRESULT OnInit(XUIMessageInit* init, int32_t&) { return OnBaseInit(init); }
    XUIRESULT OnTimer(XUIMessageTimer* timer, int32_t& handled);
    XUIRESULT OnInitResources(XUIMessage* message, int32_t& handled);
    XUIRESULT OnMouseDown(XUIMessageMouse*, int32_t& handled) { return OnBaseMouseDown(handled); }
    XUIRESULT OnPlayVisual(XUIMessagePlayVisual*, int32_t& handled)
    {
        handled = 1;
        return XUI_S_OK;
    }
    XUIRESULT OnOtherMessage(XUIMessage* message);

    void EnterGame() override;
    void ChangeGameState(int state) override;
    void PauseGameElement(int paused) override;
    void ResetGame() override;
    void CleanItem() override { BaseCleanItem(); }
    void GameEnd() override;

    // One frame of the game, step seconds long.
    void Tick(float step);
    void FirstFrame();
    void InitialExistItem(const std::string& name, int index);
    void InitialExistItem_(const std::string& key, _XUIOBJ* frame, int index);
    void CheckCatchObject();
    void ItemCatched(CatchObjectItemFrame* frame);
    void CheckItemEx(float step);
    void AttachObject();
    void UpdateHud();
    // The lanes of the parameter file, at most kMaxLanes.
    void LoadLanes();
    // An effect of the item type, inserted just before the scene's descendant layer.
    CatchObjectItemBase* CreateEffect(const std::string& type, const std::string& layer);

    _XUIOBJ* mObj = nullptr;
    int mScore = 0;
    int mThresholds[3] = {0, 0, 0};
    int mLanePositions[kMaxLanes] = {};
    tMath::tVector<float, 2> mLaneSpeeds[kMaxLanes];
    int mLaneCount = 0;
    SimpleTimer mGameTimer;
    SimpleTimer mSpeedUpTimer;
    CatchObjectVehicle* mVehicle = nullptr;
    int mFirstFrame = 1;
    SeaCatchItemFactory* mSeaFactory = nullptr;  // the base's factory, which owns it
    unsigned mMusicId = 0;
    unsigned mWaitId = 0;
    float mBagTimer = 0.0f;
    std::string mCatchVisual = "Mesh bag1";
    std::string mNormalVisual = "Mesh bag";
    // The flashing items' timers in the order they started: the items fall
    // in that order whatever their addresses.
    std::vector<std::pair<_XUIOBJ*, SimpleTimer>> mFlashTimers;
    _XUIOBJ* mScoreLabels[3] = {nullptr, nullptr, nullptr};
    _XUIOBJ* mTimeLess = nullptr;

private:
    _XUIOBJ* Outer() const { return XuiGetOuter(m_hObj); }
    _XUIOBJ* Find(const char* name, _XUICLASS* cls) const;
    // A sequence of package 2; its instance id, 0 when it did not play.
    static unsigned Play(const char* name, int type, unsigned long flags = 0);
    static void StopAll();
    // Places an effect at point: its element and its hot point.
    static void PlaceEffect(CatchObjectItemBase* effect, const tMath::tVector<float, 3>& point);
    // An effect of the type placed at base plus its hot-point spread.
    void EffectAt(const char* type, const tMath::tVector<float, 3>& base);
    void CatchTimeItem(CatchObjectItemBase* item);
    void StopMusic();
};

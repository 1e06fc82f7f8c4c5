/*
 * Runs the sea catch game, from loading the parameters to the final score. OnInitResources loads
 * them and makes the factory, the first Tick gives the placed frames their items, and EnterGame
 * binds the vehicle and sets the timers. While the state is State_Running, Tick counts time, tests
 * catches, lets flashing items fall and moves attached effects; ChangeGameState adds the sounds
 * and timelines of a new state. The factory is given mItemList by address, and mFlashTimers holds
 * handles out of that list, so a handle there is checked against the list before use.
 */
#include "MiniGames/CatchObject/SeaCatch/SeaCatchScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "GEBase/sys.h"
#include "GEBase/trace.h"
#include "IStage/ISAchievement.h"
#include "IStage/ISCore.h"
#include "IStage/ISMessageIds.h"
#include "IStage/ISObjectCast.h"
#include "IStage/ISSndSequencer.h"
#include "MiniGames/CatchObject/FrameWork/CatchObjectBlocker.h"
#include "MiniGames/CatchObject/FrameWork/CatchObjectParamReader.h"
#include "MiniGames/CatchObject/FrameWork/CatchObjectVehicle.h"
#include "MiniGames/CatchObject/FrameWork/SeaCatchItemFactory.h"
#include "MiniGames/CatchObject/Item/CatchObjectClickableItem.h"
#include "MiniGames/CatchObject/Item/CatchObjectEffect.h"
#include "MiniGames/CatchObject/Item/CatchObjectItemFrame.h"
#include "MiniGames/CatchObject/Item/CatchObjectPhysicalItem.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiLabelClass.h"
#include "xui/Class/XuiSliderClass.h"
#include "xui/Core/XuiMessage.h"

namespace {

typedef tMath::tVector<float, 3> Vec3;

const int kSoundPackage = 2;
const char kEffectLayer[] = "EffectLayer";

// Item kinds.
const int kKindNormal = 0;
const int kKindEffect = 1;
const int kKindPhysical = 4;
const int kKindClickable = 5;

// Item actions.
const int kActionCaught = 1;
const int kActionFall = 4;
const int kActionDisappear = 10;
const int kActionReset = 14;
const int kActionEffectEnd = 15;

CatchObjectParamReader& Params() { return CatchObjectParams::instance(); }

int Int(const std::string& key)
{
    int value = 0;
    Params().getProperty_Int(key.c_str(), value);
    return value;
}

float Float(const std::string& key)
{
    float value = 0.0f;
    CatchObjectReadFloat(&Params(), key.c_str(), value);
    return value;
}

tMath::tVector<float, 2> Pair(const std::string& key)
{
    ConfigDefine::tVector<2> value;
    if (!Params().getProperty_Vec2(key.c_str(), value))
        return tMath::tVector<float, 2>(0.0f, 0.0f);
    return tMath::tVector<float, 2>(value.v[0], value.v[1]);
}

std::string Text(const std::string& key)
{
    std::string value;
    Params().getProperty_String(key.c_str(), value);
    return value;
}

CatchObjectItemFrame* FrameOf(_XUIOBJ* obj) { return IStage::ISObjectCast<CatchObjectItemFrame>(obj); }

CatchObjectItemBase* ItemOf(_XUIOBJ* obj)
{
    CatchObjectItemFrame* frame = FrameOf(obj);
    return frame ? frame->GetItem() : nullptr;
}

// Gives -1, which is no item state, for null and for items outside CatchObjectNormal, such as
// effects.
int ItemState(CatchObjectItemBase* item)
{
    const CatchObjectNormal* normal = dynamic_cast<const CatchObjectNormal*>(item);
    return normal ? normal->getItemState() : -1;
}

void SetText(_XUIOBJ* label, const char* text)
{
    XUIMessageSourceText source = {text};
    XuiSendMessageData(XuiGetOuter(label), XM_SET_SOURCE_DATA_TEXT, &source, sizeof(source));
}

// Moves obj just before the element before, in before's parent; without
// that element obj stays where it is.
void InsertBefore(_XUIOBJ* obj, _XUIOBJ* before)
{
    _XUIOBJ* parent = nullptr;
    if (!before || XUI_FAILED(XuiElementGetParent(before, &parent)) || !parent)
        return;
    // The parent is known by now, so obj is not taken out of its old place unless it has a new
    // one.
    XuiElementUnlink(obj);
    XuiElementInsertChild(parent, obj, nullptr, before);
}

// The vehicle's hot point at the previous running tick: the effects attached
// to the vehicle follow it by the difference.
Vec3 sAttachedAt(0.0f, 0.0f, 0.0f);

}  // namespace

_XUIOBJ* SeaCatchScene::Find(const char* name, _XUICLASS* cls) const
{
    _XUIOBJ* found = Xui::XuiFindChildAll(Outer(), name, cls);
    return found ? XuiGetOuter(found) : nullptr;
}

// Returns the id of the started sequence, or 0 without a name; StopMusic and State_Running read 0
// as no music.
unsigned SeaCatchScene::Play(const char* name, int type, unsigned long flags)
{
    unsigned id = 0;
    if (name && *name)
        ISSnd_PlaySequence(name, 0, type, kSoundPackage, flags, nullptr, 0, nullptr, &id);
    return id;
}

void SeaCatchScene::StopAll() { ISSnd_StopSequence(1, 0, kSoundPackage); }

void SeaCatchScene::StopMusic()
{
    if (mMusicId)
        ISSnd_StopSequenceByInstId(mMusicId, 1);
    mMusicId = 0;
}

XUIRESULT SeaCatchScene::OnCreate()
{
    mObj = m_hObj;
    // The placed items wait for the first Tick, because their set-up reads the parameters and
    // lanes that OnInitResources loads.
    mFirstFrame = 1;
    OnBaseCreate(&mObj);
    return XUI_S_OK;
}

XUIRESULT SeaCatchScene::OnDestroy()
{
    StopMusic();
    mFlashTimers.clear();
    return OnBaseDestroy();
}

XUIRESULT SeaCatchScene::OnOtherMessage(XUIMessage* message)
{
    switch (message->dwMessage) {
    case XM_IS_SET_MINI_GAME_PARAMS: return OnBaseSetMiniGameParams(message);
    case XM_IS_MINI_GAME_STATE: return OnBaseMiniGameStateChanged(message, message->bHandled);
    default: return XUI_S_OK;
    }
}

void SeaCatchScene::LoadLanes()
{
    mLaneCount = 0;
    int count = Int("CatchObject.Lines.Count");
    if (count > kMaxLanes) {
        TRACE_ALWAYS("SeaCatchScene: %d lanes asked for; the game keeps the first %d", count, kMaxLanes);
        count = kMaxLanes;
    }
    for (int n = 1; n <= count; ++n) {
        const std::string lane = "CatchObject.Lines.Line" + std::to_string(n);
        mLanePositions[n - 1] = Int(lane + ".Position");
        mLaneSpeeds[n - 1] = Pair(lane + ".Speed");
    }
    mLaneCount = count > 0 ? count : 0;
}

XUIRESULT SeaCatchScene::OnInitResources(XUIMessage*, int32_t&)
{
    Params().Load(mConfigFilePath.c_str());
    // Made once, however often the resources are initialised. The factory gets the address of
    // mItemList, so it works on the scene's own list.
    if (!mItemFactory) {
        mSeaFactory = new SeaCatchItemFactory();
        mItemFactory = mSeaFactory;
        mSeaFactory->Initial(Outer(), &mItemList);
    }
    OnBaseInitResources();
    mSeaFactory->SetCreateInstantly();
    for (int n = 1; n <= 3; ++n) {
        // One name serves the label and the threshold: label Score2 and key CatchObject.Score2
        // both go to slot 1.
        const std::string name = "Score" + std::to_string(n);
        mScoreLabels[n - 1] = Find(name.c_str(), Xui::XuiLabel::s_hClass);
        mThresholds[n - 1] = Int("CatchObject." + name);
    }
    mTimeLess = Find("TimeLess", nullptr);
    LoadLanes();
    return XUI_S_OK;
}

XUIRESULT SeaCatchScene::OnTimer(XUIMessageTimer*, int32_t&)
{
    Tick(sys::getElapsedTime());
    return XUI_S_OK;
}

void SeaCatchScene::Tick(float step)
{
    if (mFirstFrame) {
        mFirstFrame = 0;
        FirstFrame();
    }
    OnBaseTimer();
    if (mGameState == State_Running) {
        if (mGameTimer.Update(step)) {
            // Reaching the goal exactly wins: with a goal of 50, 49 loses and 50 wins.
            if (mScore < Params().mGame.mGoal) {
                ChangeGameState(State_Lost);
            } else {
                ChangeGameState(State_Won);
                ISCore_CheckMiniGameAchievement();
            }
        }
        if (mSpeedUpTimer.Update(step) && mSeaFactory)
            mSeaFactory->mSecondHalf = 1;
        CheckCatchObject();
        CheckItemEx(step);
        AttachObject();
        CleanItem();
    }
    // The wait ends when the sound in mWaitId is over and nothing is loading. mNextState has to be
    // set before the scene enters State_Waiting, as this is where it is used.
    if (mGameState == State_Waiting && !ISSnd_IsSequencePlayingByInstId(mWaitId) && !ISCore_IsLoading()) {
        mWaitId = 0;
        ChangeGameState(mNextState);
    }
    UpdateHud();
    // 0 means that no catch visual is being timed. A time of 0.03 with steps of 0.02 goes to 0.01,
    // then -0.01, and the tick after that restores the normal visual and returns to 0.
    if (mBagTimer > 0.0f) {
        mBagTimer -= step;
    } else if (mBagTimer < 0.0f) {
        if (mVehicle)
            mVehicle->ChangeVisual(mNormalVisual.c_str());
        mBagTimer = 0.0f;
    }
}

void SeaCatchScene::FirstFrame()
{
    InitialExistItem("Fish", SeaCatchItemFactory::Item_Fish);
    InitialExistItem("Debris", SeaCatchItemFactory::Item_Debris);
    InitialExistItem("Treasure", SeaCatchItemFactory::Item_Treasure);
    if (!mSeaFactory)
        return;
    for (int id = 0; id < SeaCatchItemFactory::kItemIdCount; ++id)
        mSeaFactory->BerryInitial(id);
    // Slots 0, 1 and 2 belong to fish, debris and treasure, as in mItemId, although the first two
    // keys say Berry and Worm.
    mSeaFactory->mMinOnTree[0] = Int("CatchObject.ItemType.Berry.MinOnTree");
    mSeaFactory->mMinOnTree[1] = Int("CatchObject.ItemType.Worm.MinOnTree");
    mSeaFactory->mMinOnTree[2] = Int("CatchObject.ItemType.Treasure.nMinOnTreeTreasure");
    mSeaFactory->mRestoreCount[0] = Int("CatchObject.ItemType.Berry.RestoreCount");
    mSeaFactory->mRestoreCount[1] = Int("CatchObject.ItemType.Worm.RestoreCount");
    mSeaFactory->mRestoreCount[2] = Int("CatchObject.ItemType.Treasure.nRestoreCountTreasure");
}

void SeaCatchScene::InitialExistItem(const std::string& name, int index)
{
    // Frames are numbered from 1 without gaps: with Fish1, Fish2 and Fish4 in the scene the search
    // ends at 3 and Fish4 gets no item.
    for (int n = 1;; ++n) {
        _XUIOBJ* frame = Find((name + std::to_string(n)).c_str(), CatchObjectItemFrame::s_hClass);
        if (!frame)
            return;
        InitialExistItem_("CatchObject.ItemType." + name, frame, index);
        // The frame passes both messages to its item, so the item must be in place first. The init
        // message gives it the auto actions and the speed multiplier.
        XUIMessageInit init = {nullptr};
        XuiSendMessageData(frame, XM_INIT, &init, sizeof(init));
        XUIMessage resources;
        XuiMessage(&resources, XM_INIT_RESOURCES);
        XuiSendMessage(frame, &resources);
        mItemList.push_back(frame);
    }
}

void SeaCatchScene::InitialExistItem_(const std::string& key, _XUIOBJ* obj, int index)
{
    CatchObjectItemFrame* frame = FrameOf(obj);
    if (!frame)
        return;
    CatchObjectClickableItem* item = new CatchObjectClickableItem;
    frame->SetItem(item);
    item->Create(obj);
    item->mKind = kKindClickable;
    item->mScore = Int(key + ".Score");
    const tMath::tVector<float, 2> fall = Pair(key + ".SpeedFall");
    item->mFallSpeed = Vec3(fall.x, fall.y, 0.0f);
    XUIVector position = {0.0f, 0.0f, 0.0f};
    XuiElementGetPosition(obj, &position);
    // Only the first lane whose position is not greater than y adds its speed, so the order of the
    // lanes counts. With positions 400 and 200, an item at y 300 passes over the first and takes
    // the second; at y 450 it takes the first.
    for (int lane = 0; lane < mLaneCount; ++lane) {
        if (float(mLanePositions[lane]) <= position.y) {
            item->mFallSpeed.x += mLaneSpeeds[lane].x;
            item->mFallSpeed.y += mLaneSpeeds[lane].y;
            break;
        }
    }
    const tMath::tVector<float, 2> offset = Pair(key + ".HotPointDelta");
    item->mHotPointOffset = Vec3(offset.x, offset.y, 0.0f);
    item->mHotPoint = Vec3(position.x + offset.x, position.y + offset.y, position.z);
    XuiElementSetBounds(obj, Float(key + ".Width"), Float(key + ".Height"));
    XuiElementSetShow(obj, 1);
    item->mFlashTime = Float(key + ".FlashTime");
    item->mItemId = index;
    // Keeps the item from moving; its timer still runs and records the start position.
    item->Pause(1);
}

void SeaCatchScene::EnterGame()
{
    mVehicle = IStage::ISObjectCast<CatchObjectVehicle>(Find("Vehicle", CatchObjectVehicle::s_hClass));
    _XUIOBJ* blockerObj = Find("Blocker_Control", CatchObjectBlocker::s_hClass);
    CatchObjectBlocker* blocker = IStage::ISObjectCast<CatchObjectBlocker>(blockerObj);
    // Every running tick steers and measures from the vehicle: without it, or
    // without the touches that reach it, the game cannot start.
    if (!mVehicle || !blocker) {
        TRACE_ALWAYS("SeaCatchScene: the scene has no %s; the game stays paused",
                     mVehicle ? "\"Blocker_Control\"" : "\"Vehicle\"");
        // Cleared also when only the blocker is missing, so that the methods that test mVehicle
        // see a game without a vehicle.
        mVehicle = nullptr;
        ChangeGameState(State_Paused);
        return;
    }
    const CatchObjectParamGame& game = Params().mGame;
    mGameTimer.Set(game.mTotalTime);
    mSpeedUpTimer.Set(game.mFirstHalfTime);
    Play("8_3_A_Game_M", 1);
    mNextState = State_Intro;
    ChangeGameState(State_Waiting);
    blocker->clearAll();
    blocker->addTargetObject(XuiGetOuter(mVehicle->m_hObj));
}

void SeaCatchScene::ChangeGameState(int state)
{
    BaseChangeGameState(state);
    switch (state) {
    case State_Running:
        // Coming back from a pause must not start a second copy, so music starts only while no id
        // is held.
        if (!mMusicId)
            mMusicId = Play("8_3_A_Game_Music", 1, 2);
        break;
    case State_Won:
    case State_Lost: {
        if (mTimeLess)
            XuiElementSetShow(mTimeLess, 0);
        const char* sound = "8_3_A_Game_OutroWin_Low";
        // With mThresholds[1] at 50 and mThresholds[2] at 100, a score of 50 plays Win1, 100 plays
        // Win2 and 101 plays Win3. A lost game goes through the same choice.
        if (mScore <= mThresholds[1]) {
            PlayTimeline("Win1", "EndWin1");
        } else if (mScore <= mThresholds[2]) {
            PlayTimeline("Win2", "EndWin2");
            sound = "8_3_A_Game_OutroWin_Med";
        } else {
            PlayTimeline("Win3", "EndWin3");
            sound = "8_3_A_Game_OutroWin_High";
        }
        mWaitId = Play(sound, 2);
        ISCore_NotifyMiniGameScore(kGameNumber, float(mScore));
        mNextState = State_Outro;
        // Replaces the won or lost state at once; Tick moves on to State_Outro when the sound
        // started above has ended.
        BaseChangeGameState(State_Waiting);
        break;
    }
    case State_CountDown:
        StopAll();
        Play("8_3_A_Game_Timer", 2);
        break;
    case State_Intro:
        StopAll();
        Play("8_3_A_Game_Start_SFX", 2);
        Play("8_3_A_Game_Intro1", 2);
        break;
    case State_Tutorial:
        StopAll();
        Play("8_3_A_Game_Tutorial", 2);
        break;
    case State_Outro:
        Play("8_3_A_Game_Outro", 2);
        if (mVehicle)
            mVehicle->Reset();
        break;
    default: break;
    }
}

void SeaCatchScene::PauseGameElement(int paused)
{
    if (mVehicle)
        mVehicle->mPaused = paused;
    BasePauseGameElement(paused);
}

void SeaCatchScene::CheckCatchObject()
{
    if (!mVehicle || mVehicle->IsStunned())
        return;
    const Vec3& v = mVehicle->GetHotPoint();
    const CatchObjectParamGame& game = Params().mGame;
    // The vehicle's hot point is the middle of its box, unlike an item's, which is the corner. At
    // x 100 with a judge width of 40 the box covers 80 to 120.
    const float halfW = float(game.mVehicleJudgeWidth / 2);
    const float halfH = float(game.mVehicleJudgeHeight / 2);
    const float left = v.x - halfW, right = v.x + halfW, top = v.y - halfH, bottom = v.y + halfH;
    for (auto it = mItemList.begin(); it != mItemList.end();) {
        CatchObjectItemFrame* frame = FrameOf(*it);
        ++it;
        CatchObjectItemBase* item = frame ? frame->GetItem() : nullptr;
        if (!item || item->mStopped || item->mKind == kKindEffect || item->mKind == kKindPhysical)
            continue;
        Vec3 p, s;
        item->GetJudgeAAWH(p, s);
        // Touching counts as a catch: an item starting at 120 meets a right edge of 120, one at
        // 121 does not.
        const bool apart = p.x + s.x < left || right < p.x || p.y + s.y < top || bottom < p.y;
        if (apart)
            continue;
        // Marks the item before it is scored, so that the next tick skips it while its caught
        // visual plays.
        item->mStopped = 1;
        ItemCatched(frame);
    }
}

// Sets the element and the hot point together, because later moves add the same step to each and
// would keep any gap between them.
void SeaCatchScene::PlaceEffect(CatchObjectItemBase* effect, const Vec3& point)
{
    if (!effect || !effect->mObj)
        return;
    const XUIVector position = {point.x, point.y, point.z};
    XuiElementSetPosition(effect->mObj, &position);
    effect->mHotPoint = point;
}

void SeaCatchScene::EffectAt(const char* type, const Vec3& base)
{
    CatchObjectEffect* effect = dynamic_cast<CatchObjectEffect*>(CreateEffect(type, kEffectLayer));
    // With a base of zero, as for the score signs, the delta alone gives the place.
    if (effect)
        PlaceEffect(effect, Vec3(base.x + effect->mHotPointDelta.x, base.y + effect->mHotPointDelta.y, 0.0f));
}

CatchObjectItemBase* SeaCatchScene::CreateEffect(const std::string& type, const std::string& layer)
{
    CatchObjectEffect* effect = mItemFactory ? mItemFactory->CreateItem_Effect(type.c_str()) : nullptr;
    if (effect && effect->mObj)
        InsertBefore(effect->mObj, Find(layer.c_str(), nullptr));
    return effect;
}

void SeaCatchScene::CatchTimeItem(CatchObjectItemBase* item)
{
    Play("8_3_A_Game_Extra_time_SFX", -1);
    const char* type = "CatchObject.ItemType.TimeFlyEffect";
    CatchObjectPhysicalItem* fly = mItemFactory ? mItemFactory->CreateItem_EffectMovable(type) : nullptr;
    if (fly && fly->mObj) {
        InsertBefore(fly->mObj, Find(kEffectLayer, nullptr));
        Vec3 p, s, own, ownSize;
        item->GetJudgeAAWH(p, s);
        const Vec3& v = mVehicle->GetHotPoint();
        // Halfway between the vehicle and the item's middle: a vehicle at 200 and an item at 300,
        // 40 wide, give (200 + 320) / 2 = 260, to which the delta is added. Half the effect's own
        // size comes off below to centre it.
        const float cx = (v.x + p.x + s.x / 2.0f) / 2.0f + fly->mHotPointDelta.x;
        const float cy = (v.y + p.y + s.y / 2.0f) / 2.0f + fly->mHotPointDelta.y;
        fly->GetJudgeAAWH(own, ownSize);
        PlaceEffect(fly, Vec3(cx - ownSize.x / 2.0f, cy - ownSize.y / 2.0f, 0.0f));
        const tMath::tVector<float, 2> target = Pair(std::string(type) + ".TargetPoint");
        const float speed = std::sqrt(fly->mVelocity.x * fly->mVelocity.x + fly->mVelocity.y * fly->mVelocity.y);
        const float dx = target.x - fly->mHotPoint.x, dy = target.y - fly->mHotPoint.y;
        const float length = std::sqrt(dx * dx + dy * dy);
        // Turns the velocity towards the target and keeps its speed: 100 with a distance of (30,
        // 40) gives (60, 80). An effect already on the target keeps its velocity, as a length of 0
        // cannot be divided by.
        if (length > 0.0f) {
            fly->mVelocity.x = speed * dx / length;
            fly->mVelocity.y = speed * dy / length;
        }
        mGameTimer.Set(mGameTimer.Get() + float(fly->mTimeBonus));
    }
    Play(Params().mGame.mSound[0].c_str(), -1);
    EffectAt("CatchObject.ItemType.TimeEffect", mVehicle->GetHotPoint());
}

// Rewards a catch by the item's kind, then starts its caught action. Time items add seconds and
// leave the score alone. mVehicle must be set, which CheckCatchObject makes sure of before it
// calls.
void SeaCatchScene::ItemCatched(CatchObjectItemFrame* frame)
{
    CatchObjectItemBase* item = frame ? frame->GetItem() : nullptr;
    if (!item || item->mKind == kKindEffect)
        return;
    if (item->mKind == kKindNormal) {
        CatchTimeItem(item);
    } else if (item->mKind == kKindClickable) {
        const int score = static_cast<CatchObjectClickableItem*>(item)->mScore;
        mScore += score;
        // The score itself selects the sound and effects. A positive score other than 5 and 10
        // still counts but gets neither.
        if (score <= 0) {
            EffectAt("CatchObject.ItemType.MinusScoreEffect", Vec3(0.0f, 0.0f, 0.0f));
            mVehicle->ChangeVisual(mCatchVisual.c_str());
            CatchObjectReadFloat(&Params(), "CatchObject.ItemType.CatchFishEffect.Time", mBagTimer);
            Play("8_3_A_Game_Catch_Fish_SFX", 0);
        } else if (score == 5) {
            Play("8_3_A_Game_Catch_Garbage_SFX", 0);
            EffectAt("CatchObject.ItemType.CatchCrapsEffect", mVehicle->GetHotPoint());
            EffectAt("CatchObject.ItemType.AddScoreEffect", Vec3(0.0f, 0.0f, 0.0f));
        } else if (score == 10) {
            Play("8_3_A_Game_Catch_Treasure_SFX", 0);
            EffectAt("CatchObject.ItemType.CatchTreasureEffect", mVehicle->GetHotPoint());
            EffectAt("CatchObject.ItemType.AddScoreEffect1", Vec3(0.0f, 0.0f, 0.0f));
        }
    }
    frame->DoAction(kActionCaught);
}

void SeaCatchScene::CheckItemEx(float step)
{
    for (auto it = mFlashTimers.begin(); it != mFlashTimers.end();) {
        // An item cleaned away since its timer started is gone: its handle is
        // no longer in the list and must not be used.
        const bool listed = std::find(mItemList.begin(), mItemList.end(), it->first) != mItemList.end();
        CatchObjectItemBase* item = listed ? ItemOf(it->first) : nullptr;
        if (!item) {
            it = mFlashTimers.erase(it);
            continue;
        }
        // The fall changes the state, so the loop below does not start a new flash timer for the
        // same item.
        if (item->mKind == kKindClickable && it->second.Update(step)) {
            item->DoAction(kActionFall);
            it = mFlashTimers.erase(it);
            continue;
        }
        ++it;
    }
    const CatchObjectParamGame& game = Params().mGame;
    for (_XUIOBJ* obj : mItemList) {
        CatchObjectItemBase* item = ItemOf(obj);
        if (!item || item->mStopped)
            continue;
        Vec3 p, s;
        item->GetJudgeAAWH(p, s);
        const float right = p.x + s.x;
        if ((item->mKind == kKindNormal || item->mKind == kKindClickable) && right > game.mDisappearLine) {
            item->mStopped = 1;
            item->DoAction(kActionDisappear);
        }
        // One timer per item: without the search a new one would be added on every tick that the
        // item flashes.
        if (item->mKind == kKindClickable && ItemState(item) == CatchObjectNormal::State_EffectBeforeFall &&
            std::none_of(mFlashTimers.begin(), mFlashTimers.end(),
                         [obj](const std::pair<_XUIOBJ*, SimpleTimer>& entry) { return entry.first == obj; })) {
            SimpleTimer timer;
            timer.Set(static_cast<CatchObjectClickableItem*>(item)->mFlashTime);
            mFlashTimers.emplace_back(obj, timer);
        }
        if (item->mKind == kKindPhysical) {
            const float a = game.mAppearLine;
            const float vx = static_cast<CatchObjectPhysicalItem*>(item)->mVelocity.x;
            // The product is negative when the right edge crosses the line within this step, in
            // either direction. With the line at 800, the edge at 790 and a step of 20, -10 times
            // 10 is -100; a step of 5 gives 50 and nothing ends.
            if ((right - a) * (right + vx * step - a) < 0.0f) {
                item->mStopped = 1;
                item->DoAction(kActionEffectEnd);
            }
        }
    }
}

void SeaCatchScene::AttachObject()
{
    if (!mVehicle)
        return;
    const Vec3 now = mVehicle->GetHotPoint();
    const float dx = now.x - sAttachedAt.x, dy = now.y - sAttachedAt.y;
    const std::string visuals[] = {Text("CatchObject.ItemType.CatchBerryEffect.Visual"),
                                   Text("CatchObject.ItemType.CatchWormEffect.Visual"),
                                   Text("CatchObject.ItemType.CatchStarEffect.Visual")};
    for (_XUIOBJ* obj : mItemList) {
        CatchObjectItemBase* item = ItemOf(obj);
        Xui::XuiControl* control = item ? Xui::XuiControlFromHandle(obj) : nullptr;
        if (!control || item->mKind != kKindEffect)
            continue;
        bool attached = false;
        for (const std::string& visual : visuals)
            attached = attached || (!visual.empty() && control->m_Visual == visual);
        if (!attached)
            continue;
        item->mHotPoint.x += dx;
        item->mHotPoint.y += dy;
        XUIVector position = {0.0f, 0.0f, 0.0f};
        XuiElementGetPosition(obj, &position);
        position.x += dx;
        position.y += dy;
        XuiElementSetPosition(obj, &position);
    }
    // Stored whether or not an effect is attached, so that a new effect moves only by the
    // vehicle's latest step: from 100 to 110 adds 10.
    sAttachedAt = now;
}

void SeaCatchScene::UpdateHud()
{
    const float total = Params().mGame.mTotalTime;
    // The share of time left: 12 of 60 seconds give 20 percent. A total of 0 counts as 0 percent
    // instead of being divided by.
    const int percent = total != 0.0f ? CatchObjectTruncate(mGameTimer.Get() / total * 100.0f) : 0;
    if (_XUIOBJ* slider = Find("Time", Xui::XuiSlider::s_hClass))
        XuiSliderSetValue(slider, percent);
    // Left alone once the time is up, so that the hiding done on a win or loss is not undone. At
    // 20 percent the sign is still hidden, at 19 it shows.
    if (mTimeLess && mGameTimer.Get() > 0.0f)
        XuiElementSetShow(mTimeLess, percent <= 19 ? 1 : 0);
    // A negative score lasts only until here: 3 less 5 becomes 0, and the next tick counts from
    // there.
    if (mScore < 0)
        mScore = 0;
    char text[16];
    std::snprintf(text, sizeof(text), "%d", mScore);
    for (const char* name : {"Score", "HighScore"}) {
        if (_XUIOBJ* label = Find(name, Xui::XuiLabel::s_hClass))
            SetText(label, text);
    }
}

// Ends what is still moving when the game closes. Placed items at rest are left as they are; only
// falling or flashing ones get the caught action. It goes straight to the frame, not through
// ItemCatched, so no score is added.
void SeaCatchScene::GameEnd()
{
    for (_XUIOBJ* obj : mItemList) {
        CatchObjectItemFrame* frame = FrameOf(obj);
        CatchObjectItemBase* item = frame ? frame->GetItem() : nullptr;
        if (!item)
            continue;
        const int state = ItemState(item);
        if (item->mKind == kKindPhysical)
            frame->DoAction(kActionEffectEnd);
        else if (item->mKind == kKindNormal ||
                 (item->mKind == kKindClickable &&
                  (state == CatchObjectNormal::State_Falling || state == CatchObjectNormal::State_EffectBeforeFall)))
            frame->DoAction(kActionCaught);
    }
    // This is the label named Time; the slider that UpdateHud sets has the same name and another
    // class.
    if (_XUIOBJ* time = Find("Time", Xui::XuiLabel::s_hClass))
        XuiElementSetShow(time, 0);
}

void SeaCatchScene::ResetGame()
{
    mScore = 0;
    const CatchObjectParamGame& game = Params().mGame;
    mGameTimer.Set(game.mTotalTime);
    mSpeedUpTimer.Set(game.mFirstHalfTime);
    if (mSeaFactory) {
        mSeaFactory->mHalt = 0;
        mSeaFactory->mSecondHalf = 0;
        mSeaFactory->BerryRestore(0x7FFFFFFF, SeaCatchItemFactory::Item_Fish);
        mSeaFactory->BerryRestore(0x7FFFFFFF, SeaCatchItemFactory::Item_Debris);
    }
    // Set directly, so none of the steps tied to a state change run before the items are back in
    // place.
    mGameState = State_Paused;
    for (_XUIOBJ* label : mScoreLabels) {
        if (label)
            XuiElementSetShow(label, 0);
    }
    if (mTimeLess)
        XuiElementSetShow(mTimeLess, 0);
    for (auto it = mItemList.begin(); it != mItemList.end();) {
        CatchObjectItemFrame* frame = FrameOf(*it);
        CatchObjectItemBase* item = frame ? frame->GetItem() : nullptr;
        if (item && item->mKind == kKindClickable) {
            frame->DoAction(kActionReset);
            ++it;
            continue;
        }
        DestroyItem(*it);
        it = mItemList.erase(it);
    }
    // Every placed item is back at its start, the treasure too: each id's
    // count in place says so, or a taken treasure would never fall again.
    if (mSeaFactory) {
        for (int id = 0; id < SeaCatchItemFactory::kItemIdCount; ++id)
            mSeaFactory->mCountOnTree[id] = mSeaFactory->mInitialCount[id];
    }
    // An old timer would otherwise make an item fall again soon after it was put back.
    mFlashTimers.clear();
    if (_XUIOBJ* time = Find("Time", Xui::XuiLabel::s_hClass))
        XuiElementSetShow(time, 1);
    ChangeGameState(State_Tutorial);
    // Forgets the music id as well, so that the next State_Running starts the music again.
    StopMusic();
}

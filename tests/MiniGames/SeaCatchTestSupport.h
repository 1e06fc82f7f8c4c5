// The fixture of the catch scene tests: a running stage whose mini-game layer
// shows a small sea-catch scene (the net "Vehicle", the relays, the item and
// effect layers, Fish1 / Debris1 / Treasure1, the score labels and the
// low-time warning), given its parameters and its HUD on the HUD layer as the
// stage's mini-game launch gives them.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../IStage/RunningStageTestSupport.h"
#include "CatchObjectTestSupport.h"
#include "CatchStageTestSupport.h"
#include "GEBase/Math/tRandom.h"
#include "GEBase/sys.h"
#include "IStage/ISCore.h"
#include "IStage/ISMiniGame.h"
#include "IStage/ISMessageIds.h"
#include "IStage/ISObjectCast.h"
#include "MiniGames/CatchObject/FrameWork/CatchObjectBlocker.h"
#include "MiniGames/CatchObject/FrameWork/CatchObjectVehicle.h"
#include "MiniGames/CatchObject/FrameWork/SeaCatchItemFactory.h"
#include "MiniGames/CatchObject/Item/CatchObjectItemFrame.h"
#include "MiniGames/CatchObject/Item/CatchObjectNormal.h"
#include "MiniGames/CatchObject/SeaCatch/SeaCatchScene.h"
#include "MiniGames/IMiniGameBase.h"
#include "Selk/HostControl.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiTimeline.h"

namespace seatest {

using catchtest::Param;

// Named ranges of a timeline, each `length` frames long, one after another
// from frame `from`, each ending in a stop.
inline std::string Ranges(const std::vector<std::string>& names, int from, int length)
{
    // A range is two named frames: the name itself where playback starts, and "End" plus the name
    // where a stop command halts it. The start frame carries no command, so playback runs on to
    // the end frame.
    std::string frames;
    for (const std::string& name : names) {
        frames += "<NamedFrame><Name>" + name + "</Name><Time>" + std::to_string(from) +
                  "</Time></NamedFrame><NamedFrame><Name>End" + name + "</Name><Time>" +
                  std::to_string(from + length) + "</Time><Command>stop</Command></NamedFrame>";
        // The next range starts two frames after this one's end, so neighbours never share a
        // frame. With from 0 and length 4 the ranges lie at 0 to 4, 6 to 10, 12 to 16 and so on.
        from += length + 2;
    }
    return frames;
}

// The net's visuals: every action range of the vehicle, 4 frames each.
inline std::string BagVisual(const char* id)
{
    // Sixteen ranges at a step of 6 frames: the last, "Down", takes frames 90 to 94, well clear of
    // the light range added by hand at 200.
    const std::vector<std::string> actions = {
        "NormalLeft", "NormalRight", "MoveLeft", "MoveRight", "CatchObjectLeft", "CatchObjectRight", "TurnR2L",
        "TurnL2R",    "State1",      "State2",   "State3",    "State4",          "State5",           "Normal",
        "Up",         "Down"};
    // The light range is written out because its end frame is not "End" plus its start name, which
    // is the only pairing Ranges can produce.
    std::string frames = Ranges(actions, 0, 4) +
                         "<NamedFrame><Name>LightLeft</Name><Time>200</Time></NamedFrame>"
                         "<NamedFrame><Name>EndLightRight</Name><Time>204</Time><Command>stop</Command></NamedFrame>";
    // Both key frames hold the same position, so playing a range never moves the net. The key at
    // 210 carries the timeline past its last named frame, 204.
    return std::string("<XuiVisual><Properties><Id>") + id +
           "</Id><Width>48</Width><Height>40</Height></Properties>"
           "<XuiGroup><Properties><Id>Net</Id><Width>48</Width><Height>40</Height></Properties></XuiGroup>"
           "<Timelines><NamedFrames>" +
           frames +
           "</NamedFrames><Timeline><Id>Net</Id><TimelineProp>Position</TimelineProp>"
           "<KeyFrame><Time>0</Time><Prop>0,0,0</Prop></KeyFrame>"
           "<KeyFrame><Time>210</Time><Prop>0,0,0</Prop></KeyFrame></Timeline></Timelines></XuiVisual>\n";
}

// Extends the item skin with the net's two visuals. They must land inside the canvas, so the text
// is cut at its closing tag and the tag is written again after them.
inline std::string Skin()
{
    std::string skin = catchtest::ItemSkin();
    // The search runs from the back to find the tag that closes the whole canvas.
    const size_t end = skin.rfind("</XuiCanvas>");
    return skin.substr(0, end) + BagVisual("Mesh bag") + BagVisual("Mesh bag1") + "</XuiCanvas>\n";
}

// The text in more is pasted as it stands into the Properties block. It can therefore hold
// property tags such as Width or Visual, but no child elements, and nothing in it is escaped.
inline std::string Element(const char* cls, const std::string& id, const std::string& more)
{
    return std::string("<") + cls + "><Properties><Id>" + id + "</Id>" + more + "</Properties></" + cls + ">\n";
}

// The 20 by 10 size equals the Width and Height that BaseParams gives the item types, so a placed
// item and its configuration agree.
inline std::string Placed(const std::string& id, int x, int y)
{
    return Element("ISCatchObjectItemFrame", id,
                   "<Width>20</Width><Height>10</Height><Position>" + std::to_string(x) + "," + std::to_string(y) +
                       ",0</Position><Visual>Item</Visual>");
}

// The scene; without the net when withVehicle is false.
inline std::string Scene(bool withVehicle)
{
    // The scene element is left open here and closed in the return statement; everything appended
    // in between becomes its child or its timeline. The class override is what lets Start cast the
    // shown object to SeaCatchScene.
    std::string scene =
        "<?xml version=\"1.0\"?>\n<XuiCanvas><XuiScene><Properties><Id>Sea</Id>"
        "<ClassOverride>ISSeaCatchScene</ClassOverride><Width>480</Width><Height>272</Height></Properties>\n";
    scene += Element("XuiGroup", "LettersWillAppearInThisLayer", "");
    // The y values choose the lanes, which BaseParams puts at 150 and 100. Fish1 at 150 gets +10
    // (60 becomes 70), Debris1 at 120 gets the +20 of the lane at 100 (50 becomes 70), and
    // Treasure1 at 50 lies below both and keeps its 40.
    scene += Placed("Fish1", 100, 150) + Placed("Debris1", 100, 120) + Placed("Treasure1", 100, 50);
    scene += Element("XuiGroup", "EffectLayer", "");
    scene += Element("ISCatchObjectBlocker", "Blocker_Control", "<Width>480</Width><Height>272</Height>");
    if (withVehicle)
        scene += Element("ISCatchObjectVehicle", "Vehicle",
                         "<Width>48</Width><Height>40</Height><Position>380,0,0</Position><Visual>Mesh bag</Visual>");
    for (const char* label : {"Score", "HighScore", "Score1", "Score2", "Score3"})
        scene += Element("XuiLabel", label, "<Width>40</Width><Height>20</Height>");
    scene += Element("ISTouchAnimation", "TimeLess", "<Width>40</Width><Height>20</Height>");
    // The layer's position is the same at both keys, so the timeline moves nothing and serves to
    // carry the GameRunning range, frames 0 to 4.
    scene += "<Timelines><NamedFrames>" + Ranges({"GameRunning"}, 0, 4) +
             "</NamedFrames><Timeline><Id>EffectLayer</Id><TimelineProp>Position</TimelineProp>"
             "<KeyFrame><Time>0</Time><Prop>0,0,0</Prop></KeyFrame>"
             "<KeyFrame><Time>6</Time><Prop>0,0,0</Prop></KeyFrame></Timeline></Timelines>";
    return scene + "</XuiScene></XuiCanvas>\n";
}

// The HUD's ranges; the grade ranges only when withGrades is set.
inline const std::vector<std::string>& HudRanges()
{
    // The three grade ranges have to stay last, because Hud drops them by cutting the end of the
    // list. A new range belongs before "Win1".
    static const std::vector<std::string> ranges = {"HudPage", "WinPage", "LosePage", "321Page", "Intro",
                                                    "Tutorial", "Win1",   "Win2",     "Win3"};
    return ranges;
}

inline std::string Hud(bool withGrades, bool withRelay)
{
    // A copy, since HudRanges returns a reference to one list shared by all callers, and the
    // resize below must not shorten it for them.
    std::vector<std::string> ranges = HudRanges();
    // Nine names become six, "HudPage" to "Tutorial". A scene with this HUD finds no grade range
    // to play, so the win or lose page remains.
    if (!withGrades)
        ranges.resize(ranges.size() - 3);
    std::string hud = "<?xml version=\"1.0\"?>\n<XuiCanvas><XuiScene><Properties><Id>Hud</Id>"
                      "<ClassOverride>CatchObjectHUD</ClassOverride><Width>480</Width><Height>272</Height>"
                      "</Properties>\n";
    if (withRelay)
        hud += Element("ISCatchObjectBlocker", "HUDBlocker", "<Width>480</Width><Height>272</Height>");
    hud += Element("XuiGroup", "Panel", "<Width>10</Width><Height>10</Height>");
    // Each range takes 8 frames: "WinPage" covers 8 to 14, "Win1" 48 to 54 and "Win3" 64 to 70,
    // all before the last key at 100. Because they don't overlap, the current frame alone tells
    // which range is playing. A changed length also affects the tests that look for a frame within
    // 6 of a range's start.
    hud += "<Timelines><NamedFrames>" + Ranges(ranges, 0, 6) +
           "</NamedFrames><Timeline><Id>Panel</Id><TimelineProp>Position</TimelineProp>"
           "<KeyFrame><Time>0</Time><Prop>0,0,0</Prop></KeyFrame>"
           "<KeyFrame><Time>100</Time><Prop>0,0,0</Prop></KeyFrame></Timeline></Timelines>";
    return hud + "</XuiScene></XuiCanvas>\n";
}

// The frame of the named frame in the timeline; -1 without it.
inline int NamedFrame(XUITimeline* timeline, const char* name)
{
    const XUINamedFrame* frame = timeline ? XUITimeline_FindNamedFrame(timeline, name) : nullptr;
    return frame ? frame->nFrame : -1;
}

// Returns a new list on each call, so a test can change its copy and write it out without touching
// the values of other tests.
inline std::vector<Param> BaseParams()
{
    // The tests' expected numbers come from these values. Goal 30 lies between the first two
    // scores, so a win at 30 or 40 is graded "Win1", 41 to 80 "Win2" and 81 "Win3". The time bonus
    // of 5 turns 3 seconds left into 8, and a fish at -3 turns a score of 2 into -1 before the
    // tick lifts it to 0. Change a value here and the matching expectations have to follow.
    return {
        {"CatchObject.Score1", "int", "10"},
        {"CatchObject.Score2", "int", "40"},
        {"CatchObject.Score3", "int", "80"},
        {"CatchObject.Game.TotalTime", "float", "10.0"},
        {"CatchObject.Game.FirstHalfTime", "float", "5.0"},
        {"CatchObject.Game.CreateIntervalMin", "float", "100.0"},
        {"CatchObject.Game.CreateIntervalMax", "float", "100.0"},
        {"CatchObject.Game.Goal", "int", "30"},
        {"CatchObject.Game.CleanBorder", "int", "60"},
        {"CatchObject.Game.ScreenBottom", "int", "0"},
        {"CatchObject.Game.ScreenTop", "int", "480"},
        {"CatchObject.Game.BorderUp", "int", "-170"},
        {"CatchObject.Game.BorderDown", "int", "0"},
        {"CatchObject.Game.DisappearLine", "float", "470.0"},
        {"CatchObject.Game.AppearLine", "float", "420.0"},
        {"CatchObject.Vehicle.StartPosX", "int", "404"},
        {"CatchObject.Vehicle.StartPosY", "int", "220"},
        {"CatchObject.Vehicle.JudgeWidth", "int", "48"},
        {"CatchObject.Vehicle.JudgeHeight", "int", "40"},
        {"CatchObject.Vehicle.EnableUp", "bool", "true"},
        {"CatchObject.Vehicle.EnableDown", "bool", "true"},
        {"CatchObject.Lines.Count", "int", "2"},
        {"CatchObject.Lines.Line1.Position", "int", "150"},
        {"CatchObject.Lines.Line1.Speed", "vector2", "10,0"},
        {"CatchObject.Lines.Line2.Position", "int", "100"},
        {"CatchObject.Lines.Line2.Speed", "vector2", "20,0"},
        {"CatchObject.ItemType.Count", "int", "1"},
        {"CatchObject.ItemType.Type1.BaseType", "string", "Normal"},
        {"CatchObject.ItemType.Type1.Frequency", "float", "1.0"},
        {"CatchObject.ItemType.Type1.Visual", "string", "Item"},
        {"CatchObject.ItemType.Type1.Score", "int", "0"},
        {"CatchObject.ItemType.Type1.Width", "int", "20"},
        {"CatchObject.ItemType.Type1.Height", "int", "10"},
        {"CatchObject.ItemType.Fish.Score", "int", "-3"},
        {"CatchObject.ItemType.Fish.SpeedFall", "vector2", "60,0"},
        {"CatchObject.ItemType.Fish.Width", "float", "20.0"},
        {"CatchObject.ItemType.Fish.Height", "float", "10.0"},
        {"CatchObject.ItemType.Fish.FlashTime", "float", "1.0"},
        {"CatchObject.ItemType.Debris.Score", "int", "5"},
        {"CatchObject.ItemType.Debris.SpeedFall", "vector2", "50,0"},
        {"CatchObject.ItemType.Debris.Width", "float", "20.0"},
        {"CatchObject.ItemType.Debris.Height", "float", "10.0"},
        {"CatchObject.ItemType.Treasure.Score", "int", "10"},
        {"CatchObject.ItemType.Treasure.SpeedFall", "vector2", "40,0"},
        {"CatchObject.ItemType.Treasure.Width", "float", "20.0"},
        {"CatchObject.ItemType.Treasure.Height", "float", "10.0"},
        {"CatchObject.ItemType.Treasure.nRestoreCountTreasure", "int", "1"},
        {"CatchObject.ItemType.TimeFlyEffect.Visual", "string", "Item"},
        {"CatchObject.ItemType.TimeFlyEffect.Speed", "vector2", "0,-160"},
        {"CatchObject.ItemType.TimeFlyEffect.TimeBonus", "float", "5.0"},
        {"CatchObject.ItemType.TimeFlyEffect.Width", "int", "20"},
        {"CatchObject.ItemType.TimeFlyEffect.Height", "int", "10"},
        {"CatchObject.ItemType.TimeFlyEffect.TargetPoint", "vector2", "40,20"},
        {"CatchObject.ItemType.TimeEffect.Visual", "string", "Item"},
        {"CatchObject.ItemType.MinusScoreEffect.Visual", "string", "Item"},
    };
}

// Tests call Start first, then drive the game with Send and the frame helpers, and read the
// results straight from the scene's members. Named, Item, RunUntil and HudFrame all go through
// pointers that Start fills, so they can't be used before it.
class SeaStage : public stagetest::ISCoreStage {
protected:
    const char* Group() const override { return "SeaStage"; }
    void PrepareFolder() override
    {
        // Each stream is a temporary that closes at the end of its statement, so the file is
        // completely written before anything reads it.
        std::ofstream("Data/UI/Skin.xui") << Skin();
        std::ofstream("Data/UI/Sea.xui") << Scene(true);
        std::ofstream("Data/UI/NoVehicle.xui") << Scene(false);
        std::ofstream("Data/UI/CatchHud.xui") << Hud(true, true);
        std::ofstream("Data/UI/PlainHud.xui") << Hud(false, false);
        // The default configuration. A test that needs other values overwrites this file before it
        // calls Start, which passes the same path without its extension.
        catchtest::WriteConfig("Data/Catch.xml", BaseParams());
    }

    void SetUp() override
    {
        ISCoreStage::SetUp();
        sys::startGlobalTimer();
        // A fixed seed gives each test the same sequence of random numbers, whichever tests ran
        // before it.
        tMath::iRandomSeed(1);
    }

    // Shows the scene on the mini-game layer and hands it its parameters as
    // the launch does: the HUD opens, then the resources are set up.
    void Start(const char* scene = "Sea.xui", const char* hud = "Data/UI/CatchHud.xui")
    {
        _XUIOBJ* shown = Show(IStage::NavID_MiniGame, scene);
        ASSERT_NE(nullptr, shown);
        // The handle that Show returns is first resolved to its outer object; the cast, the
        // messages and the searches by name all use that one.
        mObj = XuiGetOuter(shown);
        mScene = IStage::ISObjectCast<SeaCatchScene>(mObj);
        // A failed fatal assertion leaves only Start, not the test that called it.
        ASSERT_NE(nullptr, mScene);
        // The launch names the book's folder for a skin key the book leaves
        // out, as here the second skin.
        ISMiniGameParams data = {
            "CatchObject", {{"ConfigFilePath", "Data/Catch"}, {"Hud", hud}, {"HudSkin", ""}, {"HudSkin2", "Data/UI/"}}};
        XUIMessage message;
        XuiMessage(&message, XM_IS_SET_MINI_GAME_PARAMS);
        // The message carries just the address of data, a local that lives until Start returns.
        message.pvData = &data;
        XuiBroadcastMessage(mObj, &message);
        XUIMessage resources;
        XuiMessage(&resources, XM_INIT_RESOURCES);
        XuiBroadcastMessage(mObj, &resources);
        // The factory is given the address of the scene's own item list, not a copy.
        mScene->mSeaFactory->Initial(mObj, &mScene->mItemList);
        // "NoVehicle.xui" has no such child, so a test on that scene must not use mVehicle.
        mVehicle = IStage::ISObjectCast<CatchObjectVehicle>(Xui::XuiFindChildAll(mObj, "Vehicle", nullptr));
    }

    // Runs frames until the game reaches the state, at most limit frames.
    bool RunUntil(int state, int limit = 200)
    {
        // The state is checked before each frame, so a game already in the wanted state runs none.
        // A limit of 5 allows at most 80 ms of game time.
        for (int i = 0; i < limit && mScene->GetGameState() != state; ++i)
            Frame();
        // Asks again after the loop, so a state reached in the very last frame still counts as
        // success.
        return mScene->GetGameState() == state;
    }

    static void Frame(int ms = 16)
    {
        // The clock has to move before the global timer is updated, and the timer before the stage
        // runs; otherwise the frame would work with the previous time. The default 16 ms becomes
        // 16000, and the cast comes before the product so that it is computed in 64 bits.
        Quorvel::Selk::Host::AdvanceClock(uint64_t(ms) * 1000u);
        sys::updateGlobalTimer();
        ISCore_RunFrame(ms);
    }

    static void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }

    static XUIVector PositionOf(_XUIOBJ* obj)
    {
        // Zeroed first, so a call that writes nothing yields the origin instead of stray values.
        XUIVector p = {};
        XuiElementGetPosition(obj, &p);
        return p;
    }

    // Reads the element's own show flag and doesn't look at its parents. Tests compare it with 0
    // and not with a particular set value.
    static int Shown(_XUIOBJ* obj) { return Xui::XuiElementFromHandle(obj)->m_bShowState; }

    static void Send(_XUIOBJ* obj, uint32_t id, float x, float y, XUIRESULT* result = nullptr)
    {
        XUIMessageMouse mouse = {};
        mouse.x = x;
        mouse.y = y;
        const XUIRESULT hr = XuiSendMessageData(obj, id, &mouse, sizeof(mouse));
        // The result is optional: callers that only want the input delivered leave the pointer out
        // and the return code is dropped.
        if (result)
            *result = hr;
    }

    _XUIOBJ* Named(const char* name) const { return XuiGetOuter(Xui::XuiFindChildAll(mObj, name, nullptr)); }

    // The placed item of that name.
    CatchObjectNormal* Item(const char* name) const
    {
        CatchObjectItemFrame* frame = IStage::ISObjectCast<CatchObjectItemFrame>(Named(name));
        // Null when the frame's item is not a CatchObjectNormal, as well as when the named object
        // is no item frame.
        return frame ? dynamic_cast<CatchObjectNormal*>(frame->GetItem()) : nullptr;
    }

    // The HUD's current frame.
    int HudFrame() const
    {
        // The timeline stores a time, converted here to a frame so it can be compared with what
        // NamedFrame returns. Without a HUD timeline both give -1.
        return mScene->mHudTimeline ? XuiTimeToFrame(mScene->mHudTimeline->nTime) : -1;
    }

    // These pointers are borrowed: the fixture never frees them. Each Start replaces them, so a
    // test that plays several games must not keep old copies.
    _XUIOBJ* mObj = nullptr;
    SeaCatchScene* mScene = nullptr;
    CatchObjectVehicle* mVehicle = nullptr;
};

}  // namespace seatest

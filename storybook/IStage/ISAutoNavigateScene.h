// "ISAutoNavigateScene": the loading page between two spreads or before a
// mini-game. Once it has arrived it runs one loading step per rendered frame:
// the spread's data, the next scene with its textures queued, one texture per
// frame with the progress slider, a wait for the layer, then the navigation to
// the next scene. While it exists, device input reaches the game only as
// any-input messages.
#pragma once
#include <string>

#include "xui/Class/XuiSceneClass.h"
#include "xui/Core/XuiObjectImplBase.h"

namespace IStage {

class ISAutoNavigateScene : public XuiObjectImplBase<ISAutoNavigateScene> {
public:
    static constexpr const char* kClassName = "ISAutoNavigateScene";
    static constexpr const char* kBaseClassName = "XuiScene";

    // The id of the timer that navigates to the next scene.
    static constexpr uint32_t kNavigateTimer = 0xAABBCCDDu;

    enum Status {
        Status_Idle = 0,
        Status_Start = 1,
        Status_LoadData = 2,
        Status_PrepareCreation = 3,
        Status_CreateScene = 4,
        Status_LoadTextures = 5,
        Status_WaitForLayer = 6,
        Status_ScheduleNavigation = 7,
        Status_Failed = 8,
    };

    // The loading-page part of the object, or null.
    static ISAutoNavigateScene* FromHandle(_XUIOBJ* hObj);

    // Marks a next scene as pending: copies the record's names that are set
    // (a null name keeps the earlier one) and takes its scene object.
    void SetNextSceneData(const XuiSceneInitData& next);

    void NextLoadingStatus() { ++m_nStatus; }
    // Advances the frame counter; a slider without real progress shows it
    // cycling 0..99 (1), else 0.
    int UpdateProgress();
    // A slider with real progress shows the percent, clamped to 0..100 (1);
    // else 0.
    int SetProgressValue(int percent);
    // Loads the spread's data and queues its images when spread and page are
    // set. 1.
    int LoadSpreadData();
    // Lets the pre-created next scene load its resources, its textures
    // queued with nearest filtering. 1.
    int LoadMiniGameData();

    XUIRESULT OnCreate();
    XUIRESULT OnRender(XUIMessageRender* render, int32_t& handled);
    XUIRESULT OnDestroy();
    XUIRESULT OnInit(XUIMessageInit* init, int32_t& handled);
    XUIRESULT OnTransitionEnd(XUIMessageTransition* transition, int32_t& handled);
    XUIRESULT OnTimer(XUIMessageTimer* timer, int32_t& handled);
    XUIRESULT OnNavigateEnd(_XUIOBJ* hObj, int32_t& handled);

    std::string m_Skin;
    std::string m_DefaultSkin;
    int m_nStatus = 0;
    int m_nExpectedLoads = 0;
    int m_bPending = 0;
    int m_bRealProgress = 0;
    std::string m_NextBasePath;
    std::string m_NextSceneFile;
    std::string m_NextSkin;
    std::string m_NextDefaultSkin;
    int m_nSpread = -1;
    int m_nPage = -1;
    // A scene the caller made beforehand (mini-games); null for a spread.
    _XUIOBJ* m_hNextScene = nullptr;
    _XUIOBJ* m_hSlider = nullptr;
    int m_nAnimCounter = 0;
    XUIMessageTransition m_Arrival = {};
    XuiSceneInitData m_Creation = {};
    // Set while the any-input counter is raised by this page.
    int m_bInputRaised = 0;
    // Set while the stage's asynchronous-loading count is held by this page.
    int m_bAsyncCountHeld = 0;

private:
    // Creates the next scene with its textures queued; status 5, or 8 with
    // input released on failure.
    XUIRESULT CreateNextScene();
    // Loads one queued texture and shows the progress.
    void LoadOneTexture();
    void Navigate();
    // Lowers the any-input counter and releases the loading count, once.
    void ReleaseInput();
};

}  // namespace IStage

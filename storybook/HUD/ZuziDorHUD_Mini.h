// "ZuziDorHUD_Mini": the compact HUD over the book pages: the page arrows,
// the up arrow to the full HUD, the repeat, activity and read-the-story
// buttons and the page-hint indicator. It follows the book's mode, level,
// page and spread, turns keys into page commands, binds the sequence stop
// event for the HUD's combined actions and counts their delays down. Many
// buttons come back 1.5 s late through its own delayed messages.
#pragma once
#include "BaseFramework/MessageService/MessageService.h"
#include "GEBase/DataStream.h"
#include "HUD/HUDPressSound.h"
#include "xui/Core/XuiObjectImplBase.h"

#include <sigc++/trackable.h>

#include <vector>

class IndicatorScene;
struct _FTFont;
struct XUIMessageInput;
struct XUIMessageTimer;
struct XUIMessageTransition;

// A delayed HUD message: 1 show state {control, value}, 2 enable state
// {control, value}, 3 arrow refresh {value}, 4 read the story.
struct HUDMsg {
    FXDataStream<16> data;
    int type = 0;
};

class ZuziDorHUD_Mini : public XMessageDaemon<HUDMsg>, public sigc::trackable,
                        public XuiObjectImplBase<ZuziDorHUD_Mini> {
public:
    static constexpr const char* kClassName = "ZuziDorHUD_Mini";
    static constexpr const char* kBaseClassName = "XuiScene";
    static constexpr uint32_t kTimerId = 0;
    static constexpr int kTimerMs = 200;
    // Seconds a "show later" waits.
    static constexpr float kShowDelay = 1.5f;
    static constexpr unsigned kPoolSize = 32;

    ZuziDorHUD_Mini();

    static XUIRESULT CreateInstance(_XUIOBJ* hObj, void** instance);

    // The page-hint scene behind the "Indicator" child, or null.
    IndicatorScene* GetIndicatorScene();
    // Refreshes the arrows: 1.5 s later when the page is settled, else hides them.
    XUIRESULT UpdateUI();
    // Refreshes the arrows once the page is settled (no transition, the
    // spread's timeline stopped, no popup page); 1 when it did.
    int UpdateUIEx();
    void UpdateArrowButtonEnableState(int enable);
    bool IsLeftArrowEnableAndShow() const;
    bool IsRightArrowEnableAndShow() const;
    void OnHudEnterActivity();

    XUIRESULT OnCreate();
    XUIRESULT OnDestroy();
    XUIRESULT OnWantFocus(int32_t* want, int32_t& handled);
    XUIRESULT OnNotifyPress(_XUIOBJ* control, int32_t& handled);
    XUIRESULT OnNotifyPressRelease(_XUIOBJ* control, int32_t& handled);
    XUIRESULT OnSetShowState(int32_t show, int32_t& handled);
    XUIRESULT OnInit(XUIMessageInit* init, int32_t& handled);
    XUIRESULT OnTransitionStart(XUIMessageTransition* transition, int32_t& handled);
    XUIRESULT OnTransitionEnd(XUIMessageTransition* transition, int32_t& handled);
    XUIRESULT OnKeyDown(XUIMessageInput* input, int32_t& handled);
    XUIRESULT OnTimer(XUIMessageTimer* timer, int32_t& handled);
    XUIRESULT OnNavigateEnd(_XUIOBJ* scene, int32_t& handled);
    // The stage messages on mode, level, page, spread and spread animation.
    XUIRESULT OnOtherMessage(XUIMessage* message);

    void OnTomoraReadModeChanged();
    void OnTomoraReadLevelChanged();
    void OnTomoraPageChanged();
    void OnTomoraSpreadChanged();

    // The sequencer's stop event: ids 1 to 11 belong to the HUD's actions.
    long OnSeqStop(unsigned int id);
    bool MessageHandle(const HUDMsg& message);

    _XUIOBJ* m_hLeftArrow = nullptr;
    _XUIOBJ* m_hRightArrow = nullptr;
    _XUIOBJ* m_hUpArrow = nullptr;
    _XUIOBJ* m_hRepeat = nullptr;
    _XUIOBJ* m_hActivate = nullptr;
    _XUIOBJ* m_hReadStory = nullptr;
    _XUIOBJ* m_hIndicator = nullptr;

private:
    // Posts {control, 1} 1.5 s late; shows it at once when the pool is full.
    void ShowLater(_XUIOBJ* control);
    // Drops the delayed messages still pending.
    void DropPending();
    void ReleaseBookHUDFonts();
    // The timer's step in seconds since its previous tick.
    float Elapsed();

    // The page is at rest: the book scene is not in a transition and the
    // spread's timeline has stopped.
    static bool PageIdle();

    // The book HUD's fonts, made with this HUD and held while it lives.
    std::vector<_FTFont*> m_BookHUDFonts;
    float m_fLastTime = -1.0f;
    // The arrows were hidden while the page was busy and no refresh is
    // scheduled yet: the timer brings them back once the page is idle.
    bool m_bRefreshOwed = false;
    // A press is heard once: "Again" clicks as it is pressed, not again as
    // its release reads the page again.
    HUDPressSound m_PressSound;
};

// The interface every mini-game implements for the stage's mini-game scene:
// its life cycle (enter, update, render, exit), the UI messages the scene
// forwards, the state codes of the mini-game HUD, and its parameter map.
#pragma once
#include <cstdint>
#include <map>
#include <string>

struct _XUIOBJ;
struct XUIMessageInput;
struct XUIMessageMouse;
struct XUIMessageDragDrop;
struct XUIMessagePress;
struct XUIMessageTransition;
struct ISSoundStateChanged;
struct ISTimelineStateChanged;
class FSMMachine;
class GE2DGameBaseWorld;

// The data of XM_IS_STAGE_PAGE_CHANGED: the index of the page now shown.
typedef int32_t ISStagePageChanged;

// The data of XM_IS_MINI_GAME_STATE: one state code.
struct ISMessageMiniGameState {
    int32_t state;
};

struct KeyEventArgs {
    explicit KeyEventArgs(XUIMessageInput* input);
    XUIMessageInput* input;
    // The first word of the key data; 0 without data.
    uint32_t keyCode;
};

struct MouseEventArgs {
    explicit MouseEventArgs(XUIMessageMouse* mouse);
    XUIMessageMouse* mouse;
    // The pointer position as the UI keeps it, in screen pixels; 0 without data.
    float x;
    float y;
};

class IMiniGameBase {
public:
    typedef std::map<std::string, std::string> ParamMap;

    explicit IMiniGameBase(const ParamMap& params);
    virtual ~IMiniGameBase();

    virtual int enter() = 0;
    virtual int exit() = 0;
    virtual int render() = 0;
    virtual int update(float seconds) = 0;
    virtual bool isMiniGameOver() = 0;

    virtual int pause();
    virtual int resume();
    virtual bool isPaused();
    virtual int halt();
    virtual int keyDown(KeyEventArgs& args);
    // Without a state machine 0x80004005; in the tutorial (state 2) of a game
    // played before, a touch skips to the count-down (3).
    virtual int mouseDown(MouseEventArgs& args);
    virtual int mouseMove(MouseEventArgs& args);
    virtual int mouseUp(MouseEventArgs& args);
    // The handlers return a UI result code; a game sets handled to 1 to
    // consume the message.
    virtual int onDragDrop(XUIMessageDragDrop* drop, int& handled);
    virtual int onNotifyPress(_XUIOBJ* source, int& handled);
    virtual int onNotifyPressRelease(_XUIOBJ* source, int& handled);
    virtual int onPress(XUIMessagePress* press, int& handled);
    virtual int onStagePageChanged(ISStagePageChanged* page, int& handled);
    virtual int onSoundStateChanged(ISSoundStateChanged* sound, int& handled);
    virtual int onTransitionStart(XUIMessageTransition* transition, int& handled);
    virtual int onTransitionEnd(XUIMessageTransition* transition, int& handled);
    virtual int onTimelineStart(_XUIOBJ* timelineOwner, int& handled);
    virtual int onTimelineEnd(_XUIOBJ* timelineOwner, int& handled);
    virtual int onNotifyTimelineStateChanged(ISTimelineStateChanged* changed, int& handled);
    // Switches the state machine; false without one.
    virtual bool swichState(int state);
    virtual FSMMachine* getStateMachine();
    virtual bool interruptTutorial();
    virtual GE2DGameBaseWorld* getWorld();

    // The value, or an empty string and a trace when the key is missing.
    std::string getParam(const std::string& key) const;
    // Copies the value into out; a missing key leaves out alone, traces and
    // gives false.
    static bool getParam(const ParamMap& params, const std::string& key, std::string& out);
    // Whether the key exists, without a trace; copies the value when out is
    // given.
    bool hasParam(const std::string& key, std::string* out = nullptr) const;
    static bool hasParam(const ParamMap& params, const std::string& key, std::string* out = nullptr);

protected:
    ParamMap mParams;
    // Installed and owned by the game, when it has one.
    FSMMachine* mStateMachine = nullptr;

private:
    IMiniGameBase(const IMiniGameBase&) = delete;
    IMiniGameBase& operator=(const IMiniGameBase&) = delete;
};

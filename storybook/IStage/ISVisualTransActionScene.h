// "ISVisualTransActionScene": the root scene of the transition layer. It
// keeps a first-in first-out queue of transition actions, each shown with a
// full-screen visual and one of its animations.
#pragma once
#include "xui/Core/XuiObjectImplBase.h"

#include <deque>
#include <string>

namespace IStage {

class VisualTransAction;

class ISVisualTransActionScene : public XuiObjectImplBase<ISVisualTransActionScene> {
public:
    static constexpr const char* kClassName = "ISVisualTransActionScene";
    static constexpr const char* kBaseClassName = "XuiScene";

    struct ActionParams {
        VisualTransAction* action = nullptr;
        std::string visual;
        std::string animation;
        std::string prefix;
        bool visualDone = false;
        bool started = false;
    };

    ~ISVisualTransActionScene();

    // Creates the action of that class and queues it with its visual and
    // animation; the action, on which properties may be set by name, or
    // null (nothing queued) for a class that is no transition action.
    VisualTransAction* PostAction(const char* className, const char* visual, const char* animation,
                                  const char* prefix);
    // No action is queued or running.
    bool IsIdle() const { return m_Actions.empty(); }
    // The element whose animations the actions play; null before init.
    _XUIOBJ* GetAnimationPlayer() const { return m_hVisual; }
    const std::deque<ActionParams>& Actions() const { return m_Actions; }

    // The action of that reflected class, or null.
    static VisualTransAction* CreateAction(const char* className);
    static int DestroyAction(VisualTransAction*& action);

    // Shows the visual (looked up under prefix, "skin2" when empty) on the
    // visual element and plays the animation with an end notification;
    // non-zero when it plays.
    int PlayVisual(const char* visual, const char* animation, const char* prefix);

    XUIRESULT OnCreate();
    XUIRESULT OnDestroy();
    XUIRESULT OnInit(XUIMessageInit* init, int32_t& handled);
    XUIRESULT OnTimer(XUIMessageTimer* timer, int32_t& handled);
    XUIRESULT OnNotifyTimelineStateChanged(_XUIOBJ* source, ISTimelineStateChanged* record, int32_t& handled);

private:
    // One step of the queue's head.
    void Step();
    void DestroyAll();

    std::deque<ActionParams> m_Actions;
    _XUIOBJ* m_hVisual = nullptr;
    bool m_bTimerArmed = false;
};

} // namespace IStage

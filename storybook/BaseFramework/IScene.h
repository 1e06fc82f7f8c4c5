// A scene of a game state's scene stack. Scenes are entered with a small
// parameter stream and pass through transition-in, active, suspended and
// transition-out before they leave the stack.
#pragma once

class RDataStreamShell;
struct InputMessage;

class IScene {
public:
    virtual ~IScene() {}

    virtual void EnterScene(RDataStreamShell&) {}
    virtual void SuspendScene() {}
    virtual void ResumeScene() {}
    virtual void ExitScene() {}
    virtual void CleanScene() {}
    // True when the message was handled.
    virtual bool InputMsgHandler(const InputMessage&) { return false; }
    // False makes the scene start leaving.
    virtual bool OnUpdate(float) { return true; }
    // True when something was drawn.
    virtual bool OnRender() { return true; }
    // True when the transition has finished.
    virtual bool OnProcessTransitionIn(float) { return true; }
    virtual bool OnProcessTransitionOut(float) { return true; }
    virtual bool OnRenderTransitionIn() { return true; }
    virtual bool OnRenderTransitionOut() { return true; }
};

// The launcher's one game state: checks the screen and the system version,
// installs a missing microphone widget and replaces the launcher with the
// title; when a check fails it shows an error picture with a voice until a
// button or a touch leaves.
#pragma once
#include "Selk/BlitBuffer.h"
#include "Selk/DebugMPI.h"
#include "Selk/DisplayMPI.h"
#include "Selk/EventQueues.h"
#include "Selk/GameStateHandler.h"

#include <glibmm/ustring.h>

class ZotLMainState : public Quorvel::Selk::CGameStateBase {
public:
    ZotLMainState();
    ~ZotLMainState() override;

    void Suspend() override;
    void Resume() override;
    void Enter(void* param) override;
    void Update(Quorvel::Selk::CGameStateHandler* handler) override;
    void Exit() override;

    void launchTitle();
    // The screen of a system too old for the title.
    void kxtaError();
    void playAudio(Glib::ustring name);
    void initGraphics();
    void drawScreen();
    // True when a button asked to leave.
    bool DoKeyEventLoop();
    // True when a touch asked to leave.
    bool DoTouchEventLoop();
    void exitApp();

private:
    void installMicrophoneWidget();
    void showPicture(const Glib::ustring& path);
    void registerDisplay();
    void registerQueues();
    void unregisterQueues();

    Quorvel::Selk::CDebugMPI mDebug;
    Quorvel::Selk::CTouchEventQueue mTouchQueue;
    Quorvel::Selk::CButtonEventQueue mButtonQueue;
    Quorvel::Selk::CDisplayMPI mDisplay;
    Quorvel::Selk::CBlitBuffer mScreenBuffer;
    Quorvel::Selk::tDisplayHandle mDisplayHandle = nullptr;
    Quorvel::Selk::CBlitBuffer mPictureBuffer;
    Glib::ustring mMinimumSystemVersion;
    bool mLaunched = false;
    // The launcher pops itself once: a second pop would take the
    // application below it off the stack.
    bool mLeaving = false;
};

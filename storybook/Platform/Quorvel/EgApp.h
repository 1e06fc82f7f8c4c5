// The application object that the platform's application manager drives: one
// per loaded module, reachable from anywhere through GetTheApp().
#pragma once
#include "Selk/AppInterface.h"

class EgApp : public Quorvel::Selk::CAppInterface {
public:
    EgApp();
    ~EgApp() override;

    void Enter() override;
    void Update() override;
    void Exit() override;

    // Asks the application manager to start the application at path on top
    // of this one; the result is not reported.
    void pushApp(const char* path);
};

// The application object the module created; null when there is none.
EgApp* GetTheApp();

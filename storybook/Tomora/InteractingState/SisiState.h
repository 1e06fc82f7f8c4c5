// Interacting sub-state 2: the pressed word is sounded out with its letters
// highlighted; when the sound stops the machine returns to General.
#pragma once
#include "Tomora/GlobalSisi.h"
#include "Tomora/tSpreadState.h"

namespace Tomora {

class SisiState : public tInteractingSubState<EISS_Sisi> {
public:
    ~SisiState() override;

    // Sounds the word handed as the enter value.
    void onEnter() override;
    // Stops the word's sound; a stop while it plays reports the end at once.
    void onExit() override;
    void onUpdate(const int& ms) override;
    bool onInit() override;
    void onDestroy() override;

    // The end notification of the word's sound: the machine of the current
    // Sisi sub-state makes General pending, replacing any other request.
    static void onSisiEnd();

    GlobalSisi mSisi;
};

} // namespace Tomora

// The player's controller: an action script while one runs, otherwise the
// device's buttons, and only for the entity that is its world's player.
#pragma once
#include "GE2D/Controller/ScriptController.h"

class XBaseGameWorld;
class XEntity;

class PlayerController : public ScriptController {
public:
    explicit PlayerController(XEntity* owner);
    ~PlayerController() override = default;
    bool update(float dt) override;

    XEntity* mOwner;

protected:
    // The action script's step; true when a command runs, whose
    // wait-for-interaction the action button turns into an interaction.
    bool updateScriptCommand(float dt);
    // The owner's world when the owner is its player, else null.
    XBaseGameWorld* playerWorld() const;
};

// Button bits of the device's button word.
enum : uint32_t {
    kPadUp = 0x1,
    kPadDown = 0x2,
    kPadRight = 0x4,
    kPadLeft = 0x8,
    kPadAction = 0x10,
};

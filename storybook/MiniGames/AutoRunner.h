// What the auto-running players of the world games share: their table of
// allowed state changes, the speed of their running animation, the air step
// and the landing of their physics states, the time-out of the items around
// them when they turn invincible, the call of the game script's item
// handler, and (with the climber) their key-frame sounds and posted jumps.
#pragma once
#include <initializer_list>

#include "GE2D/Controller/PlayerController.h"
#include "GE2D/GameObjects/XCharacter.h"
#include "GEBase/FSMMachine.h"

namespace anim2d {
struct AnimationTrack;
}

struct TerrainInfo;
namespace crim {
struct _CMScript;
}

namespace AutoRunner {

typedef tMath::tVector<float, 2> Vec2;

// Collision-box alignment bits of the model.
enum : uint32_t { kKeepLeft = 0x1, kKeepRight = 0x4, kKeepBottom = 0x8, kAlignAfterStumble = 0x10 };

const unsigned kStateCount = 34;

// Allowed state changes by from-state; 0 may go anywhere. A state of 34 or
// more is refused rather than read past the table.
class TransitionTable {
public:
    struct Row {
        unsigned from;
        std::initializer_list<unsigned> to;
    };
    explicit TransitionTable(std::initializer_list<Row> rows);
    bool allowed(unsigned from, unsigned to) const;

private:
    unsigned char mAllowed[kStateCount][kStateCount] = {};
};

// The entity state, 0 without a state machine.
unsigned entityState(const XEntity& entity);
// The controller's move code, 0 without a controller.
int32_t moveCode(const XEntity& entity);

float clampSpeed(float v, float max);

// In the run state (2) the running speed's place in the range, times scale;
// elsewhere the scale. A range whose ends are equal gives the scale instead
// of dividing by zero.
float animSpeedRatio(unsigned state, float vx, const Vec2& range, float scale);

// One step in the air: gravity, speeding up to the right up to maxSpeed, and
// the move stopped sideways at a wall.
void airStep(XCharacter& c, float gravity, float acceleration, float maxSpeed, float dt);
// The air state's choice: 1 on ground with vy >= 0, else 0.
int airTransition(XCharacter& c);
// The ground state's choice: 1 while on ground with vy >= 0, else 0.
int groundTransition(XCharacter& c);
// On landing: at least 50 px/s forward, at most maxSpeed, no vertical speed.
// The jungle runner's floor wins over a top speed under 50 px/s...
void landingSpeed(XCharacter& c, float maxSpeed);
// ...the racer's top speed wins over the floor.
void landingSpeedUnderTop(XCharacter& c, float maxSpeed);
// The running speed of one ground step: move codes accelerate in the run
// state, a stumble (23) holds collideSpeed.
void groundSpeed(XCharacter& c, float acceleration, float maxSpeed, float collideSpeed, float dt);
// Keeps the left or right box edge on a slope of that direction.
void alignToSlope(XCharacter& c, const Vec2& direction);

// Delivers XGM_TimeUp from the entity to every item of its cell.
void timeUpItemsAround(XEntity& entity);
// Calls the game script's global function with the item message's two ints
// and its position as a vector, in the script's thread, or in the main state
// once the script has ended; a missing function gets the script service's
// report.
void callItemHandler(crim::_CMScript* script, const char* function, const XGameMsg& msg);

// A key-frame sound of a player's animation: a track of another animation
// than the last one sounded stops the current sound and plays its own; the
// same animation plays again only once its sound has finished. The caller
// keeps lastAnimation, one for all players of its class, so that one such
// player sounds at a time.
void playKeyFrameSound(unsigned& lastAnimation, int& currentSound, const anim2d::AnimationTrack& track);
// Posts the "Jump" command group of an XGM_Jump message (int32 x, y, n) to
// the player, for its action script to translate.
void postJumpCommand(XEntity& player, const XGameMsg& msg);

// The controller of an auto-running player: a running action script comes
// first; otherwise only the world's player is steered, and only while the
// player may play.
class RunnerController : public PlayerController {
public:
    explicit RunnerController(XEntity* owner) : PlayerController(owner) {}
    bool update(float dt) override;

protected:
    // Sets the move and action codes of one step.
    virtual void steer() = 0;
};

// Gives the player its physics machine (the air state first and by
// default), and, when it has none, a controller of that class with a
// command container of its own; the player faces right.
template <class TAir, class TGround, class TController, class TPlayer>
void installMovement(TPlayer& player)
{
    delete player.mPhysicsMachine;
    player.mPhysicsMachine = new FSMMachine(0);
    FSMState* air = new TAir(&player);
    player.mPhysicsMachine->addState(air);
    player.mPhysicsMachine->addState(new TGround(&player));
    player.mPhysicsMachine->setDefaultState(air);
    if (!player.getController()) {
        TController* controller = new TController(&player);
        player.setController(controller);
        player.setCommandContainer(new ScriptCtrDataContainer());
        controller->mScriptManager.setTranslator(&player);
        controller->mScriptManager.setSCDataContainer(player.mCommandContainer);
    }
    player.Direction = eDIR_Right;
    player.ModelDirection = eDIR_Right;
    player.getModel().changeDirection(eDIR_Right);
}

}  // namespace AutoRunner

/*
 * Binds its creator to the factory before main runs and answers both ScriptGame hooks with
 * constants.
 */
#include "MiniGames/WhackAMole/WhackAMole.h"

#include "MiniGames/MiniGameFactory.h"

namespace sbs {

namespace {

IMiniGameBase* Create(const IMiniGameBase::ParamMap& params, void* outer) { return new WhackAMole(params, outer); }

// Initialising this constant is what makes the binding; its value is always true and says nothing
// about the outcome.
[[maybe_unused]] const bool kBound =
    (MiniGameFactory::bindCreator(MiniGameFactory::Creator_WhackAMole, &Create), true);

}  // namespace

WhackAMole::WhackAMole(const ParamMap& params, void* outer) : ScriptGame(params, outer) {}

bool WhackAMole::resumesWhenOver() const { return true; }

bool WhackAMole::onExitPress() { return false; }

}  // namespace sbs

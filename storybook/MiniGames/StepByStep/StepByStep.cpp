/*
 * Binds a creator for this game to the factory during static initialisation and fills in the two
 * ScriptGame hooks.
 */
#include "MiniGames/StepByStep/StepByStep.h"

#include "IStage/ISSndSequencer.h"
#include "MiniGames/MiniGameFactory.h"

namespace sbs {

namespace {

IMiniGameBase* Create(const IMiniGameBase::ParamMap& params, void* outer) { return new StepByStep(params, outer); }

// The comma expression runs bindCreator for its side effect; the constant only gives it a place to
// run.
[[maybe_unused]] const bool kBound =
    (MiniGameFactory::bindCreator(MiniGameFactory::Creator_StepByStep2, &Create), true);

}  // namespace

StepByStep::StepByStep(const ParamMap& params, void* outer) : ScriptGame(params, outer) {}

bool StepByStep::resumesWhenOver() const { return false; }

bool StepByStep::onExitPress()
{
    ISSnd_PlaySequenceUI("UI_HUD_Icon_RedX_RedX", 0, 0);
    return true;
}

}  // namespace sbs

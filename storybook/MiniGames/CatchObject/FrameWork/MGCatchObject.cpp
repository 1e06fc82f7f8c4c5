/*
 * Registers, during static initialisation, a creator that builds a new MGCatchObject from the
 * parameters it is given.
 */
#include "MiniGames/CatchObject/FrameWork/MGCatchObject.h"

#include "MiniGames/MiniGameFactory.h"

namespace {

IMiniGameBase* CreateCatchObject(const IMiniGameBase::ParamMap& params, void*) { return new MGCatchObject(params); }

const bool sBound = (MiniGameFactory::bindCreator(MiniGameFactory::Creator_CatchObject, &CreateCatchObject), true);

}  // namespace

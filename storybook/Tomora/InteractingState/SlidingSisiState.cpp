#include "Tomora/InteractingState/SlidingSisiState.h"

namespace Tomora {

void SlidingSisiState::onEnter() {}

void SlidingSisiState::onExit() {}

void SlidingSisiState::onUpdate(const int&) {}

bool SlidingSisiState::onInit() { return true; }

void SlidingSisiState::onDestroy() {}

void SlidingSisiState::Notify(const GESound::GESoundFXInstance*, GESound::eSFXCallbackMsgType,
                              GESound::GESoundFXNotifyInfo*)
{
}

void SlidingSisiState::switchToInternal(InternalSlidingState state) { mInternal = state; }

void SlidingSisiState::playSound(const char*, int, GESound::GESoundFXListener*) {}

} // namespace Tomora

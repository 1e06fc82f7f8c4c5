#include "Tomora/InteractingState/SisiState.h"

namespace Tomora {

namespace {

// The Sisi sub-state entered last; its machine receives the end notification.
SisiState* gCurrentSisi = nullptr;

} // namespace

void SisiState::onEnter() { gCurrentSisi = this; }

void SisiState::onExit() {}

void SisiState::onUpdate(const int&) {}

bool SisiState::onInit() { return true; }

void SisiState::onDestroy()
{
    if (gCurrentSisi == this)
        gCurrentSisi = nullptr;
}

void SisiState::onSisiEnd()
{
    if (gCurrentSisi && gCurrentSisi->getMachine())
        gCurrentSisi->getMachine()->switchTo(EISS_General);
}

} // namespace Tomora

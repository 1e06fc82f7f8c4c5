/*
 * Plays the handed word on entry and stops it on exit. The player's exit callback is a plain
 * function pointer without context, so gCurrentSisi leads onSisiEnd back to the right machine.
 */
#include "Tomora/InteractingState/SisiState.h"

namespace Tomora {

namespace {

// The Sisi sub-state entered last; its machine receives the end notification.
SisiState* gCurrentSisi = nullptr;

} // namespace

void SisiState::onEnter()
{
    gCurrentSisi = this;
    mSisi.setExitCallback(&SisiState::onSisiEnd);
    _XUIOBJ* word = nullptr;
    if (Machine* machine = getMachine())
        machine->getEnterParam().read(word);
    mSisi.play(word);
}

void SisiState::onExit() { mSisi.stop(); }

void SisiState::onUpdate(const int&) {}

bool SisiState::onInit() { return true; }

void SisiState::onDestroy()
{
    // Another Sisi state may have been entered since; its pointer must stay.
    if (gCurrentSisi == this)
        gCurrentSisi = nullptr;
}

SisiState::~SisiState()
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

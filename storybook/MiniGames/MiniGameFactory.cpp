/*
 * Turns a game name and its parameters into a new mini-game through a table of creator functions,
 * one per slot. bindCreator fills the table; createMiniGame picks a slot by name first and by the
 * "GameType" parameter second, then calls the creator found there. A creator has to be bound
 * before its game is requested, otherwise the request yields null.
 */
#include "MiniGames/MiniGameFactory.h"

#include <cstring>

#include "GEBase/trace.h"

namespace {

// Games of other titles: no game of this one is made for these names.
const char* const kReservedNames[] = {"Climb", "Puzzle", "Memory", "Maze", "Painting", "Jigsaw"};

struct NamedSlot {
    const char* name;
    MiniGameFactory::CreatorSlot slot;
};
const NamedSlot kNamedSlots[] = {
    {"StepByStep2", MiniGameFactory::Creator_StepByStep2},
    {"CatchObject", MiniGameFactory::Creator_CatchObject},
    {"WhackAMole", MiniGameFactory::Creator_WhackAMole},
};

// Indexed by slot for the trace text, so the order must follow the CreatorSlot enum.
const char* const kSlotNames[MiniGameFactory::Creator_Count] = {"StepByStep2", "CatchObject", "WhackAMole", "GE2D"};

// Bound from static initialisers of other files: a function-local table is
// there before the first of them runs.
MiniGameFactory::Creator* Creators()
{
    // The empty initialiser makes each slot null, which createMiniGame reads as unbound.
    static MiniGameFactory::Creator creators[MiniGameFactory::Creator_Count] = {};
    return creators;
}

}  // namespace

MiniGameFactory::Creator MiniGameFactory::bindCreator(CreatorSlot slot, Creator creator)
{
    if (slot < 0 || slot >= Creator_Count) {
        TRACE_ALWAYS("MiniGameFactory: no creator slot %d", static_cast<int>(slot));
        return nullptr;
    }
    Creator previous = Creators()[slot];
    Creators()[slot] = creator;
    return previous;
}

IMiniGameBase* MiniGameFactory::createMiniGame(const char* name, const IMiniGameBase::ParamMap& params, void* outer)
{
    const char* game = name ? name : "";
    std::string type;
    IMiniGameBase::hasParam(params, "GameType", &type);

    // Checked before the type, so "Maze" gets no game even when its "GameType" is "GE2D". This
    // refusal leaves no trace.
    for (const char* reserved : kReservedNames) {
        if (std::strcmp(game, reserved) == 0)
            return nullptr;
    }
    // Creator_Count stands for no match yet. A listed name wins over the type: "CatchObject" with
    // type "GE2D" still takes its own slot.
    CreatorSlot slot = Creator_Count;
    for (const NamedSlot& named : kNamedSlots) {
        if (std::strcmp(game, named.name) == 0)
            slot = named.slot;
    }
    if (slot == Creator_Count && type == "GE2D")
        slot = Creator_GE2D;
    if (slot == Creator_Count) {
        TRACE_ALWAYS("MiniGameFactory: no game \"%s\" of type \"%s\"", game, type.c_str());
        return nullptr;
    }
    Creator creator = Creators()[slot];
    if (!creator) {
        TRACE_ALWAYS("MiniGameFactory: the \"%s\" game is not in this module; \"%s\" gets no game", kSlotNames[slot],
                     game);
        return nullptr;
    }
    return creator(params, outer);
}

bool MiniGameFactory::destroyMiniGame(IMiniGameBase* game)
{
    delete game;
    return true;
}

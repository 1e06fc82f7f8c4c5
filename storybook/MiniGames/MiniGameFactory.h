// Makes the mini-game that a book names: the script games, the catch game, or
// the world-game host for any other "GE2D" game. Each game's own source file
// binds its creator when the module loads, so this file names no game class.
#pragma once
#include "GEBase/Singleton.h"
#include "MiniGames/IMiniGameBase.h"

class MiniGameFactory : public Singleton<MiniGameFactory, Tag_Singleton_Auto> {
public:
    // Makes a game from its parameters; outer is the requesting scene's
    // outer UI object.
    typedef IMiniGameBase* (*Creator)(const IMiniGameBase::ParamMap& params, void* outer);

    enum CreatorSlot {
        Creator_StepByStep2,
        Creator_CatchObject,
        Creator_WhackAMole,
        // Any other name of launch type "GE2D".
        Creator_GE2D,
        Creator_Count,
    };

    // Binds the slot's creator (null unbinds) and returns the one it had.
    static Creator bindCreator(CreatorSlot slot, Creator creator);

    // A new game, or null for a reserved or unknown name or an unbound
    // creator. The caller frees it only through destroyMiniGame.
    IMiniGameBase* createMiniGame(const char* name, const IMiniGameBase::ParamMap& params, void* outer);
    // Deletes the game; null is ignored. Always true.
    bool destroyMiniGame(IMiniGameBase* game);
};

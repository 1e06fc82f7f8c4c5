// Mini-games from the book: the stage reads a game's description from the
// book configuration ("Book.<book>.MiniGame<n>."), builds the parameter map
// the game receives, creates the game's scene and shows it on the mini-game
// layer behind the engine's loading page; on exit it empties that layer and
// sends the engine back to the book.
#pragma once
#include <map>
#include <string>

struct ISSceneInitData;

// The data of XM_IS_SET_MINI_GAME_PARAMS, valid while it is delivered.
struct ISMiniGameParams {
    std::string name;
    std::map<std::string, std::string> params;
};

// Starts game 0 to 2; 0x80004005 while a game runs, while the book layer is in
// transition, or when the launch fails. The second argument is not used.
int ISCore_EnterMiniGame(int game, int unused);
// Builds the game's parameters and loads it; 0x80004005 for an unknown type.
int ISCore_LaunchMiniGame(int game);
// Closes the spread, creates the game's scene (from scene, which must name a
// file, or an "ISMiniGameScene"), hands it the parameters and shows it behind
// the loading page on the mini-game layer. When that fails the spread is
// shown again.
int ISCore_LoadMiniGame(const char* name, const std::map<std::string, std::string>* params, ISSceneInitData* scene);
// Empties the mini-game layer and lets the engine return to the book;
// 0x80004005 outside the mini-game page state.
int ISCore_ExitMiniGame();

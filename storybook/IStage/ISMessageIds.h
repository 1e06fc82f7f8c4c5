// The ids of the stage's own UI messages, from XM_STAGE_FIRST on. Every stage
// message id is named here, once, so that senders and receivers agree.
#pragma once
#include <cstdint>

enum : uint32_t {
    // Asks a camera for its view and projection matrices and its rectangle
    // (144 bytes); the sender zeroes the record.
    XM_IS_GET_CAMERA_MATRICES = 0x8000065,
    // Plays a scene's timeline at a named frame; data: the frame's name.
    XM_IS_SCENE_GOTO = 0x8000067,
    // The reading level changed; data: the old and the new level.
    XM_IS_STAGE_LEVEL_CHANGED = 0x800006B,
    // A sound-cue sequence changed state; data: ISSequencerStateChanged.
    XM_IS_SEQUENCER_STATE_CHANGED = 0x800006C,
    // A stage sound changed state; data: ISSoundStateChanged.
    XM_IS_SOUND_STATE_CHANGED = 0x800006D,
    // The read mode changed; data: the new mode.
    XM_IS_STAGE_READ_MODE_CHANGED = 0x800006E,
    // The page changed; data: the new page index.
    XM_IS_STAGE_PAGE_CHANGED = 0x800006F,
    // A sound-cue sequence reached a node event; data: ISSequencerEvent.
    XM_IS_SEQUENCER_EVENT = 0x8000070,
    // Highlights or clears one word (or every word) of a story text.
    XM_IS_HIGHLIGHT_WORD = 0x8000071,
    // The spread changed.
    XM_IS_SPREAD_CHANGED = 0x8000072,
    // Hands a mini-game scene its game's name and parameter map.
    XM_IS_SET_MINI_GAME_PARAMS = 0x8000075,
    // A story text started, finished or stopped its highlighting.
    XM_IS_MEDIA_TEXT_STATE_CHANGED = 0x8000076,
    // The spread's animation changed state.
    XM_IS_SPREAD_ANIM_STATE_CHANGED = 0x8000077,
    // A mini-game state request from its HUD; data: one int state code.
    XM_IS_MINI_GAME_STATE = 0x8000078,
    // Asks the page scene for its collision data; data: ISMGetCollisionData.
    XM_IS_GET_COLLISION_DATA = 0x8000079,
};

// The answer to XM_IS_GET_CAMERA_MATRICES: the camera's view and projection
// matrices (16 floats each, as the renderer takes them) and its rectangle.
struct ISCameraMatrices {
    float view[16];
    float projection[16];
    float rect[4];
};

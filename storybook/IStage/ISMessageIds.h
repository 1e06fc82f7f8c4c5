// The ids of the stage's own UI messages, from XM_STAGE_FIRST on. Every stage
// message id is named here, once, so that senders and receivers agree.
#pragma once
#include <cstdint>

enum : uint32_t {
    // A sound-cue sequence changed state; data: ISSequencerStateChanged.
    XM_IS_SEQUENCER_STATE_CHANGED = 0x800006C,
    // A sound-cue sequence reached a node event; data: ISSequencerEvent.
    XM_IS_SEQUENCER_EVENT = 0x8000070,
};

/*
 * Registers the node type by name; it adds no behaviour to SequenceEvent.
 */
#include "Sequence/Event/SeqEvent_PageLoadedAndVisible.h"

RFLX_AUTO_REGISTER(SeqEvent_PageLoadedAndVisible, SeqEvent_PageLoadedAndVisible, SequenceEvent,
                   "SeqEvent_PageLoadedAndVisible", "SequenceEvent")

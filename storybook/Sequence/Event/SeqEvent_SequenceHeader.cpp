/*
 * Registers the node type under its name, with behaviour inherited from SequenceEvent.
 */
#include "Sequence/Event/SeqEvent_SequenceHeader.h"

RFLX_AUTO_REGISTER(SeqEvent_SequenceHeader, SeqEvent_SequenceHeader, SequenceEvent, "SeqEvent_SequenceHeader",
                   "SequenceEvent")

/*
 * Registers the abstract variable node with reflection, under SequenceObject.
 */
#include "Sequence/SequenceVariable.h"

RFLX_AUTO_REGISTER(SequenceVariable, SequenceVariable, SequenceObject, "SequenceVariable", "SequenceObject")

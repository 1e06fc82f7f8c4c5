#include "Sequence/Event/SeqEventPageState.h"

#include "Sequence/SeqTrace.h"

void SeqEvent_TraceRegisterFailed(const char* className)
{
    SEQ_TRACE("%s::RegisterEvent failed!\n", className);
}

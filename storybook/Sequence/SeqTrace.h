// The report of page graphs and their nodes: graph files and node properties
// are authored by hand, so their problems are printed whatever the trace
// category. Node reports begin with the node's class name.
#pragma once
#include "GEBase/trace.h"

#define SEQ_TRACE(...)                                                          \
    do {                                                                        \
        TraceCategoryGuard traceGuard_(kTraceCategoryAll);                      \
        trace(nullptr, 0, false, false, false, __VA_ARGS__);                    \
    } while (0)

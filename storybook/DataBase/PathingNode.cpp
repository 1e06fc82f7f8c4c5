/*
 * Describes the flowchart node classes to the reflection system, so that they can be created by
 * class name and a page node's six text fields reached by name. The node id, the spread and page
 * indexes and the link stubs stay out of the table.
 */
#include "DataBase/PathingNode.h"

const rflx::PropDef* PathingNode::_getPropDefs(unsigned* count)
{
    static rflx::PropDef defs[6];
    // Filled on the first call; later calls return the same table.
    static const bool built = [] {
        defs[0] = RFLX_PROP(PathingNode, SpreadName, 0, "SpreadName", nullptr);
        defs[1] = RFLX_PROP(PathingNode, PageName, 1, "PageName", nullptr);
        defs[2] = RFLX_PROP(PathingNode, Thumbnail, 2, "Thumbnail", nullptr);
        defs[3] = RFLX_PROP(PathingNode, Text, 3, "Text", nullptr);
        defs[4] = RFLX_PROP(PathingNode, IntroSequence, 4, "IntroSequence", nullptr);
        defs[5] = RFLX_PROP(PathingNode, TipSequence, 5, "TipSequence", nullptr);
        return true;
    }();
    (void)built;
    if (count)
        *count = 6;
    return defs;
}

RFLX_AUTO_REGISTER(PathingBaseNode, PathingBaseNode, rflx::RflxObject, "PathingBaseNode", "RflxObject")
RFLX_AUTO_REGISTER(PathingNodeStart, PathingNodeStart, PathingBaseNode, "PathingNodeStart", "PathingBaseNode")
RFLX_AUTO_REGISTER(PathingNode, PathingNode, PathingBaseNode, "PathingNode", "PathingBaseNode")

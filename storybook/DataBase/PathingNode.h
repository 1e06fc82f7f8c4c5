// The nodes of a reading-path flowchart, created by class name from the
// flowchart file: the start marker and the page nodes with their links.
#pragma once
#include "GEBase/RflxBind.h"

#include <string>
#include <vector>

#define _PATHING_INVALID_NODE_ID (-1)

// Base of every flowchart node; an element of any other class is rejected.
class PathingBaseNode : public rflx::RttiBind<PathingBaseNode, rflx::RflxObject> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(PathingBaseNode)
};

// Entry marker: the first link of its out-stub names the first page node.
class PathingNodeStart : public rflx::RttiBind<PathingNodeStart, PathingBaseNode> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(PathingNodeStart)
};

// One page of the reading path.
class PathingNode : public rflx::RttiBind<PathingNode, PathingBaseNode> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(PathingNode)
    static const rflx::PropDef* _getPropDefs(unsigned* count);

    // A stub's name and the nodes it links to, in file order; the stub does
    // not own them.
    struct _nodeStub {
        std::string name;
        std::vector<PathingNode*> links;
    };

    _nodeStub mInStub;
    _nodeStub mOutStub;
    std::string SpreadName;
    std::string PageName;
    std::string Thumbnail;
    std::string Text;
    std::string IntroSequence;
    std::string TipSequence;
    int mNodeId = _PATHING_INVALID_NODE_ID;
    int mSpreadIndex = -1;
    int mPageIndex = -1;
};

// A book's reading path: the flowchart of page nodes from a start node through
// the pages in reading order, with branches where a page leads to several next
// pages. The book engine binds its nodes to the book's pages and asks for the
// first, next and previous pages and the reading steps.
#pragma once
#include <map>
#include <string>
#include <vector>

class PathingNode;

namespace Tomora {
class SpreadResource;
}

class BranchPath {
public:
    // What callers learn of a node.
    struct _NodeInfo {
        std::string spreadName;
        int spreadIndex = -1;
        std::string pageName;
        int pageIndex = -1;
        std::string thumbnail;
        std::string text;
        std::string introSequence;
        std::string tipSequence;
    };

    BranchPath();
    ~BranchPath();
    BranchPath(const BranchPath&) = delete;
    BranchPath& operator=(const BranchPath&) = delete;

    // Loads the flowchart file, keeping the page nodes reachable from the
    // start; true when the file was read and has a "FlowChart" root.
    bool init(const std::string& path);
    // Gives every node the next process-wide id and binds it to the first
    // spread and page of the same names.
    void BridgeTo(std::vector<Tomora::SpreadResource*>& spreads);
    // Puts the book base path before every thumbnail, with '/' separators.
    void bakeImagePath();

    // The queries leave info unchanged when they answer false.
    bool getFirstNodeInfo(_NodeInfo& info) const;
    bool getNodeInfo(int id, _NodeInfo& info) const;
    bool getOldNodeInfo(_NodeInfo& info) const;
    // True for a known id; info becomes the node's first in-link, if any.
    bool getPreNodeInfo(int id, _NodeInfo& info) const;
    // Appends one record per out-link, in link order.
    bool getNextNodeInfo(int id, std::vector<_NodeInfo>& out) const;
    bool isNextNodeBranching(int id) const;
    void markCurrentStepNode(int id);

    // Destroys every node; the path is empty afterwards.
    void destroy();

    // The next node id of the process, starting at 0; never reset, so ids
    // stay unique across books.
    static int generateNodeId();

private:
    PathingNode* findNode(int id) const;

    std::vector<PathingNode*> mNodes;
    PathingNode* mFirstNode;
    std::map<int, PathingNode*> mIdMap;
    PathingNode* mPreviousStepNode;
    PathingNode* mCurrentStepNode;
};

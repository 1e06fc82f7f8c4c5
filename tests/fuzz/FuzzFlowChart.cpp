// Fuzz target: any bytes as a reading-path flowchart, loaded through the
// path's own loader, bound to a small book and asked every query.
#include "DataBase/BranchPath.h"
#include "FuzzFiles.h"
#include "GEBase/Rflx.h"
#include "GEBase/trace.h"
#include "Tomora/PageResource.h"
#include "Tomora/SpreadResource.h"

#include <string>
#include <vector>

namespace {

// The static's initialiser runs on the first call only, so tracing is off and rflx is set up
// before anything is loaded; later inputs overwrite the same file.
const std::string& chartFile()
{
    static const std::string path = [] {
        setTraceLevel(0);
        rflx::initialize();
        return fuzzFolder("fuzzflowchart") + "/FlowChart.xml";
    }();
    return path;
}

// Two spreads of the names the seeds use, one page a mini-game.
std::vector<Tomora::SpreadResource*> makeBook()
{
    std::vector<Tomora::SpreadResource*> spreads;
    // "Page1" stands twice in the first spread, at indexes 0 and 2, so a page name alone does not
    // pick out one page.
    const char* const pages[2][3] = {{"Page1", "Page2", "Page1"}, {"Game", "Page3", "Secret"}};
    for (int s = 0; s < 2; ++s) {
        auto* spread = new Tomora::SpreadResource();
        spread->spreadName = "Spread" + std::to_string(s + 1);
        spread->spreadIndex = s;
        for (int p = 0; p < 3; ++p) {
            auto* page = new Tomora::PageResource();
            page->pageName = pages[s][p];
            page->pageIndex = p;
            spread->pageList.push_back(page);
        }
        spreads.push_back(spread);
    }
    // This is the page named "Game", the first of "Spread2".
    spreads[1]->pageList[0]->miniGameID = Tomora::MGID_ONE;
    return spreads;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = chartFile();
    writeBytes(path, data, size);
    std::vector<Tomora::SpreadResource*> spreads = makeBook();
    {
        // The inner scope destroys the path before the spreads it was bridged to are deleted
        // below.
        BranchPath branch;
        // Bridging and the queries follow whether or not the bytes made a usable chart.
        branch.init(path);
        // Ids drawn before and after bridging bound the loop: if the calls return 5 and 12, first
        // is 6 and ids 5 to 12 are queried, both ends included.
        int first = BranchPath::generateNodeId() + 1;
        branch.BridgeTo(spreads);
        int end = BranchPath::generateNodeId();
        BranchPath::_NodeInfo info;
        branch.getFirstNodeInfo(info);
        for (int id = first - 1; id <= end; ++id) {
            std::vector<BranchPath::_NodeInfo> next;
            branch.getNodeInfo(id, info);
            branch.getPreNodeInfo(id, info);
            branch.getNextNodeInfo(id, next);
            branch.isNextNodeBranching(id);
            branch.markCurrentStepNode(id);
            branch.getOldNodeInfo(info);
        }
    }
    for (Tomora::SpreadResource* spread : spreads)
        delete spread;
    return 0;
}

/*
 * Builds flow charts as XML text and books as lists of spreads, then checks how BranchPath links
 * the two. In most tests init reads the chart, BridgeTo numbers the nodes that can be reached from
 * the start node and binds them to pages, and the queries then go by these numbers. The numbers
 * come from a counter shared by all BranchPath objects, so the tests work with offsets from the
 * first one and not with fixed values. The ID in the chart and the number given by the bridge are
 * different things; the text "node <ID>" in a record shows which chart node it came from.
 */
#include "DataBase/BranchPath.h"

#include "DataBaseTestSupport.h"
#include "DataBase/PathingNode.h"
#include "GEBase/RflxMessage.h"
#include "Tomora/PageResource.h"
#include "Tomora/QzEngine.h"
#include "Tomora/SpreadResource.h"

#include <memory>
#include <vector>

namespace {

// The same name is used for the outer element and for the Name of the StubData inside it. Links
// keep the order of ids, which decides the order of traversal, and an empty list still writes the
// elements around it.
std::string links(const char* stubs, const std::vector<unsigned>& ids)
{
    std::string xml = std::string("<") + stubs + "><StubData Name=\"" + stubs + "\">";
    for (unsigned id : ids)
        xml += "<Link Node=\"" + std::to_string(id) + "\"/>";
    return xml + "</StubData></" + stubs + ">";
}

// A start node has out-links but no properties and no in-links.
std::string startNode(unsigned id, const std::vector<unsigned>& out)
{
    return "<Node Type=\"PathingNodeStart\" ID=\"" + std::to_string(id) + "\">" + links("OutStubs", out) + "</Node>";
}

// A page node whose Text is "node <id>", so that records tell which node they
// came from.
std::string pageNode(unsigned id, const std::string& spread, const std::string& page,
                     const std::vector<unsigned>& out, const std::vector<unsigned>& in = {})
{
    // The values go into the XML unescaped, so names passed here must not contain quotes,
    // ampersands or angle brackets. In-links are empty by default, and most charts state a link on
    // its outgoing side alone.
    return "<Node Type=\"PathingNode\" ID=\"" + std::to_string(id) + "\"><Properties>" +
           "<P Name=\"SpreadName\" Value=\"" + spread + "\"/><P Name=\"PageName\" Value=\"" + page + "\"/>" +
           "<P Name=\"Text\" Value=\"node " + std::to_string(id) + "\"/></Properties>" + links("InStubs", in) +
           links("OutStubs", out) + "</Node>";
}

std::string chart(const std::string& nodes) { return "<?xml version=\"1.0\"?><FlowChart>" + nodes + "</FlowChart>"; }

// The spreads and pages of a loaded book, as the book engine hands them over.
class Book {
public:
    // The book owns its spreads, so the pointers that addSpread returns and that BridgeTo receives
    // are valid only as long as the book lives.
    ~Book()
    {
        for (Tomora::SpreadResource* spread : spreads)
            delete spread;
    }
    // Names may repeat, both for spreads and for pages within one spread; the binding tests depend
    // on that. The returned pointer remains the property of the book.
    Tomora::SpreadResource* addSpread(const std::string& name, const std::vector<std::string>& pages)
    {
        auto* spread = new Tomora::SpreadResource();
        spread->spreadName = name;
        // Taken before the spread is appended, so the size is the position it is about to get. The
        // page index below works the same way.
        spread->spreadIndex = static_cast<int>(spreads.size());
        for (const std::string& pageName : pages) {
            auto* page = new Tomora::PageResource();
            page->pageName = pageName;
            page->pageIndex = static_cast<int>(spread->pageList.size());
            spread->pageList.push_back(page);
        }
        spreads.push_back(spread);
        return spread;
    }
    std::vector<Tomora::SpreadResource*> spreads;
};

class BranchPathTest : public DataBaseTest {
protected:
    // Loads the chart and bridges it to book; returns the id of the first
    // bridged node (ids are handed out in node-list order).
    int loadAndBridge(const std::string& xml, Book& book)
    {
        // An ASSERT macro cannot be used here, as it returns without a value and this function
        // returns an int. After a failed init the test therefore goes on.
        EXPECT_TRUE(path.init(writeFile("chart.xml", xml)));
        // Asking for an id uses one up, so this has to stand directly before the bridge. If the
        // call returns 10, the nodes get 11, 12 and so on. After two nodes idsUsedSince(11) draws
        // 13 and answers 2; because it draws an id too, a second call would answer 3.
        int first = BranchPath::generateNodeId() + 1;
        path.BridgeTo(book.spreads);
        return first;
    }
    // The number of ids the last bridge used.
    static int idsUsedSince(int first) { return BranchPath::generateNodeId() - first; }

    BranchPath path;
};

TEST_F(BranchPathTest, UnreachableNodeIsDroppedWithoutAnId)
{
    Book book;
    book.addSpread("S", {"P1", "P2", "P3"});
    // Node 3 leads into node 2 but nothing leads to it; node 2 lists it first
    // among its in-links.
    int first = loadAndBridge(chart(startNode(0, {1}) + pageNode(1, "S", "P1", {2}) + pageNode(2, "S", "P2", {}, {3, 1}) +
                                    pageNode(3, "S", "P3", {2})),
                              book);
    EXPECT_EQ(2, idsUsedSince(first));
    // A page that no node was bound to keeps -1.
    EXPECT_EQ(-1, book.spreads[0]->pageList[2]->bridgeIdOfPathing);

    // The dropped node is no longer anyone's in-link.
    BranchPath::_NodeInfo info;
    // Node 2 has the id first + 1. Its in-links were 3 and 1 in that order, so node 1 can be the
    // answer only once node 3 has been taken out of the list.
    EXPECT_TRUE(path.getPreNodeInfo(first + 1, info));
    EXPECT_EQ("node 1", info.text);
}

TEST_F(BranchPathTest, BackLinkKeepsBothNodesOnce)
{
    Book book;
    book.addSpread("S", {"P1", "P2"});
    // The two nodes form a loop, so the walk must notice nodes it has already collected; otherwise
    // it would not end or would number them twice.
    int first = loadAndBridge(chart(startNode(0, {1}) + pageNode(1, "S", "P1", {2}) + pageNode(2, "S", "P2", {1})), book);
    EXPECT_EQ(2, idsUsedSince(first));

    std::vector<BranchPath::_NodeInfo> next;
    ASSERT_TRUE(path.getNextNodeInfo(first + 1, next));
    ASSERT_EQ(1u, next.size());
    EXPECT_EQ("node 1", next[0].text);
}

TEST_F(BranchPathTest, NodesAreCollectedDepthFirstAlongTheOutLinks)
{
    Book book;
    book.addSpread("S", {"A", "B", "C", "D"});
    // 1 -> (2, 4); 2 -> 3: the order is 1, 2, 3, 4 whatever the file order.
    int first = loadAndBridge(chart(pageNode(4, "S", "D", {}) + pageNode(3, "S", "C", {}) + pageNode(2, "S", "B", {3}) +
                                    startNode(0, {1}) + pageNode(1, "S", "A", {2, 4})),
                              book);
    // The walk finishes the branch below node 2 before it takes node 1's second link. Going level
    // by level would give 1, 2, 4, 3, and the order of the file would give 4, 3, 2, 1.
    const char* expected[] = {"node 1", "node 2", "node 3", "node 4"};
    for (int i = 0; i < 4; ++i) {
        BranchPath::_NodeInfo info;
        ASSERT_TRUE(path.getNodeInfo(first + i, info));
        EXPECT_EQ(expected[i], info.text);
    }
}

TEST_F(BranchPathTest, RejectedElementsAreReportedAndSkipped)
{
    struct Case {
        std::string element;
        const char* report;   // null: skipped without a report
    };
    // In order: a class that does not exist, a class that exists but is no path node, a node
    // without an ID, an element without a Type, and an ID that is already taken. The report is
    // searched for as literal text, so a change of wording in BranchPath has to be repeated here.
    const Case cases[] = {
        {"<Node Type=\"NoSuchNode\" ID=\"7\"/>", "[BranchPath] Can't create object with name NoSuchNode !"},
        {"<Node Type=\"SlidingWord\" ID=\"7\"/>", "[BranchPath] object RflxObject isn't derived from PathBaseNode class!"},
        {"<Node Type=\"PathingNode\"/>", "[BranchPath] The ID of object RflxObject in floachart is valid!"},
        {"<Node ID=\"7\"/>", nullptr},
        {pageNode(1, "S", "Other", {}), "[BranchPath] Duplicate ID!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        Book book;
        book.addSpread("S", {"P1"});
        // Declared outside the lambda because the number is needed after the traces have been
        // collected.
        int first = 0;
        std::string out = tracesOf([&] {
            first = loadAndBridge(chart(startNode(0, {1}) + pageNode(1, "S", "P1", {}) + c.element), book);
        });
        if (c.report) {
            EXPECT_NE(std::string::npos, out.find(c.report)) << out;
        } else {
            EXPECT_EQ("", out);
        }
        // The first node with an ID stays; the rejected element takes no part.
        EXPECT_EQ(1, idsUsedSince(first));
        BranchPath::_NodeInfo info;
        ASSERT_TRUE(path.getFirstNodeInfo(info));
        EXPECT_EQ("P1", info.pageName);
        EXPECT_EQ(0, info.pageIndex);
    }
}

TEST_F(BranchPathTest, BrokenChartsGiveAnEmptyPathOrSkipTheLink)
{
    struct Case {
        const char* name;
        std::string xml;
        const char* report;
        int nodes;
    };
    // The last number is how many nodes should receive an id. Start nodes get none: in "start to a
    // start" the walk passes through node 5 to node 1, which is the only one counted. In "link to
    // unknown" the links to 9 and 8 lead nowhere, but node 2 behind them is still reached.
    const Case cases[] = {
        {"no start", chart(pageNode(1, "S", "P1", {})), "has no start node", 0},
        {"start without link", chart(startNode(0, {}) + pageNode(1, "S", "P1", {})), "has no start node", 0},
        {"start to a start", chart(startNode(0, {5}) + startNode(5, {1}) + pageNode(1, "S", "P1", {})), nullptr, 1},
        {"start to unknown", chart(startNode(0, {9}) + pageNode(1, "S", "P1", {})), "names ID 9", 0},
        {"no nodes", chart(""), "has no start node", 0},
        {"link to unknown", chart(startNode(0, {1}) + pageNode(1, "S", "P1", {9, 2}, {8}) + pageNode(2, "S", "P1", {})),
         "names ID 9", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Book book;
        book.addSpread("S", {"P1"});
        int first = 0;
        std::string out = tracesOf([&] { first = loadAndBridge(c.xml, book); });
        if (c.report) {
            EXPECT_NE(std::string::npos, out.find(c.report)) << out;
        }
        // This call comes before the queries but does not disturb them; it merely draws one more
        // id.
        EXPECT_EQ(c.nodes, idsUsedSince(first));
        BranchPath::_NodeInfo info;
        EXPECT_EQ(c.nodes > 0, path.getFirstNodeInfo(info));
        std::vector<BranchPath::_NodeInfo> next;
        EXPECT_EQ(c.nodes > 0, path.getNextNodeInfo(first, next));
        // With two nodes, node 1 keeps the one link that leads somewhere. With one node there is
        // no link, and with none the query fails and the list stays empty.
        EXPECT_EQ(c.nodes > 1 ? 1u : 0u, next.size());
    }
}

TEST_F(BranchPathTest, UnreadableFilesFailAndLeaveThePathEmpty)
{
    // The four ways to fail are a file that does not exist, a wrong root element, XML that breaks
    // off, and a folder in place of a file. Each must leave exactly one line of trace.
    const std::string files[] = {mFolder + "/missing.xml", writeFile("other.xml", "<Other/>"),
                                 writeFile("broken.xml", "<FlowChart><Node"), mFolder};
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        std::string out = tracesOf([&] { EXPECT_FALSE(path.init(file)); });
        EXPECT_EQ(1u, lineCount(out)) << out;
        BranchPath::_NodeInfo info;
        EXPECT_FALSE(path.getFirstNodeInfo(info));
    }
}

TEST_F(BranchPathTest, NodeBindsToTheFirstSpreadThatHasItsPage)
{
    Book book;
    book.addSpread("Twin", {"A"});
    book.addSpread("Other", {"B"});
    // Node 1 asks for page B of spread Twin. Spread 0 has the name but not the page, spread 1 has
    // the page but not the name, so the match is spread 2, and there the first of the two pages
    // called B.
    Tomora::SpreadResource* second = book.addSpread("Twin", {"X", "B", "B"});
    second->pageList[1]->miniGameID = Tomora::MGID_TWO;
    int first = loadAndBridge(chart(startNode(0, {1}) + pageNode(1, "Twin", "B", {2}) + pageNode(2, "Nowhere", "A", {})),
                              book);

    BranchPath::_NodeInfo info;
    ASSERT_TRUE(path.getNodeInfo(first, info));
    EXPECT_EQ(2, info.spreadIndex);
    EXPECT_EQ(1, info.pageIndex);
    EXPECT_EQ(first, second->pageList[1]->bridgeIdOfPathing);
    // The second page with the same name stays unbound, as does the page of the first Twin below.
    EXPECT_EQ(-1, second->pageList[2]->bridgeIdOfPathing);
    EXPECT_EQ(-1, book.spreads[0]->pageList[0]->bridgeIdOfPathing);

    // A node without such a page keeps its indexes at -1 but has an id.
    ASSERT_TRUE(path.getNodeInfo(first + 1, info));
    EXPECT_EQ(-1, info.spreadIndex);
    EXPECT_EQ(-1, info.pageIndex);
    EXPECT_EQ("Nowhere", info.spreadName);
}

// A long chart over long spreads: each node still binds to the first spread
// of its name that has its page.
TEST_F(BranchPathTest, LongChartsBindEveryNodeToItsPage)
{
    // The first Long spread ends at P499 and the second has all 1000 pages. P499 must therefore
    // bind to spread 0 and P500 to spread 2, while Other has the right pages under the wrong name.
    const int pages = 1000;
    std::vector<std::string> names;
    for (int i = 0; i < pages; ++i)
        names.push_back("P" + std::to_string(i));
    Book book;
    book.addSpread("Long", std::vector<std::string>(names.begin(), names.begin() + pages / 2));
    book.addSpread("Other", names);
    book.addSpread("Long", names);
    // Node 1 leads to nodes 2 to pages + 2: the pages from the last to the
    // first, then a page that no spread has.
    std::vector<unsigned> leaves;
    for (int i = 0; i <= pages; ++i)
        leaves.push_back(unsigned(i) + 2);
    std::string nodes = startNode(0, {1}) + pageNode(1, "Long", "P0", leaves);
    for (int i = 0; i <= pages; ++i)
        nodes += pageNode(unsigned(i) + 2, "Long", i < pages ? names[size_t(pages - 1 - i)] : "Missing", {});
    const int first = loadAndBridge(chart(nodes), book);
    for (int i = 0; i <= pages; ++i) {
        BranchPath::_NodeInfo info;
        // Node 1 has the id first and the leaves have no out-links, so the walk numbers them in
        // link order: leaf i gets first + 1 + i.
        ASSERT_TRUE(path.getNodeInfo(first + 1 + i, info)) << i;
        const int page = pages - 1 - i;
        // For the last leaf page is -1, so the loop must move on before it is used as an index.
        if (i == pages) {
            EXPECT_EQ(-1, info.pageIndex);
            continue;
        }
        EXPECT_EQ(page < pages / 2 ? 0 : 2, info.spreadIndex) << page;
        EXPECT_EQ(page, info.pageIndex) << page;
        // P0 is wanted by two nodes, node 1 and the leaf with i = 999. The page must hold the
        // later number, first + 1000.
        EXPECT_EQ(first + 1 + i, book.spreads[size_t(info.spreadIndex)]->pageList[size_t(page)]->bridgeIdOfPathing);
    }
}

TEST_F(BranchPathTest, PreviousNodeOfTheFirstLeavesTheRecord)
{
    Book book;
    book.addSpread("S", {"P1", "P2"});
    // Node 1 names the start node 0 as its in-link. The start node has no record to give, so the
    // query answers true and leaves info as it was. A caller cannot take true to mean that the
    // record was filled.
    int first = loadAndBridge(chart(startNode(0, {1}) + pageNode(1, "S", "P1", {2}, {0}) + pageNode(2, "S", "P2", {}, {1})),
                              book);
    BranchPath::_NodeInfo info;
    info.text = "untouched";
    EXPECT_TRUE(path.getPreNodeInfo(first, info));
    EXPECT_EQ("untouched", info.text);
    EXPECT_TRUE(path.getPreNodeInfo(first + 1, info));
    EXPECT_EQ("node 1", info.text);

    // Unknown ids answer false and change nothing.
    info.text = "untouched";
    // Starts with one element, so that the size check below shows a failed query does not clear
    // the list.
    std::vector<BranchPath::_NodeInfo> next(1);
    EXPECT_FALSE(path.getPreNodeInfo(first + 2, info));
    EXPECT_FALSE(path.getNodeInfo(-1, info));
    EXPECT_FALSE(path.getNextNodeInfo(first + 2, next));
    EXPECT_EQ("untouched", info.text);
    EXPECT_EQ(1u, next.size());
}

TEST_F(BranchPathTest, BranchingNeedsTwoOutLinks)
{
    Book book;
    book.addSpread("S", {"A", "B", "C", "D"});
    // Nodes 1 to 4 get first to first + 3 in that order, so first + 4 is the first number without
    // a node.
    int first = loadAndBridge(chart(startNode(0, {1}) + pageNode(1, "S", "A", {2}) + pageNode(2, "S", "B", {3, 4}) +
                                    pageNode(3, "S", "C", {}) + pageNode(4, "S", "D", {})),
                              book);
    EXPECT_FALSE(path.isNextNodeBranching(first));       // one link
    EXPECT_TRUE(path.isNextNodeBranching(first + 1));    // two links
    EXPECT_FALSE(path.isNextNodeBranching(first + 2));   // none
    EXPECT_FALSE(path.isNextNodeBranching(first + 4));   // no such node

    std::vector<BranchPath::_NodeInfo> next;
    ASSERT_TRUE(path.getNextNodeInfo(first + 1, next));
    // The records come in the order of the out-links, 3 before 4.
    ASSERT_EQ(2u, next.size());
    EXPECT_EQ("C", next[0].pageName);
    EXPECT_EQ("D", next[1].pageName);
}

TEST_F(BranchPathTest, SecondBookContinuesTheIds)
{
    Book book;
    book.addSpread("S", {"P1", "P2"});
    const std::string xml = chart(startNode(0, {1}) + pageNode(1, "S", "P1", {2}) + pageNode(2, "S", "P2", {}));
    int first = loadAndBridge(xml, book);
    // Destroying the first path does not reset the counter, so its numbers are not given out
    // again.
    path.destroy();

    BranchPath second;
    ASSERT_TRUE(second.init(writeFile("second.xml", xml)));
    second.BridgeTo(book.spreads);
    BranchPath::_NodeInfo info;
    EXPECT_FALSE(second.getNodeInfo(first, info));
    // The first load used first and first + 1. No other id has been drawn since, so the second
    // path starts at first + 2; a call to idsUsedSince in between would shift this.
    EXPECT_TRUE(second.getNodeInfo(first + 2, info));
    EXPECT_EQ("P1", info.pageName);
    // The same book is bridged twice, and its page now carries the number from the second path.
    EXPECT_EQ(first + 2, book.spreads[0]->pageList[0]->bridgeIdOfPathing);
}

TEST_F(BranchPathTest, StepMarksRememberThePreviousNode)
{
    Book book;
    book.addSpread("S", {"P1", "P2"});
    int first = loadAndBridge(chart(startNode(0, {1}) + pageNode(1, "S", "P1", {2}) + pageNode(2, "S", "P2", {})), book);
    BranchPath::_NodeInfo info;
    EXPECT_FALSE(path.getOldNodeInfo(info));
    path.markCurrentStepNode(first);
    // One mark sets the current node, but there is no node before it yet, so the query still
    // fails.
    EXPECT_FALSE(path.getOldNodeInfo(info));
    path.markCurrentStepNode(first + 1);
    path.markCurrentStepNode(first + 1);   // the current node again: no change
    path.markCurrentStepNode(first + 7);   // unknown: no change
    // If the repeated mark had counted as a step, the old node would now be P2 instead of P1.
    ASSERT_TRUE(path.getOldNodeInfo(info));
    EXPECT_EQ("P1", info.pageName);

    // Destroyed nodes are no longer answered for.
    path.destroy();
    EXPECT_FALSE(path.getOldNodeInfo(info));
    EXPECT_FALSE(path.getNodeInfo(first, info));
}

TEST_F(BranchPathTest, ThumbnailsGetTheBookBasePath)
{
    // The engine is a single object shared by the tests in this program, so the base path has to
    // be set before the chart is loaded and cleared again afterwards.
    Tomora::QzEngine::instance().setBookBasePath("Data/Book1/");
    Book book;
    book.addSpread("S", {"P1", "P2"});
    // The unknown property stands between known ones to show that it does not keep those after it
    // from being set.
    std::string xml = chart(startNode(0, {1}) +
                            "<Node Type=\"PathingNode\" ID=\"1\"><Properties><P Name=\"PageName\" Value=\"P1\"/>"
                            "<P Name=\"SpreadName\" Value=\"S\"/><P Name=\"NoSuchProperty\" Value=\"x\"/>"
                            "<P Name=\"Thumbnail\" Value=\"Thumbs\\a.png\"/><P Name=\"IntroSequence\" Value=\"In\"/>"
                            "<P Name=\"TipSequence\" Value=\"Tip\"/></Properties>" +
                            links("OutStubs", {2}) + "</Node>" + pageNode(2, "S", "P2", {}));
    int first = loadAndBridge(xml, book);
    // Cleared before the records are read. The thumbnail below still has the base path, so it was
    // joined while loading or bridging and not in getNodeInfo.
    Tomora::QzEngine::instance().setBookBasePath("");

    BranchPath::_NodeInfo info;
    ASSERT_TRUE(path.getNodeInfo(first, info));
    // The base path is put in front as it is, so it must bring its own slash at the end. The
    // backslash from the chart has become a forward slash.
    EXPECT_EQ("Data/Book1/Thumbs/a.png", info.thumbnail);
    EXPECT_EQ("In", info.introSequence);
    EXPECT_EQ("Tip", info.tipSequence);
    ASSERT_TRUE(path.getNodeInfo(first + 1, info));
    // A node without a thumbnail must give an empty string and not the bare base path.
    EXPECT_EQ("", info.thumbnail);
}

TEST_F(BranchPathTest, NodeClassesAreReflected)
{
    rflx::_Class* base = rflx::findClass("PathingBaseNode");
    ASSERT_NE(nullptr, base);
    for (const char* name : {"PathingNodeStart", "PathingNode"}) {
        rflx::_Class* klass = rflx::findClass(name);
        ASSERT_NE(nullptr, klass) << name;
        // Both classes must have PathingBaseNode as their direct base, since getBaseClass goes up
        // one step.
        EXPECT_EQ(base, rflx::getBaseClass(klass)) << name;
    }
    rflx::RflxObject* object = nullptr;
    // The object belongs to the test and is given back with destroyObject at the end.
    ASSERT_EQ(rflx::ec_ok, rflx::createObject("PathingNode", &object));
    EXPECT_EQ(rflx::ec_ok, rflx::setObjectPropertyByNameFromString(object, "TipSequence", "tip"));
    EXPECT_EQ("tip", static_cast<PathingNode*>(object)->TipSequence);
    unsigned count = 0;
    rflx::getClassPropDef(object->getClass(), &count);
    // The six are the properties the charts here use: SpreadName, PageName, Text, Thumbnail,
    // IntroSequence and TipSequence. Adding a reflected property to PathingNode means raising this
    // number.
    EXPECT_EQ(6u, count);
    rflx::destroyObject(object);
}

} // namespace

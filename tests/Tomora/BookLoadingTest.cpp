#include "Tomora/QzEngine.h"

#include "ConfigSystem/ConfigFile.h"
#include "DataBase/Curriculum/CurriculaBase.h"
#include "DataBase/Curriculum/CurriculaFactory.h"
#include "GEBase/Rflext.h"
#include "GEBase/Rflx.h"
#include "GEBase/TestFiles.h"
#include "GEBase/sys.h"
#include "Selk/HostControl.h"
#include "Sequence/Sequence.h"
#include "Tomora/BookData.h"
#include "Tomora/PageResource.h"
#include "Tomora/SequencePackage.h"
#include "Tomora/SpreadResource.h"
#include "UserProfile/ArchiveLevel.h"
#include "UserProfile/PlayerProfile.h"

#include "TomoraTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace {

using Tomora::PageResource;
using Tomora::QzEngine;
using Tomora::SpreadResource;

using tomoratest::engine;
using tomoratest::tracesOf;

size_t count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

unsigned instances(rflx::_Class** klass) { return rflx::getClassInstanceCount(*klass); }

// A curriculum that counts its destructions.
struct CountingCurriculum : CurriculaBase {
    ~CountingCurriculum() override { ++destroyed; }
    static int destroyed;
};
int CountingCurriculum::destroyed = 0;

class BookLoadingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(rflx::ec_ok, rflx::initialize());
        mFolder = freshTestFolder("Tomora");
    }
    // The engine keeps no book of a test.
    void TearDown() override { engine().unloadBook(); }

    // Writes text to name inside the test's folder; returns the full path.
    std::string write(const std::string& name, const std::string& text) const
    {
        const std::string path = mFolder + "/" + name;
        const size_t slash = path.find_last_of('/');
        EXPECT_EQ(0, system(("mkdir -p '" + path.substr(0, slash) + "'").c_str()));
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // A copy of the fixture book in the test's folder; returns its book file.
    std::string copyFixtureBook() const
    {
        EXPECT_EQ(0, system((std::string("cp -r '") + SB_TEST_DIR + "/Data/Book' '" + mFolder + "/'").c_str()));
        return mFolder + "/Book/Book.xml";
    }

    // The page names of a spread, in list order.
    static std::vector<std::string> pageNames(const SpreadResource* spread)
    {
        std::vector<std::string> names;
        for (const PageResource* page : spread->pageList)
            names.push_back(page->pageName);
        return names;
    }

    std::string mFolder;
};

const char* const kSpreadHead = "<?xml version=\"1.0\"?>\n<Spread>\n";

// The fixture from its own folder, as the title names it.
TEST_F(BookLoadingTest, TheFixtureBookLoadsFromItsXml)
{
    engine().unloadBook();
    const unsigned graphs = instances(Sequence::_class());
    ASSERT_TRUE(sys::pushPath(SB_TEST_DIR));
    std::string out;
    bool loaded = false;
    out = tracesOf([&] { loaded = engine().loadBook("Data/Book/Book.xml"); });
    sys::popPath();
    ASSERT_TRUE(loaded);
    QzEngine& e = engine();
    EXPECT_EQ(e.getBookBasePath(), "Data/Book/");
    ASSERT_EQ(e.spreadNum(), 2);
    // Listed 1, 0: sorted without a report.
    EXPECT_EQ(count(out, "mis-match"), 0u) << out;

    const SpreadResource* first = e.getSpreadResource(0);
    EXPECT_EQ(first->spreadName, "Spread1");
    EXPECT_EQ(first->spreadIndex, 0);
    EXPECT_EQ(first->resourcePath, "Data/Book/Spread1/Spread1.xml");
    // The first "eRT_Xui" reference that has a path.
    EXPECT_EQ(first->XuiPath, "Data/Book/Spread1/S1.xui");
    EXPECT_EQ(first->XuiSkinPath, "Data/Book/Spread1/Skin_S1.xui");
    EXPECT_EQ(e.getXuiSkinPath(1), "Data/Book/Spread2/Skin_S2.xui");
    EXPECT_EQ(pageNames(first), (std::vector<std::string>{"Page1", "Page2"}));
    EXPECT_EQ(pageNames(e.getSpreadResource(1)), (std::vector<std::string>{"Game", "Page3", "Bonus"}));

    // Only the exact text "true" turns read-to-me on.
    EXPECT_TRUE(e.getPageResource(0, 0)->bEnableRTM);
    EXPECT_FALSE(e.getPageResource(0, 1)->bEnableRTM);
    // The activity page has the quiz's curriculum, not read yet.
    const CurriculaBase* quiz = e.getPageResource(0, 1)->activityCurriculum;
    ASSERT_NE(quiz, nullptr);
    EXPECT_EQ(quiz->mType, Tomora::EACTS_ENDOFBOOK);
    EXPECT_FALSE(quiz->IsLoad());
    // Load reads no details and no graphs.
    EXPECT_EQ(e.getPageResource(0, 0)->music, "");
    EXPECT_EQ(e.getPageResource(0, 0)->sequencePkgs[Tomora::ESPT_Story], nullptr);

    // The element after the pages is a page; its cheat mark is the engine's.
    const PageResource* bonus = e.getPageResource(1, 2);
    EXPECT_TRUE(bonus->bCheatPage);
    EXPECT_EQ(e.getCheatPage(), bonus);

    // The reading path is bound to the pages; Page2 branches two ways.
    BranchPath::_NodeInfo node;
    ASSERT_TRUE(e.getFirstPageNode(node));
    EXPECT_EQ(node.spreadName, "Spread1");
    EXPECT_EQ(node.pageName, "Page1");
    const PageResource* page2 = e.getPageResource(0, 1);
    ASSERT_NE(page2->bridgeIdOfPathing, -1);
    std::vector<BranchPath::_NodeInfo> next;
    ASSERT_TRUE(e.queryPageNode(node, page2->bridgeIdOfPathing));
    EXPECT_EQ(node.pageName, "Page2");
    const PageResource* game = e.getPageResource(1, 0);
    EXPECT_EQ(game->miniGameID, Tomora::MGID_TWO);
    EXPECT_EQ(e.getMiniGamePath(Tomora::MGID_TWO), game->bridgeIdOfPathing);

    // The visual-dictionary package is the only graph the load builds.
    EXPECT_EQ(instances(Sequence::_class()), graphs + 1);
}

TEST_F(BookLoadingTest, SpreadIndexesAreSortedAndGapsTraced)
{
    struct Case {
        const char* spreads;
        std::vector<int> indexes;
        size_t mismatches;
    };
    const Case cases[] = {
        {R"(<Spread Index="1" Name="B"/><Spread Index="0" Name="A"/>)", {0, 1}, 0},
        {R"(<Spread Index="0" Name="A"/><Spread Index="2" Name="B"/>)", {0, 2}, 1},
        {R"(<Spread Index="1" Name="A"/><Spread Index="1" Name="B"/>)", {1, 1}, 1},
        // A spread without "Index" stays at -1 and is named in a report.
        {R"(<Spread Index="0" Name="A"/><Spread Name="B"/>)", {-1, 0}, 2},
    };
    for (const Case& c : cases) {
        const std::string book = write("Book.xml", std::string("<Book>") + c.spreads + "</Book>");
        bool loaded = false;
        const std::string out = tracesOf([&] { loaded = engine().loadBook(book); });
        ASSERT_TRUE(loaded) << c.spreads;
        std::vector<int> indexes;
        for (int i = 0; i < engine().spreadNum(); ++i)
            indexes.push_back(engine().getSpreadResource(i)->spreadIndex);
        EXPECT_EQ(indexes, c.indexes) << c.spreads;
        EXPECT_EQ(count(out, "[QzEngine::loadBook] The index of vector is mis-match to spread index"), c.mismatches)
            << c.spreads << "\n" << out;
        if (c.indexes[0] == -1) {
            EXPECT_EQ(count(out, "spread element B has no Index"), 1u) << out;
        }
    }
}

TEST_F(BookLoadingTest, BadBookFilesFailAndBadSpreadFilesAreSkipped)
{
    engine().unloadBook();
    std::string out = tracesOf([&] { EXPECT_FALSE(engine().loadBook(mFolder + "/Missing.xml")); });
    EXPECT_EQ(count(out, "QzEngine: BookConfig not found!"), 1u) << out;
    EXPECT_EQ(engine().spreadNum(), 0);

    EXPECT_EQ(count(out, "There is no book file " + mFolder + "/Missing.xml"), 1u) << out;
    // A book file that is not a book names the file and, for XML that does
    // not parse, the parser's line and message, in one trace.
    struct Case {
        const char* text;
        const char* why;
    };
    for (const Case& c : {Case{"<Book>\n<Spread", "line 2, column 2: "}, Case{"", "line 0, column 0: "},
                          Case{"<Volume><Spread Index=\"0\"/></Volume>", "has no \"Book\" element"}}) {
        const std::string book = write("Bad.xml", c.text);
        out = tracesOf([&] { EXPECT_FALSE(engine().loadBook(book)) << c.text; });
        EXPECT_EQ(count(out, "QzEngine: the book file " + book + " " + c.why), 1u) << c.text << "\n" << out;
        EXPECT_EQ(count(out, "\n"), 1u) << out;
    }

    // A spread file that does not parse, or is missing, gives a spread
    // without scene and pages, named in one trace; the next spread still
    // loads.
    write("Broken.xml", "<Spread><Page Index=\"0\"");
    write("Good.xml", std::string(kSpreadHead) + "<Page Index=\"0\" Name=\"P\"/></Spread>");
    const std::string book = write("Book.xml", R"(<Book><Spread Index="0" Path="Broken.xml"/>
        <Spread Index="1" Path="Good.xml"/><Spread Index="2" Path="Gone.xml"/></Book>)");
    out = tracesOf([&] { ASSERT_TRUE(engine().loadBook(book)); });
    ASSERT_EQ(engine().spreadNum(), 3);
    EXPECT_EQ(engine().getSpreadResource(0)->XuiPath, "");
    EXPECT_EQ(engine().pageNum(0), 0);
    EXPECT_EQ(engine().pageNum(1), 1);
    EXPECT_EQ(engine().pageNum(2), 0);
    for (const char* file : {"Broken.xml line 1, column 15: ", "Gone.xml cannot be read; the spread has no pages"})
        EXPECT_EQ(count(out, "[SpreadResource::preCache] The spread file " + mFolder + "/" + file), 1u)
            << file << "\n" << out;
    EXPECT_EQ(count(out, "[SpreadResource::preCache] The spread file"), 2u) << out;
}

TEST_F(BookLoadingTest, PageFlagsFromTheSpreadFile)
{
    SpreadResource spread;
    spread.resourcePath = write("Spread.xml", std::string(kSpreadHead) + R"(
        <Page Index="0" Name="A" EnableRTM="true" CheatPage="yes"><MiniGame ID="2"/><MiniGame ID="0"/></Page>
        <Page Index="1" Name="B" EnableRTM="True"><MiniGame ID="3"/></Page>
        <Page Index="2" Name="C"><MiniGame ID="-7"/><MiniGame/></Page>
        <Page Index="3" Name="D"><MiniGame/><Activity ActivityType="eAT_Unknown" Path="X.xml"/></Page>
        <Note Index="4" Name="E"/>
        </Spread>)");
    std::string out;
    out = tracesOf([&] { EXPECT_TRUE(spread.preCache()); });
    ASSERT_EQ(spread.pageList.size(), 5u);
    const PageResource& a = *spread.pageList[0];
    EXPECT_TRUE(a.bEnableRTM);
    EXPECT_FALSE(a.bCheatPage);
    EXPECT_EQ(a.miniGameID, Tomora::MGID_THREE);
    EXPECT_FALSE(spread.pageList[1]->bEnableRTM);
    // Ids no mini-game has are traced and become none.
    EXPECT_EQ(spread.pageList[1]->miniGameID, Tomora::MGID_INVALID);
    EXPECT_EQ(spread.pageList[2]->miniGameID, Tomora::MGID_INVALID);
    EXPECT_EQ(count(out, "is no mini-game"), 2u) << out;
    EXPECT_EQ(spread.pageList[3]->activityCurriculum, nullptr);
    EXPECT_EQ(spread.pageList[4]->pageName, "E");
    EXPECT_EQ(count(out, "mis-match"), 0u) << out;

    // Pages out of order are sorted; an index gap is traced once.
    spread.resourcePath = write("Gap.xml", std::string(kSpreadHead) +
                                               R"(<Page Index="2" Name="C"/><Page Index="0" Name="A"/></Spread>)");
    out = tracesOf([&] { EXPECT_TRUE(spread.preCache()); });
    EXPECT_EQ(pageNames(&spread), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(count(out, "[SpreadResource::Cache] The page index is mis-match to vector index"), 1u) << out;
    EXPECT_EQ(count(out, "page name is C."), 1u) << out;

    // Without the "Spread" root nothing is read.
    spread.resourcePath = write("Other.xml", "<Pages><Page Index=\"0\"/></Pages>");
    out = tracesOf([&] { EXPECT_FALSE(spread.preCache()); });
    EXPECT_EQ(count(out, "Other.xml has no \"Spread\" element; the spread has no pages"), 1u) << out;
    EXPECT_TRUE(spread.pageList.empty());
}

TEST_F(BookLoadingTest, CachingBuildsGraphsAndHintsOnceAndUncachingReleasesThem)
{
    const std::string book = copyFixtureBook();
    ASSERT_TRUE(engine().loadBook(book));
    SpreadResource* spread = engine().getSpreadResource(0);
    PageResource* page1 = spread->pageList[0];
    PageResource* page2 = spread->pageList[1];
    const unsigned graphsBefore = instances(Sequence::_class());

    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(spread->cache());
        EXPECT_EQ(page1->music, "Song1");
        EXPECT_EQ(page1->ambient, "Birds");
        ASSERT_EQ(page1->indicatorList.size(), 2u) << "pass " << pass;
        EXPECT_EQ(page1->indicatorList[0].type, 0);
        EXPECT_EQ(page1->indicatorList[0].sequences, (std::vector<std::string>{"Hint_A", "Hint_B", "Hint_C"}));
        EXPECT_EQ(page1->indicatorList[1].type, -1);
        EXPECT_TRUE(page1->indicatorList[1].sequences.empty());
        ASSERT_NE(page1->sequencePkgs[Tomora::ESPT_Story], nullptr);
        EXPECT_EQ(page1->sequencePkgs[Tomora::ESPT_Story]->mSeqObjectList.size(), 2u);
        EXPECT_EQ(page1->sequencePkgs[Tomora::ESPT_Intro], nullptr);
        EXPECT_NE(page2->sequencePkgs[Tomora::ESPT_Intro], nullptr);
        // Two graphs, however often the spread is cached.
        EXPECT_EQ(instances(Sequence::_class()), graphsBefore + 2) << "pass " << pass;
    }
    // The engine's current-page graph comes from the same slots.
    EXPECT_EQ(engine().getSequencePkg(Tomora::ESPT_Story), nullptr);

    spread->unCache();
    EXPECT_EQ(instances(Sequence::_class()), graphsBefore);
    EXPECT_TRUE(page1->indicatorList.empty());
    for (Sequence* graph : page1->sequencePkgs._data)
        EXPECT_EQ(graph, nullptr);
    // Names, indexes and flags stay for the life of the book.
    EXPECT_EQ(page1->pageName, "Page1");
    EXPECT_TRUE(page1->bEnableRTM);
}

// Each page element updates the page of its own index, so a spread file that
// lists its pages out of order gives no page another page's details.
TEST_F(BookLoadingTest, PagesListedOutOfOrderGetTheirOwnDetails)
{
    SpreadResource spread;
    spread.spreadName = "S";
    spread.resourcePath = write("Spread.xml", std::string(kSpreadHead) + R"(
        <Page Index="1" Name="Second" Music="Two"><Story><Event/></Story></Page>
        <Page Index="0" Name="First" Music="One"/>
        <Page Index="7" Name="Stray" Music="None"/>
        </Spread>)");
    tracesOf([&] { ASSERT_TRUE(spread.preCache()); });
    ASSERT_EQ(pageNames(&spread), (std::vector<std::string>{"First", "Second", "Stray"}));
    std::string out = tracesOf([&] { ASSERT_TRUE(spread.cache()); });
    EXPECT_EQ(spread.pageList[0]->music, "One");
    EXPECT_EQ(spread.pageList[0]->sequencePkgs[Tomora::ESPT_Story], nullptr);
    EXPECT_EQ(spread.pageList[1]->music, "Two");
    EXPECT_NE(spread.pageList[1]->sequencePkgs[Tomora::ESPT_Story], nullptr);
    EXPECT_EQ(spread.pageList[2]->music, "None");
    EXPECT_EQ(out, "");

    // Elements without "Index" go by position; one without a page is traced.
    spread.resourcePath = write("Plain.xml", std::string(kSpreadHead) + R"(
        <Page Music="A"/><Page Music="B"/><Page Music="C"/><Page Music="D"/></Spread>)");
    out = tracesOf([&] { ASSERT_TRUE(spread.cache()); });
    EXPECT_EQ(spread.pageList[0]->music, "A");
    EXPECT_EQ(spread.pageList[1]->music, "B");
    EXPECT_EQ(spread.pageList[2]->music, "C");
    EXPECT_EQ(count(out, "takes the details of page element 3"), 1u) << out;

    // A second element of an index already served is traced, not read again.
    spread.resourcePath = write("Twice.xml", std::string(kSpreadHead) + R"(
        <Page Index="0" Music="A"><Intro><Event/></Intro></Page>
        <Page Index="0" Music="B"><Intro><Event/></Intro></Page></Spread>)");
    const unsigned graphs = instances(Sequence::_class());
    out = tracesOf([&] { ASSERT_TRUE(spread.cache()); });
    EXPECT_EQ(spread.pageList[0]->music, "A");
    EXPECT_EQ(instances(Sequence::_class()), graphs + 1);
    EXPECT_EQ(count(out, "takes the details"), 1u) << out;
}

// Long spreads in odd orders: every page takes the details of the element
// the plain rule gives it (the first page not yet filled of the element's
// index, or by position for an element without one), which a list scan
// from the start would find too.
TEST_F(BookLoadingTest, LongSpreadsMatchEachElementToItsPage)
{
    struct Element {
        const char* index; // null: no "Index"
        int value;         // the index as a page takes it
    };
    struct Case {
        const char* name;
        std::function<long long(int)> index; // the index of element i; kNoIndex for none
    };
    const long long kNoIndex = LLONG_MIN;
    // The extremes, -1 (also the index of a page without one), duplicates,
    // and a number past the range, which is read as the largest.
    const long long oddCycle[] = {INT32_MAX, -1, 0, 1, kNoIndex, INT32_MIN, 99999999999LL};
    const int count = 2100;
    // A bucket count of the standard library's hash tables: with the index
    // its own hash, multiples of it all share one bucket.
    const long long kBucketCount = 42043;
    const Case cases[] = {
        {"the list's own order", [](int i) { return i; }},
        {"odd indexes", [&](int i) { return oddCycle[i % 7]; }},
        // Descending, every fifth element without an index.
        {"descending with gaps", [&](int i) { return i % 5 == 4 ? kNoIndex : count - 1 - i; }},
        {"multiples of a bucket count", [&](int i) { return (i + 1) * kBucketCount; }},
        // The same multiples listed out of order, each three times.
        {"multiples of a bucket count, three of each, interleaved",
         [&](int i) { return ((i * 7) % (count / 3) + 1) * kBucketCount; }},
        {"negative and descending", [](int i) { return -1 - 3LL * i; }},
        // Near the largest index, and past it, where all read as the largest.
        {"huge", [](int i) { return i % 2 ? INT32_MAX - 2LL * i : 3000000000LL + i; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Element> elements;
        std::vector<std::string> texts(static_cast<size_t>(count));
        std::string text = kSpreadHead;
        for (int i = 0; i < count; ++i) {
            const long long index = c.index(i);
            texts[size_t(i)] = std::to_string(index);
            elements.push_back(index == kNoIndex
                                   ? Element{nullptr, -1}
                                   : Element{texts[size_t(i)].c_str(),
                                             int(std::min<long long>(std::max<long long>(index, INT32_MIN), INT32_MAX))});
            text += "<Page";
            if (elements.back().index)
                text += std::string(" Index=\"") + elements.back().index + "\"";
            text += " Music=\"M" + std::to_string(i) + "\"/>\n";
        }
        SpreadResource spread;
        spread.resourcePath = write("Long.xml", text + "</Spread>");
        tracesOf([&] { ASSERT_TRUE(spread.preCache()); });
        ASSERT_EQ(spread.pageList.size(), size_t(count));
        tracesOf([&] { ASSERT_TRUE(spread.cache()); });

        // The pages as the book load orders them, and the element each takes
        // by the rule, found by scanning.
        std::vector<size_t> order(static_cast<size_t>(count));
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return elements[a].value < elements[b].value; });
        std::vector<std::string> expected(static_cast<size_t>(count));
        std::vector<bool> filled(static_cast<size_t>(count), false);
        for (size_t e = 0; e < elements.size(); ++e) {
            size_t at = order.size();
            if (!elements[e].index) {
                if (!filled[e])
                    at = e;
            } else {
                for (size_t p = 0; p < order.size() && at == order.size(); ++p)
                    if (!filled[p] && elements[order[p]].value == elements[e].value)
                        at = p;
            }
            if (at < order.size()) {
                filled[at] = true;
                expected[at] = "M" + std::to_string(e);
            }
        }
        size_t wrong = 0;
        for (size_t p = 0; p < order.size(); ++p) {
            EXPECT_EQ(spread.pageList[p]->pageIndex, elements[order[p]].value) << p;
            if (spread.pageList[p]->music != expected[p] && ++wrong <= 5)
                ADD_FAILURE() << "page " << p << " has " << spread.pageList[p]->music << ", not " << expected[p];
        }
        EXPECT_EQ(wrong, 0u);
    }
}

TEST_F(BookLoadingTest, PreCacheFastReadsIndexesAndNamesByTextScan)
{
    SpreadResource spread;
    spread.resourcePath = write("Spread.xml", std::string(kSpreadHead) + R"(
        <Page Index="0x1" Name="Hex" Music="M"/>
        <Page Name="Zero" Index="0" EnableRTM="true" Index="5"/>
        <Page Index="2" Other="x" Name="Unread"/>
        <Page Index="3junk" Name="AfterJunk"/>
        </Spread>)");
    std::string out = tracesOf([&] { EXPECT_TRUE(spread.preCacheFast()); });
    ASSERT_EQ(spread.pageList.size(), 4u);
    EXPECT_EQ(pageNames(&spread), (std::vector<std::string>{"Zero", "Hex", "", ""}));
    EXPECT_EQ(spread.pageList[0]->pageIndex, 0);
    EXPECT_EQ(spread.pageList[1]->pageIndex, 1);
    // The scan stops at the first attribute it does not know.
    EXPECT_EQ(spread.pageList[2]->pageIndex, 2);
    EXPECT_EQ(spread.pageList[3]->pageIndex, 3);
    EXPECT_EQ(count(out, "mis-match"), 0u) << out;

    spread.resourcePath = mFolder + "/Missing.xml";
    EXPECT_FALSE(spread.preCacheFast());
    EXPECT_TRUE(spread.pageList.empty());
}

// Writes the book cache the way a tool would: a header and a holder of the
// book's spreads, read from their spread files.
void writeBookCache(const std::string& folder, const std::string& cachePath, bool withHolder, bool withGraphs = false)
{
    BookDataClasses classes;
    ASSERT_TRUE(classes.registered());
    BookDataHeader header;
    header.mSourceFile = folder + "/Book.xml";
    BookDataHolder holder;
    holder.mFlowCharPath = folder + "/FlowChart.xml";
    holder.mVdPackagePath = folder + "/Glossary/VD.xml";
    const char* const names[] = {"Spread1", "Spread2"};
    for (int i = 0; i < 2; ++i) {
        SpreadResource* spread = new SpreadResource();
        spread->spreadIndex = i;
        spread->spreadName = names[i];
        spread->resourcePath = folder + "/" + names[i] + "/" + names[i] + ".xml";
        spread->XuiPath = folder + "/" + names[i] + "/S.xui";
        tracesOf([&] {
            spread->preCache();
            if (withGraphs)
                spread->cache();
        });
        holder.mSpreadList.push_back(spread);
    }
    rflext::ISerializer* writer =
        rflext::createSerializer(rflext::ISerializer::fmt_datatree, rflext::ISerializer::usage_write);
    ASSERT_NE(writer, nullptr);
    *writer << header;
    if (withHolder)
        *writer << holder;
    else
        *writer << *holder.mSpreadList[0];
    EXPECT_TRUE(writer->toFile(cachePath, true));
    rflext::destroySerializer(writer);
}

TEST_F(BookLoadingTest, TheBookCacheReplacesTheXmlFiles)
{
    const std::string book = copyFixtureBook();
    const std::string folder = mFolder + "/Book";
    writeBookCache(folder, folder + "/Book.jebin", true, true);
    const std::string spreadFile = readFileBytes(folder + "/Spread1/Spread1.xml");
    // Without its spread files, and with a book file that is no XML at all.
    ASSERT_EQ(0, system(("rm -r '" + folder + "/Spread1' '" + folder + "/Spread2'").c_str()));
    write("Book/Book.xml", "not a book");

    std::string out;
    out = tracesOf([&] { ASSERT_TRUE(engine().loadBook(book)); });
    EXPECT_EQ(out, "");
    QzEngine& e = engine();
    ASSERT_EQ(e.spreadNum(), 2);
    EXPECT_EQ(e.getSpreadResource(1)->spreadName, "Spread2");
    EXPECT_EQ(e.getXuiPath(0), folder + "/Spread1/S.xui");
    EXPECT_EQ(pageNames(e.getSpreadResource(1)), (std::vector<std::string>{"Game", "Page3", "Bonus"}));
    EXPECT_TRUE(e.getPageResource(0, 0)->bEnableRTM);
    EXPECT_EQ(e.getPageResource(1, 0)->miniGameID, Tomora::MGID_TWO);
    // Reading path, visual dictionary and cheat page come with the cache.
    EXPECT_EQ(e.getMiniGamePath(Tomora::MGID_TWO), e.getPageResource(1, 0)->bridgeIdOfPathing);
    EXPECT_NE(e.getPageResource(1, 0)->bridgeIdOfPathing, -1);
    EXPECT_EQ(e.getCheatPage(), e.getPageResource(1, 2));
    // The record classes of the cache are known only during a load.
    EXPECT_EQ(rflx::findClass("BookDataHolder"), nullptr);
    EXPECT_EQ(rflx::findClass("BookDataHeader"), nullptr);

    // The graphs stored in the cache stay until the spread is first cached,
    // which builds them again from the spread file.
    PageResource* page1 = e.getPageResource(0, 0);
    ASSERT_NE(page1->sequencePkgs[Tomora::ESPT_Story], nullptr);
    EXPECT_EQ(page1->sequencePkgs[Tomora::ESPT_Story]->mSeqObjectList.size(), 2u);
    const unsigned graphs = instances(Sequence::_class());
    write("Book/Spread1/Spread1.xml", spreadFile);
    ASSERT_TRUE(e.getSpreadResource(0)->cache());
    EXPECT_EQ(instances(Sequence::_class()), graphs);
    EXPECT_EQ(page1->music, "Song1");
    e.getSpreadResource(0)->unCache();
    EXPECT_EQ(instances(Sequence::_class()), graphs - 2);
}

// A cache may store an empty place where a spread or a page should be; the
// engine keeps only the records.
TEST_F(BookLoadingTest, EmptyPlacesInTheCacheAreLeftOut)
{
    const std::string book = write("Book.xml", "<Book/>");
    {
        BookDataClasses classes;
        BookDataHeader header;
        BookDataHolder holder;
        SpreadResource* spread = new SpreadResource();
        spread->spreadIndex = 0;
        spread->spreadName = "Only";
        spread->pageList = {nullptr, new PageResource(), nullptr};
        spread->pageList[1]->pageIndex = 0;
        holder.mSpreadList = {nullptr, spread, nullptr};
        rflext::ISerializer* writer =
            rflext::createSerializer(rflext::ISerializer::fmt_datatree, rflext::ISerializer::usage_write);
        *writer << header;
        *writer << holder;
        EXPECT_TRUE(writer->toFile(mFolder + "/Book.jebin", true));
        rflext::destroySerializer(writer);
    }
    bool loaded = false;
    const std::string out = tracesOf([&] { loaded = engine().loadBook(book); });
    ASSERT_TRUE(loaded);
    ASSERT_EQ(engine().spreadNum(), 1);
    EXPECT_EQ(engine().getSpreadResource(0)->spreadName, "Only");
    EXPECT_EQ(engine().pageNum(0), 1);
    EXPECT_NE(engine().getPageResource(0, 0), nullptr);
    EXPECT_EQ(count(out, "lists an empty spread"), 2u) << out;
    EXPECT_EQ(count(out, "lists empty pages in spread Only"), 1u) << out;
}

TEST_F(BookLoadingTest, AnUnusableCacheFallsBackToTheXml)
{
    const std::string book = copyFixtureBook();
    const std::string folder = mFolder + "/Book";
    const std::string cache = folder + "/Book.jebin";
    writeBookCache(folder, cache, true);
    const std::string whole = readFileBytes(cache);
    ASSERT_GT(whole.size(), 16u);

    struct Case {
        const char* what;
        std::function<void()> make;
        const char* report;
    };
    const Case cases[] = {
        {"truncated", [&] { write("Book/Book.jebin", whole.substr(0, whole.size() / 2)); }, "is damaged"},
        {"foreign", [&] { write("Book/Book.jebin", "{\"#0\": 1}"); }, "is damaged"},
        {"without holder", [&] { writeBookCache(folder, cache, false); }, "holds no book"},
    };
    engine().unloadBook();
    const unsigned spreadsBefore = instances(SpreadResource::_class());
    for (const Case& c : cases) {
        c.make();
        bool loaded = false;
        const std::string out = tracesOf([&] { loaded = engine().loadBook(book); });
        EXPECT_TRUE(loaded) << c.what;
        EXPECT_EQ(count(out, c.report), 1u) << c.what << "\n" << out;
        // Read from the XML: the XML's own scene paths.
        ASSERT_EQ(engine().spreadNum(), 2) << c.what;
        EXPECT_EQ(engine().getXuiPath(0), folder + "/Spread1/S1.xui") << c.what;
        // What the cache held was destroyed.
        EXPECT_EQ(instances(SpreadResource::_class()), spreadsBefore + 2) << c.what;
        EXPECT_EQ(rflx::findClass("BookDataHolder"), nullptr);
    }
}

TEST_F(BookLoadingTest, RecordsFreeWhatTheyOwn)
{
    // A page constructed and never filled.
    PageResource fresh;
    EXPECT_EQ(fresh.pageIndex, -1);
    EXPECT_EQ(fresh.bridgeIdOfPathing, -1);
    EXPECT_EQ(fresh.miniGameID, Tomora::MGID_INVALID);
    for (Sequence* graph : fresh.sequencePkgs._data)
        EXPECT_EQ(graph, nullptr);
    EXPECT_EQ(SpreadResource().spreadIndex, -1);

    // The page's curriculum is freed once, and the level archive lets go of it.
    CountingCurriculum::destroyed = 0;
    PageResource* page = new PageResource();
    CountingCurriculum* curriculum = new CountingCurriculum();
    page->setActivityCurriculum(curriculum);
    const int slot = curriculum->GetArchiveIndex();
    ASSERT_GE(slot, 0);
    ArchiveLevel* level = GetTitleArchiver()->data_of<ArchiveLevel>();
    EXPECT_EQ(level->GetActivityProgressBlock(slot)->curricula, curriculum);
    delete page;
    EXPECT_EQ(CountingCurriculum::destroyed, 1);
    EXPECT_EQ(level->GetActivityProgressBlock(slot)->curricula, nullptr);

    // A holder frees the spreads it still lists, and with them their pages.
    const unsigned spreads = instances(SpreadResource::_class());
    const unsigned pages = instances(PageResource::_class());
    {
        BookDataClasses classes;
        BookDataHolder holder;
        for (int i = 0; i < 3; ++i) {
            holder.mSpreadList.push_back(new SpreadResource());
            holder.mSpreadList.back()->pageList.push_back(new PageResource());
        }
        EXPECT_EQ(instances(SpreadResource::_class()), spreads + 3);
        // A spread taken out of the list is no longer the holder's.
        SpreadResource* taken = holder.mSpreadList.back();
        holder.mSpreadList.pop_back();
        delete taken;
    }
    EXPECT_EQ(instances(SpreadResource::_class()), spreads);
    EXPECT_EQ(instances(PageResource::_class()), pages);
    EXPECT_EQ(rflx::findClass("BookDataHolder"), nullptr);
}

TEST(BookRecordsTest, IndicatorTypesAndTheCurriculumFactory)
{
    const struct {
        const char* text;
        int type;
    } types[] = {{"MNR", 0}, {"DNR", 1}, {"BNR", 2}, {"FND", 3}, {"mnr", -1}, {"", -1}, {nullptr, -1}};
    for (const auto& t : types)
        EXPECT_EQ(Tomora::Indicator::typeOf(t.text), t.type) << (t.text ? t.text : "null");

    EXPECT_EQ(CurriculaFactory::Create("eAT_EOB", nullptr), nullptr);
    EXPECT_EQ(CurriculaFactory::Create(nullptr, "A.xml"), nullptr);
    EXPECT_EQ(CurriculaFactory::Create("eAT_WordBuilder", "A.xml"), nullptr);
}

TEST(BookRecordsTest, PropertyTablesInTheirOrder)
{
    ASSERT_EQ(rflx::ec_ok, rflx::initialize());
    const char* const pageProps[] = {"pageName",          "music",        "ambient",           "indicatorList",
                                     "pageIndex",         "bridgeIdOfPathing", "miniGameID", "sequencePkgs",
                                     "activityCurriculum", "bEnableRTM",  "bCheatPage"};
    unsigned n = 0;
    const rflx::PropDef* defs = rflx::getClassPropDef(rflx::findClass("PageResource"), &n);
    ASSERT_EQ(n, 11u);
    for (unsigned i = 0; i < n; ++i)
        EXPECT_STREQ(defs[i].name, pageProps[i]);
    EXPECT_EQ(defs[7].kind, rflx::vt_farray);
    EXPECT_EQ(defs[6].type, rflx::vdt_enum);
    EXPECT_EQ(defs[3].type, rflx::vdt_custom);
    EXPECT_STREQ(defs[3].customHandler->name(), "Indicator");
    unsigned size = 0;
    Tomora::Indicator indicator;
    EXPECT_EQ(defs[3].customHandler->toString(&indicator, nullptr, &size), rflx::ec_unsupported);
    EXPECT_EQ(defs[3].customHandler->fromBinary(&indicator, nullptr, &size), rflx::ec_unsupported);

    const char* const spreadProps[] = {"version", "lastModifyTime", "resourcePath", "XuiPath",
                                       "XuiSkinPath", "spreadName",   "spreadIndex",  "pageList"};
    defs = rflx::getClassPropDef(rflx::findClass("SpreadResource"), &n);
    ASSERT_EQ(n, 8u);
    for (unsigned i = 0; i < n; ++i)
        EXPECT_STREQ(defs[i].name, spreadProps[i]);
    EXPECT_EQ(SpreadResource().version, 2u);
    // Records that own others are never copied through their handler.
    std::string out = tracesOf([&] { EXPECT_EQ(defs[7].customHandler->clone(nullptr), nullptr); });
    EXPECT_NE(out.find("never copied"), std::string::npos) << out;
}

// The sample title's book from the title's folder.
TEST(BookLoadingSampleTest, TheSampleBookLoadsWithoutAReport)
{
    Quorvel::Selk::Host::UseVirtualClock(true);
    ASSERT_EQ(rflx::ec_ok, rflx::initialize());
    ASSERT_TRUE(sys::pushPath((std::string(SB_SOURCE_DIR) + "/sample").c_str()));
    ASSERT_TRUE(gConfigFile.load("Data/config"));
    tracesOf([] { engine().setBookName("Sample"); });
    // The quiz's curriculum loads with the book and takes its progress slot
    // from the title's archive, which reports its clue when it is made.
    tracesOf([] { GetTitleArchiver(); });
    bool loaded = false;
    const std::string out = tracesOf([&] { loaded = engine().loadBook("Data/Sample/Book.xml"); });
    EXPECT_TRUE(loaded);
    // The activity page draws its clue for the reading path as it loads.
    EXPECT_EQ(std::regex_replace(out, std::regex("Clue Index: [0-9]+"), ""), "");

    QzEngine& e = engine();
    // The reading path's four spreads, then the spreads of one page each
    // that stand apart from it, in book order, then the step-by-step game's
    // spread of two pages.
    const std::vector<std::string> apart = {"BinaryChoice", "Drag", "Physics", "Controls", "Quiz", "Badges", "DragAndDrop",
                                              "CutTheRope", "WordBuilder", "LetterTracing", "ICanRead",
                                              "Cheats"};
    // Spreads of one page each after the step-by-step game's, in book order.
    const std::vector<std::string> later = {"ShakeAndDrag", "Marksman", "Glossary", "Letters"};
    // Last, the sea-catch spread (its game page and the shore).
    ASSERT_EQ(e.spreadNum(), 4 + int(apart.size()) + 1 + int(later.size()) + 1);
    const int steps = 4 + int(apart.size());
    EXPECT_EQ(e.pageNum(steps), 2);
    const PageResource* stepsGame = e.getPageResource(steps, 0);
    EXPECT_EQ(stepsGame->pageName, "Steps");
    EXPECT_EQ(stepsGame->miniGameID, Tomora::MGID_THREE);
    EXPECT_EQ(e.getMiniGamePath(Tomora::MGID_THREE), stepsGame->bridgeIdOfPathing);
    EXPECT_EQ(e.getPageResource(steps, 1)->pageName, "Top");
    for (size_t i = 0; i < later.size(); ++i)
        EXPECT_EQ(e.pageNum(steps + 1 + int(i)), 1) << later[i];
    const int sea = steps + 1 + int(later.size());
    EXPECT_EQ(e.pageNum(sea), 2);
    EXPECT_EQ(e.getPageResource(sea, 0)->pageName, "SeaCatch");
    EXPECT_EQ(e.getPageResource(sea, 1)->pageName, "Shore");
    EXPECT_EQ(e.pageNum(0), 2);
    EXPECT_EQ(e.pageNum(1), 3);
    EXPECT_EQ(e.pageNum(2), 1);
    EXPECT_EQ(e.pageNum(3), 1);
    for (size_t i = 0; i < apart.size(); ++i)
        EXPECT_EQ(e.pageNum(4 + int(i)), 1) << apart[i];
    EXPECT_EQ(e.getXuiPath(6), "Data/Sample/Physics/P1.xui");
    EXPECT_EQ(e.getXuiPath(0), "Data/Sample/Spread1/S1.xui");
    EXPECT_EQ(e.getXuiSkinPath(0), "Data/Sample/Spread1/Skin_S1.xui");
    EXPECT_EQ(e.getXuiSkinPath(1), "Data/Sample/Spread2/Skin_S2.xui");
    EXPECT_TRUE(e.getPageResource(0, 0)->bEnableRTM);
    EXPECT_TRUE(e.getPageResource(0, 1)->bEnableRTM);

    BranchPath::_NodeInfo first;
    ASSERT_TRUE(e.getFirstPageNode(first));
    EXPECT_EQ(first.spreadName, "Spread1");
    EXPECT_EQ(first.pageName, "Page1");
    const PageResource* game = e.getPageResource(1, 0);
    EXPECT_EQ(game->pageName, "Game");
    EXPECT_EQ(game->miniGameID, Tomora::MGID_ONE);
    ASSERT_NE(game->bridgeIdOfPathing, -1);
    EXPECT_EQ(e.getMiniGamePath(Tomora::MGID_ONE), game->bridgeIdOfPathing);
    ASSERT_NE(e.getCheatPage(), nullptr);
    EXPECT_EQ(e.getCheatPage()->pageName, "Secret");
    EXPECT_EQ(e.getSISIType(), 1);
    const SlidingWord* word = nullptr;
    EXPECT_TRUE(e.getSlidingWord("cat", word));

    e.unloadBook();
    EXPECT_EQ(e.spreadNum(), 0);
    EXPECT_EQ(e.getCheatPage(), nullptr);
    gConfigFile.unload();
    sys::popPath();
}

// The sample title's book of mini-games: one spread per game, each the
// game's page (launching its mini-game) and the plain page the game returns
// to, both on the reading path. It is loaded after the sample book, as the
// title does when it changes books: the sample book's sliding phonemes must
// not carry over to a book that has none.
TEST(BookLoadingSampleTest, TheGamesBookLoadsWithoutAReport)
{
    Quorvel::Selk::Host::UseVirtualClock(true);
    ASSERT_EQ(rflx::ec_ok, rflx::initialize());
    ASSERT_TRUE(sys::pushPath((std::string(SB_SOURCE_DIR) + "/sample").c_str()));
    ASSERT_TRUE(gConfigFile.load("Data/config"));
    tracesOf([] { GetTitleArchiver(); });
    tracesOf([] { engine().setBookName("Sample"); });
    tracesOf([] { ASSERT_TRUE(engine().loadBook("Data/Sample/Book.xml")); });
    ASSERT_EQ(engine().getSISIType(), 1);
    engine().unloadBook();

    tracesOf([] { engine().setBookName("Games"); });
    bool loaded = false;
    const std::string out = tracesOf([&] { loaded = engine().loadBook("Data/Games/Book.xml"); });
    EXPECT_TRUE(loaded);
    EXPECT_EQ(out, "");

    QzEngine& e = engine();
    EXPECT_EQ(e.getSISIType(), -1);
    const SlidingWord* word = nullptr;
    EXPECT_FALSE(e.getSlidingWord("cat", word));

    struct Spread {
        const char* game;
        const char* after;
        const char* xui;
        Tomora::EMiniGameID id;
    };
    const Spread spreads[] = {
        {"Jungle", "Clearing", "Data/Games/Jungle/JunglePage.xui", Tomora::MGID_ONE},
        {"Race", "Finish", "Data/Games/Race/RacePage.xui", Tomora::MGID_TWO},
        {"Whack", "Garden", "Data/Games/Whack/WhackPage.xui", Tomora::MGID_THREE},
    };
    ASSERT_EQ(e.spreadNum(), 3);
    for (int i = 0; i < 3; ++i) {
        const Spread& s = spreads[i];
        EXPECT_EQ(e.getSpreadResource(i)->spreadName, s.game);
        ASSERT_EQ(e.pageNum(i), 2) << s.game;
        EXPECT_EQ(e.getXuiPath(i), s.xui);
        const PageResource* game = e.getPageResource(i, 0);
        const PageResource* after = e.getPageResource(i, 1);
        EXPECT_EQ(game->pageName, s.game);
        EXPECT_EQ(game->miniGameID, s.id);
        ASSERT_NE(game->bridgeIdOfPathing, -1) << s.game;
        EXPECT_EQ(e.getMiniGamePath(s.id), game->bridgeIdOfPathing) << s.game;
        EXPECT_EQ(after->pageName, s.after);
        EXPECT_EQ(after->miniGameID, Tomora::MGID_INVALID) << s.after;
        EXPECT_NE(after->bridgeIdOfPathing, -1) << s.after;
    }
    BranchPath::_NodeInfo first;
    ASSERT_TRUE(e.getFirstPageNode(first));
    EXPECT_EQ(first.pageName, "Jungle");

    e.unloadBook();
    gConfigFile.unload();
    sys::popPath();
}

// A book that asks for sliding phonemes without naming their word file gets
// a report and no database; no file of an empty name is looked for.
TEST_F(BookLoadingTest, SlidingPhonemesWithoutAWordFileLoadNoDatabase)
{
    const std::string book = copyFixtureBook();
    write("config.xml", "<?xml version=\"1.0\"?>\n<config><node name=\"Book\" nodeType=\"childNode\">"
                        "<node name=\"Words\" nodeType=\"childNode\"><properties nodeType=\"nodeProperty\">"
                        "<property name=\"SISIType\" type=\"string\" value=\"SlidingSISI\"/>"
                        "</properties></node></node></config>\n");
    ASSERT_TRUE(gConfigFile.load((mFolder + "/config").c_str()));
    tracesOf([] { engine().setBookName("Words"); });
    bool loaded = false;
    const std::string out = tracesOf([&] { loaded = engine().loadBook(book); });
    gConfigFile.unload();
    EXPECT_TRUE(loaded);
    EXPECT_EQ(engine().getSISIType(), 1);
    EXPECT_NE(out.find("Words has sliding phonemes but no \"SlidingDatabase\""), std::string::npos) << out;
    EXPECT_EQ(out.find("not found"), std::string::npos) << out;
    const SlidingWord* word = nullptr;
    EXPECT_FALSE(engine().getSlidingWord("cat", word));
}

} // namespace


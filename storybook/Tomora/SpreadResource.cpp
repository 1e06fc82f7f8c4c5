/*
 * Turns a spread file into pages in two steps and takes them down again. preCache parses the XML
 * and builds the sorted page list; cache parses the same file again, matches its page elements to
 * that list and adds music, hints and graphs. unCache releases the graphs and hints but keeps the
 * pages. preCacheFast builds a list from index and name alone by scanning the text. Both builders
 * begin with destroy, so a failed read leaves an empty list. cache adds no pages, so it needs a
 * filled list to work on.
 */
#include "Tomora/SpreadResource.h"

#include "DataBase/Curriculum/CurriculaBase.h"
#include "DataBase/Curriculum/CurriculaFactory.h"
#include "GEBase/File.h"
#include "GEBase/XmlFile.h"
#include "GEBase/trace.h"
#include "GEBase/xpl/xpl.h"
#include "Sequence/Sequence.h"
#include "Tomora/BookRecordHandler.h"
#include "Tomora/PageResource.h"
#include "Tomora/QzEngine.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <tinyxml.h>
#include <utility>

namespace Tomora {

namespace {

// Only the exact lower-case word counts: "True", "1" and a missing attribute all give false.
bool isTrue(const char* text) { return text && std::strcmp(text, "true") == 0; }

// The spread file's root, or null when it does not parse or has another root.
TiXmlElement* spreadRoot(TiXmlDocument& document, const std::string& path)
{
    if (!LoadXmlFile(document, path.c_str()))
        return nullptr;
    // The element belongs to the document, so the caller must keep the document alive as long as
    // it uses the result.
    return document.FirstChildElement("Spread");
}

// A mini-game id as the engine knows them; anything else is traced and
// stored as none, so that no unknown game reaches the reading path.
EMiniGameID miniGameOf(const char* text, const std::string& pageName)
{
    const int id = tStrToIntClamped(text);
    // Checked as an int before the cast. -1 to 2 pass, so "-1" means none without a trace, while
    // "3" equals MGID_MAX and is traced and turned into MGID_INVALID.
    if (id < MGID_INVALID || id >= MGID_MAX) {
        TRACE_ALWAYS("[SpreadResource::preCache] Mini-game ID %s of page %s is no mini-game; the page has none", text,
                     pageName.c_str());
        return MGID_INVALID;
    }
    return static_cast<EMiniGameID>(id);
}

// An attribute the element lacks leaves the page's default in place. The name is read first
// because miniGameOf puts it in its trace.
void readPageFlags(const TiXmlElement* element, PageResource& page)
{
    if (const char* name = element->Attribute("Name"))
        page.pageName = name;
    if (const char* index = element->Attribute("Index"))
        page.pageIndex = tStrToIntClamped(index);
    if (const char* rtm = element->Attribute("EnableRTM"))
        page.bEnableRTM = isTrue(rtm);
    if (const char* cheat = element->Attribute("CheatPage")) {
        page.bCheatPage = isTrue(cheat);
        // The engine is given the page's address. Sorting the list later moves only pointers, so
        // that address stays the same until destroy deletes the page.
        if (page.bCheatPage)
            QzEngine::instance().markCheatPage(&page);
    }
    const TiXmlElement* game = element->FirstChildElement("MiniGame");
    if (const char* id = game ? game->Attribute("ID") : nullptr)
        page.miniGameID = miniGameOf(id, page.pageName);
    const TiXmlElement* activity = element->FirstChildElement("Activity");
    if (const char* path = activity ? activity->Attribute("Path") : nullptr) {
        // Book files write their paths with backslashes, as the spreads' own.
        std::string fullPath = QzEngine::instance().getBookBasePath() + path;
        // Runs over the joined path, so backslashes in the base path are turned as well.
        std::replace(fullPath.begin(), fullPath.end(), '\\', '/');
        page.setActivityCurriculum(CurriculaFactory::Create(activity->Attribute("ActivityType"), fullPath.c_str()));
    }
}

// Appends to the page's list, so unCache must have emptied it first or a second cache call would
// double the hints. An indicator without "Sequence" is still kept, with no sequences.
void readIndicators(const TiXmlElement* element, PageResource& page)
{
    const TiXmlElement* indicators = element->FirstChildElement("Indicators");
    const TiXmlElement* first = indicators ? indicators->FirstChildElement("Indicator") : nullptr;
    for (const TiXmlElement* item = first; item; item = item->NextSiblingElement()) {
        Indicator indicator;
        indicator.type = Indicator::typeOf(item->Attribute("Type"));
        if (const char* sequences = item->Attribute("Sequence"))
            tSplitA(sequences, "; \t", indicator.sequences);
        page.indicatorList.push_back(indicator);
    }
}

// The graph elements in the order they are read, with their slots.
const struct {
    const char* element;
    ESequencePackageType slot;
} kGraphs[] = {{"Intro", ESPT_Intro}, {"Outro", ESPT_Outro}, {"TNR", ESPT_TNR}, {"Story", ESPT_Story}};

// Takes the slot by reference and nulls it, so a second call on the same slot does nothing.
// Playing ends and the events are unpacked before the object goes back to the reflection system
// that created it.
void releaseGraph(Sequence*& graph)
{
    if (!graph)
        return;
    graph->EndPlay();
    graph->UnpackgeEvents();
    rflx::destroyObject(graph);
    graph = nullptr;
}

void readGraphs(TiXmlElement* element, PageResource& page)
{
    for (const auto& graph : kGraphs) {
        TiXmlElement* root = element->FirstChildElement(graph.element);
        // A page may lack any of the graphs; its slot then stays as it was, which is null after
        // unCache.
        if (!root)
            continue;
        rflx::RflxObject* object = nullptr;
        if (rflx::createObject("Sequence", &object) != rflx::ec_ok || !object)
            continue;
        // The object comes from a lookup by name, so its class is checked before the static_cast
        // below relies on it. One of another class is destroyed here, as no slot owns it yet.
        if (!rflx::isInstanceOf(object, *Sequence::_class())) {
            rflx::destroyObject(object);
            continue;
        }
        Sequence*& slot = page.sequencePkgs[graph.slot];
        // The slot owns its graph, so when an element fills a slot already in use the old graph is
        // released before the pointer is overwritten.
        releaseGraph(slot);
        slot = static_cast<Sequence*>(object);
        slot->PackageEvents(root);
    }
}

// Which page each spread-file page element describes: the first page not yet
// filled whose index the element names, or, for an element without "Index",
// the page at its position. The pages are sorted once by (index, position) and
// an element's index found by binary search; each index's run keeps a cursor
// that moves past the filled pages, so that a spread's elements are matched in
// O(n log n) whatever indices the content chooses (a hash table keyed by the
// index puts chosen indices all in one bucket).
class PageMatcher {
public:
    explicit PageMatcher(const std::vector<PageResource*>& pages) : mPages(pages), mFilled(pages.size(), false)
    {
        mByIndex.reserve(pages.size());
        // Null pages get no entry here and are also turned down by position, so take never hands
        // out a null page as a match. The position stored beside the index keeps pages of equal
        // index in list order when sorted.
        for (size_t i = 0; i < pages.size(); ++i)
            if (pages[i])
                mByIndex.push_back({pages[i]->pageIndex, i});
        std::sort(mByIndex.begin(), mByIndex.end());
        // One cursor per entry, each starting at itself; only the cursor at the first entry of a
        // run is ever moved.
        mCursor.resize(mByIndex.size());
        for (size_t i = 0; i < mCursor.size(); ++i)
            mCursor[i] = i;
    }

    // The element's page, now filled; null for none.
    PageResource* take(const TiXmlElement* element, size_t position)
    {
        const size_t at = placeOf(element, position);
        if (at == kNone)
            return nullptr;
        mFilled[at] = true;
        return mPages[at];
    }

private:
    static constexpr size_t kNone = SIZE_MAX;
    // A page's index and its position in the list.
    using Entry = std::pair<int, size_t>;

    size_t placeOf(const TiXmlElement* element, size_t position)
    {
        // Both ways of matching share mFilled, so a page taken by position is later skipped by
        // index, and the reverse.
        const char* text = element->Attribute("Index");
        if (!text)
            return position < mPages.size() && mPages[position] && !mFilled[position] ? position : kNone;
        const int index = tStrToIntClamped(text);
        // Position 0 is the smallest possible, so the search lands on the first entry of the
        // index's run.
        const auto run = std::lower_bound(mByIndex.begin(), mByIndex.end(), Entry{index, 0});
        if (run == mByIndex.end() || run->first != index)
            return kNone;
        // The run's first entry keeps where its unfilled pages start.
        size_t& next = mCursor[static_cast<size_t>(run - mByIndex.begin())];
        // With page indices 0, 1, 1, 2, the first element naming 1 gets position 1. The second
        // finds that filled, moves the cursor on and gets position 2. A third reaches the entry of
        // index 2, which ends the run, and gets none.
        while (next < mByIndex.size() && mByIndex[next].first == index && mFilled[mByIndex[next].second])
            ++next;
        return next < mByIndex.size() && mByIndex[next].first == index ? mByIndex[next].second : kNone;
    }

    // A reference, not a copy: the list must outlive the matcher and keep its size and order
    // meanwhile.
    const std::vector<PageResource*>& mPages;
    std::vector<bool> mFilled;
    std::vector<Entry> mByIndex;
    std::vector<size_t> mCursor;
};

// The page-description commands of preCacheFast; each takes one value.
xpl_status_t readIndex(xpl_context_t* ctx)
{
    char text[32];
    xpl_status_t status = xpl_pop_string(ctx, text, sizeof text);
    if (status != XPL_OK)
        return status;
    char* end = nullptr;
    // Base 0 reads the prefix too: "0x10" gives 16 and "010" gives 8. The clamp below matters
    // where long is wider than int.
    const long value = std::strtol(text, &end, 0);
    static_cast<PageResource*>(ctx->userdata)->pageIndex =
        static_cast<int>(std::min<long>(std::max<long>(value, INT32_MIN), INT32_MAX));
    // The value is stored before this check, so "12x" sets the index to 12 and then reports a bad
    // number, which ends the scan of that page's attributes.
    return end && *end ? XPL_BAD_NUMBER : XPL_OK;
}

xpl_status_t readName(xpl_context_t* ctx)
{
    char text[64];
    xpl_status_t status = xpl_pop_string(ctx, text, sizeof text);
    if (status == XPL_OK)
        static_cast<PageResource*>(ctx->userdata)->pageName = text;
    return status;
}

// Takes the value off so that the scan can go on to the next attribute. The result of the pop is
// ignored, so a failure here does not itself stop the page's scan.
xpl_status_t skipValue(xpl_context_t* ctx)
{
    char text[64];
    xpl_pop_string(ctx, text, sizeof text);
    return XPL_OK;
}

} // namespace

const rflx::PropDef* SpreadResource::_getPropDefs(unsigned* count)
{
    static rflx::PropDef defs[8];
    // The initializer of this static runs once, on the first call, and fills the table before any
    // caller gets it. A new property needs the array size, an entry here and the count below
    // changed together.
    static const bool built = [] {
        defs[0] = RFLX_PROP(SpreadResource, version, 0, "version", nullptr);
        defs[1] = RFLX_PROP(SpreadResource, lastModifyTime, 1, "lastModifyTime", nullptr);
        defs[2] = RFLX_PROP(SpreadResource, resourcePath, 2, "resourcePath", nullptr);
        defs[3] = RFLX_PROP(SpreadResource, XuiPath, 3, "XuiPath", nullptr);
        defs[4] = RFLX_PROP(SpreadResource, XuiSkinPath, 4, "XuiSkinPath", nullptr);
        defs[5] = RFLX_PROP(SpreadResource, spreadName, 5, "spreadName", nullptr);
        defs[6] = RFLX_PROP(SpreadResource, spreadIndex, 6, "spreadIndex", nullptr);
        defs[7] = RFLX_PROP(SpreadResource, pageList, 7, "pageList", nullptr);
        // Pages own what they hold: reflection reaches them through a handler
        // that never copies.
        defs[7].customHandler = defs[7].elementCustomHandler = BookRecordHandler<PageResource>::get();
        return true;
    }();
    (void)built;
    if (count)
        *count = 8;
    return defs;
}

SpreadResource::~SpreadResource() { destroy(); }

void SpreadResource::destroy()
{
    // Must come before the deletes, since it reaches the graphs through the pages.
    unCache();
    for (PageResource* page : pageList)
        delete page;
    pageList.clear();
}

// Ownership of the pages changes hands with the list; no page is copied or deleted.
void SpreadResource::swap(SpreadResource& other)
{
    std::swap(version, other.version);
    std::swap(lastModifyTime, other.lastModifyTime);
    resourcePath.swap(other.resourcePath);
    XuiPath.swap(other.XuiPath);
    XuiSkinPath.swap(other.XuiSkinPath);
    spreadName.swap(other.spreadName);
    std::swap(spreadIndex, other.spreadIndex);
    pageList.swap(other.pageList);
    std::swap(eobAnswers, other.eobAnswers);
    std::swap(eobAnswerCount, other.eobAnswerCount);
}

bool SpreadResource::preCache()
{
    destroy();
    TiXmlDocument document;
    TiXmlElement* root = spreadRoot(document, resourcePath);
    if (!root) {
        // Tells the two failures apart: the document carries an error when reading or parsing
        // failed, otherwise the file parsed but lacks the element.
        const std::string why = document.Error() ? XmlFileError(document) : "has no \"Spread\" element";
        TRACE_ALWAYS("[SpreadResource::preCache] The spread file %s %s; the spread has no pages", resourcePath.c_str(),
                     why.c_str());
        return false;
    }
    for (const TiXmlElement* element = root->FirstChildElement("Page"); element;
         element = element->NextSiblingElement()) {
        PageResource* page = new PageResource();
        readPageFlags(element, *page);
        pageList.push_back(page);
    }
    pageList.shrink_to_fit();
    sortPages();
    return true;
}

void SpreadResource::sortPages()
{
    // The stable sort keeps pages of equal index in file order. Indices 0, 2, 3 leave a gap, so
    // the pages at positions 1 and 2 are both traced, but the list is used as it is. Every entry
    // must be non-null here.
    std::stable_sort(pageList.begin(), pageList.end(),
                     [](const PageResource* a, const PageResource* b) { return a->pageIndex < b->pageIndex; });
    for (size_t i = 0; i < pageList.size(); ++i)
        if (pageList[i]->pageIndex != static_cast<int>(i))
            TRACE_ALWAYS("[SpreadResource::Cache] The page index is mis-match to vector index,\t\t\t\t\t\t\tpage "
                         "name is %s.",
                         pageList[i]->pageName.c_str());
}

bool SpreadResource::cache()
{
    // Done before the file is read, so when the read fails the earlier graphs and hints are
    // already gone.
    unCache();
    TiXmlDocument document;
    TiXmlElement* root = spreadRoot(document, resourcePath);
    if (!root)
        return false;
    // Each page takes the details of one element only, so that a page listed
    // twice gets no second set of graphs.
    PageMatcher matcher(pageList);
    size_t position = 0;
    // The position also advances past elements that match no page, so it stays the element's place
    // in the file.
    for (TiXmlElement* element = root->FirstChildElement("Page"); element;
         element = element->NextSiblingElement(), ++position) {
        PageResource* page = matcher.take(element, position);
        if (!page) {
            const char* name = element->Attribute("Name");
            TRACE_ALWAYS("[SpreadResource::cache] No page of spread %s takes the details of page element %zu (%s)",
                         spreadName.c_str(), position, name ? name : "");
            continue;
        }
        if (const char* name = element->Attribute("Name"))
            page->pageName = name;
        // unCache does not clear music or ambient, so without the attribute an earlier value
        // remains.
        if (const char* music = element->Attribute("Music"))
            page->music = music;
        if (const char* ambient = element->Attribute("Ambient"))
            page->ambient = ambient;
        readIndicators(element, *page);
        readGraphs(element, *page);
        CurriculaBase* curriculum = page->activityCurriculum;
        // unCache leaves the activity loaded, so caching the spread again does not load it twice.
        if (curriculum && !curriculum->IsLoad())
            curriculum->Load(curriculum->mBaseFilePath);
    }
    return true;
}

void SpreadResource::unCache()
{
    for (PageResource* page : pageList) {
        if (!page)
            continue;
        // The loop variable refers to the slot itself, so releaseGraph nulls the page's own
        // pointer and repeated calls are harmless.
        for (Sequence*& graph : page->sequencePkgs._data)
            releaseGraph(graph);
        page->indicatorList.clear();
    }
}

bool SpreadResource::preCacheFast()
{
    destroy();
    std::string text;
    if (!File::readWholeFile(resourcePath.c_str(), &text))
        return false;

    // The attribute names, with their equals sign, act as commands, and each handler pops the
    // value that follows. The null pair ends the table.
    xpl_func_info_t commands[] = {
        {"if", _xpl_core_if},         {"then", _xpl_core_then},   {"elseif", _xpl_core_elseif},
        {"else", _xpl_core_else},     {"endif", _xpl_core_endif}, {"or", _xpl_core_or},
        {"and", _xpl_core_and},       {"yield", _xpl_core_yield}, {"Index=", readIndex},
        {"Name=", readName},          {"ItemType=", skipValue},   {"Music=", skipValue},
        {"Ambient=", skipValue},      {nullptr, nullptr},
    };
    xpl_context_t script;
    xpl_open(&script, commands, nullptr);
    script.close_report = 0;

    static const char kPageTag[] = "<Page ";
    for (size_t at = text.find(kPageTag); at != std::string::npos; at = text.find(kPageTag, at)) {
        PageResource* page = new PageResource();
        // Starts just behind the six characters of the tag, at the first attribute.
        xpl_load(&script, text.c_str() + at + sizeof kPageTag - 1);
        // The handlers write through this pointer, so it must name the new page before the first
        // step.
        script.userdata = page;
        while (*script.cursor && xpl_step(&script) == XPL_OK) {
        }
        const size_t stop = static_cast<size_t>(script.cursor - text.c_str());
        const size_t close = text.find('>', stop);
        // The next search resumes behind the tag's closing bracket. Without one it starts at the
        // end of the text, finds nothing and ends the loop; the page read so far is still kept.
        at = close == std::string::npos ? text.size() : close + 1;
        pageList.push_back(page);
    }
    xpl_close(&script);
    pageList.shrink_to_fit();
    sortPages();
    return true;
}

} // namespace Tomora

// Stands outside the namespace and so names the class in full. The quoted name is separate text
// that renaming the class does not change.
RFLX_AUTO_REGISTER(Tomora_SpreadResource, Tomora::SpreadResource, rflx::RflxObject, "SpreadResource", "RflxObject")

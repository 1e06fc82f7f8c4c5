// The layout of every page of the sample's two books at every reading level
// and in every read mode, as the title lays it out: the story text's shown
// words, the band the text stands on, the buttons that show and the scenery
// that moves keep clear of one another. One host run a book walks its pages
// by the book's own navigation (tests/host/fixtures/layout/visit.lua) and
// traces the laid-out boxes of the scene at each stop; the boxes are read
// back here and compared. Two walks a book: each mode and then each level in
// it, and each level and then each mode after it, as a child chooses a
// level and then a mode in the book HUD (the HUD's "Again" shows only a
// moment after the mode).
#include <gtest/gtest.h>

#include "host/LayoutWalk.h"

#if defined(STORYBOOK_MODULE) && defined(SB_SAMPLE_DIR)

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace sample_layout_test {
namespace {

using layoutwalk::Box;
using layoutwalk::Element;
using layoutwalk::isShade;
using layoutwalk::joined;
using layoutwalk::modeName;
using layoutwalk::onItsPage;
using layoutwalk::onScreen;
using layoutwalk::owner;
using layoutwalk::PageList;
using layoutwalk::PageName;
using layoutwalk::pagesOf;
using layoutwalk::readSamples;
using layoutwalk::Sample;

// The elements that draw what their box holds (the others only hold other
// elements, take touches or place a camera).
bool draws(const Element& e)
{
    static const std::set<std::string> drawing = {"XuiImage", "XuiNineGrid", "XuiLabel",
                                                  "XuiText",  "XuiFigure",   "ISAnimation"};
    return e.kind == "item" && drawing.count(e.cls);
}

bool isBand(const Element& e)
{
    return e.kind == "item" && e.path.size() >= 9 && e.path.compare(e.path.size() - 9, 9, "/TextBand") == 0;
}

// The branch box of the reading path waits over the whole page for the
// child's choice: it hides the page by design, and nothing of it is
// compared with the page.
bool inBranchBox(const Element& e) { return e.path.find("/ISSpreadBranchSection") != std::string::npos; }

// The overlaps of a book's samples, one line each (the first stop where it
// shows, and how many stops show it).
std::vector<std::string> overlapsOf(const std::vector<Sample>& samples,
                                    const std::map<std::pair<int, int>, PageName>& names)
{
    struct Found {
        std::string first;
        int stops = 0;
    };
    std::map<std::string, Found> found;
    auto note = [&found](const std::string& key, const std::string& where) {
        Found& f = found[key];
        if (f.stops++ == 0)
            f.first = where;
    };
    auto pageName = [&names](int spread, int page) {
        const auto name = names.find({spread, page});
        return name == names.end() ? std::to_string(spread) + "/" + std::to_string(page)
                                   : name->second.spread + "/" + name->second.page;
    };

    // Scenery that moves on a page: the elements other than buttons and
    // words whose box changes between the page's stops, with the union of
    // the boxes they took, and the animations, which move what they draw
    // within their box.
    std::map<std::pair<int, int>, std::map<std::string, std::vector<Box>>> seen;
    std::set<std::string> animations;
    for (const Sample& s : samples)
        for (const Element& e : s.elements)
            if (e.kind == "item" && onScreen(e.box) && onItsPage(s) && !inBranchBox(e)) {
                seen[{s.nowSpread, s.nowPage}][e.path].push_back(e.box);
                if (e.cls == "ISAnimation")
                    animations.insert(e.path);
            }
    std::map<std::pair<int, int>, std::map<std::string, Box>> moving;
    for (const auto& [page, paths] : seen)
        for (const auto& [path, boxes] : paths) {
            Box all = boxes.front();
            bool moved = false;
            for (const Box& b : boxes) {
                moved = moved || b.left != all.left || b.top != all.top || b.right != all.right ||
                        b.bottom != all.bottom;
                all.add(b);
            }
            if (moved || animations.count(path))
                moving[page][path] = all;
        }

    for (const Sample& s : samples) {
        if (!onItsPage(s))
            continue;
        const std::string where = pageName(s.nowSpread, s.nowPage) + " level " + std::to_string(s.level) + " \"" +
                                  modeName(s.mode) + "\"";
        std::vector<const Element*> words, buttons, bands;
        for (const Element& e : s.elements) {
            if (!onScreen(e.box) || inBranchBox(e))
                continue;
            // The trace lists the elements in drawing order: what draws
            // after a word is drawn over it.
            if (draws(e) && !isBand(e))
                for (const Element* word : words)
                    if (e.box.overlaps(word->box))
                        note(e.path + " " + e.box.text() + " is drawn over word " + word->path + " " +
                                 word->box.text(),
                             where);
            if (e.kind == "word")
                words.push_back(&e);
            else if (e.kind == "button" && !isShade(e))
                buttons.push_back(&e);
            else if (isBand(e))
                bands.push_back(&e);
        }
        const std::map<std::string, Box>& movers = moving[{s.nowSpread, s.nowPage}];
        for (const Element* button : buttons) {
            for (const Element* word : words)
                if (button->box.overlaps(word->box))
                    note("button " + button->path + " " + button->box.text() + " covers word " + word->path + " " +
                             word->box.text(),
                         where);
            for (const Element* band : bands)
                if (button->box.overlaps(band->box))
                    note("button " + button->path + " " + button->box.text() + " covers the text band " +
                             band->path + " " + band->box.text(),
                         where);
            for (const auto& [path, box] : movers)
                if (button->box.overlaps(box) && owner(path) != owner(button->path))
                    note("moving " + path + " " + box.text() + " crosses button " + button->path + " " +
                             button->box.text(),
                         where);
        }
        for (const auto& [path, box] : movers) {
            for (const Element* word : words)
                if (box.overlaps(word->box))
                    note("moving " + path + " " + box.text() + " crosses word " + word->path + " " +
                             word->box.text(),
                         where);
            for (const Element* band : bands)
                if (box.overlaps(band->box))
                    note("moving " + path + " " + box.text() + " crosses the text band " + band->path + " " +
                             band->box.text(),
                         where);
        }
    }
    std::vector<std::string> lines;
    for (const auto& [what, f] : found)
        lines.push_back(f.first + ": " + what + " (at " + std::to_string(f.stops) + " stops)");
    return lines;
}

// The stops that the walk did not reach on the page it asked for. Every
// level is reached reading on one's own; a page read to the child is
// reached in each mode at one level at least (read to, it turns to the next
// page along the reading path once read, as the book does). A page of an
// activity leaves for the activity's next page in the other modes.
std::vector<std::string> missedStops(const std::vector<Sample>& samples, const PageList& pages)
{
    std::set<std::vector<int>> reached;
    for (const Sample& s : samples)
        if (onItsPage(s)) {
            reached.insert({s.spread, s.page, s.level, s.mode});
            reached.insert({s.spread, s.page, 0, s.mode});
        }
    std::vector<std::string> missed;
    const int onMyOwn = 2;
    for (const auto& [index, name] : pages) {
        const std::string page = name.spread + "/" + name.page;
        for (int level = 1; level <= 3; ++level)
            if (!reached.count({index.first, index.second, level, onMyOwn}))
                missed.push_back(page + " level " + std::to_string(level) + " \"" + modeName(onMyOwn) + "\"");
        for (int mode = 0; name.readAloud && mode < onMyOwn; ++mode)
            if (!reached.count({index.first, index.second, 0, mode}))
                missed.push_back(page + " \"" + modeName(mode) + "\"");
    }
    return missed;
}

// The two orders of the walk (tests/host/fixtures/layout/visit.lua): each
// read mode and in it each level, or each level and after it each mode, as
// a child chooses them. A mode is traced for 7 x 15 frames at least: the HUD
// shows its buttons ("Again") 1.5 s after a mode chosen on a page at rest,
// on its 200 ms timer, and a level chosen before that drops what it was
// about to show.
struct Walk {
    const char* order;
    // Traces after a mode (mode, level) and after a level; traces after a
    // mode (level, mode) and the frames it waits at most for the page to
    // come to rest; the frames between two traces.
    int dwell, samples, linger, patience, step;
    // The frames a page takes at most: its opening, its stops and the
    // comings back to an activity's page or to a page read to the child.
    int framesAPage;
};

const Walk kModeThenLevel{"mode, level", 7, 1, 0, 0, 15, 300 + 3 * (7 + 3 * 1) * 15};
// Three levels, three modes each; about 1,200 frames a page in all.
const Walk kLevelThenMode{"level, mode", 0, 1, 7, 300, 15, 500 + 3 * (1 + 3 * 7) * 15};

// Walks a book's pages in one host run and checks what it traced.
void expectBookLaidOutClear(const std::string& book, const Walk& walk)
{
    const PageList pages = pagesOf(book);
    ASSERT_FALSE(pages.empty()) << book;
    std::string visits = "Visits = {";
    for (const auto& [index, name] : pages)
        visits += "{" + std::to_string(index.first) + ", " + std::to_string(index.second) + "}, ";
    visits += "}\nOrder = \"" + std::string(walk.order) + "\"\nDwell = " + std::to_string(walk.dwell) +
              "\nSamples = " + std::to_string(walk.samples) + "\nLinger = " + std::to_string(walk.linger) +
              "\nPatience = " + std::to_string(walk.patience) + "\nStep = " + std::to_string(walk.step) + "\n";
    const int frames = 200 + int(pages.size()) * walk.framesAPage;
    const layoutwalk::WalkRun run =
        layoutwalk::runWalk(book, pages.front().first, visits + layoutwalk::fixture("layout/visit.lua"), frames);
    ASSERT_EQ(run.run.status, 0) << run.run.output;
    const std::string& trace = run.trace;
    ASSERT_NE(trace.find("layout walk done"), std::string::npos) << "the walk did not end in " << frames
                                                                 << " frames";

    const std::vector<Sample> samples = readSamples(trace);
    std::map<std::pair<int, int>, PageName> names(pages.begin(), pages.end());
    const std::vector<std::string> missed = missedStops(samples, pages);
    EXPECT_TRUE(missed.empty()) << "stops not reached on their page:\n" << joined(missed);
    const std::vector<std::string> overlaps = overlapsOf(samples, names);
    EXPECT_TRUE(overlaps.empty()) << book << ": elements that overlap:\n" << joined(overlaps);
}

TEST(SampleLayoutStory, EveryPageKeepsItsTextButtonsAndSceneryApart)
{
    expectBookLaidOutClear("Sample", kModeThenLevel);
}

TEST(SampleLayoutGames, EveryPageKeepsItsTextButtonsAndSceneryApart)
{
    expectBookLaidOutClear("Games", kModeThenLevel);
}

// Each level chosen, then each mode after it, as a child does: Page1 at
// level 1 in "Read on my own" shows "Again" a moment after the mode.
TEST(SampleLayoutStoryLevelThenMode, EveryPageKeepsItsTextButtonsAndSceneryApart)
{
    expectBookLaidOutClear("Sample", kLevelThenMode);
}

TEST(SampleLayoutGamesLevelThenMode, EveryPageKeepsItsTextButtonsAndSceneryApart)
{
    expectBookLaidOutClear("Games", kLevelThenMode);
}

} // namespace
} // namespace sample_layout_test

#endif // STORYBOOK_MODULE && SB_SAMPLE_DIR

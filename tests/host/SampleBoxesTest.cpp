// While a box is up over a page of the sample (the yes/no question, the
// branch box), only the box answers a touch. A plan run opens each page a
// box comes on and traces its buttons (tests/host/ButtonWalk.h); an opening
// run presses the button that puts each box up and traces the box; a box
// run then, for each box, puts it up again and, the box kept up, touches
// every button of the page where the button walk touches it, beside the
// box's own buttons: each touch lands on the box (its shade, around its
// panel, or the panel), nothing of the page or the HUD answers it (the
// button walk's reading of an answer: a page turned, something shown, moved
// or sounded) and the box stays up.
#include <gtest/gtest.h>

#include "host/ButtonWalk.h"

#if defined(STORYBOOK_MODULE) && defined(SB_SAMPLE_DIR)

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sample_boxes_test {
namespace {

using namespace buttonwalk;

// A box and the press that puts it up: its page, the id of the button
// pressed, and the box's element on the popup layer.
struct BoxCase {
    const char* spread;
    const char* page;
    const char* opener;
    const char* box;
};

bool inTheBox(const Element& e, const std::string& box) { return e.path.rfind(box + "/", 0) == 0; }

bool boxShown(const Sample& s, const std::string& box)
{
    return std::any_of(s.elements.begin(), s.elements.end(),
                       [&box](const Element& e) { return inTheBox(e, box) && onScreen(e.box); });
}

// Where the box's own buttons take a touch (not its shade, which takes
// every touch it is there for).
std::vector<Box> boxButtons(const Sample& s, const std::string& box)
{
    std::vector<Box> cover;
    for (const Element& e : s.elements)
        if (inTheBox(e, box) && e.kind == "touch" && !layoutwalk::isShade(e))
            cover.push_back({e.box.left - 1, e.box.top - 1, e.box.right + 1, e.box.bottom + 1});
    return cover;
}

// The opening press of a case on its page's stop, or none when the page did
// not settle or does not show the button.
std::optional<Press> opening(const Stop& stop, const BoxCase& c)
{
    for (const auto& [path, button] : stop.buttons) {
        if (!hasId(path, c.opener))
            continue;
        const auto point = touchPoint(stop, path, button.touch);
        if (!point)
            return std::nullopt;
        Press press;
        press.stop = &stop;
        press.path = path;
        press.x = point->first;
        press.y = point->second;
        return press;
    }
    return std::nullopt;
}

void expectOnlyTheBoxAnswers(const std::string& book, const std::vector<BoxCase>& cases)
{
    const PageList all = layoutwalk::pagesOf(book);
    PageList pages;
    for (const BoxCase& c : cases) {
        const auto page = std::find_if(all.begin(), all.end(), [&c](const auto& p) {
            return p.second.spread == c.spread && p.second.page == c.page;
        });
        ASSERT_NE(page, all.end()) << book << ": no page " << c.spread << "/" << c.page;
        if (std::none_of(pages.begin(), pages.end(), [&page](const auto& p) { return p.first == page->first; }))
            pages.push_back(*page);
    }

    Plan plan;
    runPlan(book, pages, {kReadOnMyOwn}, plan);
    if (::testing::Test::HasFatalFailure())
        return;
    std::vector<const Stop*> stops;
    for (const BoxCase& c : cases) {
        const Stop* found = nullptr;
        for (const Stop& stop : plan.stops)
            if (where(pages, stop).rfind(std::string(c.spread) + "/" + c.page + " ", 0) == 0)
                found = &stop;
        ASSERT_TRUE(found && found->settled) << book << ": " << c.spread << "/" << c.page << " did not settle";
        stops.push_back(found);
    }

    // Each box put up, to see where its own buttons take a touch.
    std::vector<Press> openers;
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto press = opening(*stops[i], cases[i]);
        ASSERT_TRUE(press) << where(pages, *stops[i]) << ": no " << cases[i].opener << " to press";
        openers.push_back(*press);
    }
    std::vector<Press> made = openers;
    const PressRun opened(book, pages.front().first, made);
    ASSERT_EQ(opened.walk.run.status, 0) << opened.walk.run.output;
    ASSERT_NE(opened.walk.trace.find("buttons walk done"), std::string::npos)
        << "the openings did not end in " << opened.frames << " frames:\n"
        << walkLines(opened.walk.trace);
    std::vector<std::vector<Box>> cover(cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const Result& result = opened.results[i];
        ASSERT_EQ(missOf(made[i], result), "") << describe(pages, made[i]);
        ASSERT_FALSE(result.traces.empty()) << describe(pages, made[i]);
        const Sample& up = *result.traces.back();
        ASSERT_TRUE(boxShown(up, cases[i].box)) << describe(pages, made[i]) << ": " << cases[i].box << " did not come";
        cover[i] = boxButtons(up, cases[i].box);
    }

    // Each box up again, then every button of its page touched.
    std::vector<Press> presses;
    std::vector<size_t> caseOf;
    for (size_t i = 0; i < cases.size(); ++i) {
        presses.push_back(openers[i]);
        caseOf.push_back(i);
        for (const auto& [path, button] : stops[i]->buttons) {
            // A button wholly under the box's own buttons is the box's.
            const auto point = touchPoint(*stops[i], path, button.touch, cover[i]);
            if (!point)
                continue;
            Press press;
            press.stop = stops[i];
            press.path = path;
            press.x = point->first;
            press.y = point->second;
            press.anew = false;
            press.kept = true;
            presses.push_back(press);
            caseOf.push_back(i);
        }
    }
    const PressRun run(book, pages.front().first, presses);
    ASSERT_EQ(run.walk.run.status, 0) << run.walk.run.output;
    ASSERT_NE(run.walk.trace.find("buttons walk done"), std::string::npos)
        << "the presses did not end in " << run.frames << " frames:\n"
        << walkLines(run.walk.trace);
    std::vector<std::string> faults;
    for (size_t k = 0; k < presses.size(); ++k) {
        const Press& press = presses[k];
        const Result& result = run.results[k];
        const std::string box = cases[caseOf[k]].box;
        const std::string what = describe(pages, press) + " under " + box + ": ";
        if (!press.kept) {
            const std::string miss = missOf(press, result);
            if (!miss.empty() || result.traces.empty() || !boxShown(*result.traces.back(), box))
                faults.push_back(what + "the box did not come" + (miss.empty() ? "" : " (" + miss + ")"));
            continue;
        }
        if (!result.pressed || !result.before) {
            faults.push_back(what + "not pressed" + (result.trouble.empty() ? "" : " (" + result.trouble + ")"));
            continue;
        }
        if (!boxShown(*result.before, box)) {
            faults.push_back(what + "the box was not up when the touch came");
            continue;
        }
        const std::string answer = answerOf(press, result, run.sounds);
        if (result.hit.rfind(box + "/", 0) != 0)
            faults.push_back(what + "the touch landed on " + (result.hit.empty() ? "nothing" : result.hit));
        else if (!answer.empty())
            faults.push_back(what + "answered: " + answer);
        else if (result.traces.empty() || !boxShown(*result.traces.back(), box))
            faults.push_back(what + "the box went");
    }
    EXPECT_TRUE(faults.empty()) << book << ": touches that something else than the box took:\n" << joined(faults);
}

TEST(SampleBoxesStory, OnlyTheBoxAnswersWhileItIsUp)
{
    expectOnlyTheBoxAnswers("Sample", {
                                          {"Spread1", "Page2", "Ask", "//ISMessageBox_YesNo"},
                                          {"Spread1", "Page2", "right_arrowhead", "//ISSpreadBranchSection"},
                                          {"Spread2", "Page3", "right_arrowhead", "//ISSpreadBranchSection"},
                                      });
}

} // namespace
} // namespace sample_boxes_test

#endif // STORYBOOK_MODULE && SB_SAMPLE_DIR

// Every button shown on every page of the sample's two books answers a
// press. A plan run opens each page in the read modes a child reads in alone
// or with the book ("Read on my own", "Read with me") and traces what it
// shows until it settles; a press run then touches the buttons of each
// page, the page's own in pairs, each right after each other one, where it
// takes a touch, the host's input landing on it as a child's finger would
// (tests/host/fixtures/buttons/press.lua), the presses of a page one after
// another; a press that did not land as planned (the press before left the
// page otherwise than the walk could put right in time) is made again in a
// last run on its page opened anew, the second of a pair after the first.
// A press is answered when the book turns its page or starts a game;
// something shows that was not
// there (the book HUD, a box, an activity, the loading page, an effect on
// the button); the button moves or grows past what it does untouched (a
// jump, a flight); something that keeps its place untouched moves off it (a
// walk, a list that scrolls); or a sound starts (the host logs the sounds
// the run starts).
//
// Left out: "Read to me", where the book reads the page and turns it by
// itself (a press would race the turn; its buttons are those of the other
// modes); the testers' pages the reading path passes over; what a child
// drags rather than presses (a figure, the bodies of the physics page, the
// letter slider); and the pieces of an activity's box, which answer by the
// activity's rules and are played by its own checks.
#include <gtest/gtest.h>

#include "host/ButtonWalk.h"

#if defined(STORYBOOK_MODULE) && defined(SB_SAMPLE_DIR)

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace sample_buttons_test {
namespace {

using namespace buttonwalk;

// A page's buttons (in the order of their ranks) in the order of their
// presses: the page's own in pairs, each right after each other one, so
// that what a press leaves on the page (an event in the way on the queue, a
// press never ended) shows as a button after it that answers nothing. The
// HUDs' buttons come once each, as their ranks put them: those that the
// page's arrival shows before the page's own, those that put the book HUD
// up, end the activity or leave the page after them. The pairs are a round
// through every ordered pair of the page's own buttons: a walk over each
// edge of the complete graph on them, one press more than the pairs.
// The controls page's "Next" and "Back" scroll its list: after either, the
// items stand elsewhere or out of the list's window, so they come once,
// after the pairs, as the buttons that leave the page do.
bool scrollsTheList(const std::string& path)
{
    return path == "/Controls/Next" || path == "/Controls/Back";
}

std::vector<std::string> inPairs(const std::vector<std::string>& buttons)
{
    std::vector<std::string> own, order;
    for (const std::string& path : buttons)
        if (rank(path) == 1 && !leavesThePage(path) && !scrollsTheList(path))
            own.push_back(path);
    for (const std::string& path : buttons)
        if (rank(path) == 0)
            order.push_back(path);
    if (own.size() == 1)
        order.push_back(own.front());
    if (own.size() > 1) {
        // Every edge i -> j once, from the first button round to it again.
        std::vector<std::vector<size_t>> next(own.size());
        for (size_t i = 0; i < own.size(); ++i)
            for (size_t j = own.size(); j-- > 0;)
                if (j != i)
                    next[i].push_back(j);
        std::vector<size_t> open = {0}, walk;
        while (!open.empty()) {
            const size_t at = open.back();
            if (next[at].empty()) {
                walk.push_back(at);
                open.pop_back();
            } else {
                open.push_back(next[at].back());
                next[at].pop_back();
            }
        }
        for (auto k = walk.rbegin(); k != walk.rend(); ++k)
            order.push_back(own[*k]);
    }
    for (const std::string& path : buttons)
        if (rank(path) > 0 && std::find(own.begin(), own.end(), path) == own.end())
            order.push_back(path);
    return order;
}

// Presses every button of every page of the book and checks that each
// answers.
void expectEveryButtonAnswers(const std::string& book)
{
    PageList pages = layoutwalk::pagesOf(book);
    pages.erase(std::remove_if(pages.begin(), pages.end(), [](const auto& page) { return page.second.cheat; }),
                pages.end());
    ASSERT_FALSE(pages.empty()) << book;

    Plan plan;
    runPlan(book, pages, {kReadOnMyOwn, kReadWithMe}, plan);
    if (::testing::Test::HasFatalFailure())
        return;
    const std::vector<Stop>& stops = plan.stops;

    // Each button of a page on one stop: as shown reading on one's own, else
    // reading with the book; the stop's buttons pressed in pairs.
    std::vector<Press> presses;
    // The button pressed right before each press on its page, or empty
    // when the press is on its page opened anew; and whether the two are a
    // pair of the page's own buttons.
    std::vector<std::string> after;
    std::vector<bool> paired;
    std::vector<std::string> unreachable;
    std::set<std::pair<std::pair<int, int>, std::string>> taken;
    for (const Stop& stop : stops) {
        if (!stop.settled) {
            if (stop.mode == kReadOnMyOwn)
                unreachable.push_back(where(pages, stop) + ": the page did not settle on itself");
            continue;
        }
        std::vector<std::string> order;
        for (const Element& e : stop.traces.back()->elements)
            if (stop.buttons.count(e.path) && std::find(order.begin(), order.end(), e.path) == order.end())
                order.push_back(e.path);
        std::stable_sort(order.begin(), order.end(),
                         [](const std::string& a, const std::string& b) { return rank(a) < rank(b); });
        std::map<std::string, std::pair<int, int>> points;
        std::vector<std::string> pressed;
        for (const std::string& path : order) {
            if (!taken.insert({{stop.spread, stop.page}, path}).second)
                continue;
            const Button& button = stop.buttons.at(path);
            const auto point = touchPoint(stop, path, button.touch);
            if (!point) {
                unreachable.push_back(where(pages, stop) + ": " + path + " " + button.box.text() +
                                      " lies under what is drawn over it");
                continue;
            }
            points[path] = *point;
            pressed.push_back(path);
        }
        for (const std::string& path : inPairs(pressed)) {
            const bool anew = presses.empty() || presses.back().stop != &stop || leavesThePage(presses.back().path);
            after.push_back(anew ? "" : presses.back().path);
            paired.push_back(!anew && rank(path) == 1 && rank(presses.back().path) == 1);
            presses.push_back({&stop, path, points[path].first, points[path].second, anew, 0});
        }
    }
    EXPECT_TRUE(unreachable.empty()) << book << ": buttons a child cannot reach:\n" << joined(unreachable);
    ASSERT_FALSE(presses.empty()) << book;

    // The presses, in one run; those that did not land as planned (the
    // press before left the page otherwise than the walk could put right in
    // time) again in a last run on their page opened anew, the second of a
    // pair after the first.
    struct Planned {
        size_t index;
        bool anew;
        bool lead;  // made only to lead to the next
    };
    std::vector<Planned> todo;
    for (size_t i = 0; i < presses.size(); ++i)
        todo.push_back({i, presses[i].anew, false});
    std::vector<std::string> misses(presses.size()), answers(presses.size());
    for (int round = 0; round < 2 && !todo.empty(); ++round) {
        std::vector<Press> made;
        for (const Planned& planned : todo) {
            made.push_back(presses[planned.index]);
            made.back().anew = planned.anew;
        }
        const PressRun run(book, pages.front().first, made);
        ASSERT_EQ(run.walk.run.status, 0) << run.walk.run.output;
        ASSERT_NE(run.walk.trace.find("buttons walk done"), std::string::npos)
            << "the presses did not end in " << run.frames << " frames:\n"
            << walkLines(run.walk.trace);
        std::vector<Planned> again;
        for (size_t k = 0; k < todo.size(); ++k) {
            if (todo[k].lead)
                continue;
            const size_t i = todo[k].index;
            misses[i] = missOf(made[k], run.results[k]);
            answers[i] = misses[i].empty() ? answerOf(made[k], run.results[k], run.sounds) : "";
            if (!misses[i].empty()) {
                if (paired[i])
                    again.push_back({i - 1, true, true});
                again.push_back({i, !paired[i], false});
            }
        }
        todo = again;
    }
    std::vector<std::string> unpressed, unanswered;
    for (size_t i = 0; i < presses.size(); ++i) {
        const std::string what =
            describe(pages, presses[i]) + (after[i].empty() ? " on its page opened anew" : " after " + after[i]);
        if (!misses[i].empty())
            unpressed.push_back(what + ": " + misses[i]);
        else if (answers[i].empty())
            unanswered.push_back(what);
    }
    EXPECT_TRUE(unpressed.empty()) << book << ": buttons the walk did not press as planned:\n" << joined(unpressed);
    EXPECT_TRUE(unanswered.empty()) << book << ": buttons that answered nothing:\n" << joined(unanswered);
}

TEST(SampleButtonsStory, EveryButtonShownOnAPageAnswersAPress) { expectEveryButtonAnswers("Sample"); }

TEST(SampleButtonsGames, EveryButtonShownOnAPageAnswersAPress) { expectEveryButtonAnswers("Games"); }

} // namespace
} // namespace sample_buttons_test

#endif // STORYBOOK_MODULE && SB_SAMPLE_DIR

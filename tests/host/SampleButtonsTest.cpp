// Every button shown on every page of the sample's two books answers a
// press. A plan run opens each page in the read modes a child reads in alone
// or with the book ("Read on my own", "Read with me") and traces what it
// shows until it settles; a press run then touches each button once where
// it takes a touch, the host's input landing on it as a child's finger
// would (tests/host/fixtures/buttons/press.lua), the presses of a page one
// after another; a press that did not land as planned (the press before
// left the page otherwise than the walk could put right in time) is made
// again in a last run, on its page opened anew. A press is answered when
// the book turns its page or starts a game; something shows that was not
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
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace sample_buttons_test {
namespace {

using namespace buttonwalk;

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

    // Each button of a page once: as shown reading on one's own, else
    // reading with the book. A stop's presses come one after another on its
    // page, opened anew for the first and after a page arrow.
    std::vector<Press> presses;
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
        bool first = true;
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
            const bool anew = first || leavesThePage(presses.back().path);
            presses.push_back({&stop, path, point->first, point->second, anew, 0});
            first = false;
        }
    }
    EXPECT_TRUE(unreachable.empty()) << book << ": buttons a child cannot reach:\n" << joined(unreachable);
    ASSERT_FALSE(presses.empty()) << book;

    // The presses; those that did not land as planned (the press before
    // left the page otherwise than the walk could put right in time) again
    // in a second run, each on its page opened anew.
    std::vector<std::string> misses(presses.size()), answers(presses.size());
    std::vector<size_t> todo(presses.size());
    for (size_t i = 0; i < todo.size(); ++i)
        todo[i] = i;
    for (int round = 0; round < 2 && !todo.empty(); ++round) {
        std::vector<Press> made;
        for (size_t i : todo) {
            made.push_back(presses[i]);
            made.back().anew = made.back().anew || round > 0;
        }
        const PressRun run(book, pages.front().first, made);
        ASSERT_EQ(run.walk.run.status, 0) << run.walk.run.output;
        ASSERT_NE(run.walk.trace.find("buttons walk done"), std::string::npos)
            << "the presses did not end in " << run.frames << " frames:\n"
            << walkLines(run.walk.trace);
        std::vector<size_t> again;
        for (size_t k = 0; k < todo.size(); ++k) {
            const size_t i = todo[k];
            presses[i].frame = made[k].frame;
            misses[i] = missOf(made[k], run.results[k]);
            answers[i] = misses[i].empty() ? answerOf(made[k], run.results[k], run.sounds) : "";
            if (!misses[i].empty())
                again.push_back(i);
        }
        todo = again;
    }
    std::vector<std::string> unpressed, unanswered;
    for (size_t i = 0; i < presses.size(); ++i) {
        if (!misses[i].empty())
            unpressed.push_back(describe(pages, presses[i]) + ": " + misses[i]);
        else if (answers[i].empty())
            unanswered.push_back(describe(pages, presses[i]));
    }
    EXPECT_TRUE(unpressed.empty()) << book << ": buttons the walk did not press as planned:\n" << joined(unpressed);
    EXPECT_TRUE(unanswered.empty()) << book << ": buttons that answered nothing:\n" << joined(unanswered);
}

TEST(SampleButtonsStory, EveryButtonShownOnAPageAnswersAPress) { expectEveryButtonAnswers("Sample"); }

TEST(SampleButtonsGames, EveryButtonShownOnAPageAnswersAPress) { expectEveryButtonAnswers("Games"); }

} // namespace
} // namespace sample_buttons_test

#endif // STORYBOOK_MODULE && SB_SAMPLE_DIR

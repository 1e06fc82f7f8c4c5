// The button walk's plan and presses (tests/host/fixtures/buttons/press.lua),
// shared by the host checks that press the sample's buttons where a child
// would: what a page shows when it has settled, where each of its buttons
// takes a touch, a run of presses and what answered each.
#pragma once

#include <gtest/gtest.h>

#include "host/LayoutWalk.h"

#if defined(STORYBOOK_MODULE) && defined(SB_SAMPLE_DIR)

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace buttonwalk {

using layoutwalk::Box;
using layoutwalk::Element;
using layoutwalk::joined;
using layoutwalk::modeName;
using layoutwalk::onScreen;
using layoutwalk::PageList;
using layoutwalk::Sample;

const int kReadOnMyOwn = 2;
const int kReadWithMe = 1;

// The plan: each stop watched this long after its page opened (a page's
// introduction may hold the HUD's buttons back for 4 s), traced this often.
const int kWatch = 240;
const int kStep = 15;
// The presses: the frames after the touch at which the walk traces what
// shows, how long the finger stays down, the frames the walk has to put
// away what a press opened, the frames it keeps after the page settled
// before a touch on a page opened anew, and those the compact HUD takes to
// show its buttons again after a touch on the page.
const std::vector<int> kPhases = {4, 8, 12, 16, 20, 24, 32};
const int kHold = 2;
const int kPutAway = 30;
const int kAfterSettled = 30;
const int kHUDBack = 100;
// The touch that tells the walk the host's frames, in the bottom left
// corner of the book's first page while the title opens it, and the first
// press after it (the walk opens the page again).
const int kCalibrate = 100;
const int kFirstLead = 60;
// A sound answers when one starts within this many frames of the touch: a
// sentence read again starts a moment after the touch that stopped it.
const int kListen = 48;

inline Box intersection(const Box& a, const Box& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// What a child drags rather than presses: a figure to drag, the bodies of
// the physics page and the letter slider.
inline bool dragged(const Element& e)
{
    return e.cls == "ISDragableControl" || e.cls.rfind("ISPhysics", 0) == 0 || e.cls == "ISGlideControl";
}

// A piece of a box on a popup layer (its path starts at the popup layer's
// unnamed scene).
inline bool inABox(const Element& e) { return e.path.rfind("//", 0) == 0; }

// The buttons a sample shows that the check presses, with the part of
// each that takes a touch.
struct Button {
    Box box, touch;
};

inline std::map<std::string, Button> pressable(const Sample& s)
{
    std::map<std::string, Button> buttons;
    for (const Element& e : s.elements) {
        if (e.kind == "button" && onScreen(e.box) && !layoutwalk::isShade(e) && !dragged(e) && !inABox(e))
            buttons[e.path] = {e.box, {}};
        else if (e.kind == "touch" && buttons.count(e.path))
            buttons[e.path].touch = e.box;
    }
    return buttons;
}

// A page in a read mode as the plan saw it settle: its buttons with the
// boxes each keeps (what all the settled traces share), the frames opening
// the page took, the frames after it opened from which no button came or
// went, and the settled traces.
struct Stop {
    int spread = 0, page = 0, mode = 0;
    int opening = 0;
    bool settled = false;
    int settledAt = 0;
    std::map<std::string, Button> buttons;
    std::vector<const Sample*> traces;
    // Every trace of the stop: what the page does untouched.
    std::vector<const Sample*> watched;
};

// The plan's stops from its trace.
inline std::vector<Stop> readPlan(const std::vector<Stop>& asked, const std::string& trace,
                           const std::vector<Sample>& samples)
{
    std::vector<Stop> stops = asked;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find("buttons opened ");
        int n = 0, frames = 0;
        if (at != std::string::npos && sscanf(line.c_str() + at, "buttons opened %d in %d", &n, &frames) == 2 &&
            n >= 1 && size_t(n) <= stops.size())
            stops[size_t(n) - 1].opening = frames;
    }
    std::vector<std::vector<const Sample*>> byStop(stops.size());
    for (const Sample& s : samples) {
        const size_t n = size_t(s.count / 1000);
        if (n >= 1 && n <= stops.size())
            byStop[n - 1].push_back(&s);
    }
    auto paths = [](const Sample& s) {
        std::set<std::string> found;
        for (const auto& [path, button] : pressable(s))
            found.insert(path);
        return found;
    };
    for (size_t i = 0; i < stops.size(); ++i) {
        const std::vector<const Sample*>& seen = byStop[i];
        if (seen.empty() || !layoutwalk::onItsPage(*seen.back()))
            continue;
        // Settled from the earliest trace after which every trace is on
        // the page and shows the same buttons.
        const std::set<std::string> last = paths(*seen.back());
        size_t from = seen.size() - 1;
        while (from > 0 && layoutwalk::onItsPage(*seen[from - 1]) && paths(*seen[from - 1]) == last)
            --from;
        Stop& stop = stops[i];
        stop.watched = seen;
        stop.settled = true;
        stop.settledAt = seen[from]->count % 1000;
        for (size_t k = from; k < seen.size(); ++k) {
            stop.traces.push_back(seen[k]);
            for (const auto& [path, button] : pressable(*seen[k])) {
                const auto found = stop.buttons.find(path);
                if (found == stop.buttons.end()) {
                    stop.buttons[path] = button;
                } else {
                    found->second.box = intersection(found->second.box, button.box);
                    found->second.touch = intersection(found->second.touch, button.touch);
                }
            }
        }
    }
    return stops;
}

// Where elements drawn after the button show and take a touch before it:
// buttons where they take one (what is dragged takes it only where it
// shows) and words. A story text's box shows nothing between and beside its
// words: a child presses a button there, and the button must take it.
inline std::vector<Box> coverOf(const Sample& s, const std::string& path)
{
    std::vector<Box> cover;
    bool after = false;
    for (const Element& e : s.elements) {
        if (e.path == path) {
            after = true;
        } else if (after && !layoutwalk::isShade(e) &&
                   ((e.kind == "touch" && !dragged(e)) || e.kind == "word")) {
            cover.push_back({e.box.left - 1, e.box.top - 1, e.box.right + 1, e.box.bottom + 1});
        }
    }
    return cover;
}

// Where a child's finger lands on the button: the point nearest the middle
// of the part that takes a touch that nothing drawn over it takes, in every
// settled trace, nor anything in `covered`.
inline std::optional<std::pair<int, int>> touchPoint(const Stop& stop, const std::string& path, const Box& touch,
                                                     std::vector<Box> covered = {})
{
    std::vector<Box>& cover = covered;
    for (const Sample* s : stop.traces)
        for (const Box& b : coverOf(*s, path))
            cover.push_back(b);
    const Box inside = intersection(touch, {0, 0, layoutwalk::kScreenWidth, layoutwalk::kScreenHeight});
    const int cx = (inside.left + inside.right) / 2, cy = (inside.top + inside.bottom) / 2;
    std::optional<std::pair<int, int>> best;
    long bestDistance = 0;
    for (int y = inside.top + 2; y < inside.bottom - 2; y += 2)
        for (int x = inside.left + 2; x < inside.right - 2; x += 2) {
            if (std::any_of(cover.begin(), cover.end(), [x, y](const Box& b) { return b.contains(x, y); }))
                continue;
            const long distance = long(x - cx) * (x - cx) + long(y - cy) * (y - cy);
            if (!best || distance < bestDistance) {
                best = std::make_pair(x, y);
                bestDistance = distance;
            }
        }
    return best;
}

// The compact HUD's buttons, by the ids the HUD finds them by. They show a
// moment after the page has settled, and again after a touch on the page
// has interrupted it: a press of one after another press waits for them.
// The page arrows turn the page and the activity button starts the page's
// activity: the press after one opens its page anew.
inline bool hasId(const std::string& path, const std::string& id)
{
    return path.size() > id.size() && path.compare(path.size() - id.size(), id.size(), id) == 0 &&
           path[path.size() - id.size() - 1] == '/';
}

inline bool onTheCompactHUD(const std::string& path)
{
    for (const char* id : {"left_arrowhead", "right_arrowhead", "Up_Arrowhead", "button_Repeate",
                           "button_Activate", "button_Read_the_stor"})
        if (hasId(path, id))
            return true;
    return path.find("/Indicator/") != std::string::npos;
}

// The activity HUD's "Again" and "Stop" leave the page as it was too: the
// activity starts over, or ends.
inline bool leavesThePage(const std::string& path)
{
    return hasId(path, "left_arrowhead") || hasId(path, "right_arrowhead") || hasId(path, "button_Activate") ||
           path.find("/ActivityHUD/Button") != std::string::npos;
}

// The order of a stop's presses: the compact HUD's buttons that the page's
// arrival shows (some show only until the page changes), then the page's
// own, then those that leave the page: the book HUD, the activity, the page
// arrows.
inline int rank(const std::string& path)
{
    if (hasId(path, "right_arrowhead"))
        return 5;
    if (hasId(path, "left_arrowhead"))
        return 4;
    if (hasId(path, "button_Activate"))
        return 3;
    if (hasId(path, "Up_Arrowhead"))
        return 2;
    return onTheCompactHUD(path) ? 0 : 1;
}

struct Press {
    const Stop* stop = nullptr;
    std::string path;
    int x = 0, y = 0;
    bool anew = true;  // on its page opened anew
    int frame = 0;     // the host's frame of the touch
    bool kept = false; // on the book as the press before left it (its box up)
};

inline std::string where(const PageList& pages, const Stop& stop)
{
    for (const auto& [index, name] : pages)
        if (index == std::make_pair(stop.spread, stop.page))
            return name.spread + "/" + name.page + " \"" + modeName(stop.mode) + "\"";
    return std::to_string(stop.spread) + "/" + std::to_string(stop.page);
}

inline std::string describe(const PageList& pages, const Press& press)
{
    return where(pages, *press.stop) + ": " + press.path + " at (" + std::to_string(press.x) + "," +
           std::to_string(press.y) + ")";
}

// The walk's own lines and the script errors of a trace, for a failure's
// message.
inline std::string walkLines(const std::string& trace)
{
    std::string lines, previous;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line); previous = line)
        if (line.find("buttons ") != std::string::npos || line.find("Current hit") != std::string::npos)
            lines += line + "\n";
        else if (line.find("<call stack>") != std::string::npos)
            lines += previous + "\n";
    return lines;
}

// The plan of pages in read modes: the run, its traces and its stops (which
// point into the traces, so a plan is not copied).
struct Plan {
    layoutwalk::WalkRun run;
    std::vector<Sample> samples;
    std::vector<Stop> stops;
};

// Opens each page in each mode, in that order, and reads what it shows once
// it has settled.
inline void runPlan(const std::string& book, const PageList& pages, const std::vector<int>& modes, Plan& plan)
{
    ASSERT_FALSE(pages.empty()) << book;
    std::vector<Stop> asked;
    std::string table = "Stops = {";
    for (const auto& [index, name] : pages)
        for (int mode : modes) {
            Stop stop;
            stop.spread = index.first;
            stop.page = index.second;
            stop.mode = mode;
            asked.push_back(stop);
            table += "{" + std::to_string(index.first) + ", " + std::to_string(index.second) + ", " +
                     std::to_string(mode) + "}, ";
        }
    table += "}\nWatch = " + std::to_string(kWatch) + "\nStep = " + std::to_string(kStep) + "\n";
    const int planFrames = 200 + int(asked.size()) * (kWatch + 100);
    plan.run = layoutwalk::runWalk(book, pages.front().first, table + layoutwalk::fixture("buttons/press.lua"),
                                   planFrames);
    ASSERT_EQ(plan.run.run.status, 0) << plan.run.run.output;
    ASSERT_NE(plan.run.trace.find("buttons plan done"), std::string::npos)
        << "the plan did not end in " << planFrames << " frames:\n"
        << walkLines(plan.run.trace);
    plan.samples = layoutwalk::readSamples(plan.run.trace);
    plan.stops = readPlan(asked, plan.run.trace, plan.samples);
}

// One press as the press run went: whether the walk pressed, or why not;
// the element the touch landed on (the stage's "Current hit" before the walk
// saw the touch); the trace of the frame before the touch and the traces
// at the touch and after it.
struct Result {
    bool pressed = false;
    std::string trouble, hit;
    const Sample* before = nullptr;
    std::vector<const Sample*> traces;
};

// Makes the presses in one host run.
class PressRun {
public:
    PressRun(const std::string& book, std::pair<int, int> firstPage, std::vector<Press>& presses)
    {
        const std::string corner = " 0 " + std::to_string(layoutwalk::kScreenHeight - 1) + "\n";
        std::string input = std::to_string(kCalibrate) + " touch down" + corner + std::to_string(kCalibrate + kHold) +
                            " touch up" + corner;
        std::string table = "Calibrate = " + std::to_string(kCalibrate) + "\nPresses = {";
        int frame = kCalibrate;
        for (size_t i = 0; i < presses.size(); ++i) {
            Press& press = presses[i];
            const Stop& stop = *press.stop;
            const int settle = press.anew ? stop.settledAt : 0;
            int gap = i == 0 ? kFirstLead : kPhases.back() + kPutAway;
            // A kept press waits for nothing to come back: its box is up.
            // The touches on a box keep the compact HUD's buttons back as
            // touches on the page do, even once the page is opened anew.
            const bool afterABox = i > 0 && presses[i - 1].kept;
            if (press.anew && !press.kept)
                gap += stop.opening + stop.settledAt + kAfterSettled;
            if (!press.kept && (!press.anew || afterABox) && onTheCompactHUD(press.path))
                gap += kHUDBack;
            frame = press.frame = frame + gap;
            const std::string at = " " + std::to_string(press.x) + " " + std::to_string(press.y) + "\n";
            input += std::to_string(frame) + " touch down" + at + std::to_string(frame + kHold) + " touch up" + at;
            table += "{" + std::to_string(stop.spread) + ", " + std::to_string(stop.page) + ", " +
                     std::to_string(stop.mode) + ", " + std::to_string(frame) + ", " + std::to_string(settle) + ", " +
                     (press.anew ? "true" : "false") + ", " + (press.kept ? "true" : "false") + "}, ";
        }
        table += "}\nPhases = {";
        for (int phase : kPhases)
            table += std::to_string(phase) + ", ";
        table += "}\n";
        const std::string inputFile = hostrun::makeTempDir() + "/presses.txt";
        std::ofstream(inputFile) << input;
        frames = frame + kPhases.back() + 30;
        const std::string soundsFile = hostrun::makeTempDir() + "/sounds.txt";
        walk = layoutwalk::runWalk(book, firstPage, table + layoutwalk::fixture("buttons/press.lua"), frames,
                                   "--input " + inputFile + " --audio-log " + soundsFile);
        samples = layoutwalk::readSamples(walk.trace);
        std::istringstream log(hostrun::readText(soundsFile));
        int at = 0;
        for (std::string file; log >> at && std::getline(log, file);)
            sounds.push_back({at, file.substr(file.find_first_not_of(' '))});
        results.resize(presses.size());
        readLines();
        for (const Sample& s : samples) {
            const size_t n = size_t(s.count / 100);
            if (n < 1 || n > results.size())
                continue;
            if (s.count % 100 == 99)
                results[n - 1].before = &s;
            else
                results[n - 1].traces.push_back(&s);
        }
    }

    layoutwalk::WalkRun walk;
    int frames = 0;
    std::vector<Sample> samples;
    // The sounds the run started: the host's frame and the file.
    std::vector<std::pair<int, std::string>> sounds;
    std::vector<Result> results;

private:
    void readLines()
    {
        std::istringstream in(walk.trace);
        std::string hit;
        for (std::string line; std::getline(in, line);) {
            const size_t current = line.find("Current hit: ");
            if (current != std::string::npos) {
                hit = line.substr(current + 13);
                continue;
            }
            const size_t at = line.find("buttons ");
            char word[16] = {};
            int n = 0;
            if (at == std::string::npos || sscanf(line.c_str() + at, "buttons %15s %d", word, &n) != 2 || n < 1 ||
                size_t(n) > results.size())
                continue;
            Result& result = results[size_t(n) - 1];
            const std::string what = word;
            if (what == "ready") {
                hit.clear();
            } else if (what == "pressed") {
                result.pressed = true;
                result.hit = hit;
            } else if (what == "late" || what == "missed" || what == "early") {
                result.trouble = line.substr(at);
            }
        }
    }
};

// What answered the press, or empty: read from the traces at the touch and
// after it against the trace before it and the plan's traces (what the page
// does untouched), and from the sounds the run started.
inline std::string answerOf(const Press& press, const Result& result,
                     const std::vector<std::pair<int, std::string>>& sounds)
{
    auto boxed = [](const Element& e) { return e.kind == "button" || e.kind == "item" || e.kind == "part"; };
    // What showed before the touch, and where each element went untouched.
    std::set<std::string> known;
    std::map<std::string, Box> then;
    for (const Element& e : result.before->elements)
        if (boxed(e)) {
            known.insert(e.path);
            then[e.path] = e.box;
        }
    std::map<std::string, std::vector<Box>> untouched;
    for (const Sample* s : press.stop->watched)
        for (const Element& e : s->elements)
            if (boxed(e)) {
                known.insert(e.path);
                untouched[e.path].push_back(e.box);
            }
    for (const Sample* s : result.traces) {
        if (s->nowSpread != press.stop->spread || s->nowPage != press.stop->page)
            return "the book turned to spread " + std::to_string(s->nowSpread) + " page " +
                   std::to_string(s->nowPage);
        for (const Element& e : s->elements) {
            if (!boxed(e) || !onScreen(e.box))
                continue;
            // Something new: a scene, a box, an effect.
            if (!known.count(e.path))
                return e.path + " showed";
            const auto boxes = untouched.find(e.path);
            const auto before = then.find(e.path);
            if (boxes == untouched.end() || before == then.end())
                continue;
            Box envelope = boxes->second.front();
            for (const Box& b : boxes->second)
                envelope.add(b);
            auto inside = [&envelope](const Box& b, int by) {
                return b.left >= envelope.left - by && b.top >= envelope.top - by && b.right <= envelope.right + by &&
                       b.bottom <= envelope.bottom + by;
            };
            // The button past all it does untouched (a jump, a flight).
            if (e.path == press.path && e.kind == "button" && !inside(e.box, 3))
                return e.path + " moved to " + e.box.text();
            // Something that keeps its place untouched (it may bob), and
            // kept it when the touch came, moved off it (a walk, a list
            // that scrolls): its middle left the place. A touch animation
            // that squashes or swells where it stands (an idle variant,
            // which comes round every few seconds whatever is touched)
            // keeps its middle there. Middles are in half pixels.
            auto middle = [](const Box& b) { return std::make_pair(b.left + b.right, b.top + b.bottom); };
            int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
            for (const Box& b : boxes->second) {
                const auto [x, y] = middle(b);
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
            auto stays = [&](const Box& b, int by) {
                const auto [x, y] = middle(b);
                return x >= x0 - 2 * by && x <= x1 + 2 * by && y >= y0 - 2 * by && y <= y1 + 2 * by;
            };
            const Box& first = boxes->second.front();
            const bool keeps = envelope.left >= first.left - 8 && envelope.top >= first.top - 8 &&
                               envelope.right <= first.right + 8 && envelope.bottom <= first.bottom + 8;
            if (keeps && stays(before->second, 3) && !stays(e.box, 8))
                return e.path + " moved to " + e.box.text();
        }
    }
    // A sound started.
    for (const auto& [at, file] : sounds)
        if (at >= press.frame && at <= press.frame + kListen)
            return file + " sounded";
    return "";
}

// Why a press did not land as planned, or empty.
inline std::string missOf(const Press& press, const Result& result)
{
    if (!result.pressed)
        return result.trouble.empty() ? "the walk did not come to it" : result.trouble;
    if (!result.before)
        return "nothing traced at the touch";
    const Sample& atTouch = *result.before;
    if (!layoutwalk::onItsPage(atTouch))
        return "the book had left the page when the touch came";
    const auto shown = pressable(atTouch);
    const auto button = shown.find(press.path);
    if (button == shown.end())
        return "the button did not show when the touch came";
    if (!button->second.touch.contains(press.x, press.y))
        return "the button took touches at " + button->second.touch.text() + " when the touch came";
    if (result.hit != press.path)
        return "the touch landed on " + (result.hit.empty() ? std::string("nothing") : result.hit);
    return "";
}

} // namespace buttonwalk

#endif // STORYBOOK_MODULE && SB_SAMPLE_DIR

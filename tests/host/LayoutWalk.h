// The host walks over the sample's books that trace the laid-out boxes of
// the drawn elements (ISCore_TraceLayout): the pages of a book, a title copy
// that runs a walk as its start-up script, and the traced samples read back.
// SampleLayoutTest and SampleButtonsTest walk with them.
#pragma once

#include "host/HostRunSupport.h"

#if defined(STORYBOOK_MODULE) && defined(SB_SAMPLE_DIR)

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace layoutwalk {

const int kScreenWidth = 480;
const int kScreenHeight = 272;

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;

    bool empty() const { return right <= left || bottom <= top; }
    bool overlaps(const Box& other) const
    {
        return std::min(right, other.right) > std::max(left, other.left) &&
               std::min(bottom, other.bottom) > std::max(top, other.top);
    }
    bool contains(int x, int y) const { return left <= x && x < right && top <= y && y < bottom; }
    void add(const Box& other)
    {
        left = std::min(left, other.left);
        top = std::min(top, other.top);
        right = std::max(right, other.right);
        bottom = std::max(bottom, other.bottom);
    }
    std::string text() const
    {
        std::ostringstream out;
        out << "(" << left << "," << top << ")-(" << right << "," << bottom << ")";
        return out.str();
    }
};

inline bool operator==(const Box& a, const Box& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// One traced element: its kind ("button", "text", "word", "item"), class,
// box and path from the canvas.
struct Element {
    std::string kind, cls, path;
    Box box;
};

// One trace of the walk: its count, the page and mode asked for, the level
// the book read at, the page the book was on, and what it showed in drawing
// order.
struct Sample {
    int count = 0;
    int spread = 0, page = 0, level = 0, mode = 0;
    int nowSpread = 0, nowPage = 0;
    std::vector<Element> elements;
};

inline const char* modeName(int mode)
{
    switch (mode) {
    case 0: return "Read to me";
    case 1: return "Read with me";
    case 2: return "Read on my own";
    default: return "?";
    }
}

// The samples of a run's trace, in order: the lines of a trace tagged
// "<count>:<spread>/<page>/<level>/<mode>@<spread>/<page>".
inline std::vector<Sample> readSamples(const std::string& trace)
{
    std::vector<Sample> samples;
    std::istringstream in(trace);
    for (std::string text; std::getline(in, text);) {
        const size_t at = text.find("layout ");
        if (at == std::string::npos)
            continue;
        int n = 0, tag[6] = {}, box[4] = {}, rest = -1;
        char kind[16] = {}, cls[64] = {};
        if (sscanf(text.c_str() + at, "layout %d:%d/%d/%d/%d@%d/%d %15s %63s %d %d %d %d %n", &n, &tag[0], &tag[1],
                   &tag[2], &tag[3], &tag[4], &tag[5], kind, cls, &box[0], &box[1], &box[2], &box[3], &rest) < 13 ||
            rest < 0)
            continue;
        if (samples.empty() || n != samples.back().count)
            samples.push_back({n, tag[0], tag[1], tag[2], tag[3], tag[4], tag[5], {}});
        samples.back().elements.push_back(
            {kind, cls, text.substr(at + size_t(rest)), {box[0], box[1], box[2], box[3]}});
    }
    return samples;
}

// A button as large as the screen is a shade that takes the touches around
// an open menu, not a button drawn over the page.
inline bool isShade(const Element& e)
{
    return e.box.right - e.box.left >= kScreenWidth && e.box.bottom - e.box.top >= kScreenHeight;
}

inline bool onScreen(const Box& box)
{
    return !box.empty() && box.overlaps(Box{0, 0, kScreenWidth, kScreenHeight});
}

// A sample the book showed on the page the walk opened.
inline bool onItsPage(const Sample& s) { return s.spread == s.nowSpread && s.page == s.nowPage; }

// The scene or box an element belongs to: its path up to the first named
// element (the layer's scene, or the box on a popup layer).
inline std::string owner(const std::string& path)
{
    const size_t named = path.find_first_not_of('/');
    return named == std::string::npos ? path : path.substr(0, path.find('/', named));
}

// What the book's pages are called, by spread index and page id.
struct PageName {
    std::string spread, page;
    // The page may be read to the child ("EnableRTM").
    bool readAloud = false;
    // A testers' page, which the reading path passes over ("CheatPage").
    bool cheat = false;
};

using PageList = std::vector<std::pair<std::pair<int, int>, PageName>>;

// The pages of a book in its order: spread index and page id (from 1). A
// game's page is left out: its game holds the book's script until it ends,
// and what it shows is the game's screen, not a page of the book.
inline PageList pagesOf(const std::string& book)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(SB_SAMPLE_DIR) / "Data" / book;
    const std::string bookXml = hostrun::readText((folder / "Book.xml").string());
    const std::regex spread("<Spread Index=\"([0-9]+)\" Name=\"([^\"]*)\" Path=\"([^\"]*)\"");
    const std::regex page("<Page Index=\"([0-9]+)\" Name=\"([^\"]*)\"[^>]*?(/?)>");
    PageList pages;
    for (std::sregex_iterator s(bookXml.begin(), bookXml.end(), spread), end; s != end; ++s) {
        std::string path = (*s)[3];
        std::replace(path.begin(), path.end(), '\\', '/');
        const std::string xml = hostrun::readText((folder / path).string());
        EXPECT_FALSE(xml.empty()) << folder / path;
        std::vector<std::smatch> found;
        for (std::sregex_iterator p(xml.begin(), xml.end(), page); p != end; ++p)
            found.push_back(*p);
        for (size_t i = 0; i < found.size(); ++i) {
            const size_t from = size_t(found[i].position(0));
            const size_t to = i + 1 < found.size() ? size_t(found[i + 1].position(0)) : xml.size();
            const bool game = found[i][3] != "/" && xml.substr(from, to - from).find("<MiniGame ") != std::string::npos;
            const std::string tag = found[i][0].str();
            if (!game)
                pages.push_back({{std::stoi((*s)[1]), std::stoi(found[i][1]) + 1},
                                 {(*s)[2], found[i][2], tag.find("EnableRTM=\"true\"") != std::string::npos,
                                  tag.find("CheatPage=\"true\"") != std::string::npos}});
        }
    }
    return pages;
}

inline std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += "  " + line + "\n";
    return text;
}

// A walk's fixture, tests/host/fixtures/<name>.
inline std::string fixture(const std::string& name)
{
    const std::string text = hostrun::readText(std::string(SB_SOURCE_DIR) + "/tests/host/fixtures/" + name);
    EXPECT_FALSE(text.empty()) << name;
    return text;
}

struct WalkRun {
    hostrun::HostResult run;
    std::string title;  // the title copy; its run wrote to title/out
    std::string trace;  // the title's trace
};

// Runs a walk on a title copy that opens the book on the page given: its
// start-up script is `script` after the walks' shared helpers (walk.lua).
// `extra` goes to the host (an input script, shots, an audio log).
inline WalkRun runWalk(const std::string& book, std::pair<int, int> firstPage, const std::string& script,
                       int frames, const std::string& extra = "")
{
    namespace fs = std::filesystem;
    hostrun::TitleCopy copy;
    copy.book = book;
    copy.config["Root.StartSpread"] = std::to_string(firstPage.first);
    copy.config["Root.StartPage"] = std::to_string(firstPage.second);
    copy.leftOut = [](const fs::path& file) { return file == "System/Sample.lua"; };
    WalkRun walk;
    walk.title = hostrun::linkedSampleTitle(copy);
    std::ofstream(walk.title + "/Data/System/Sample.lua") << fixture("layout/walk.lua") << script;
    walk.run = hostrun::runHost(hostrun::quoted(HOST_EXE),
                                hostrun::quoted(STORYBOOK_MODULE) + " --title " + walk.title + " --out " + walk.title +
                                    "/out --player " + walk.title + "/players --frames " + std::to_string(frames) +
                                    " --quiet " + extra,
                                false);
    walk.trace = hostrun::readText(walk.title + "/out/trace.log");
    return walk;
}

} // namespace layoutwalk

#endif // STORYBOOK_MODULE && SB_SAMPLE_DIR

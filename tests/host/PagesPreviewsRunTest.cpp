// The book HUD's "Pages" in the host, in both books, as a child uses it: "^"
// opens the book HUD, "Pages" brings its spread previews down, and a touch in
// the middle of a preview opens a page. One run a book, on a title copy,
// presses every preview in turn: the sample book from Page1 (the meadow,
// Page3, Page1) and the book of games from the clearing (the whack-a-mole
// lawn, left again through its exit cross; the race, which comes back to the
// clearing when it ends; the jungle rush). Before each touch the frame shows
// a picture at every place where the HUD lays out a preview and none after
// them; after it the trace names the page, and that page's frame looks like
// the picture touched and unlike the other previews. The runs are strict:
// no content error.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"

#ifdef STORYBOOK_MODULE

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace pages_previews_run_test {
namespace {

using hostrun::Image;

// Where the book HUD draws preview r (from 0): BookHUD.xui's "PreviewGroup",
// as wide as the scene (480), slides down to y 60, and the HUD puts preview r
// at ((480 - 370) / 2 + 75 (r mod 5), 45 (r div 5)) in it, 70 x 40, a picture
// in a white frame 2 pixels wide.
struct Place {
    int x, y;
};
Place placeOf(int r) { return {(480 - 370) / 2 + 75 * (r % 5), 60 + 45 * (r / 5)}; }
const int kPreviewWidth = 70, kPreviewHeight = 40, kFrameWidth = 2;
const int kPictureWidth = kPreviewWidth - 2 * kFrameWidth, kPictureHeight = kPreviewHeight - 2 * kFrameWidth;

// The compact HUD's "^" and the book HUD's "Pages" (its bar at rest).
const Place kUpArrow{460, 20};
const Place kPagesButton{88, 246};

// When, from a visit's "^", the book HUD is up with its previews down, the
// preview is touched and the page it opened is shown.
const int kPagesAfter = 60, kPreviewsShotAfter = 130, kTouchAfter = 140, kPageShotAfter = 300;

struct Visit {
    int place;              // the preview touched
    std::string extraInput; // what the child does on the page, frames from the visit's "^"
    int length;             // frames until the next visit's "^"
};

struct Walk {
    hostrun::TitleCopy copy;
    int previews;                   // the previews the book's HUD shows
    std::vector<Visit> visits;      // the first one's "^" at frame 300
    std::vector<std::string> pages; // every page the run shows, in order
};

Walk storyWalk()
{
    Walk walk;
    walk.previews = 3;
    walk.visits = {{2, "", 400}, {1, "", 400}, {0, "", 400}};
    walk.pages = {"Spread1/Page1", "Spread3/Meadow", "Spread2/Page3", "Spread1/Page1"};
    return walk;
}

Walk gamesWalk()
{
    Walk walk;
    walk.copy.book = "Games";
    walk.copy.startSpread = "Jungle";
    walk.copy.startPage = 2; // the clearing
    walk.previews = 3;
    // The whack-a-mole game is left through its exit cross (Whack.xui's
    // "Exit"); a game opened from the HUD comes back to the page where the
    // HUD was used, the race once its 20 seconds are over.
    walk.visits = {{2, "400 touch down 452 56\n404 touch up 452 56\n", 700}, {1, "", 1700}, {0, "", 400}};
    walk.pages = {"Jungle/Clearing", "Whack/Whack", "Jungle/Clearing", "Race/Race", "Jungle/Clearing", "Jungle/Jungle"};
    return walk;
}

int visitStart(const Walk& walk, size_t visit)
{
    int start = 300;
    for (size_t i = 0; i < visit; ++i)
        start += walk.visits[i].length;
    return start;
}

std::string touch(int frame, Place at)
{
    return hostrun::tap(frame, at.x, at.y);
}

// The extra input's frames count from the visit's "^".
std::string shifted(const std::string& input, int start)
{
    std::istringstream lines(input);
    std::string out;
    for (std::string line; std::getline(lines, line);) {
        const size_t blank = line.find(' ');
        out += std::to_string(start + std::atoi(line.c_str())) + line.substr(blank) + "\n";
    }
    return out;
}

struct BookRun {
    Walk walk;
    std::string out;
    hostrun::HostResult run{-1, ""};
};

BookRun runWalk(const Walk& walk)
{
    BookRun book{walk, "", {-1, ""}};
    const std::string title = hostrun::linkedSampleTitle(walk.copy);
    book.out = title + "/out";
    std::string input, shots;
    for (size_t i = 0; i < walk.visits.size(); ++i) {
        const int start = visitStart(walk, i);
        const Place preview = placeOf(walk.visits[i].place);
        input += touch(start, kUpArrow) + touch(start + kPagesAfter, kPagesButton) +
                 touch(start + kTouchAfter, {preview.x + kPreviewWidth / 2, preview.y + kPreviewHeight / 2}) +
                 shifted(walk.visits[i].extraInput, start);
        shots += (shots.empty() ? "" : ",") + std::to_string(start + kPreviewsShotAfter) + "," +
                 std::to_string(start + kPageShotAfter);
    }
    std::ofstream(title + "/pages.txt") << input;
    const int frames = visitStart(walk, walk.visits.size() - 1) + kPageShotAfter;
    book.run = hostrun::runHost(HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title + " --out " + book.out +
                                              " --player " + title + "/players --frames " + std::to_string(frames) +
                                              " --shots " + shots + " --input " + title + "/pages.txt --strict");
    return book;
}

// The pages the trace names, in order.
std::vector<std::string> pagesShown(const std::string& output)
{
    const std::string mark = "QzEngine: page ";
    std::vector<std::string> pages;
    for (size_t at = output.find(mark); at != std::string::npos; at = output.find(mark, at + 1)) {
        const size_t begin = at + mark.size();
        pages.push_back(output.substr(begin, output.find_first_of("\r\n", begin) - begin));
    }
    return pages;
}

// The picture is drawn filtered: the frame's inner pixels take a little of the
// picture's colour beside them.
bool white(const Image& image, int x, int y) { return hostrun::near(image, x, y, {255, 255, 255}, 24); }

// Whether a preview's white frame is drawn at the place.
bool framedAt(const Image& image, Place at)
{
    for (int d = 0; d < kFrameWidth; ++d) {
        for (int x = 0; x < kPreviewWidth; ++x) {
            if (!white(image, at.x + x, at.y + d) || !white(image, at.x + x, at.y + kPreviewHeight - 1 - d))
                return false;
        }
        for (int y = 0; y < kPreviewHeight; ++y) {
            if (!white(image, at.x + d, at.y + y) || !white(image, at.x + kPreviewWidth - 1 - d, at.y + y))
                return false;
        }
    }
    return true;
}

// How much of the picture inside the preview at the place the page's frame
// holds, the whole screen scaled down to the picture: the share of the
// picture's pixels whose colour lies in their block of the screen (so a
// tile's grid lines, a sprite or a sentence's band over a part of the page
// leave the rest to match).
double likeness(const Image& previews, Place at, const Image& page)
{
    int alike = 0;
    for (int v = 0; v < kPictureHeight; ++v) {
        for (int u = 0; u < kPictureWidth; ++u) {
            const unsigned char* c = previews.at(at.x + kFrameWidth + u, at.y + kFrameWidth + v);
            const hostrun::Rgb colour{c[0], c[1], c[2]};
            bool found = false;
            for (int y = v * page.height / kPictureHeight; !found && y < (v + 1) * page.height / kPictureHeight; ++y)
                for (int x = u * page.width / kPictureWidth; !found && x < (u + 1) * page.width / kPictureWidth; ++x)
                    found = hostrun::near(page, x, y, colour, 24);
            alike += found ? 1 : 0;
        }
    }
    return double(alike) / (kPictureWidth * kPictureHeight);
}

void expectCleanRun(const BookRun& book)
{
    EXPECT_EQ(book.run.status, 0) << book.run.output;
    EXPECT_EQ(book.run.output.find("content error"), std::string::npos) << book.run.output;
    EXPECT_EQ(pagesShown(book.run.output), book.walk.pages) << book.run.output;
}

void expectPreviewsAtTheirPlaces(const BookRun& book)
{
    for (size_t i = 0; i < book.walk.visits.size(); ++i) {
        const int shot = visitStart(book.walk, i) + kPreviewsShotAfter;
        const Image previews = hostrun::frame(book.out, shot);
        for (int r = 0; r < book.walk.previews; ++r)
            EXPECT_TRUE(framedAt(previews, placeOf(r))) << "frame " << shot << ", preview " << r;
        EXPECT_FALSE(framedAt(previews, placeOf(book.walk.previews))) << "frame " << shot;
    }
}

void expectEachPreviewOpensThePageItShows(const BookRun& book)
{
    for (size_t i = 0; i < book.walk.visits.size(); ++i) {
        const int start = visitStart(book.walk, i);
        const Image previews = hostrun::frame(book.out, start + kPreviewsShotAfter);
        const Image page = hostrun::frame(book.out, start + kPageShotAfter);
        const int touched = book.walk.visits[i].place;
        EXPECT_GT(likeness(previews, placeOf(touched), page), 0.6) << "preview " << touched << ", frame " << start + kPageShotAfter;
        for (int r = 0; r < book.walk.previews; ++r) {
            if (r == touched)
                continue;
            EXPECT_LT(likeness(previews, placeOf(r), page), 0.3)
                << "preview " << r << " against the page of preview " << touched << ", frame " << start + kPageShotAfter;
        }
    }
}

// One run of the book's walk for all the cases of its suite.
template <Walk (*kWalk)()>
class PagesPreviews : public ::testing::Test {
protected:
    static void SetUpTestSuite() { sBook = runWalk(kWalk()); }
    static BookRun sBook;
};
template <Walk (*kWalk)()>
BookRun PagesPreviews<kWalk>::sBook;

using StoryPagesPreviews = PagesPreviews<storyWalk>;
using GamesPagesPreviews = PagesPreviews<gamesWalk>;

TEST_F(StoryPagesPreviews, TheRunShowsEachTouchedPreviewsPageWithoutContentErrors) { expectCleanRun(sBook); }
TEST_F(StoryPagesPreviews, EveryPreviewIsDrawnAtItsPlace) { expectPreviewsAtTheirPlaces(sBook); }
TEST_F(StoryPagesPreviews, EachPreviewOpensThePageItsPictureShows) { expectEachPreviewOpensThePageItShows(sBook); }

TEST_F(GamesPagesPreviews, TheRunShowsEachTouchedPreviewsPageWithoutContentErrors) { expectCleanRun(sBook); }
TEST_F(GamesPagesPreviews, EveryPreviewIsDrawnAtItsPlace) { expectPreviewsAtTheirPlaces(sBook); }
TEST_F(GamesPagesPreviews, EachPreviewOpensThePageItsPictureShows) { expectEachPreviewOpensThePageItShows(sBook); }

}  // namespace
}  // namespace pages_previews_run_test

#endif  // STORYBOOK_MODULE

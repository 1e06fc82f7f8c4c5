// The sample's physics spread in the host, on the tour's exact-frame title
// copy started on that spread, with sample/input/physics-tilt.txt: the
// wheel falls onto the ground line, the crate swings on its rope, a tilt
// slides the free bodies, and a dragged box stays where the finger lets go.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"

#ifdef STORYBOOK_MODULE

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace physics_sample_test {
namespace {

using hostrun::HostResult;
using hostrun::Image;
using hostrun::Rgb;

// The looks of the spread's bodies.
const Rgb kBoxFace{96, 144, 232};
const Rgb kCrateWood{160, 96, 32};
const Rgb kWheelSpoke{240, 200, 40};

// Where a colour shows inside a region: the bounding box of its pixels.
struct Place {
    int count = 0;
    int minX = 9999, minY = 9999, maxX = -1, maxY = -1;
    int centreX() const { return (minX + maxX) / 2; }
    int centreY() const { return (minY + maxY) / 2; }
};

// By default only the picture above the HUD's buttons (y < 200) is searched.
Place Find(const Image& image, Rgb colour, int tolerance, int bottom = 200)
{
    Place place;
    for (int y = 0; y < bottom; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (!hostrun::near(image, x, y, colour, tolerance))
                continue;
            ++place.count;
            place.minX = std::min(place.minX, x);
            place.minY = std::min(place.minY, y);
            place.maxX = std::max(place.maxX, x);
            place.maxY = std::max(place.maxY, y);
        }
    }
    return place;
}

Image Frame(const std::string& out, int number)
{
    char name[32];
    snprintf(name, sizeof name, "/frame-%05d.png", number);
    Image image;
    EXPECT_TRUE(hostrun::readPng(out + name, image)) << name;
    if (image.rgba.empty()) {
        image.width = 480;
        image.height = 272;
        image.rgba.assign(size_t(480) * 272 * 4, 0);
    }
    return image;
}

TEST(PhysicsSample, BodiesFallSwingSlideWithTheTiltAndFollowAFinger)
{
    hostrun::TitleCopy copy;
    copy.startSpread = "Physics";
    const std::string title = hostrun::linkedSampleTitle(copy);
    const std::string out = title + "/out";
    HostResult run = hostrun::runHost(HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title + " --out " +
                                                    out + " --frames 1500 --shot-every 30 --input " + SB_SAMPLE_DIR +
                                                    "/input/physics-tilt.txt");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("---------Object:Box was contact Object:Crate."));
    EXPECT_NE(std::string::npos, run.output.find("Collision Box Crate"));
    EXPECT_EQ(std::string::npos, run.output.find("Physics ground refused"));

    // The wheel starts high over the right slope and comes to rest on the
    // valley's floor (the ground line at y = 180).
    const Place wheelHigh = Find(Frame(out, 30), kWheelSpoke, 20);
    const Place wheelDown = Find(Frame(out, 300), kWheelSpoke, 20);
    ASSERT_GT(wheelHigh.count, 50);
    ASSERT_GT(wheelDown.count, 50);
    EXPECT_LT(wheelHigh.centreY(), 60);
    EXPECT_NEAR(159, wheelDown.centreY(), 6);

    // The box knocks the crate, which swings on the rope and stays hung
    // from it, clear of the floor.
    int crateLeft = 9999, crateRight = -1;
    for (int f : {60, 180, 210, 240, 270, 300}) {
        const Place crate = Find(Frame(out, f), kCrateWood, 10);
        ASSERT_GT(crate.count, 500) << f;
        crateLeft = std::min(crateLeft, crate.centreX());
        crateRight = std::max(crateRight, crate.centreX());
        EXPECT_LT(crate.maxY, 170) << f;
    }
    EXPECT_GT(crateRight - crateLeft, 15);

    // Gravity leans right from frame 450: box and wheel slide right; the
    // crate swings that way.
    const Place boxBefore = Find(Frame(out, 450), kBoxFace, 20);
    const Image tilted = Frame(out, 630);
    const Place boxTilted = Find(tilted, kBoxFace, 20);
    EXPECT_GT(boxTilted.centreX(), boxBefore.centreX() + 80);
    EXPECT_GT(Find(tilted, kWheelSpoke, 20).centreX(), 340);
    EXPECT_GT(Find(tilted, kCrateWood, 10).centreX(), 215);

    // Lying flat again, then a finger drags the box from x = 285 to 180:
    // it follows and stays there.
    const Place boxFlat = Find(Frame(out, 990), kBoxFace, 20);
    EXPECT_NEAR(285, boxFlat.centreX(), 8);
    for (int f = 1110; f <= 1500; f += 30) {
        const Place box = Find(Frame(out, f), kBoxFace, 20);
        EXPECT_NEAR(180, box.centreX(), 8) << f;
        EXPECT_NEAR(160, box.centreY(), 4) << f;
    }
}

// The device lying flat pulls the bodies down; laid on its side either way
// or upside down it rolls them to a side of the valley (the page leans
// gravity at most 30 degrees), and walls stand at the screen's edges: they
// stay on the page all through a long run and come to rest on the valley's
// floor once it lies flat.
TEST(PhysicsSample, BodiesStayOnThePageWhicheverWayTheDeviceLies)
{
    hostrun::TitleCopy copy;
    copy.startSpread = "Physics";
    const std::string title = hostrun::linkedSampleTitle(copy);
    const std::string out = title + "/out";
    const std::string input = title + "/lie.txt";
    std::ofstream(input) << "600 tilt 0 -16 0\n1200 tilt 0 16 0\n1800 tilt 0 0 16\n2400 tilt 0 0 0\n";
    HostResult run = hostrun::runHost(HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title + " --out " +
                                                    out + " --frames 3600 --shot-every 60 --quiet --input " + input);
    ASSERT_EQ(run.status, 0) << run.output;

    for (int f = 60; f <= 3600; f += 60) {
        const Image shot = Frame(out, f);
        const Place box = Find(shot, kBoxFace, 20, shot.height);
        const Place wheel = Find(shot, kWheelSpoke, 20, shot.height);
        const Place crate = Find(shot, kCrateWood, 10, shot.height);
        EXPECT_GT(box.count, 500) << "the box is off the page at frame " << f;
        EXPECT_GT(wheel.count, 50) << "the wheel is off the page at frame " << f;
        // The crate swings on its rope when gravity turns, at times to the
        // screen's top edge, but never out of sight.
        EXPECT_GT(crate.count, 300) << "the crate is off the page at frame " << f;
    }
    // Flat again: the box and the wheel lie on the valley's floor (the
    // ground line at y = 180), the crate hangs below the rope's top.
    const Image flat = Frame(out, 3600);
    EXPECT_NEAR(160, Find(flat, kBoxFace, 20).centreY(), 8);
    EXPECT_NEAR(159, Find(flat, kWheelSpoke, 20).centreY(), 8);
    EXPECT_GT(Find(flat, kCrateWood, 10).minY, 60);
}

// Runs a title copy started on the physics spread for the frames, with the
// fixture as the page's play and a players' folder of its own (TITLE/players).
HostResult RunPlay(const char* play, int frames, std::string& title)
{
    hostrun::TitleCopy copy;
    copy.startSpread = "Physics";
    copy.leftOut = [](const std::filesystem::path& file) { return file == "Sample/Physics/PhysicsPlay.lua"; };
    title = hostrun::linkedSampleTitle(copy);
    std::ofstream(title + "/Data/Sample/Physics/PhysicsPlay.lua")
        << hostrun::readText(std::string(SB_SOURCE_DIR) + "/tests/host/fixtures/" + play);
    return hostrun::runHost(HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title + " --out " + title +
                                          "/out --player " + title + "/players --draw-saved-only --frames " +
                                          std::to_string(frames) + " --shots " + std::to_string(frames));
}

// Plays of the worst finite floats in place of the page's own
// (tests/host/fixtures): phys-density.lua sets the let-go wheel's density to
// 3e38, on whose mass the physics library's kept assertion ended the title;
// floats-phys.lua drives gravity, its direction and limits, every body, a
// ground and a pendulum through such floats, 8 frames each. Each play ends,
// the title with it, the trace names what was held or refused, and the
// progress file is written.
TEST(PhysicsSample, PlaysOfTheWorstFloatsEndAndTheProgressIsSaved)
{
    struct Case {
        const char* play;
        int frames;
        std::vector<std::string> lines;  // in this order
    };
    const Case cases[] = {
        {"phys-density.lua",
         200,
         {"[Script Trace]: PD: setting density 3e38", "Physics control Wheel: density 3e+38 held at ",
          "[Script Trace]: PD: done"}},
        {"floats-phys.lua",
         2900,
         {"Physics scene: gravity 3e+38 held at 1000", "Physics control Wheel: x velocity 3e+38 held at 1e+06",
          "Physics control Wheel: density 3e+38 held at ", "Physics ground refused: point 1 lies beyond",
          "Physics control Crate: density 1e-38 held at ", "[Script Trace]: FP: done"}},
    };
    for (const Case& c : cases) {
        std::string title;
        const HostResult run = RunPlay(c.play, c.frames, title);
        ASSERT_EQ(run.status, 0) << c.play << "\n" << run.output;
        hostrun::expectInOrder(run.output, c.lines);
        EXPECT_TRUE(std::filesystem::exists(title + "/players/1/storybook/Book.dat")) << c.play;
    }
}

// The sweep of every script function of the page through the worst finite
// floats and the bounds (tests/host/fixtures/phys-sweep-idle.lua), then 1,200
// frames in which the play does nothing: the sweep overflows the library's
// solver once, and after that one step the world is sound again, static
// bodies and joints' fixed ends included, which kept a velocity that was no
// number and overflowed the bodies tied to them at every later frame (about
// 58 ms of CPU each). phys-attack.lua goes on to combinations of the worst
// values; its 7,600 frames run in the Release build only, which keeps the
// sanitizer build's run short.
TEST(PhysicsSample, AWorldThatOverflowedIsSoundAgainForTheRestOfThePlay)
{
    struct Case {
        const char* play;
        int frames;
        const char* last;  // the play's last trace line
        bool idleAfterSweep;  // nothing overflows once the sweep is done
    };
    std::vector<Case> cases = {{"phys-sweep-idle.lua", 6000, "[Script Trace]: PA: idle done", true}};
#ifdef NDEBUG
    cases.push_back({"phys-attack.lua", 7600, "[Script Trace]: PA: done", false});
#endif
    for (const Case& c : cases) {
        std::string title;
        const HostResult run = RunPlay(c.play, c.frames, title);
        ASSERT_EQ(run.status, 0) << c.play << "\n" << run.output;
        EXPECT_NE(std::string::npos, run.output.find(c.last)) << c.play;
        EXPECT_TRUE(std::filesystem::exists(title + "/players/1/storybook/Book.dat")) << c.play;
        const std::string overflow = "Physics scene: the motion of ";
        const size_t done = run.output.find("[Script Trace]: PA: sweep done");
        ASSERT_NE(std::string::npos, done) << c.play;
        EXPECT_LT(run.output.find(overflow), done) << c.play << ": the sweep drives the world past overflow";
        if (c.idleAfterSweep) {
            EXPECT_EQ(std::string::npos, run.output.find(overflow, done)) << c.play;
        }
    }
}

}  // namespace
} // namespace physics_sample_test

#endif  // STORYBOOK_MODULE

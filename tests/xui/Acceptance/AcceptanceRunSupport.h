// Runs of the acceptance module through the host on a scratch copy of the
// sample title, and the colour checks of the frames it saves.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/HostRunSupport.h"

namespace acceptance {

struct Rgb {
    int r, g, b;
};

inline bool Near(const hostrun::Image& image, int x, int y, const Rgb& colour)
{
    const unsigned char* px = image.at(x, y);
    return std::abs(px[0] - colour.r) <= 2 && std::abs(px[1] - colour.g) <= 2 && std::abs(px[2] - colour.b) <= 2;
}

// A scratch copy of the sample's "Data" without the caches earlier runs of
// the sample left, which would hide the first load.
class AcceptanceRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        mDir = hostrun::makeTempDir();
        ASSERT_FALSE(mDir.empty());
        fs::copy(fs::path(SB_SAMPLE_DIR) / "Data", fs::path(mDir) / "Data", fs::copy_options::recursive);
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(fs::path(mDir) / "Data")) {
            if (entry.path().extension() == ".xub")
                fs::remove(entry.path());
        }
    }

    void TearDown() override { std::filesystem::remove_all(mDir); }

    hostrun::Image Frame(const std::string& out, int frame)
    {
        hostrun::Image image;
        char name[32];
        snprintf(name, sizeof name, "/frame-%05d.png", frame);
        EXPECT_TRUE(hostrun::readPng(mDir + "/" + out + name, image)) << name;
        return image;
    }

    std::string mDir;
};

}  // namespace acceptance

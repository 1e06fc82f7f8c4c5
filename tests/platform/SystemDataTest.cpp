#include "Selk/SystemData.h"

#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>

namespace {

// The book audio pool answers only for a file right inside its folder: a
// name that climbs out of it or into a subfolder finds nothing.
TEST(SystemData, BookAudioIsFoundOnlyRightInsideThePool)
{
    scratch::ScratchDir dir("sbsysdata");
    const std::string pool = dir.path("AudioPool");
    ASSERT_EQ(0, mkdir(pool.c_str(), 0755));
    ASSERT_EQ(0, mkdir((pool + "/sub").c_str(), 0755));
    for (const std::string& file : {pool + "/a.wav", pool + "/sub/b.wav", dir.path("secret.wav")})
        std::ofstream(file) << "RIFF";
    Quorvel::Selk::CSystemData& data = Quorvel::Selk::CSystemData::Instance();
    data.SetBookAudioPath(pool);
    EXPECT_EQ(pool + "/a.wav", data.FindBookAudio("a.wav"));
    for (const char* name : {"../secret.wav", "sub/b.wav", "/etc/passwd", "sub", "", "missing.wav"})
        EXPECT_EQ("", data.FindBookAudio(name)) << name;
    data.SetBookAudioPath("");
}

} // namespace

// Shared by the progress tests: the fixture configuration, a fresh folder per
// test and a profile with the five archives over a file in it.
#pragma once
#include "GEBase/BinarySlots.h"
#include "GEBase/TestFiles.h"

#include "ConfigSystem/ConfigFile.h"
#include "UserProfile/PlayerProfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

// Loads the fixture "Data/config" (two achievements) into gConfigFile.
inline void loadFixtureConfig()
{
    gConfigFile.unload();
    gConfigFile.setCurrentPath("Root");
    ASSERT_TRUE(gConfigFile.load((std::string(SB_TEST_DIR) + "/Data/config").c_str()));
}

// gConfigFile without any key.
inline void loadNoConfig() { gConfigFile.unload(); }

// A profile over <folder>/Book.dat with every archive registered, as the title
// has it.
struct TestProfile {
    explicit TestProfile(const std::string& folder) : path(folder + "/Book.dat"), profile(path)
    {
        profile.registerTitleArchives();
    }
    std::string path;
    PlayerProfile profile;
};

inline uint32_t wordAt(const std::string& bytes, size_t offset)
{
    uint32_t word = 0;
    for (int i = 3; i >= 0; --i)
        word = word << 8 | static_cast<uint8_t>(bytes.at(offset + i));
    return word;
}

inline void writeFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The record an archive appends to the progress file.
inline std::string recordOf(ISerializable& archive)
{
    ProfileWriter writer;
    archive.serialize(writer);
    return std::string(reinterpret_cast<const char*>(writer.getBuffer().data()), writer.getPosition());
}

// A reader over the bytes, through a file in the folder as the profile reads.
inline ProfileReader readerOver(const std::string& folder, const std::string& bytes)
{
    std::string path = folder + "/record.bin";
    writeFileBytes(path, bytes);
    ProfileReader reader;
    EXPECT_TRUE(reader.Load(path));
    return reader;
}

// Reads a damaged record: the archive answers false, reads to the end of the
// data and reports the damage with one line.
inline void readDamaged(ISerializable& archive, const std::string& folder, const std::string& record)
{
    ProfileReader reader = readerOver(folder, record);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(archive.deserialize(reader));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_EQ(reader.remaining(), 0u);
}

// Shared by the progress tests: the fixture configuration, a fresh folder per
// test and a profile with the five archives over a file in it.
#pragma once
#include "GEBase/TestFiles.h"

#include "ConfigSystem/ConfigFile.h"
#include "UserProfile/PlayerProfile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

// Loads the fixture "Data/config" (two achievements) into gConfigFile.
inline void loadFixtureConfig()
{
    gConfigFile.unload();
    gConfigFile.setCurrentPath("Root");
    ASSERT_TRUE(gConfigFile.load(SB_TEST_DIR "/Data/config"));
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

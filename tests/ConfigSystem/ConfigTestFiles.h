// Configurations for tests: a configuration text written into a fresh folder
// of the running test and loaded as gConfigFile.
#pragma once
#include "ConfigSystem/ConfigFile.h"
#include "GEBase/TestFiles.h"

#include <fstream>
#include <string>

inline void loadConfigText(const std::string& group, const std::string& xml)
{
    const std::string folder = freshTestFolder(group);
    std::ofstream(folder + "/config.xml") << xml;
    gConfigFile.unload();
    ASSERT_TRUE(gConfigFile.load((folder + "/config").c_str()));
}

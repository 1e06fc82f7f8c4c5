// Files for the tests of this folder: a fresh folder under the build tree for
// each test, and whole-file reads of what the code under test wrote.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

// SB_BINARY_DIR/test-files/<group>/<name of the running test>, emptied; the
// path has no closing slash.
inline std::string freshTestFolder(const std::string& group)
{
    std::string dir = std::string(SB_BINARY_DIR) + "/test-files/" + group + "/" +
                      testing::UnitTest::GetInstance()->current_test_info()->name();
    if (system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str()) != 0)
        ADD_FAILURE() << "cannot create " << dir;
    return dir;
}

// The whole file, or "" when it cannot be read.
inline std::string readFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

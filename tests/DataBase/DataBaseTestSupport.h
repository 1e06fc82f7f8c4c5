// Shared by the book content tests: the reflection registry they need, files
// written into a fresh folder, and the trace lines a call prints.
#pragma once
#include "GEBase/Rflx.h"
#include "GEBase/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>

// Node and word classes are registered when the registry starts, which must
// come before a fixture member of a reflected class is built.
class DataBaseTest : public ::testing::Test {
protected:
    DataBaseTest() { rflx::initialize(); }

    void SetUp() override { mFolder = freshTestFolder("DataBase"); }

    // Writes text to name inside the test's folder; returns the full path.
    std::string writeFile(const std::string& name, const std::string& text) const
    {
        std::string path = mFolder + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::string mFolder;
};

// What the call printed through trace (one line per report).
inline std::string tracesOf(const std::function<void()>& call)
{
    testing::internal::CaptureStdout();
    call();
    return testing::internal::GetCapturedStdout();
}

inline size_t lineCount(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

// Small game objects for the game-world tests: an object that names its
// screen cells and steps and draws itself, and a class derived from it.
#pragma once
#include "GE2D/BaseObject/XObject.h"
#include "GEBase/trace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <vector>

// Its public fields decide what the manager sees: a test sets the cells, the place and the dynamic
// flag, and the overrides hand them on. The list methods append and leave earlier entries alone.
class CellObject : public rflx::RttiBind<CellObject, XObject> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(CellObject)
    static const rflx::PropDef* _getPropDefs(unsigned* count)
    {
        *count = 0;
        return nullptr;
    }

    void getLocatedScreen(std::vector<int>& keys) override { keys.insert(keys.end(), cells.begin(), cells.end()); }
    void getUpdateAble(tSimpleArray<IUpdateAble*, 200>& out) override { out.push_back(this); }
    void getRenderAble(tSimpleArray<IRenderAble*, 200>& out) override { out.push_back(this); }
    UpdaterParams getUpdaterParams() override
    {
        UpdaterParams params;
        // Culling compares this box with the view. It reaches 10 from x and y, so x = 1000 gives
        // 1000 to 1010.
        params.minX = x;
        params.minY = y;
        params.maxX = x + 10;
        params.maxY = y + 10;
        return params;
    }

    std::vector<int> cells;
    float x = 0;
    float y = 0;
};

class CellObjectChild : public rflx::RttiBind<CellObjectChild, CellObject> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(CellObjectChild)
};

// Registration runs before main, which lets tests create the class by its name. An inline variable
// is initialised once for the program, however many files include it, and the parent stands before
// its child.
inline const rflx::ErrorCode kCellObjectRegistered =
    rflx::_internal::_autoRegisterClass<CellObject, XObject>("GE2DTest_CellObject", "XObject");
inline const rflx::ErrorCode kCellObjectChildRegistered =
    rflx::_internal::_autoRegisterClass<CellObjectChild, CellObject>("GE2DTest_CellObjectChild",
                                                                      "GE2DTest_CellObject");

// Reflection ready, with the game classes registered.
inline void initReflection() { ASSERT_EQ(rflx::ec_ok, rflx::initialize()); }

// Everything traced while the function runs.
template <class F>
std::string traced(F&& run)
{
    const unsigned level = getTraceLevel();
    setTraceLevel(kTraceLevelStdout);
    // Only one capture of stdout can be open at a time, so calls of this function must not be
    // nested.
    testing::internal::CaptureStdout();
    run();
    std::string text = testing::internal::GetCapturedStdout();
    setTraceLevel(level);
    // The captured text is repeated on stderr so that it still shows in the test's output.
    fputs(text.c_str(), stderr);
    return text;
}

inline int countOf(const std::string& text, const std::string& part)
{
    int count = 0;
    // The search goes on one character after each match, so overlapping matches count: "aa" is
    // found twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

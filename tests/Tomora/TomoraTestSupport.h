// Helpers shared by the book engine's tests.
#pragma once
#include "Tomora/QzEngine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tomoratest {

inline Tomora::QzEngine& engine() { return Tomora::QzEngine::instance(); }

// What the call printed through trace.
inline std::string tracesOf(const std::function<void()>& call)
{
    testing::internal::CaptureStdout();
    call();
    return testing::internal::GetCapturedStdout();
}

} // namespace tomoratest

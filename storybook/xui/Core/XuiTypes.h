// Handles, result codes and small value records shared by the whole UI
// runtime: objects are reached through part handles, classes through class
// handles, and every call answers with a signed 32-bit result.
#pragma once

#include <cstdint>

// One class part of a UI object (the record lives in XuiObject.h).
struct _XUIOBJ;
namespace Xui {
struct XuiClassInfo;
}
// A registered UI class.
typedef Xui::XuiClassInfo _XUICLASS;

typedef int32_t XUIRESULT;

constexpr XUIRESULT XUI_S_OK = 0;
constexpr XUIRESULT XUI_E_POINTER = static_cast<XUIRESULT>(0x80004003u);
constexpr XUIRESULT XUI_E_FAIL = static_cast<XUIRESULT>(0x80004005u);
constexpr XUIRESULT XUI_E_OUTOFMEMORY = static_cast<XUIRESULT>(0x8007000Eu);
constexpr XUIRESULT XUI_E_UNEXPECTED = static_cast<XUIRESULT>(0x8000FFFFu);
constexpr XUIRESULT XUI_E_CLASS_NOT_FOUND = static_cast<XUIRESULT>(0x80300004u);
constexpr XUIRESULT XUI_E_CLASS_EXISTS = static_cast<XUIRESULT>(0x80300005u);
constexpr XUIRESULT XUI_E_PROPERTY_NOT_FOUND = static_cast<XUIRESULT>(0x80300007u);
constexpr XUIRESULT XUI_E_PROPERTY_TYPE = static_cast<XUIRESULT>(0x80300008u);
constexpr XUIRESULT XUI_E_NO_PROPERTY_OBJECT = static_cast<XUIRESULT>(0x80300009u);
constexpr XUIRESULT XUI_E_INVALID_OBJECT = static_cast<XUIRESULT>(0x8030000Au);
// The object has no canvas above it (or nothing between it and the canvas).
constexpr XUIRESULT XUI_E_NO_CANVAS = static_cast<XUIRESULT>(0x8030000Bu);
constexpr XUIRESULT XUI_E_NO_FOCUS = static_cast<XUIRESULT>(0x80300011u);

inline bool XUI_FAILED(XUIRESULT hr) { return hr < 0; }
inline bool XUI_SUCCEEDED(XUIRESULT hr) { return hr >= 0; }

struct XUIVector {
    float x, y, z;
};

struct XUIQuaternion {
    float x, y, z, w;
};

// Colour channels 0 to 1.
struct XUIColor {
    float r, g, b, a;
};

// A report that prints whatever category a caller has set, for lines that
// carry their own newline (no file and line header).
#define XUI_TRACE_ALWAYS_RAW(...)                                              \
    do {                                                                       \
        TraceCategoryGuard xuiTraceGuard_(kTraceCategoryAll);                 \
        trace(nullptr, 0, false, false, false, __VA_ARGS__);                   \
    } while (0)

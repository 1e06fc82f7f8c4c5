// The UI class registry and object system. Every UI object is made of one
// part per class of its class chain, from the root class XuiElement to the
// most-derived class; a handle is the address of one part, and every part
// leads to the object's outer (most-derived) part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "xui/Core/XuiMessage.h"
#include "xui/Core/XuiTypes.h"

struct XUIElementPropDef;
struct IXUIPropObj;
namespace Xui {
class XuiElement;
}

typedef XUIRESULT (*PFN_OBJECT_PROC)(_XUIOBJ* hObj, XUIMessage* message, void* instance);
typedef XUIRESULT (*PFN_CREATEINST)(_XUIOBJ* hObj, void** instance);
typedef XUIRESULT (*PFN_DESTROYINST)(void* instance);

// What a caller fills to register a class (and XuiGetClass fills back).
struct XUIClass {
    uint32_t reserved0;
    const char* szClassName;      // kept by pointer while the class is registered
    const char* szBaseClassName;  // null for a root class
    uint32_t reserved1;
    PFN_OBJECT_PROC pfnObjectProc;
    PFN_CREATEINST pfnCreateInstance;
    PFN_DESTROYINST pfnDestroyInstance;
    const XUIElementPropDef* pPropDefs;  // sorted by name, or null
    uint32_t dwPropDefCount;
    // 0 for the classes XuiInit registers, 1 for the others (ignored on registration).
    uint32_t dwExtensionFlag;
};

namespace Xui {

// The slot of a name pointer in a class's table of definitions by pointer
// (size a power of two). Names lie a few bytes apart: the pointer is mixed
// so that neighbours do not fill neighbouring slots.
inline size_t XuiPropNameSlot(const char* name, size_t size)
{
    return size_t((uint64_t(reinterpret_cast<uintptr_t>(name)) * 0x9E3779B97F4A7C15ull) >> 32) & (size - 1);
}

// The bit of a name's first two characters in a class's propNameStarts.
inline uint64_t XuiPropNameStartBit(const char* name)
{
    const unsigned first = static_cast<unsigned char>(name[0]);
    const unsigned second = first ? static_cast<unsigned char>(name[1]) : 0u;
    return uint64_t(1) << ((first * 31u + second) & 63u);
}

// A registered class, owned by the registry.
struct XuiClassInfo {
    uint32_t reserved0;
    const char* szClassName;
    const char* szBaseClassName;
    uint32_t reserved1;
    PFN_OBJECT_PROC pfnObjectProc;
    PFN_CREATEINST pfnCreateInstance;
    PFN_DESTROYINST pfnDestroyInstance;
    XUIElementPropDef* pPropDefs;  // the class's own copy, ids set to positions
    uint32_t dwPropDefCount;
    uint32_t dwExtensionFlag;
    XuiClassInfo* pBaseClass;  // resolved when the class is registered
    std::vector<XuiClassInfo*> derivedClasses;  // in registration order
    int32_t nPreOrder;    // -1 until XuiBuildInheritingTree
    int32_t nSubtreeEnd;  // -1 until then
    // The class and its bases, most-derived first, as last collected by
    // name; valid while chainGeneration equals XuiClassesGeneration().
    std::vector<XuiClassInfo*> chain;
    uint32_t chainGeneration = 0;

    // Filled at registration, for FindByName: the definitions by name
    // pointer (open addressing, a power of two long, the first of a pointer
    // only), and one bit for each pair of leading characters the names have.
    std::vector<const XUIElementPropDef*> propsByPointer;
    uint64_t propNameStarts = 0;

    // The definition of that name: by pointer first, then by text.
    const XUIElementPropDef* FindByName(const char* name) const;
};

enum XUI_OBJECT_SYSSTATE_TYPE : uint32_t {
    XUI_OBJECT_SYSSTATE_IDLE = 0,
    XUI_OBJECT_SYSSTATE_CREATING = 1,
    XUI_OBJECT_SYSSTATE_APPLYING_DATA = 2,
    XUI_OBJECT_SYSSTATE_DESTROYING = 4,
};

}  // namespace Xui

// One class part of an object.
struct _XUIOBJ {
    void* pInstance;                // the class's instance, null before creation
    Xui::XuiElement* pElement;      // the object's XuiElement instance
    _XUIOBJ* hOuter;                // the most-derived part, the object's handle
    IXUIPropObj* pPropObj;          // owned
    _XUICLASS* hClass;
    _XUIOBJ* hBase;                 // toward the root class; null for the root part
    _XUIOBJ* hDerived;              // toward the outer part; null for the outer part
    XuiRenderDelegate renderDelegate;
};

XUIRESULT XuiRegisterClass(const XUIClass* desc, _XUICLASS** hClass);
XUIRESULT XuiUnregisterClass(const char* name);
_XUICLASS* XuiFindClass(const char* name);
// A number that changes whenever a class is registered or unregistered:
// class records and property definitions remembered under another number
// may be gone.
uint32_t XuiClassesGeneration();
XUIRESULT XuiGetClass(_XUICLASS* hClass, XUIClass* desc);
XUIRESULT XuiGetBaseClass(_XUICLASS* hClass, _XUICLASS** hBase);
// 1 when base is a proper ancestor of the class.
int XuiClassDerivesFrom(_XUICLASS* hClass, _XUICLASS* hBase);
// Numbers the class tree under XuiElement for the instance tests.
XUIRESULT XuiBuildInheritingTree();
int XuiIsInstanceOf(_XUIOBJ* hObj, _XUICLASS* hClass);
// The object's part of that class, or null. Inline: the drawing walk asks
// for class parts (controls, scenes) on every frame.
inline _XUIOBJ* XuiDynamicCast(_XUIOBJ* hObj, _XUICLASS* hClass)
{
    if (!hObj || !hClass)
        return nullptr;
    for (_XUIOBJ* part = hObj; part; part = part->hDerived) {
        if (part->hClass == hClass)
            return part;
    }
    for (_XUIOBJ* part = hObj->hBase; part; part = part->hBase) {
        if (part->hClass == hClass)
            return part;
    }
    return nullptr;
}

XUIRESULT XuiCreateObject(const char* className, _XUIOBJ** hObj);
XUIRESULT XuiDestroyObject(_XUIOBJ* hObj);

XUIRESULT XuiInit();
XUIRESULT XuiUninit();

int XuiHandleIsValid(_XUIOBJ* hObj);
XUIRESULT XuiObjectFromHandle(_XUIOBJ* hObj, void** instance);
// Inline: every step of the drawing walk goes from a part to its object.
inline _XUIOBJ* XuiGetOuter(_XUIOBJ* hObj)
{
    return hObj ? hObj->hOuter : nullptr;
}
XUIRESULT XuiGetBaseObject(_XUIOBJ* hObj, _XUIOBJ** hBase);
_XUICLASS* XuiGetObjectClass(_XUIOBJ* hObj);
// 1 when b's part class is a's part class or derives from it.
int XuiElementIsDescendant(_XUIOBJ* a, _XUIOBJ* b);

namespace Xui {

_XUICLASS* XuiFindClass_(const char* name);
// Queues the object for destruction at the next XuiDestroyObjectInQueue; a
// handle already queued is not queued again.
void XuiDeferDestroyObject(_XUIOBJ* hObj);
void XuiPutObjectInDestroyQueue(_XUIOBJ* hObj);
// Destroys queued objects until the queue is empty, those queued meanwhile too.
void XuiDestroyObjectInQueue();
IXUIPropObj* XuiPropObjFromHandle(_XUIOBJ* hObj);
const char* XuiObjectId(_XUIOBJ* hObj);
void XuiTraceObjectId(_XUIOBJ* hObj);
XUI_OBJECT_SYSSTATE_TYPE XuiGetCurrentObjectSystemState();
void XuiSetCurrentObjectSystemState(XUI_OBJECT_SYSSTATE_TYPE state);

// Sets the object-system state for one scope and restores the previous one.
class XuiObjectSystemStateScope {
public:
    explicit XuiObjectSystemStateScope(XUI_OBJECT_SYSSTATE_TYPE state) : mPrevious(XuiGetCurrentObjectSystemState())
    {
        XuiSetCurrentObjectSystemState(state);
    }
    ~XuiObjectSystemStateScope() { XuiSetCurrentObjectSystemState(mPrevious); }

private:
    XUI_OBJECT_SYSSTATE_TYPE mPrevious;
};

// 1 while XuiInit registers the built-in classes.
int XuiIsRegisteringBuiltinClasses();
void XuiSetRegisteringBuiltinClasses(int flag);

}  // namespace Xui

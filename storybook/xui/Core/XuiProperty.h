// UI property definitions and property access. Each class declares its
// properties in a name-sorted table whose positions are the property ids;
// each object part reads and writes them through its property object. Also
// the shared default values and the generic member accessors.
#pragma once

#include <cstdint>
#include <string>

#include "xui/Core/XuiObject.h"
#include "xui/Core/XuiPropVal.h"

struct XUIElementPropDef;

typedef XUIRESULT (*PFN_GETPROP)(uint32_t id, void* instance, XUIElementPropVal* value);
typedef XUIRESULT (*PFN_SETPROP)(uint32_t id, void* instance, const XUIElementPropVal* value);
typedef const XUIElementPropDef* (*PFN_GETPROPDEF)(uint32_t* count);

// Flag of string properties that name a file or an enumerated choice.
constexpr uint32_t XUI_ELEMENT_PROPF_FILEPATH = 0x10;

struct XUIElementPropDef {
    uint32_t dwFlags;
    uint32_t dwId;      // position in the class's name-sorted table
    uint32_t dwOffset;  // of the member inside the class's instance record
    uint32_t reserved0;
    const char* szPropName;
    uint32_t dwPropType;
    const XUIElementPropVal* pDefaultVal;
    uint32_t reserved1;
    PFN_GETPROP pfnGetProp;
    PFN_SETPROP pfnSetProp;
    PFN_GETPROPDEF pfnGetPropDef;  // nested table of an object-typed property
    uint32_t reserved2;
    const char* szEditorHint;  // for design tools; never read here
};

// A property object: the property interface of one object part, or the
// nested property object embedded in an instance for an object-typed property.
struct IXUIPropObj {
    virtual ~IXUIPropObj() {}
    virtual const XUIElementPropDef* GetPropDef(uint32_t* count) = 0;
    virtual XUIRESULT GetPropertyId(const char* name, uint32_t* id) = 0;
    virtual XUIRESULT GetPropertyDef(const char* name, const XUIElementPropDef** def) = 0;
    virtual XUIRESULT GetPropertyRef(uint32_t id, void** address) = 0;
    virtual XUIRESULT GetProperty(uint32_t id, uint32_t index, XUIElementPropVal* value) = 0;
    virtual XUIRESULT SetProperty(uint32_t id, uint32_t index, const XUIElementPropVal* value) = 0;
    virtual XUIRESULT GetPropertyCount(uint32_t id, uint32_t* count) = 0;
};

namespace Xui {

// The property object of one object part.
class XuiStaticPropObjImp : public IXUIPropObj {
public:
    explicit XuiStaticPropObjImp(_XUIOBJ* hObj) : m_hObj(hObj) {}
    const XUIElementPropDef* GetPropDef(uint32_t* count) override;
    XUIRESULT GetPropertyId(const char* name, uint32_t* id) override;
    XUIRESULT GetPropertyDef(const char* name, const XUIElementPropDef** def) override;
    XUIRESULT GetPropertyRef(uint32_t id, void** address) override;
    XUIRESULT GetProperty(uint32_t id, uint32_t index, XUIElementPropVal* value) override;
    XUIRESULT SetProperty(uint32_t id, uint32_t index, const XUIElementPropVal* value) override;
    XUIRESULT GetPropertyCount(uint32_t id, uint32_t* count) override;

private:
    _XUIOBJ* m_hObj;
};

// qsort order of definitions: the same name pointer, else strcmp.
int _propDefSrtCmpFunc(const void* a, const void* b);
// bsearch of a name (the key) among definitions.
int _propDefSchCmpFunc(const void* key, const void* def);
// Sorts a class table by name and sets each id to its position.
void XuiSortPropDefs(XUIElementPropDef* table, uint32_t count);

// The byte offset of a member inside its instance record.
template <class T, class M>
uint32_t XuiMemberOffset(M T::*member)
{
    union Storage {
        char raw;
        T object;
        Storage() {}
        ~Storage() {}
    } storage;
    return static_cast<uint32_t>(reinterpret_cast<const char*>(&(storage.object.*member))
                                 - reinterpret_cast<const char*>(&storage.object));
}

}  // namespace Xui

XUIRESULT XuiClassGetPropDef(_XUICLASS* hClass, const XUIElementPropDef** table, uint32_t* count);
XUIRESULT XuiClassGetPropertyDef(_XUICLASS* hClass, const char* name, const XUIElementPropDef** def);
XUIRESULT XuiClassGetPropertyDefById(_XUICLASS* hClass, uint32_t id, const XUIElementPropDef** def);

const XUIElementPropDef* XuiObjectGetPropDef(_XUIOBJ* hObj, uint32_t* count);
XUIRESULT XuiObjectGetPropertyDefById(_XUIOBJ* hObj, uint32_t id, const XUIElementPropDef** def);
XUIRESULT XuiObjectGetPropertyDef(_XUIOBJ* hObj, const char* name, const XUIElementPropDef** def);
XUIRESULT XuiObjectGetPropertyId(_XUIOBJ* hObj, const char* name, uint32_t* id);
XUIRESULT XuiObjectGetPropertyRef(_XUIOBJ* hObj, uint32_t id, void** address);
XUIRESULT XuiObjectGetPropertyCount(_XUIOBJ* hObj, uint32_t id, uint32_t* count);
// The index argument is accepted and not used.
XUIRESULT XuiObjectGetProperty(_XUIOBJ* hObj, uint32_t id, uint32_t index, XUIElementPropVal* value);
XUIRESULT XuiObjectSetProperty(_XUIOBJ* hObj, uint32_t id, uint32_t index, const XUIElementPropVal* value);

// Shared default values.
const XUIElementPropVal* XuiDefault_ColorWhite();
const XUIElementPropVal* XuiDefault_IntegerMinusOne();
const XUIElementPropVal* XuiDefault_IntegerOne();
const XUIElementPropVal* XuiDefault_IntegerZero();
const XUIElementPropVal* XuiDefault_UnsignedTwo();
const XUIElementPropVal* XuiDefault_UnsignedOne();
const XUIElementPropVal* XuiDefault_UnsignedZero();
const XUIElementPropVal* XuiDefault_FloatOne();
const XUIElementPropVal* XuiDefault_FloatZero();
const XUIElementPropVal* XuiDefault_Quaternion();
const XUIElementPropVal* XuiDefault_ScaleVector();
const XUIElementPropVal* XuiDefault_Vector();
const XUIElementPropVal* XuiDefault_True();
const XUIElementPropVal* XuiDefault_False();
const XUIElementPropVal* XuiDefault_EmptyString();

namespace Xui {
// Releases the empty-string default's text; it comes back on its next use.
void XuiReleaseDefaultEmptyString();

// Generic member accessors of the classes whose string members are std::string.
XUIRESULT XuiGenericGetProp(_XUICLASS* hClass, uint32_t id, void* instance, XUIElementPropVal* value);
XUIRESULT XuiGenericSetProp(_XUICLASS* hClass, uint32_t id, void* instance, const XUIElementPropVal* value);
}  // namespace Xui

// The generic accessors of class T, bound to it through T::s_hClass: members
// are read and written at the definition's offset by the definition's type.
template <class T>
XUIRESULT T_XuiObjectGetProp(uint32_t id, void* instance, XUIElementPropVal* value)
{
    return Xui::XuiGenericGetProp(T::s_hClass, id, instance, value);
}

template <class T>
XUIRESULT T_XuiObjectSetProp(uint32_t id, void* instance, const XUIElementPropVal* value)
{
    return Xui::XuiGenericSetProp(T::s_hClass, id, instance, value);
}

// A definition with the generic accessors of class T.
template <class T, class M>
XUIElementPropDef XuiPropDef(const char* name, uint32_t type, M T::*member, const XUIElementPropVal* def,
                             const char* hint, uint32_t flags = 0)
{
    XUIElementPropDef d = {};
    d.dwFlags = flags;
    d.dwOffset = Xui::XuiMemberOffset(member);
    d.szPropName = name;
    d.dwPropType = type;
    d.pDefaultVal = def;
    d.pfnGetProp = &T_XuiObjectGetProp<T>;
    d.pfnSetProp = &T_XuiObjectSetProp<T>;
    d.szEditorHint = hint;
    return d;
}

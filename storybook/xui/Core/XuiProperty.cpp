/*
 * Finds, reads and writes the properties of UI objects through per-class definition tables. A call
 * goes from handle to class to definition, by index for an id and by hash probe, then binary
 * search, for a name; the definition supplies the member offset and the accessors.
 * XuiStaticPropObjImp forwards to the same free functions, while the generic accessors move data
 * between a member and an XUIElementPropVal by the declared type. Tables must be in the order
 * XuiSortPropDefs gives before use, since ids and binary search both depend on it. The shared
 * default values at the end are filled on first request.
 */
#include "xui/Core/XuiProperty.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "GEBase/trace.h"

namespace {

// A definition without a name counts as the empty string, so the strcmp calls of the sort and the
// search get no null from a table.
const char* NameOf(const XUIElementPropDef* def)
{
    return def->szPropName ? def->szPropName : "";
}

// The class part of a handle, or null when it has no class.
_XUICLASS* ClassOf(_XUIOBJ* hObj)
{
    return hObj ? hObj->hClass : nullptr;
}

const XUIElementPropDef* DefById(_XUICLASS* hClass, uint32_t id)
{
    // An id is a plain index, so this bound is the whole check: with 5 definitions, ids 0 to 4 are
    // found and 5 gives null. The null test lets callers pass on a class they have not checked.
    if (!hClass || id >= hClass->dwPropDefCount)
        return nullptr;
    return &hClass->pPropDefs[id];
}

// The nested property object embedded in an instance for an object-typed property.
IXUIPropObj* NestedPropObj(void* instance, const XUIElementPropDef* def)
{
    // The property object lies inside the instance record itself, not behind a pointer stored
    // there, so the computed address is the result. Callers must first rule out a null instance
    // and a type other than XUI_EPT_OBJECT, or the later virtual call would run on unrelated
    // bytes.
    return reinterpret_cast<IXUIPropObj*>(static_cast<char*>(instance) + def->dwOffset);
}

// A member read at its offset, copied bytewise so that neither its alignment
// nor its type is assumed.
template <class V>
V LoadMember(const char* member)
{
    V value;
    // The byte copy suits plain data only; a std::string member has to be reached by reference, as
    // the string cases below do.
    memcpy(&value, member, sizeof(value));
    return value;
}

// An object-typed definition found by name gives the nested table instead.
XUIRESULT NestedTableOfClass(const XUIElementPropDef** def)
{
    // Any other type leaves *def where the caller's lookup put it, so one call can yield either a
    // single definition or the first entry of a nested table.
    if ((*def)->dwPropType != XUI_EPT_OBJECT)
        return XUI_S_OK;
    if (!(*def)->pfnGetPropDef)
        return XUI_E_FAIL;
    // The length of the nested table is dropped here; the caller receives only the pointer to its
    // first entry.
    uint32_t count = 0;
    *def = (*def)->pfnGetPropDef(&count);
    return XUI_S_OK;
}

}  // namespace

int Xui::_propDefSrtCmpFunc(const void* a, const void* b)
{
    const XUIElementPropDef* da = static_cast<const XUIElementPropDef*>(a);
    const XUIElementPropDef* db = static_cast<const XUIElementPropDef*>(b);
    // Equal pointers settle the comparison without reading any text, two null names included.
    if (da->szPropName == db->szPropName)
        return 0;
    return strcmp(NameOf(da), NameOf(db));
}

// bsearch passes the key first, so the two arguments differ in kind, unlike those of the sort.
// Both comparisons must keep to the same strcmp order, or the search would miss names that are in
// the table.
int Xui::_propDefSchCmpFunc(const void* key, const void* def)
{
    return strcmp(static_cast<const char*>(key), NameOf(static_cast<const XUIElementPropDef*>(def)));
}

void Xui::XuiSortPropDefs(XUIElementPropDef* table, uint32_t count)
{
    if (!table || !count)
        return;
    qsort(table, count, sizeof(XUIElementPropDef), &_propDefSrtCmpFunc);
    // Ids are given out after the sort because DefById uses them as indexes. Definitions listed as
    // width, alpha, color end up as alpha 0, color 1, width 2, whatever dwId they held before.
    // Adding a name therefore shifts the id of each definition sorted behind it.
    for (uint32_t i = 0; i < count; ++i)
        table[i].dwId = i;
}

// Goes from the cheapest test to the dearest: pointer match, start of the name, binary search. The
// pointer match is only a shortcut; the same text at another address falls through and is still
// found by strcmp.
const XUIElementPropDef* Xui::XuiClassInfo::FindByName(const char* name) const
{
    if (!name || !pPropDefs)
        return nullptr;
    // Names taken from the shared name table hit by pointer.
    const size_t size = propsByPointer.size();
    // Linear probing in a table whose size must be a power of two, since the mask does the
    // wrapping: with 8 slots, slot 7 is followed by (7 + 1) & 7 = 0. A null slot ends the probe,
    // so at least one must stay free, or an absent name would loop forever. A size of 0 skips the
    // loop.
    for (size_t slot = size ? XuiPropNameSlot(name, size) : 0; size && propsByPointer[slot];
         slot = (slot + 1) & (size - 1)) {
        if (propsByPointer[slot]->szPropName == name)
            return propsByPointer[slot];
    }
    // No name of the table starts as this one does: the text search would
    // find nothing.
    if (!(propNameStarts & XuiPropNameStartBit(name)))
        return nullptr;
    // If two definitions share a name, which of them is returned is unspecified.
    return static_cast<const XUIElementPropDef*>(
        bsearch(name, pPropDefs, dwPropDefCount, sizeof(XUIElementPropDef), &_propDefSchCmpFunc));
}

// Both outputs are written even for a null class, so a caller that ignores the result sees an
// empty table and no stale values.
XUIRESULT XuiClassGetPropDef(_XUICLASS* hClass, const XUIElementPropDef** table, uint32_t* count)
{
    if (!table || !count)
        return XUI_E_POINTER;
    *table = hClass ? hClass->pPropDefs : nullptr;
    *count = hClass ? hClass->dwPropDefCount : 0;
    return hClass ? XUI_S_OK : XUI_E_INVALID_OBJECT;
}

// A null class, a null name and an unknown name all end as XUI_E_PROPERTY_NOT_FOUND with *def
// null, and each is traced. The nested table of an object-typed property comes from pfnGetPropDef,
// so no instance is needed.
XUIRESULT XuiClassGetPropertyDef(_XUICLASS* hClass, const char* name, const XUIElementPropDef** def)
{
    if (!def)
        return XUI_E_POINTER;
    *def = hClass ? hClass->FindByName(name) : nullptr;
    if (!*def) {
        trace(__FILE__, __LINE__, false, false, false, "XuiClassGetPropertyDef: unknown property \"%s\"",
              name ? name : "(null)");
        return XUI_E_PROPERTY_NOT_FOUND;
    }
    return NestedTableOfClass(def);
}

// Unlike the lookup by name, a miss here is not traced, so ids can be tried upwards from 0 until
// one is not found.
XUIRESULT XuiClassGetPropertyDefById(_XUICLASS* hClass, uint32_t id, const XUIElementPropDef** def)
{
    if (!def)
        return XUI_E_POINTER;
    *def = DefById(hClass, id);
    if (!*def)
        return XUI_E_PROPERTY_NOT_FOUND;
    return NestedTableOfClass(def);
}

// The table returned is the class's own and not a copy, so all objects of the class share it. A
// null count is accepted when only the table is wanted.
const XUIElementPropDef* XuiObjectGetPropDef(_XUIOBJ* hObj, uint32_t* count)
{
    _XUICLASS* hClass = ClassOf(hObj);
    if (count)
        *count = hClass ? hClass->dwPropDefCount : 0;
    return hClass ? hClass->pPropDefs : nullptr;
}

XUIRESULT XuiObjectGetPropertyDefById(_XUIOBJ* hObj, uint32_t id, const XUIElementPropDef** def)
{
    // Tells a missing object or class apart from an unknown id; the class function would report
    // both as not found. A null def with a valid class is refused by that function.
    if (!ClassOf(hObj)) {
        if (def)
            *def = nullptr;
        return XUI_E_INVALID_OBJECT;
    }
    return XuiClassGetPropertyDefById(ClassOf(hObj), id, def);
}

// Differs from the class version for object-typed properties: the nested table is asked of the
// property object embedded in this instance. A plain property is resolved from the class alone and
// needs no instance.
XUIRESULT XuiObjectGetPropertyDef(_XUIOBJ* hObj, const char* name, const XUIElementPropDef** def)
{
    if (!def)
        return XUI_E_POINTER;
    *def = nullptr;
    _XUICLASS* hClass = ClassOf(hObj);
    if (!hClass)
        return XUI_E_INVALID_OBJECT;
    const XUIElementPropDef* found = hClass->FindByName(name);
    if (!found)
        return XUI_E_PROPERTY_NOT_FOUND;
    if (found->dwPropType != XUI_EPT_OBJECT) {
        *def = found;
        return XUI_S_OK;
    }
    if (!hObj->pInstance)
        return XUI_E_INVALID_OBJECT;
    uint32_t count = 0;
    const XUIElementPropDef* nested = NestedPropObj(hObj->pInstance, found)->GetPropDef(&count);
    if (!nested)
        return XUI_E_NO_PROPERTY_OBJECT;
    *def = nested;
    return XUI_S_OK;
}

// Gives the id of the property itself even when it is object-typed; the nested table is not
// entered. A failure leaves *id unchanged, so check the result before using it.
XUIRESULT XuiObjectGetPropertyId(_XUIOBJ* hObj, const char* name, uint32_t* id)
{
    if (!id)
        return XUI_E_POINTER;
    _XUICLASS* hClass = ClassOf(hObj);
    if (!hClass)
        return XUI_E_INVALID_OBJECT;
    const XUIElementPropDef* found = hClass->FindByName(name);
    if (!found)
        return XUI_E_PROPERTY_NOT_FOUND;
    *id = found->dwId;
    return XUI_S_OK;
}

// Hands out the raw member address, past accessors and type checks, so the caller must take the
// type from the definition. With a dwOffset of 24 the result is pInstance plus 24 bytes, and it is
// good only as long as the instance lives.
XUIRESULT XuiObjectGetPropertyRef(_XUIOBJ* hObj, uint32_t id, void** address)
{
    if (!address)
        return XUI_E_POINTER;
    *address = nullptr;
    _XUICLASS* hClass = ClassOf(hObj);
    if (!hClass)
        return XUI_E_INVALID_OBJECT;
    const XUIElementPropDef* def = DefById(hClass, id);
    if (!def)
        return XUI_E_PROPERTY_NOT_FOUND;
    if (!hObj->pInstance)
        return XUI_E_INVALID_OBJECT;
    *address = static_cast<char*>(hObj->pInstance) + def->dwOffset;
    return XUI_S_OK;
}

// A plain property counts as 1, an object-typed one as the number of entries in its nested table.
// The instance is required for both, though only the second case uses it.
XUIRESULT XuiObjectGetPropertyCount(_XUIOBJ* hObj, uint32_t id, uint32_t* count)
{
    if (!count)
        return XUI_E_POINTER;
    _XUICLASS* hClass = ClassOf(hObj);
    if (!hClass || !hObj->pInstance)
        return XUI_E_INVALID_OBJECT;
    const XUIElementPropDef* def = DefById(hClass, id);
    if (!def)
        return XUI_E_PROPERTY_NOT_FOUND;
    if (def->dwPropType != XUI_EPT_OBJECT) {
        *count = 1;
        return XUI_S_OK;
    }
    // Kept apart from *count so that a failure leaves the caller's variable unchanged.
    uint32_t nestedCount = 0;
    if (!NestedPropObj(hObj->pInstance, def)->GetPropDef(&nestedCount))
        return XUI_E_NO_PROPERTY_OBJECT;
    *count = nestedCount;
    return XUI_S_OK;
}

namespace {

// The checks shared by reading and writing: the definition of id on the part,
// which must have the accessor (getter or setter) and an instance.
XUIRESULT AccessibleDef(_XUIOBJ* hObj, uint32_t id, bool writing, const char* caller,
                        const XUIElementPropDef** def)
{
    _XUICLASS* hClass = ClassOf(hObj);
    if (!hClass)
        return XUI_E_INVALID_OBJECT;
    *def = DefById(hClass, id);
    if (!*def) {
        trace(__FILE__, __LINE__, false, false, false, "%s: %s has no property %u", caller, hClass->szClassName, id);
        return XUI_E_PROPERTY_NOT_FOUND;
    }
    // The accessor is tested before the instance, so a property without a setter answers
    // XUI_E_FAIL even on an object that has no instance.
    if (writing ? !(*def)->pfnSetProp : !(*def)->pfnGetProp)
        return XUI_E_FAIL;
    if (!hObj->pInstance)
        return XUI_E_INVALID_OBJECT;
    return XUI_S_OK;
}

// An object-typed property cannot be read or written by value: the accessor
// gets an empty scratch value, and the result tells what became of it.
template <class Accessor>
XUIRESULT ObjectPropertyByValue(Accessor access)
{
    XUIElementPropVal scratch;
    XUIElementPropVal_Construct(&scratch);
    // With the generic accessors a read puts the nested object into scratch and ends as
    // XUI_E_FAIL, while a write offers an empty value that the type check refuses with
    // XUI_E_PROPERTY_TYPE. Even an accessor that succeeds is turned into an error.
    XUIRESULT hr = access(&scratch);
    if (XUI_SUCCEEDED(hr))
        hr = scratch.type == XUI_EPT_OBJECT ? XUI_E_FAIL : XUI_E_PROPERTY_TYPE;
    // Reached on success and failure alike, because the accessor may have stored something in
    // scratch.
    XUIElementPropVal_Destruct(&scratch);
    return hr;
}

}  // namespace

XUIRESULT XuiObjectGetProperty(_XUIOBJ* hObj, uint32_t id, uint32_t, XUIElementPropVal* value)
{
    if (!value)
        return XUI_E_POINTER;
    const XUIElementPropDef* def = nullptr;
    XUIRESULT hr = AccessibleDef(hObj, id, false, "XuiObjectGetProperty", &def);
    if (XUI_FAILED(hr))
        return hr;
    if (def->dwPropType != XUI_EPT_OBJECT)
        return def->pfnGetProp(id, hObj->pInstance, value);
    // The caller's value is not touched on this path; only the scratch value is filled.
    return ObjectPropertyByValue(
        [&](XUIElementPropVal* scratch) { return def->pfnGetProp(id, hObj->pInstance, scratch); });
}

XUIRESULT XuiObjectSetProperty(_XUIOBJ* hObj, uint32_t id, uint32_t, const XUIElementPropVal* value)
{
    if (!value)
        return XUI_E_POINTER;
    const XUIElementPropDef* def = nullptr;
    XUIRESULT hr = AccessibleDef(hObj, id, true, "XuiObjectSetProperty", &def);
    if (XUI_FAILED(hr))
        return hr;
    if (def->dwPropType != XUI_EPT_OBJECT)
        return def->pfnSetProp(id, hObj->pInstance, value);
    // The content of value is not looked at here, although a null value was refused above.
    return ObjectPropertyByValue(
        [&](XUIElementPropVal* scratch) { return def->pfnSetProp(id, hObj->pInstance, scratch); });
}

const XUIElementPropDef* Xui::XuiStaticPropObjImp::GetPropDef(uint32_t* count)
{
    // Only the handle is stored, so the answer follows the class the object has at the time of the
    // call.
    return XuiObjectGetPropDef(m_hObj, count);
}

XUIRESULT Xui::XuiStaticPropObjImp::GetPropertyId(const char* name, uint32_t* id)
{
    return XuiObjectGetPropertyId(m_hObj, name, id);
}

XUIRESULT Xui::XuiStaticPropObjImp::GetPropertyDef(const char* name, const XUIElementPropDef** def)
{
    return XuiObjectGetPropertyDef(m_hObj, name, def);
}

XUIRESULT Xui::XuiStaticPropObjImp::GetPropertyRef(uint32_t id, void** address)
{
    return XuiObjectGetPropertyRef(m_hObj, id, address);
}

XUIRESULT Xui::XuiStaticPropObjImp::GetProperty(uint32_t id, uint32_t index, XUIElementPropVal* value)
{
    return XuiObjectGetProperty(m_hObj, id, index, value);
}

XUIRESULT Xui::XuiStaticPropObjImp::SetProperty(uint32_t id, uint32_t, const XUIElementPropVal* value)
{
    if (!value)
        return XUI_E_POINTER;
    // Unlike XuiObjectSetProperty, object-typed properties go to their setter.
    const XUIElementPropDef* def = nullptr;
    XUIRESULT hr = AccessibleDef(m_hObj, id, true, "SetProperty", &def);
    if (XUI_FAILED(hr))
        return hr;
    // The setter receives the caller's own value. An object-typed property needs a setter of its
    // own for this to succeed, as XuiGenericSetProp refuses that type.
    return def->pfnSetProp(id, m_hObj->pInstance, value);
}

XUIRESULT Xui::XuiStaticPropObjImp::GetPropertyCount(uint32_t id, uint32_t* count)
{
    return XuiObjectGetPropertyCount(m_hObj, id, count);
}

// The declared type alone decides how many bytes are copied, so dwPropType must fit the real
// member at dwOffset; a wrong pairing cannot be detected here.
XUIRESULT Xui::XuiGenericSetProp(_XUICLASS* hClass, uint32_t id, void* instance, const XUIElementPropVal* value)
{
    const XUIElementPropDef* found = DefById(hClass, id);
    if (!found)
        return XUI_E_PROPERTY_NOT_FOUND;
    if (!instance || !value)
        return XUI_E_INVALID_OBJECT;
    const XUIElementPropDef& def = *found;
    // No conversion takes place: an integer 1 is refused for a float property.
    if (value->type != def.dwPropType) {
        trace(__FILE__, __LINE__, false, false, false, "%s.%s: a value of type %u for a property of type %u",
              hClass->szClassName, NameOf(&def), value->type, def.dwPropType);
        return XUI_E_PROPERTY_TYPE;
    }
    char* member = static_cast<char*>(instance) + def.dwOffset;
    switch (def.dwPropType) {
    case XUI_EPT_BOOL:
    case XUI_EPT_INTEGER:
    case XUI_EPT_UNSIGNED:
    case XUI_EPT_FLOAT:
        // A bool is stored in four bytes like the numbers, so the instance record must declare it
        // as a 32-bit member; with a one-byte member the copy would overwrite its neighbours.
        memcpy(member, &value->words[0], sizeof(uint32_t));
        break;
    case XUI_EPT_STRING: {
        // Most string defaults are empty: clearing costs nothing, an
        // assignment of "" a full replace.
        std::string& text = *reinterpret_cast<std::string*>(member);
        // Null and empty text are treated alike, which also keeps a null pointer out of the
        // std::string assignment.
        if (value->strVal && *value->strVal)
            text = value->strVal;
        else
            text.clear();
        break;
    }
    case XUI_EPT_COLOR:
        memcpy(member, &value->colorVal, sizeof(XUIColor));
        break;
    case XUI_EPT_QUATERNION:
        memcpy(member, &value->quatVal, sizeof(XUIQuaternion));
        break;
    case XUI_EPT_VECTOR:
        memcpy(member, &value->vecVal, sizeof(XUIVector));
        break;
    case XUI_EPT_EMPTY:
        break;
    default:
        // The member of an object-typed property is an embedded property
        // object that a pointer must not overwrite; custom values have no
        // member form.
        return XUI_E_FAIL;
    }
    return XUI_S_OK;
}

XUIRESULT Xui::XuiGenericGetProp(_XUICLASS* hClass, uint32_t id, void* instance, XUIElementPropVal* value)
{
    const XUIElementPropDef* found = DefById(hClass, id);
    if (!found)
        return XUI_E_PROPERTY_NOT_FOUND;
    if (!instance || !value)
        return XUI_E_INVALID_OBJECT;
    const XUIElementPropDef& def = *found;
    char* member = static_cast<char*>(instance) + def.dwOffset;
    switch (def.dwPropType) {
    case XUI_EPT_BOOL:
        XUIElementPropVal_SetBool(value, LoadMember<int32_t>(member));
        break;
    case XUI_EPT_INTEGER:
        XUIElementPropVal_SetInt(value, LoadMember<int32_t>(member));
        break;
    case XUI_EPT_UNSIGNED:
        XUIElementPropVal_SetUint(value, LoadMember<uint32_t>(member));
        break;
    case XUI_EPT_FLOAT:
        XUIElementPropVal_SetFloat(value, LoadMember<float>(member));
        break;
    case XUI_EPT_STRING:
        // Passes on the result of storing the text instead of reporting success regardless.
        return XUIElementPropVal_SetString(value, reinterpret_cast<std::string*>(member)->c_str());
    case XUI_EPT_COLOR: {
        XUIColor color = LoadMember<XUIColor>(member);
        // Clearing has to come before the two writes, as it would otherwise wipe out the color
        // just stored.
        XUIElementPropVal_Clear(value);
        value->type = XUI_EPT_COLOR;
        value->colorVal = color;
        break;
    }
    case XUI_EPT_VECTOR:
        XUIElementPropVal_SetVector(value, LoadMember<XUIVector>(member));
        break;
    case XUI_EPT_QUATERNION:
        XUIElementPropVal_SetQuaternion(value, LoadMember<XUIQuaternion>(member));
        break;
    case XUI_EPT_OBJECT:
        // The pointer handed over lies inside the instance, so it must not be used once the
        // instance is gone.
        XUIElementPropVal_SetIXUIPropObj(value, NestedPropObj(instance, &def));
        break;
    case XUI_EPT_CUSTOM:
        return XUI_E_FAIL;
    // XUI_EPT_EMPTY and types without a case end here: value stays as it came and the call still
    // succeeds.
    default:
        break;
    }
    return XUI_S_OK;
}

namespace {

// One shared default value, released when the program ends.
struct DefaultValue {
    XUIElementPropVal value;
    DefaultValue() { XUIElementPropVal_Construct(&value); }
    ~DefaultValue() { XUIElementPropVal_Destruct(&value); }
};

// Kept in a function of its own so that the getter and XuiReleaseDefaultEmptyString reach the same
// static object.
DefaultValue& EmptyStringDefault()
{
    static DefaultValue d;
    return d;
}

}  // namespace

// Supplies the whole function body, so each user gets its own value and flag. The flag decides,
// not the value's type: a value cleared later would stay empty, unlike one under
// XUI_DEFAULT_REFRESH.
#define XUI_DEFAULT_ONCE(setter)                                                                                     \
    static DefaultValue d;                                                                                           \
    static bool set = false;                                                                                         \
    if (!set) {                                                                                                      \
        setter;                                                                                                      \
        set = true;                                                                                                  \
    }                                                                                                                \
    return &d.value

// These four are set again whenever they are found empty.
#define XUI_DEFAULT_REFRESH(d, setter)                                                                               \
    if (d.value.type == XUI_EPT_EMPTY) {                                                                             \
        setter;                                                                                                      \
    }                                                                                                                \
    return &d.value

const XUIElementPropVal* XuiDefault_ColorWhite()
{
    static DefaultValue d;
    XUI_DEFAULT_REFRESH(d, XUIElementPropVal_SetColorFromARGB(&d.value, 255, 255, 255, 255));
}

const XUIElementPropVal* XuiDefault_True()
{
    static DefaultValue d;
    XUI_DEFAULT_REFRESH(d, XUIElementPropVal_SetBool(&d.value, 1));
}

// Zero is not emptiness: the stored type is boolean, so the refresh test does not set the value
// again on the next call.
const XUIElementPropVal* XuiDefault_False()
{
    static DefaultValue d;
    XUI_DEFAULT_REFRESH(d, XUIElementPropVal_SetBool(&d.value, 0));
}

const XUIElementPropVal* XuiDefault_EmptyString()
{
    DefaultValue& d = EmptyStringDefault();
    XUI_DEFAULT_REFRESH(d, XUIElementPropVal_SetString(&d.value, ""));
}

// Only the content goes, while the object keeps its address. A definition holding the pointer in
// pDefaultVal still points at it, but finds an empty value until XuiDefault_EmptyString runs again
// and refills it in place.
void Xui::XuiReleaseDefaultEmptyString()
{
    XUIElementPropVal_Clear(&EmptyStringDefault().value);
}

const XUIElementPropVal* XuiDefault_IntegerMinusOne()
{
    XUI_DEFAULT_ONCE(XUIElementPropVal_SetInt(&d.value, -1));
}

const XUIElementPropVal* XuiDefault_IntegerOne()
{
    XUI_DEFAULT_ONCE(XUIElementPropVal_SetInt(&d.value, 1));
}

const XUIElementPropVal* XuiDefault_IntegerZero()
{
    XUI_DEFAULT_ONCE(XUIElementPropVal_SetInt(&d.value, 0));
}

// Unsigned defaults exist beside the integer ones because XuiGenericSetProp compares types
// exactly: an integer 0 would be refused for an unsigned property.
const XUIElementPropVal* XuiDefault_UnsignedTwo()
{
    XUI_DEFAULT_ONCE(XUIElementPropVal_SetUint(&d.value, 2));
}

const XUIElementPropVal* XuiDefault_UnsignedOne()
{
    XUI_DEFAULT_ONCE(XUIElementPropVal_SetUint(&d.value, 1));
}

const XUIElementPropVal* XuiDefault_UnsignedZero()
{
    XUI_DEFAULT_ONCE(XUIElementPropVal_SetUint(&d.value, 0));
}

const XUIElementPropVal* XuiDefault_FloatOne()
{
    XUI_DEFAULT_ONCE(XUIElementPropVal_SetFloat(&d.value, 1.0f));
}

const XUIElementPropVal* XuiDefault_FloatZero()
{
    XUI_DEFAULT_ONCE(XUIElementPropVal_SetFloat(&d.value, 0.0f));
}

const XUIElementPropVal* XuiDefault_Quaternion()
{
    XUI_DEFAULT_ONCE(XUIElementPropVal_SetQuaternion(&d.value, XUIQuaternion{0.0f, 0.0f, 0.0f, 1.0f}));
}

// Ones, not zeros, since a scale multiplies: a factor of 1 on each axis leaves the size unchanged.
const XUIElementPropVal* XuiDefault_ScaleVector()
{
    XUI_DEFAULT_ONCE(XUIElementPropVal_SetVector(&d.value, XUIVector{1.0f, 1.0f, 1.0f}));
}

const XUIElementPropVal* XuiDefault_Vector()
{
    XUI_DEFAULT_ONCE(XUIElementPropVal_SetVector(&d.value, XUIVector{0.0f, 0.0f, 0.0f}));
}

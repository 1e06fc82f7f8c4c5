/*
 * Keeps the registry of UI classes and builds, checks and destroys the objects made from them. An
 * object is a chain of parts, one for each class from the most-derived one (the outer part) to the
 * root, and each part has its own instance and property object. Creation collects the class chain
 * by name, lays out all parts in one block and creates the instances from the root outward;
 * destruction sends XM_DESTROY and then tears down the other way, at once or later from a queue.
 * Classes must be registered first, and XuiBuildInheritingTree must run before XuiIsInstanceOf can
 * answer yes.
 */
#include "xui/Core/XuiObject.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <new>
#include <string_view>
#include <unordered_map>

#include "GEBase/LiveObjects.h"
#include "GEBase/trace.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiAlloc.h"
#include "xui/Core/XuiProperty.h"

namespace {

// Marks the class that is the root of the numbered class tree and the part whose instance becomes
// pElement during creation.
const char kElementClassName[] = "XuiElement";

// The runtime's one state record, created on first use.
struct XuiSystemState {
    // By name: scenes name their classes with their own copies of the text.
    std::unordered_map<std::string_view, Xui::XuiClassInfo*> classes;
    std::deque<_XUIOBJ*> destroyQueue;                  // outer parts
    // Raised by each registration and unregistration. A chain cached under an older number is
    // collected again.
    uint32_t classesGeneration = 0;
    int registeringBuiltins = 0;
    Xui::XUI_OBJECT_SYSSTATE_TYPE objectState = Xui::XUI_OBJECT_SYSSTATE_IDLE;
};

// The state is a local static so that it is constructed by the first call. A class registered
// during static initialisation thus finds a ready map.
XuiSystemState& State()
{
    static XuiSystemState state;
    return state;
}

// The record was built with placement new in memory from XuiAllocTaggedFunc, so its destructor is
// called by hand to release its vectors before the raw memory is freed. The property table is a
// separate allocation and goes first, while the pointer to it can still be read.
void FreeClassInfo(Xui::XuiClassInfo* info)
{
    XuiFree(info->pPropDefs);
    info->~XuiClassInfo();
    XuiFree(info);
}

// Frees the parts from the most-derived one toward the root, destroying the
// instances first; used by a failed creation and by destruction. Parts and
// instances leave the live table before they are freed, so that a handle or
// instance pointer a script kept answers "invalid" from then on.
void FreeParts(_XUIOBJ* outer, bool reportFailures)
{
    // Instances go in a pass of their own, so that each destroy function runs while all the parts
    // and their property objects still exist.
    for (_XUIOBJ* part = outer; part; part = part->hBase) {
        if (part->pInstance)
            LiveObjects::Remove(part->pInstance);
        if (part->pInstance && part->hClass && part->hClass->pfnDestroyInstance) {
            XUIRESULT hr = part->hClass->pfnDestroyInstance(part->pInstance);
            if (XUI_FAILED(hr) && reportFailures)
                TRACE_ALWAYS("%s XuiCreateObject Fatal error!", "[Xui Runtime] Error:");
        }
        // Until the second pass removes the part from the live table, the null instance already
        // makes XuiHandleIsValid answer 0 for it.
        part->pInstance = nullptr;
    }
    // The parts and their property objects share one block that starts
    // at the outer part.
    for (_XUIOBJ* part = outer; part; part = part->hBase) {
        if (part->pPropObj)
            part->pPropObj->~IXUIPropObj();
        part->pPropObj = nullptr;
        LiveObjects::Remove(part);
    }
    // Must wait until the loop has ended, since the loop reads hBase from parts that lie inside
    // this block.
    XuiFree(outer);
}

// The class chain of an object of that class, most-derived first, collected
// by base names; kept in the class until a class is registered or
// unregistered. Null when a class derives from itself.
const std::vector<Xui::XuiClassInfo*>* ChainOf(Xui::XuiClassInfo* hClass)
{
    // The emptiness test covers a class whose chain was never collected, whatever its stored
    // number is. A collected chain holds at least the class itself.
    const uint32_t generation = State().classesGeneration;
    if (hClass->chainGeneration == generation && !hClass->chain.empty())
        return &hClass->chain;
    std::vector<Xui::XuiClassInfo*> chain;
    // For a class C based on B, which is based on XuiElement, this yields C, B, XuiElement. The
    // walk ends at a null or unregistered base name. Looking for each class in the chain so far
    // catches loops of any length, which would otherwise never end.
    for (Xui::XuiClassInfo* c = hClass; c; c = Xui::XuiFindClass_(c->szBaseClassName)) {
        if (std::find(chain.begin(), chain.end(), c) != chain.end()) {
            trace(__FILE__, __LINE__, false, false, false, "XuiCreateObject: class \"%s\" derives from itself",
                  c->szClassName);
            return nullptr;
        }
        chain.push_back(c);
    }
    hClass->chain = std::move(chain);
    hClass->chainGeneration = generation;
    return &hClass->chain;
}

// Fills the class's look-up tables for FindByName.
void IndexPropsByName(Xui::XuiClassInfo* info)
{
    // Picks the smallest power of two that is at least twice the property count: 5 properties need
    // 10, so the size goes 1, 2, 4, 8, 16. The table is then at most half full, which guarantees
    // that the probing below meets an empty slot and stops.
    size_t size = 1;
    while (size < 2 * size_t(info->dwPropDefCount))
        size *= 2;
    info->propsByPointer.assign(info->dwPropDefCount ? size : 0, nullptr);
    for (uint32_t i = 0; i < info->dwPropDefCount; ++i) {
        const XUIElementPropDef* def = &info->pPropDefs[i];
        info->propNameStarts |= Xui::XuiPropNameStartBit(def->szPropName ? def->szPropName : "");
        // Linear probing: a taken slot sends the search to the next one, and the mask wraps it
        // round, so with size 16 slot 15 is followed by 16 & 15 = 0. If the same name pointer
        // occurs twice, the first definition stays. Equal texts at different addresses count as
        // different keys.
        for (size_t slot = Xui::XuiPropNameSlot(def->szPropName, size);; slot = (slot + 1) & (size - 1)) {
            if (!info->propsByPointer[slot]) {
                info->propsByPointer[slot] = def;
                break;
            }
            if (info->propsByPointer[slot]->szPropName == def->szPropName)
                break;
        }
    }
}

// Takes out each entry for the object, so that the queue holds no pointer to a block about to be
// freed.
void RemoveFromDestroyQueue(_XUIOBJ* outer)
{
    std::deque<_XUIOBJ*>& queue = State().destroyQueue;
    if (!queue.empty())
        queue.erase(std::remove(queue.begin(), queue.end(), outer), queue.end());
}

// Numbers the tree depth first, so that each subtree covers an unbroken range from nPreOrder up to
// but not including nSubtreeEnd. If the root has children A and B, and A has a child C, the
// numbers are root 0, A 1, C 2, B 3, and A's end is 3. C lies in A because 1 <= 2 < 3; B does not,
// because 3 is not below 3.
void NumberClassTree(Xui::XuiClassInfo* info, int32_t& counter)
{
    info->nPreOrder = counter++;
    for (Xui::XuiClassInfo* derived : info->derivedClasses)
        NumberClassTree(derived, counter);
    info->nSubtreeEnd = counter;
}

// A class counts as part of its own subtree. The value -1 marks a class that was not numbered,
// which belongs to no subtree and has none.
bool InSubtree(const Xui::XuiClassInfo* info, const Xui::XuiClassInfo* root)
{
    return root->nPreOrder >= 0 && info->nPreOrder >= 0 && root->nPreOrder <= info->nPreOrder
           && info->nPreOrder < root->nSubtreeEnd;
}

}  // namespace

// Copies the descriptor into a new record, indexes its properties and links it to its base class.
// The name texts are kept as pointers, and the map key is a view of the class name, so that text
// must stay valid until the class is unregistered. A name that is already taken is refused, and
// the existing class stays as it is.
XUIRESULT XuiRegisterClass(const XUIClass* desc, _XUICLASS** hClass)
{
    if (hClass)
        *hClass = nullptr;
    if (!desc) {
        trace(__FILE__, __LINE__, false, false, false, "XuiRegisterClass: no class descriptor");
        return XUI_E_POINTER;
    }
    if (!desc->szClassName) {
        trace(__FILE__, __LINE__, false, false, false, "XuiRegisterClass: class without a name");
        return XUI_E_POINTER;
    }
    if (Xui::XuiFindClass_(desc->szClassName)) {
        trace(__FILE__, __LINE__, false, false, false, "XuiRegisterClass: class \"%s\" is already registered",
              desc->szClassName);
        return XUI_E_CLASS_EXISTS;
    }

    void* memory = XuiAllocTaggedFunc(sizeof(Xui::XuiClassInfo), __FILE__, __func__, __LINE__);
    XUIElementPropDef* defs = nullptr;
    // A count without a table is treated as no properties.
    uint32_t count = desc->pPropDefs ? desc->dwPropDefCount : 0;
    if (count) {
        defs = static_cast<XUIElementPropDef*>(
            XuiAllocTaggedFunc(sizeof(XUIElementPropDef) * count, __FILE__, __func__, __LINE__));
    }
    if (!memory || (count && !defs)) {
        XuiFree(memory);
        XuiFree(defs);
        return XUI_E_OUTOFMEMORY;
    }
    for (uint32_t i = 0; i < count; ++i) {
        defs[i] = desc->pPropDefs[i];
        // The id is the property's index within its own class, whatever the descriptor said.
        defs[i].dwId = i;
    }

    Xui::XuiClassInfo* info = new (memory) Xui::XuiClassInfo();
    info->reserved0 = desc->reserved0;
    info->szClassName = desc->szClassName;
    info->szBaseClassName = desc->szBaseClassName;
    info->reserved1 = desc->reserved1;
    info->pfnObjectProc = desc->pfnObjectProc;
    info->pfnCreateInstance = desc->pfnCreateInstance;
    info->pfnDestroyInstance = desc->pfnDestroyInstance;
    info->pPropDefs = defs;
    info->dwPropDefCount = count;
    info->dwExtensionFlag = State().registeringBuiltins ? 0 : 1;
    // Null when the base is not registered yet. Object creation does not need this link, as
    // ChainOf goes by name, but XuiClassDerivesFrom and the class tree follow it.
    info->pBaseClass = Xui::XuiFindClass_(desc->szBaseClassName);
    // Not numbered until the next XuiBuildInheritingTree, so XuiIsInstanceOf answers 0 for this
    // class until then.
    info->nPreOrder = -1;
    info->nSubtreeEnd = -1;
    IndexPropsByName(info);

    if (info->pBaseClass)
        info->pBaseClass->derivedClasses.push_back(info);
    State().classes[desc->szClassName] = info;
    ++State().classesGeneration;
    if (hClass)
        *hClass = info;
    return XUI_S_OK;
}

XUIRESULT XuiUnregisterClass(const char* name)
{
    Xui::XuiClassInfo* info = Xui::XuiFindClass_(name);
    if (!info) {
        trace(__FILE__, __LINE__, false, false, false, "XuiUnregisterClass: unknown class \"%s\"",
              name ? name : "(null)");
        return XUI_E_CLASS_NOT_FOUND;
    }
    // Detach the class from the tree so that no link is left dangling should
    // classes be unregistered while others stay.
    if (info->pBaseClass) {
        std::vector<Xui::XuiClassInfo*>& siblings = info->pBaseClass->derivedClasses;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), info), siblings.end());
    }
    // The derived classes stay registered but lose their link, so a walk over pBaseClass ends at
    // them.
    for (Xui::XuiClassInfo* derived : info->derivedClasses)
        derived->pBaseClass = nullptr;
    // The map key refers to the class name, so the entry is erased while the record that supplies
    // the name still exists.
    State().classes.erase(info->szClassName);
    // Other classes may have this record in their cached chains. The new number makes ChainOf
    // collect those again before they are used.
    ++State().classesGeneration;
    FreeClassInfo(info);
    return XUI_S_OK;
}

// Compares the text and not the address, so any copy of a class name finds the class. Null is
// accepted because the base name of a root class is looked up the same way.
_XUICLASS* Xui::XuiFindClass_(const char* name)
{
    if (!name)
        return nullptr;
    const std::unordered_map<std::string_view, XuiClassInfo*>& classes = State().classes;
    auto it = classes.find(name);
    return it != classes.end() ? it->second : nullptr;
}

_XUICLASS* XuiFindClass(const char* name)
{
    return Xui::XuiFindClass_(name);
}

uint32_t XuiClassesGeneration()
{
    return State().classesGeneration;
}

XUIRESULT XuiGetClass(_XUICLASS* hClass, XUIClass* desc)
{
    if (!hClass || !desc)
        return XUI_E_POINTER;
    desc->reserved0 = hClass->reserved0;
    desc->szClassName = hClass->szClassName;
    desc->szBaseClassName = hClass->szBaseClassName;
    desc->reserved1 = hClass->reserved1;
    desc->pfnObjectProc = hClass->pfnObjectProc;
    desc->pfnCreateInstance = hClass->pfnCreateInstance;
    desc->pfnDestroyInstance = hClass->pfnDestroyInstance;
    const XUIElementPropDef* table = nullptr;
    uint32_t count = 0;
    XuiClassGetPropDef(hClass, &table, &count);
    desc->pPropDefs = table;
    desc->dwPropDefCount = count;
    desc->dwExtensionFlag = hClass->dwExtensionFlag;
    return XUI_S_OK;
}

XUIRESULT XuiGetBaseClass(_XUICLASS* hClass, _XUICLASS** hBase)
{
    if (!hClass || !hBase)
        return XUI_E_POINTER;
    *hBase = hClass->pBaseClass;
    return XUI_S_OK;
}

// Follows the base links and answers 1 only for a true base: a class does not derive from itself
// here, unlike in XuiIsInstanceOf.
int XuiClassDerivesFrom(_XUICLASS* hClass, _XUICLASS* hBase)
{
    if (!hClass || !hBase)
        return 0;
    for (_XUICLASS* c = hClass->pBaseClass; c; c = c->pBaseClass) {
        if (c == hBase)
            return 1;
    }
    return 0;
}

// Numbers all classes reachable from XuiElement. Run it after the registrations, and again when
// classes are added, since new ones start out unnumbered.
XUIRESULT XuiBuildInheritingTree()
{
    Xui::XuiClassInfo* root = Xui::XuiFindClass_(kElementClassName);
    if (!root) {
        trace(__FILE__, __LINE__, false, false, false, "XuiBuildInheritingTree: \"%s\" is not registered",
              kElementClassName);
        return XUI_E_CLASS_NOT_FOUND;
    }
    int32_t counter = 0;
    NumberClassTree(root, counter);
    return XUI_S_OK;
}

int XuiIsInstanceOf(_XUIOBJ* hObj, _XUICLASS* hClass)
{
    if (!hObj || !hClass || !hObj->hOuter || !hObj->hOuter->hClass)
        return 0;
    // The outer part's class is tested, so the handle of any part gives the answer for the whole
    // object. Two range comparisons replace a walk up the base links.
    return InSubtree(hObj->hOuter->hClass, hClass) ? 1 : 0;
}

XUIRESULT XuiCreateObject(const char* className, _XUIOBJ** hObj)
{
    if (hObj)
        *hObj = nullptr;
    if (!hObj)
        return XUI_E_POINTER;
    Xui::XuiObjectSystemStateScope stateScope(Xui::XUI_OBJECT_SYSSTATE_CREATING);

    Xui::XuiClassInfo* hClass = Xui::XuiFindClass_(className);
    if (!hClass) {
        trace(__FILE__, __LINE__, false, false, false, "XuiCreateObject: unknown class \"%s\"",
              className ? className : "(null)");
        return XUI_E_CLASS_NOT_FOUND;
    }

    // The chain is collected by base names (see ChainOf), so a class
    // registered before its base still gets complete objects.
    const std::vector<Xui::XuiClassInfo*>* chain = ChainOf(hClass);
    if (!chain)
        return XUI_E_FAIL;

    // One block holds the parts, outer first, then their property objects.
    const size_t count = chain->size();
    constexpr size_t kPropAlign = alignof(Xui::XuiStaticPropObjImp);
    // Rounds the end of the parts up to the alignment of the property objects. With 180 bytes of
    // parts and an alignment of 8, (180 + 7) / 8 * 8 gives 184.
    const size_t propsAt = (count * sizeof(_XUIOBJ) + kPropAlign - 1) / kPropAlign * kPropAlign;
    char* block = static_cast<char*>(
        XuiAllocTaggedFunc(propsAt + count * sizeof(Xui::XuiStaticPropObjImp), __FILE__, __func__, __LINE__));
    if (!block)
        return XUI_E_OUTOFMEMORY;
    _XUIOBJ* parts = reinterpret_cast<_XUIOBJ*>(block);
    _XUIOBJ* outer = parts;
    // All parts are constructed and linked before the first create function runs, so that function
    // can already follow hOuter, hBase and hDerived. Part 0 is the most-derived one, and the last
    // part is the root.
    for (size_t i = 0; i < count; ++i) {
        _XUIOBJ* part = new (&parts[i]) _XUIOBJ();
        LiveObjects::Add(part);
        part->hClass = (*chain)[i];
        part->hOuter = outer;
        part->hDerived = i > 0 ? &parts[i - 1] : nullptr;
        part->hBase = i + 1 < count ? &parts[i + 1] : nullptr;
    }
    _XUIOBJ* root = &parts[count - 1];
    Xui::XuiStaticPropObjImp* propObjs = reinterpret_cast<Xui::XuiStaticPropObjImp*>(block + propsAt);

    XUIRESULT hr = XUI_S_OK;
    Xui::XuiElement* element = nullptr;
    // Goes from the root outward, so the instances of a part's base classes exist when its own is
    // created.
    for (_XUIOBJ* part = root; part; part = part->hDerived) {
        part->pElement = element;
        if (!part->hClass->pfnCreateInstance) {
            trace(__FILE__, __LINE__, false, false, false, "XuiCreateObject: class \"%s\" has no create function",
                  part->hClass->szClassName);
            hr = XUI_E_FAIL;
            break;
        }
        hr = part->hClass->pfnCreateInstance(part, &part->pInstance);
        if (XUI_FAILED(hr))
            break;
        if (part->pInstance)
            LiveObjects::Add(part->pInstance);
        // The property object takes the slot with the same index as its part, inside the same
        // block. It is therefore never freed by itself; FreeParts only runs its destructor.
        part->pPropObj = new (&propObjs[part - parts]) Xui::XuiStaticPropObjImp(part);
        // From here on, each more-derived part receives this instance as its pElement before its
        // create function is called.
        if (!element && strcmp(part->hClass->szClassName, kElementClassName) == 0) {
            element = static_cast<Xui::XuiElement*>(part->pInstance);
            part->pElement = element;
        }
    }

    if (XUI_FAILED(hr)) {
        FreeParts(outer, true);
        return hr;
    }
    *hObj = outer;
    return hr;
}

// Destroys the whole object, whichever of its parts the handle names. A handle that is no longer
// valid counts as success, so a second call does nothing.
XUIRESULT XuiDestroyObject(_XUIOBJ* hObj)
{
    Xui::XuiObjectSystemStateScope stateScope(Xui::XUI_OBJECT_SYSSTATE_DESTROYING);
    if (!XuiHandleIsValid(hObj))
        return XUI_S_OK;
    _XUIOBJ* outer = hObj->hOuter;

    XUIMessage message;
    XuiMessage(&message, XM_DESTROY);
    // The message goes out while the object is still complete. If it fails, the object is left
    // alive and the error is returned.
    XUIRESULT hr = XuiSendMessage(outer, &message);
    if (XUI_FAILED(hr))
        return hr;

    // A destroyed object must not be destroyed a second time from the queue.
    RemoveFromDestroyQueue(outer);
    FreeParts(outer, false);
    return XUI_S_OK;
}

void Xui::XuiDeferDestroyObject(_XUIOBJ* hObj)
{
    if (!hObj)
        return;
    // The queue holds outer parts only, so that two handles to parts of one object count as the
    // same entry.
    _XUIOBJ* outer = hObj->hOuter ? hObj->hOuter : hObj;
    std::deque<_XUIOBJ*>& queue = State().destroyQueue;
    // Queuing an object twice would destroy it twice.
    if (std::find(queue.begin(), queue.end(), outer) != queue.end())
        return;
    queue.push_back(outer);
}

void Xui::XuiPutObjectInDestroyQueue(_XUIOBJ* hObj)
{
    XuiDeferDestroyObject(hObj);
}

void Xui::XuiDestroyObjectInQueue()
{
    std::deque<_XUIOBJ*>& queue = State().destroyQueue;
    // The entry is popped before it is destroyed, because destruction itself changes the queue.
    // Objects queued meanwhile are destroyed in this same run.
    while (!queue.empty()) {
        _XUIOBJ* hObj = queue.front();
        queue.pop_front();
        // Reading the entry relies on XuiDestroyObject having removed each object it freed from
        // the queue.
        if (hObj && hObj->pInstance)
            XuiDestroyObject(hObj);
    }
}

// A handle is read only while its part is in the live table: a freed part is
// never touched.
int XuiHandleIsValid(_XUIOBJ* hObj)
{
    return LiveObjects::Generation(hObj) != 0 && hObj->pInstance ? 1 : 0;
}

// Returns the instance of the very part the handle names, not that of the outer part. The output
// is set to null when the handle is invalid.
XUIRESULT XuiObjectFromHandle(_XUIOBJ* hObj, void** instance)
{
    if (!instance)
        return XUI_E_POINTER;
    if (!XuiHandleIsValid(hObj)) {
        *instance = nullptr;
        return XUI_E_INVALID_OBJECT;
    }
    *instance = hObj->pInstance;
    return XUI_S_OK;
}

IXUIPropObj* Xui::XuiPropObjFromHandle(_XUIOBJ* hObj)
{
    if (!XuiHandleIsValid(hObj))
        return nullptr;
    return hObj->pPropObj;
}

XUIRESULT XuiGetBaseObject(_XUIOBJ* hObj, _XUIOBJ** hBase)
{
    if (!hBase)
        return XUI_E_POINTER;
    *hBase = hObj ? hObj->hBase : nullptr;
    return hObj ? XUI_S_OK : XUI_E_INVALID_OBJECT;
}

_XUICLASS* XuiGetObjectClass(_XUIOBJ* hObj)
{
    return hObj ? hObj->hClass : nullptr;
}

// Compares classes, not places in the UI tree: 1 when b's class is a's class or derives from it.
int XuiElementIsDescendant(_XUIOBJ* a, _XUIOBJ* b)
{
    if (!a || !b || !a->hClass || !b->hClass)
        return 0;
    return (b->hClass == a->hClass || XuiClassDerivesFrom(b->hClass, a->hClass)) ? 1 : 0;
}

// Never returns null, which lets XuiTraceObjectId pass the result straight to a %s format.
const char* Xui::XuiObjectId(_XUIOBJ* hObj)
{
    const char* id = nullptr;
    if (XUI_FAILED(XuiElementGetId(hObj, &id)) || !id)
        return "";
    return id;
}

void Xui::XuiTraceObjectId(_XUIOBJ* hObj)
{
    XUI_TRACE_ALWAYS_RAW("%s\n", XuiObjectId(hObj));
}

Xui::XUI_OBJECT_SYSSTATE_TYPE Xui::XuiGetCurrentObjectSystemState()
{
    return State().objectState;
}

void Xui::XuiSetCurrentObjectSystemState(XUI_OBJECT_SYSSTATE_TYPE state)
{
    State().objectState = state;
}

int Xui::XuiIsRegisteringBuiltinClasses()
{
    return State().registeringBuiltins;
}

// While the flag is set, XuiRegisterClass gives new classes an extension flag of 0; otherwise they
// get 1.
void Xui::XuiSetRegisteringBuiltinClasses(int flag)
{
    State().registeringBuiltins = flag ? 1 : 0;
}

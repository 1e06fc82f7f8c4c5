/*
 * Ties the game object base to the live-object table, the reflection and the scripts. Constructor
 * and destructor keep the table in step with each object's life. The class tests, by name, by
 * object or by class record, all end in derivesFrom, and the isChildOf set merely forwards to the
 * isKindOf set. _initializeHook offers these tests, the validity flag and the handle functions to
 * scripts.
 */
#include "GE2D/BaseObject/XObject.h"

#include "GEBase/LiveObjects.h"
#include "ScriptManager/ScriptApi.h"
#include "ScriptManager/lua_tinker.h"

namespace {

// The guards let callers pass on a failed class lookup as it is: a null base, or an object without
// a class, gives false.
bool derivesFrom(const XObject& object, rflx::_Class* base)
{
    return base && object.getClass() && rflx::isDerivesFrom(object.getClass(), base);
}

} // namespace

XObject::XObject() { LiveObjects::Add(this); }

// Runs after the destructors of derived classes, so the address is still in the table while they
// work.
XObject::~XObject() { LiveObjects::Remove(this); }

// The table is built on the first call and shared by later ones, so callers must not free it.
// count may be null.
const rflx::PropDef* XObject::_getPropDefs(unsigned* count)
{
    // Static because the table below keeps its address as the default value of IsDynamic.
    static const rflx::ValueData kNotDynamic = [] {
        rflx::ValueData value;
        value.assignBase(false);
        return value;
    }();
    static const rflx::PropDef defs[] = {
        rflx::_addPropDef(0, &XObject::IsDynamic, rflx::_internal::_memberOffset(&XObject::IsDynamic), 0,
                          "IsDynamic", nullptr, "Core", nullptr, &kNotDynamic),
    };
    if (count)
        *count = sizeof(defs) / sizeof(defs[0]);
    return defs;
}

bool XObject::isKindOfByName(const char* className) const
{
    return className && derivesFrom(*this, rflx::findClass(className));
}

bool XObject::isKindOfByObj(const XObject* other) const { return other && derivesFrom(*this, other->getClass()); }

bool XObject::isKindOfByTypeInfo(rflx::_Class* klass) const { return derivesFrom(*this, klass); }

bool XObject::isChildOfByName(const char* className) const { return isKindOfByName(className); }

bool XObject::isChildOfByObj(const XObject* other) const { return isKindOfByObj(other); }

bool XObject::isChildOfByTypeInfo(rflx::_Class* klass) const { return isKindOfByTypeInfo(klass); }

void XObject::_initializeHook()
{
    // The reflection may start before the scripting does (tools, tests):
    // then there is no context to register into.
    lua_State* L = crim::_internal::_current_lua_context();
    if (!L)
        return;
    lua_tinker::class_add<XObjectID>(L, "XObjectID");
    lua_tinker::class_def<XObjectID>(L, "getObj", &XObjectID::getObj);
    lua_tinker::class_def<XObjectID>(L, "getObj2", &XObjectID::getObj2);
    lua_tinker::def<&isObjectIDEqual>(L, "isObjectIDEqual");
    lua_tinker::def<&isObjectIDNotEqual>(L, "isObjectIDNotEqual");
    lua_tinker::def<&isObjectIDValid>(L, "isObjectIDValid");

    // The reflection's dynamic object has no methods of its own for scripts;
    // its class is there for game classes to inherit from.
    lua_tinker::class_add<rflx::RflxDynamicObject>(L, "RflxDynamicObject");
    lua_tinker::class_add<XObject>(L, "XObject");
    // Both class_add calls must come first, since the link looks up the tables they create.
    lua_tinker::class_inh<XObject, rflx::RflxDynamicObject>(L);
    lua_tinker::class_def<XObject>(L, "isValid", &XObject::isValid);
    // Validity is just a flag, so a script can clear it to remove an object and set it again while
    // the object is still in its pool.
    lua_tinker::class_def<XObject>(L, "setValid", &XObject::setValid);
    lua_tinker::class_def<XObject>(L, "getObjID", &XObject::getObjID);
    lua_tinker::class_def<XObject>(L, "isKindOfByName", &XObject::isKindOfByName);
    lua_tinker::class_def<XObject>(L, "isKindOfByObj", &XObject::isKindOfByObj);
    lua_tinker::class_def<XObject>(L, "isKindOfByTypeInfo", &XObject::isKindOfByTypeInfo);
    lua_tinker::class_def<XObject>(L, "isChildOfByName", &XObject::isChildOfByName);
    lua_tinker::class_def<XObject>(L, "isChildOfByObj", &XObject::isChildOfByObj);
    lua_tinker::class_def<XObject>(L, "isChildOfByTypeInfo", &XObject::isChildOfByTypeInfo);
}

RFLX_AUTO_REGISTER(XObject, XObject, rflx::RflxDynamicObject, "XObject", "RflxDynamicObject")

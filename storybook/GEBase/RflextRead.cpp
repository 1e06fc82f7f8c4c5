// Reading object graphs back out of the serializer's data tree: objects are
// created by the class names stored in the tree and filled property by
// property; members no property asks for are ignored.
#include <cstring>

#include "GEBase/Rflext.h"
#include "GEBase/RflxAccess.h"
#include "GEBase/trace.h"

namespace rflext {

using namespace rflx;

namespace {

// Deeper nesting is taken for damaged input rather than followed.
const size_t kMaxReadDepth = 512;

// The class record against which the rest of the reading code tests whether a pointer's class can
// be rebuilt as an RflxObject.
_Class* rflxObjectClass() {
    return _internal::_registeredClass(*RflxObject::_class());
}

// Doubles as a type test: null comes back for a missing node and for a node of another type, so
// callers can branch on the result alone.
const char* stringOf(dt_value_d* value) {
    return value && value->type == DT_STRING ? static_cast<const char*>(dt_value_data(value)) : nullptr;
}

// The class a key "@Name" names, or null.
_Class* storedClass(dt_value_d* key) {
    const char* text = stringOf(key);
    if (!text || text[0] != '@')
        return nullptr;
    // The marker is skipped before the lookup, so "@Door" searches for the class "Door", while
    // "Door" without the marker was turned away above.
    return findClass(text + 1);
}

// Zero for null and for scalars, which lets callers compare an index or ask for a first member
// without testing the node beforehand.
size_t memberCount(dt_datatree_d* tree, dt_value_d* value) {
    size_t count = 0;
    if (value && value->type == DT_OBJECT)
        dt_object_member_count(tree, value->data.obj, &count);
    else if (value && value->type == DT_ARRAY)
        dt_array_elem_count(tree, &value->data.arr, &count);
    return count;
}

// Decides whether a map's key or value type can be rebuilt from the tree; _classifyProperty turns
// the whole map into psk_none if either side fails.
bool readableKey(ValueDataType type, const CustomDataHandler* handler, const EnumInfo* info) {
    switch (type) {
    case vdt_pointer: {
        // A polymorphic class outside the RflxObject family is refused, as are pointers whose
        // handler names no registered class.
        _Class* klass = _classOfHandler(handler);
        return klass && (isKindOf(klass, rflxObjectClass()) || !isPolymorphic(klass));
    }
    case vdt_custom:
        assert(handler && "handlers[i]");
        // Without a class, the handler itself has to announce support through the lowest bit of
        // its serializerFlag.
        return handler && (_classOfHandler(handler) || (handler->serializerFlag && (handler->serializerFlag() & 1)));
    case vdt_enum: return info != nullptr;
    default: return true;
    }
}

// A value read from the tree, made ready for a property or element of the
// wanted type: numbers pass as they are (the setters convert them as
// numbers), anything else is cast through its text.
void convertTo(ValueData& value, ValueDataType wanted) {
    // Two base types count as compatible even when they differ: a double read for an int property
    // stays a double until the setter takes it, while the text "12" for the same property goes
    // through cast.
    if (value.type == wanted || (isBaseType(value.type) && isBaseType(wanted)))
        return;
    value = value.cast(wanted);
}

} // namespace

_Class* _classOfHandler(const CustomDataHandler* handler) {
    return handler && handler->klass ? _internal::_registeredClass(handler->klass()) : nullptr;
}

// Picks the branch readObject takes. Scalars are settled first, then maps; whatever kind is left
// counts as a sequence, and the sequence branch sorts out the container kinds itself.
PropSerKind _classifyProperty(const PropDef* def) {
    if (def->kind == vt_scalar) {
        if (def->type != vdt_pointer)
            return def->type == vdt_custom && def->customHandler ? psk_custom : psk_base_type;
        _Class* klass = _classOfHandler(def->customHandler);
        // A class derived from RflxObject can be created by its stored name; other pointers become
        // psk_pointer, for which readObject stores null.
        return klass && isKindOf(klass, rflxObjectClass()) ? psk_object : psk_pointer;
    }
    if (def->kind == vt_map) {
        bool keys = readableKey(def->elementType, def->elementCustomHandler, def->elementEnumInfo);
        bool values = readableKey(def->type, def->customHandler, def->enumInfo);
        return keys && values ? psk_map : psk_none;
    }
    return psk_sequence;
}

// Turns a raw tree payload into a typed value. The value is cleared first, so a null payload or a
// type without a case, such as an object or array, leaves it nil and gives false.
bool _dtTypeConv(ValueData& out, const void* payload, dt_type_t type) {
    out.clear();
    if (!payload)
        return false;
    switch (type) {
    case DT_BOOL: out.assignBase(*static_cast<const uint8_t*>(payload) != 0); break;
    case DT_BYTE: out.assignBase(*static_cast<const char*>(payload)); break;
    case DT_UBYTE: out.assignBase(*static_cast<const unsigned char*>(payload)); break;
// The payload is copied out with memcpy instead of being read through a cast pointer, so it needs
// no particular alignment. Stored and Type differ where the tree's width is fixed but the C++
// type's is not: DT_LONG is taken as 32 bits and then widened to whatever long is on the platform.
#define RFLEXT_CONV(code, Stored, Type)                      \
    case code: {                                             \
        Stored stored;                                       \
        std::memcpy(&stored, payload, sizeof(stored));       \
        out.assignBase(static_cast<Type>(stored));           \
        break;                                               \
    }
        RFLEXT_CONV(DT_SHORT, int16_t, short)
        RFLEXT_CONV(DT_USHORT, uint16_t, unsigned short)
        RFLEXT_CONV(DT_INT, int32_t, int)
        RFLEXT_CONV(DT_UINT, uint32_t, unsigned int)
        RFLEXT_CONV(DT_LONG, int32_t, long)
        RFLEXT_CONV(DT_ULONG, uint32_t, unsigned long)
        RFLEXT_CONV(DT_SINGLE, float, float)
        RFLEXT_CONV(DT_DOUBLE, double, double)
#undef RFLEXT_CONV
    case DT_STRING: out = std::string(static_cast<const char*>(payload)); break;
    default: break;
    }
    return out.type != vdt_nil;
}

// Reading.

bool DTreeSerializer::setCursor(unsigned int cursor) {
    if (mUsage != usage_read) {
        mLastError = ec_wrong_usage;
        TRACE_ALWAYS("serializer: setting the read cursor while writing");
        return false;
    }
    mLastError = ec_ok;
    dt_object_d* root = dt_root_as_object(mContext);
    if (!root)
        return false;
    size_t count = 0;
    dt_object_member_count(mContext, root, &count);
    // With three root members the cursors 0 to 2 are accepted; 3 is refused with
    // ec_cursor_out_of_range and the old cursor stays in place.
    if (cursor < count) {
        mCursor = cursor;
        return true;
    }
    mLastError = ec_cursor_out_of_range;
    return false;
}

// Reads one root member per call. That member is an object whose first key is "@Class" and whose
// value holds the properties. The caller passes a null pointer, and it stays null if the class is
// unknown or creation fails.
ISerializer& DTreeSerializer::operator>>(RflxObject*& object) {
    if (mUsage != usage_read) {
        mLastError = ec_wrong_usage;
        TRACE_ALWAYS("serializer: reading an object while writing");
        return *this;
    }
    assert(!object && "!obj");
    dt_object_d* root = dt_root_as_object(mContext);
    size_t count = 0;
    if (root)
        dt_object_member_count(mContext, root, &count);
    if (root && mCursor < count) {
        dt_value_d* key = nullptr;
        dt_value_d* wrapper = nullptr;
        dt_object_member_at(mContext, root, mCursor, &key, &wrapper);
        // The count is asked first because it is zero for a null wrapper, which makes the type
        // test behind it valid; that test then rules out arrays.
        if (memberCount(mContext, wrapper) > 0 && wrapper->type == DT_OBJECT) {
            dt_value_d* classKey = nullptr;
            dt_value_d* properties = nullptr;
            dt_object_member_at(mContext, wrapper->data.obj, 0, &classKey, &properties);
            _Class* klass = storedClass(classKey);
            RflxObject* created = nullptr;
            if (klass && createObject(klass, &created) == ec_ok && created) {
                object = created;
                // The properties node has to be on top of the stack before the walk starts, since
                // readFunc looks up each property's name in the current node.
                mReadStack.push(classKey, properties);
                forObjectEachProperty(created, &DTReadStack::readFunc, &mReadStack);
                mReadStack.pop();
            }
        }
    }
    // The cursor moves on even when nothing was created, so one unreadable entry does not keep
    // later calls from reaching the next.
    ++mCursor;
    return *this;
}

// DTReadStack.

bool DTReadStack::pushObject(const char* name, unsigned int index) {
    // Enters a child of the current node: by name in an object, where index is ignored, or by
    // index in an array, where name is ignored. True means one node was pushed and the caller owes
    // one pop; false means the stack is unchanged.
    dt_value_d* node = current();
    if (!node)
        return false;
    if (node->type == DT_OBJECT) {
        if (!name || memberCount(mContext, node) == 0)
            return false;
        dt_value_d* key = nullptr;
        // The lookup compares tree values, so the name is wrapped in a temporary string value that
        // belongs to no tree and is destroyed straight after the search.
        dt_create_value(mContext, &key, _on_parse_error, nullptr, DT_STRING, name);
        dt_value_d* value = nullptr;
        size_t at = static_cast<size_t>(-1);
        dt_find_object_member_by_key(mContext, node->data.obj, key, &value, &at);
        dt_destroy_value(DT_NO_TREE, key);
        if (!value)
            return false;
        dt_value_d* memberKey = nullptr;
        dt_value_d* memberValue = nullptr;
        // Fetched again by position to get the key stored in the tree; the temporary key used for
        // the search is gone by now and must not reach the stack.
        dt_object_member_at(mContext, node->data.obj, at, &memberKey, &memberValue);
        push(memberKey, memberValue);
        return true;
    }
    if (node->type == DT_ARRAY) {
        if (index >= memberCount(mContext, node))
            return false;
        dt_value_d* element = nullptr;
        dt_array_elem_at(mContext, &node->data.arr, index, &element);
        push(nullptr, element);
        return true;
    }
    // Only objects and arrays have members to enter.
    return false;
}

// Adapts the plain callback of the property walk to the member function; the last argument is the
// DTReadStack handed in when the walk was started.
void DTReadStack::readFunc(const PropDef* def, void* part, void* stack) {
    static_cast<DTReadStack*>(stack)->readObject(def, 0, part);
}

bool DTReadStack::readProperties(_Class* klass, void* part) {
    // The limit counts stack nodes, not objects. readRflxObject enters two nodes per object, one
    // for the property and one for the class, so a chain of nested object properties ends after
    // about 256 objects.
    if (mNodes.size() > kMaxReadDepth) {
        TRACE_ALWAYS("serializer: objects nested deeper than %zu; the rest is not read", kMaxReadDepth);
        return false;
    }
    return forBaseEachProperty(klass, part, &DTReadStack::readFunc, this) == ec_ok;
}

// Reads one property of the object at part from the current node. The result tells how the
// property was classified, not whether a value was found or stored.
PropSerKind DTReadStack::readObject(const PropDef* def, unsigned int index, void* part) {
    PropSerKind kind = _classifyProperty(def);
    switch (kind) {
    case psk_base_type: {
        dt_value_d* node = current();
        dt_value_d* member = nullptr;
        if (node && node->type == DT_OBJECT) {
            if (pushObject(def->name, 0)) {
                // The node stays valid after the pop, because the stack merely refers to nodes
                // that the tree holds.
                member = current();
                pop();
            }
        } else if (node && node->type == DT_ARRAY && index < memberCount(mContext, node)) {
            dt_array_elem_at(mContext, &node->data.arr, index, &member);
        }
        // A member missing from the tree leaves the property at the value it already had.
        if (!member || !def->set)
            break;
        ValueData value;
        if (!_dtTypeConv(value, dt_value_data(member), dt_value_type(member)))
            break;
        convertTo(value, def->type);
        if (value.type != vdt_nil)
            def->set(def, index, part, &value);
        break;
    }
    case psk_custom: readCustom(def, index, part); break;
    case psk_pointer:
        // The pointed-to class cannot be rebuilt here, so the setter receives null without the
        // tree being consulted.
        if (def->set) {
            ValueData null(static_cast<const void*>(nullptr));
            def->set(def, index, part, &null);
        }
        break;
    case psk_object: readRflxObject(def, index, part); break;
    case psk_sequence: {
        // As with scalars, an absent member leaves the container untouched; it is resized or
        // cleared after an array has been found.
        if (!def->op || !pushObject(def->name, 0))
            break;
        dt_value_d* array = current();
        if (array->type != DT_ARRAY) {
            pop();
            break;
        }
        unsigned n = static_cast<unsigned>(memberCount(mContext, array));
        void* sizeArgs[] = {&n};
        unsigned capacity = 0;
        void* capacityArgs[] = {&capacity};
        if (def->kind == vt_farray) {
            // A fixed array reports its capacity through the argument and the smaller count wins:
            // five stored elements for a capacity of three give three reads, and two stored
            // elements leave the third slot as it was.
            def->op(def, part, po_size, capacityArgs);
            if (capacity < n)
                n = capacity;
        } else if (def->kind == vt_vector) {
            // The new size travels in the argument slot itself, cast to a pointer, whereas po_size
            // above is given the address of a variable.
            void* resizeArgs[] = {reinterpret_cast<void*>(static_cast<uintptr_t>(n))};
            def->op(def, part, po_resize, resizeArgs);
        } else if (def->kind == 4) {
            def->op(def, part, po_clear, sizeArgs);
        } else {
            n = 0;
        }
        // Elements are parsed by the property's own type and handler; in a sequence these describe
        // the element, not the container.
        _PropDef element = {def->type, def->customHandler};
        unsigned stored = 0;
        for (unsigned i = 0; i < n; ++i) {
            dt_value_d* node = nullptr;
            dt_array_elem_at(mContext, &array->data.arr, i, &node);
            ValueData value;
            parseContainerDTValue(node, element, value, cvu_value);
            // Null or unconvertible elements are skipped. For the stored array 7, null, 9 a vector
            // is set at 0 and 2, so positions are kept, while kind 4 inserts at 0 and 1, closing
            // the gap.
            if (value.type == vdt_nil)
                continue;
            if (def->kind == 4) {
                void* args[] = {&value, reinterpret_cast<void*>(static_cast<uintptr_t>(stored++))};
                def->op(def, part, po_insert, args);
            } else {
                // po_set takes the position first and the value second, the reverse of po_insert
                // above.
                void* args[] = {reinterpret_cast<void*>(static_cast<uintptr_t>(i)), &value};
                def->op(def, part, po_set, args);
            }
        }
        pop();
        break;
    }
    case psk_map: {
        if (!def->op || !pushObject(def->name, 0))
            break;
        dt_value_d* map = current();
        if (map->type != DT_OBJECT) {
            pop();
            break;
        }
        // In a map property the element fields describe the key, and the plain type and handler
        // describe the value.
        _PropDef keyDef = {def->elementType, def->elementCustomHandler};
        _PropDef valueDef = {def->type, def->customHandler};
        size_t count = memberCount(mContext, map);
        for (size_t i = 0; i < count; ++i) {
            dt_value_d* keyNode = nullptr;
            dt_value_d* valueNode = nullptr;
            dt_object_member_at(mContext, map->data.obj, i, &keyNode, &valueNode);
            ValueData key;
            ValueData value;
            // An entry is inserted when both halves parse. Text keys are converted to the key
            // type, so "12" becomes the number 12 for an int key; a failing half drops its entry
            // and the loop goes on.
            if (!parseContainerDTValue(keyNode, keyDef, key, cvu_key))
                continue;
            if (!parseContainerDTValue(valueNode, valueDef, value, cvu_value))
                continue;
            bool inserted = false;
            void* args[] = {&key, &value, &inserted};
            def->op(def, part, po_insert, args);
        }
        pop();
        break;
    }
    case psk_none: break;
    }
    return kind;
}

// Fills a value in place through get_ref, without calling the setter. The property's node holds
// one more level, a member named after the class or handler, whose value is either text or an
// object of properties. True means the property's node was found, even if nothing in it could be
// applied.
bool DTReadStack::readCustom(const PropDef* def, size_t index, void* part) {
    assert(def && def->customHandler && "def && def->customHandler");
    if (!pushObject(def->name, 0))
        return false;
    const CustomDataHandler* handler = def->customHandler;
    _Class* klass = _classOfHandler(handler);
    void* target = def->get_ref ? def->get_ref(def, static_cast<unsigned>(index), part) : nullptr;
    // A class-less value is written under the handler's name.
    std::string key = klass ? _getClassName(klass) : std::string(handler->name ? handler->name() : "");
    if (target && pushObject(key.c_str(), 0)) {
        dt_value_d* node = current();
        // The text form goes to the handler along with its length in bytes, without the
        // terminator; the object form needs a class whose properties can be walked.
        if (const char* text = stringOf(node)) {
            unsigned size = static_cast<unsigned>(std::strlen(text));
            if (handler->fromString)
                handler->fromString(target, text, &size);
        } else if (node->type == DT_OBJECT && klass) {
            readProperties(klass, target);
        }
        pop();
    }
    pop();
    return true;
}

// Creates the object of the stored class, which may be derived from the declared one, hands it to
// the setter and then fills it. True requires that the content was read as well, not just that an
// object was made.
bool DTReadStack::readRflxObject(const PropDef* def, size_t index, void* part) {
    assert(def && def->customHandler && def->type == vdt_pointer &&
           "def && def->customHandler && def->type == vdt_pointer");
    if (!pushObject(def->name, 0))
        return false;
    bool result = false;
    dt_value_d* node = current();
    if (node->type == DT_OBJECT && memberCount(mContext, node) > 0) {
        dt_value_d* classKey = nullptr;
        dt_value_d* properties = nullptr;
        dt_object_member_at(mContext, node->data.obj, 0, &classKey, &properties);
        _Class* stored = storedClass(classKey);
        _Class* declared = _classOfHandler(def->customHandler);
        RflxObject* created = nullptr;
        // The stored class must be a kind of the declared one, or the setter would get an address
        // of the wrong type. The depth is tested before createObject, so no object is made beyond
        // the limit.
        if (stored && declared && isKindOf(stored, declared) && isKindOf(stored, rflxObjectClass()) &&
            mNodes.size() <= kMaxReadDepth && createObject(stored, &created) == ec_ok && created) {
            // createObject returns the RflxObject part, which need not lie at the start of the
            // object. With an accumOffset of 8 and a part at 0x1008, the object starts at 0x1000;
            // dynamicCast then finds the declared class's part from there.
            char* start = reinterpret_cast<char*>(created) - stored->accumOffset;
            void* asDeclared = dynamicCast(stored, start, declared);
            ValueData pointer(static_cast<const void*>(asDeclared));
            // The pointer is stored before the content is read, so the owner already holds the
            // object if reading its properties fails.
            def->set(def, static_cast<unsigned>(index), part, &pointer);
            if (pushObject(stringOf(classKey), 0)) {
                dt_value_d* value = current();
                if (const char* text = stringOf(value)) {
                    unsigned size = static_cast<unsigned>(std::strlen(text));
                    result = def->customHandler->fromString &&
                             def->customHandler->fromString(asDeclared, text, &size) == ec_ok;
                } else if (value->type == DT_OBJECT) {
                    // Walks the stored class from the start of the object, not from the declared
                    // part, so properties added by the derived class are covered too.
                    result = readProperties(stored, start);
                }
                pop();
            }
        }
    }
    pop();
    return result;
}

// Parses one element, map key or map value. Three node forms give a value: text, an object with a
// single class member, and a plain number or bool. False goes with a nil result, which is what the
// sequence loop tests.
bool DTReadStack::parseContainerDTValue(dt_value_d* node, const _PropDef& def, ValueData& out,
                                        _ContainerValueUsage) {
    out.clear();
    if (!node || node->type == DT_NULL || node->type == DT_ARRAY)
        return false;
    if (node->type == DT_STRING) {
        out.fromString(def.type, stringOf(node), def.handler, nullptr);
        return out.type != vdt_nil;
    }
    if (node->type == DT_OBJECT) {
        if (memberCount(mContext, node) != 1 || !def.handler)
            return false;
        if (mNodes.size() > kMaxReadDepth) {
            TRACE_ALWAYS("serializer: objects nested deeper than %zu; the rest is not read", kMaxReadDepth);
            return false;
        }
        dt_value_d* key = nullptr;
        dt_value_d* value = nullptr;
        dt_object_member_at(mContext, node->data.obj, 0, &key, &value);
        if (!stringOf(key) || value->type != DT_OBJECT)
            return false;
        // Makes the property object current for readProperties; the pop at the end of this branch
        // matches it, so no return may be added in between.
        push(nullptr, value);
        _Class* declared = _classOfHandler(def.handler);
        _Class* stored = storedClass(key);
        if (declared && stored) {
            RflxObject* created = nullptr;
            if (def.type == vdt_pointer && isKindOf(declared, rflxObjectClass()) && isKindOf(stored, declared)) {
                if (createObject(stored, &created) == ec_ok && created) {
                    char* start = reinterpret_cast<char*>(created) - stored->accumOffset;
                    readProperties(stored, start);
                    out = static_cast<const void*>(dynamicCast(stored, start, declared));
                }
            } else if (isKindOf(declared, stored)) {
                // For classes created through the handler, the stored class must be the declared
                // one or a base of it. Both create and destroy are demanded up front because the
                // by-value case below needs the two of them.
                void* object = def.handler->create && def.handler->destroy ? def.handler->create() : nullptr;
                if (object)
                    readProperties(declared, object);
                if (def.type == vdt_pointer) {
                    out = static_cast<const void*>(object);
                } else if (object) {
                    // By value, the object is a temporary that is destroyed once assign has taken
                    // it; in the pointer case above it lives on, since the pointer itself is the
                    // result.
                    out.assign(object, def.handler);
                    def.handler->destroy(object);
                }
            }
        }
        pop();
        return out.type != vdt_nil;
    }
    if (_dtTypeConv(out, dt_value_data(node), dt_value_type(node)))
        convertTo(out, def.type);
    return out.type != vdt_nil;
}

} // namespace rflext

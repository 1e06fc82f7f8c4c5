// Property access and property messages: reads and writes by position, name
// and path, references, container operations and defaults.
#include "GEBase/RflxMessage.h"

#include "GEBase/RflxAccess.h"
#include "GEBase/trace.h"

namespace rflx {

namespace _internal {
// One switch for the whole program, tested first by both sendMessage forms. While it is 0 the
// pre-read and pre-write messages are not delivered either, so no handler can veto or skip an
// access.
uint8_t _messageEnabled = 1;
} // namespace _internal

using _internal::_objectStart;

namespace {

// Clears handled on every fill, so one Message can serve several sends without an earlier reply
// leaking into the next. Only the record's address is stored: the record must outlive the send,
// and as the accessors below pass their own locals, a handler must not keep msg->data.
void fillMessage(Message* msg, uint32_t type, void* record, uint32_t recordSize) {
    msg->size = sizeof(Message);
    msg->type = type;
    msg->handled = false;
    msg->dataSize = recordSize;
    msg->data = record;
}

// Drops const because the property functions and message handlers are given a writable part, even
// for a read.
char* partOf(const void* base, size_t offset) {
    return static_cast<char*>(const_cast<void*>(base)) + offset;
}

// The assert stops a debug build at a bad position. With NDEBUG null comes back instead, so
// callers test the result unless findByName has already checked the position.
const PropDef* definitionAt(const PropPos* pos) {
    const PropDef* def = getClassPropertyDefByPosition(pos);
    assert(def && "position names no property");
    return def;
}

// A write with its messages: pre-write (skip or veto), set, value changed,
// post-write.
ErrorCode writeAt(const PropDef* def, _Class* klass, char* part, const ValueData* in, unsigned index) {
    // klass is the class that declares the property and the message walk starts there, so handlers
    // of classes derived from it are not asked. The record shows handlers the value, but set is
    // given `in` itself: pointing write.value elsewhere changes nothing.
    MsgPropertyWrite write = {def, klass, in, 0};
    Message msg;
    fillMessage(&msg, msg_pre_write, &write, sizeof(write));
    sendMessage(klass, part, &msg);
    // Flags count only when a handler has also set handled. Skip is tested before veto, so a
    // record with both (1 | 2 = 3) returns ec_ok with nothing written and no further messages.
    // Handled with neither flag lets the write go on.
    if (msg.handled) {
        if (write.flags & mf_skip)
            return ec_ok;
        if (write.flags & mf_veto)
            return ec_failed;
    }
    // Tested after the pre-write message, so a handler can take over the write of a property that
    // has no set by answering with mf_skip.
    if (!def->set)
        return ec_failed;
    ErrorCode result = def->set(def, index, part, in);
    if (result != ec_ok)
        return result;
    // Reached only after a successful set. Old and new value are not compared, so writing an equal
    // value also reports a change. Replies to this message and the next are ignored, as the write
    // is already done.
    MsgPropertyValueChanged changed;
    createMsgPropertyValueChanged(&msg, &changed, def, klass);
    sendMessage(klass, part, &msg);
    MsgPropertyWrite post;
    createMsgPropertyPostWrite(&msg, &post, def, klass, in);
    sendMessage(klass, part, &msg);
    return ec_ok;
}

// The result points to a static PropPos that the next look-up overwrites. Callers therefore copy
// it before they send messages or call property functions, where a handler may look up another
// property.
const PropPos* findByName(_Class* klass, const char* name, _Class* view, bool searchBases) {
    const PropPos* pos = getClassPropertyPosition(klass, name, view, searchBases);
    return pos && getClassPropertyDefByPosition(pos) ? pos : nullptr;
}

} // namespace

// Messages.

ErrorCode sendMessage(_Class* klass, void* part, Message* msg) {
    // Counts as success and leaves handled false, so an access goes ahead as if no handler had
    // objected.
    if (!_internal::_messageEnabled)
        return ec_ok;
    assert(klass && part && msg && "klass && mbase && msg");
    ErrorCode result = ec_ok;
    char* address = static_cast<char*>(part);
    // part must be the start of klass's own part; each step adds baseOffset to reach the base's
    // part. With a baseOffset of 16 klass's handler gets part and its base's handler part + 16. An
    // error alone does not stop this walk: unless a handler sets handled, the last handler's
    // result is returned.
    for (_Class* current = klass; current; current = current->base) {
        if (current->messageHandler) {
            result = current->messageHandler(msg, address);
            if (msg->handled)
                return result;
        }
        address += current->baseOffset;
    }
    return result;
}

ErrorCode sendMessage(RflxObject* object, Message* msg) {
    if (!_internal::_messageEnabled)
        return ec_ok;
    assert(object && msg && "object && msg");
    char* address = _objectStart(object);
    // Starts at the object's actual class, so derived handlers come before those of the bases.
    // Unlike the class form, a handler's error ends the walk at once, whether or not it set
    // handled.
    for (_Class* current = object->getClass(); current; current = current->base) {
        if (current->messageHandler) {
            ErrorCode result = current->messageHandler(msg, address);
            if (result != ec_ok)
                return result;
            if (msg->handled)
                return ec_ok;
        }
        address += current->baseOffset;
    }
    return ec_ok;
}

// Fills the caller's storage and sends nothing. msg points at record, so both must stay in scope
// until sendMessage returns.
void createMsgPropertyValueChanged(Message* msg, MsgPropertyValueChanged* record, const PropDef* def, _Class* klass) {
    *record = {def, klass};
    fillMessage(msg, msg_value_changed, record, sizeof(*record));
}

void createMsgPropertyPostWrite(Message* msg, MsgPropertyWrite* record, const PropDef* def, _Class* klass,
                                const ValueData* value) {
    *record = {def, klass, value, 0};
    fillMessage(msg, msg_post_write, record, sizeof(*record));
}

void messageEnable(bool on) {
    _internal::_messageEnabled = on ? 1 : 0;
}

bool isMessageEnabled() {
    return _internal::_messageEnabled != 0;
}

// mSaved is read before the body changes the switch. Nested guards unwind in order: with messages
// on, an outer guard(false) and an inner guard(true) restore off first, then on.
MessageEnableGuard::MessageEnableGuard(bool on) : mSaved(isMessageEnabled()) {
    messageEnable(on);
}

MessageEnableGuard::~MessageEnableGuard() {
    messageEnable(mSaved);
}

// By position.

ErrorCode getBaseProperty(const void* base, const PropPos* pos, ValueData* out, unsigned index) {
    assert(base && pos && out && "mbase && pos && value");
    const PropDef* def = definitionAt(pos);
    // A property without get fails before any message goes out, whereas a write sends its
    // pre-write message first.
    if (!def || !def->get)
        return ec_failed;
    char* part = partOf(base, pos->offset);
    MsgPropertyRead read = {def, pos->klass, 0};
    Message msg;
    fillMessage(&msg, msg_pre_read, &read, sizeof(read));
    sendMessage(pos->klass, part, &msg);
    // A read heeds only the veto, and only together with handled. With mf_skip, or with handled
    // alone, get still runs.
    if (msg.handled && (read.flags & mf_veto))
        return ec_failed;
    ErrorCode result = def->get(def, index, part, out);
    if (result != ec_ok)
        return result;
    // A fresh record, so flags set during the pre-read do not show up here. Handlers see this
    // message only when get succeeded.
    MsgPropertyRead post = {def, pos->klass, 0};
    fillMessage(&msg, msg_post_read, &post, sizeof(post));
    sendMessage(pos->klass, part, &msg);
    return ec_ok;
}

ErrorCode setBaseProperty(void* base, const PropPos* pos, const ValueData* in, unsigned index) {
    assert(base && pos && in && "mbase && pos && value");
    const PropDef* def = definitionAt(pos);
    if (!def)
        return ec_failed;
    // pos->offset leads from base to the part of the declaring class, so base must be the start of
    // an object of the class the position was looked up in.
    return writeAt(def, pos->klass, partOf(base, pos->offset), in, index);
}

ErrorCode getObjectProperty(const RflxObject* object, const PropPos* pos, ValueData* out, unsigned index) {
    assert(object && pos && out && "object && pos && value");
    // Positions count from the start of the whole object, which need not be the address of its
    // RflxObject part; hence _objectStart here and in the other object forms.
    return getBaseProperty(_objectStart(object), pos, out, index);
}

ErrorCode setObjectProperty(RflxObject* object, const PropPos* pos, const ValueData* in, unsigned index) {
    assert(object && pos && in && "object && pos && value");
    return setBaseProperty(_objectStart(object), pos, in, index);
}

// Adds two offsets: pos->offset leads to the declaring class's part, def->offset to the member
// within it. With 16 and 8 the reference is base + 24. No message is sent, so writes made through
// the reference are neither vetoed nor reported. klass serves only the assert.
ErrorCode getBasePropertyRef([[maybe_unused]] _Class* klass, const void* base, const PropPos* pos, void** ref) {
    assert(klass && pos && ref && "klass && pos && ref");
    const PropDef* def = definitionAt(pos);
    if (!def)
        return ec_failed;
    *ref = partOf(base, pos->offset + def->offset);
    return ec_ok;
}

ErrorCode getObjectPropertyRef(const RflxObject* object, const PropPos* pos, void** ref) {
    assert(object && pos && ref && "object && pos && ref");
    return getBasePropertyRef(object->getClass(), _objectStart(object), pos, ref);
}

// By name.

ErrorCode getBasePropertyByName(_Class* klass, const void* base, ValueData* out, const char* name, unsigned index,
                                _Class* view, bool searchBases) {
    assert(out && "value");
    const PropPos* pos = findByName(klass, name, view, searchBases);
    if (!pos)
        return ec_property_not_found;
    // Handlers called during the read may look up properties themselves, which would change the
    // static position under pos.
    PropPos copy = *pos;
    return getBaseProperty(base, &copy, out, index);
}

ErrorCode setBasePropertyByName(_Class* klass, void* base, const ValueData* in, const char* name, unsigned index,
                                _Class* view, bool searchBases) {
    assert(in && "value");
    const PropPos* pos = findByName(klass, name, view, searchBases);
    if (!pos)
        return ec_property_not_found;
    PropPos copy = *pos;
    return setBaseProperty(base, &copy, in, index);
}

ErrorCode getObjectPropertyByName(const RflxObject* object, ValueData* out, const char* name, unsigned index,
                                  _Class* view, bool searchBases) {
    assert(object);
    return getBasePropertyByName(object->getClass(), _objectStart(object), out, name, index, view, searchBases);
}

ErrorCode setObjectPropertyByName(RflxObject* object, const ValueData* in, const char* name, unsigned index,
                                  _Class* view, bool searchBases) {
    assert(object);
    return setBasePropertyByName(object->getClass(), _objectStart(object), in, name, index, view, searchBases);
}

ErrorCode getBasePropertyRefByName(_Class* klass, const void* base, void** ref, const char* name, _Class* view,
                                   bool searchBases) {
    const PropPos* pos = findByName(klass, name, view, searchBases);
    if (!pos)
        return ec_property_not_found;
    PropPos copy = *pos;
    return getBasePropertyRef(klass, base, &copy, ref);
}

ErrorCode getObjectPropertyRefByName(const RflxObject* object, void** ref, const char* name, _Class* view,
                                     bool searchBases) {
    assert(object);
    return getBasePropertyRefByName(object->getClass(), _objectStart(object), ref, name, view, searchBases);
}

ErrorCode setBasePropertyByNameFromString(_Class* klass, const void* base, const char* name, const char* text,
                                          unsigned index, _Class* view, bool searchBases) {
    assert(klass && base && text && name && "klass && mbase && value && name");
    const PropPos* found = findByName(klass, name, view, searchBases);
    if (!found)
        return ec_property_not_found;
    PropPos pos = *found;
    // Needs no null test: findByName returns only positions that have a definition.
    const PropDef* def = definitionAt(&pos);
    // Comes before parsing, so even unreadable text gives ec_ok here. setBaseProperty on the same
    // property gives ec_failed, unless a handler skips the write.
    if (!def->set)
        return ec_ok;
    ValueData value;
    // A nil value is refused even when fromString reports success. The context comes from klass,
    // the class searched, while the write below goes to pos.klass, the class that declares the
    // property.
    if (!value.fromString(def->type, text, def->customHandler, getContext(klass)) || value.type == vdt_nil) {
        TRACE_ALWAYS("property %s: \"%s\" is no value of its type", def->name, text);
        return ec_failed;
    }
    return writeAt(def, pos.klass, partOf(base, pos.offset), &value, index);
}

ErrorCode setObjectPropertyByNameFromString(RflxObject* object, const char* name, const char* text, unsigned index,
                                            _Class* view, bool searchBases) {
    assert(object && "object");
    return setBasePropertyByNameFromString(object->getClass(), _objectStart(object), name, text, index, view,
                                           searchBases);
}

// By path.

namespace {

// The definition, part and element index a path leads to.
struct PathTarget {
    const PropDef* def = nullptr;
    char* part = nullptr;
    unsigned elementIndex = 0;
};

// ec_property_not_found when the path does not resolve or has no holder.
ErrorCode resolvePath(_Class* klass, const void* base, const char* path, PathTarget* target) {
    assert(klass && base && path);
    // This position is static as well; its fields are copied into target, so later look-ups do not
    // disturb the result. pos->object is the last holder on the path, which after a pointer hop
    // lies outside the object at base.
    const PropPosEx* pos = getClassPropertyPositionEx(klass, base, path);
    if (!pos || !pos->object)
        return ec_property_not_found;
    target->def = getClassPropertyDefByPosition(pos);
    if (!target->def)
        return ec_property_not_found;
    target->part = partOf(pos->object, pos->offset);
    target->elementIndex = pos->elementIndex;
    return ec_ok;
}

} // namespace

ErrorCode getBasePropertyByNameEx(_Class* klass, const void* base, ValueData* out, const char* path, unsigned index) {
    PathTarget t;
    ErrorCode result = resolvePath(klass, base, path, &t);
    if (result != ec_ok)
        return result;
    // The index argument is added to the one in the path: "items[2]" with index 1 reads element 3.
    // A path without an index contributes 0.
    return t.def->get ? t.def->get(t.def, index + t.elementIndex, t.part, out) : ec_failed;
}

ErrorCode setBasePropertyByNameEx(_Class* klass, void* base, const ValueData* in, const char* path, unsigned index) {
    PathTarget t;
    ErrorCode result = resolvePath(klass, base, path, &t);
    if (result != ec_ok)
        return result;
    return t.def->set ? t.def->set(t.def, index + t.elementIndex, t.part, in) : ec_failed;
}

ErrorCode getObjectPropertyByNameEx(const RflxObject* object, ValueData* out, const char* path, unsigned index) {
    assert(object);
    return getBasePropertyByNameEx(object->getClass(), _objectStart(object), out, path, index);
}

ErrorCode setObjectPropertyByNameEx(RflxObject* object, const ValueData* in, const char* path, unsigned index) {
    assert(object);
    return setBasePropertyByNameEx(object->getClass(), _objectStart(object), in, path, index);
}

// Container operations.

namespace _internal {

ErrorCode _operateObjectProperty(RflxObject* object, const PropPos* pos, PropOp op, void** args) {
    assert(object && pos && "object && pos");
    const PropDef* def = definitionAt(pos);
    if (!def || !def->op)
        return ec_failed;
    // op, like get and set, receives the start of the declaring class's part and not the member's
    // address.
    return def->op(def, partOf(_objectStart(object), pos->offset), op, args);
}

ErrorCode _operateObjectPropertyByName(RflxObject* object, const char* name, PropOp op, void** args) {
    assert(object);
    const PropPos* pos = findByName(object->getClass(), name, nullptr, true);
    if (!pos)
        return ec_property_not_found;
    PropPos copy = *pos;
    return _operateObjectProperty(object, &copy, op, args);
}

ErrorCode _operateObjectPropertyByNameEx(RflxObject* object, const char* path, PropOp op, void** args) {
    assert(object);
    PathTarget t;
    ErrorCode result = resolvePath(object->getClass(), _objectStart(object), path, &t);
    if (result != ec_ok)
        return result;
    // The path's last element index is not passed on, so "items[2]" operates on items as a whole.
    // Indexes in earlier pieces still choose which element is entered.
    return t.def->op ? t.def->op(t.def, t.part, op, args) : ec_failed;
}

ErrorCode _operateObjectPropertyEx(const PropPosEx* pos, PropOp op, void** args) {
    // The position carries its own object, so none is passed in. One without an object, such as a
    // PropHandle makes from a plain PropPos, is refused with an error code and not an assert.
    if (!pos || !pos->object)
        return ec_invalid_position;
    const PropDef* def = getClassPropertyDefByPosition(pos);
    if (!def || !def->op)
        return ec_failed;
    return def->op(def, partOf(pos->object, pos->offset), op, args);
}

} // namespace _internal

// Defaults.

ErrorCode setBasePropertiesDefault(void* part, _Class* klass, _Class* target, bool withBases) {
    assert(part && klass && "mbase && klass");
    char* address = static_cast<char*>(part);
    if (target) {
        // part is the start of klass's part and has to be moved to target's part before the walk.
        // When the cast gives null, nothing has been written yet.
        address = static_cast<char*>(dynamicCast(klass, part, target));
        if (!address)
            return ec_failed;
    } else {
        target = klass;
    }
    // Runs from target towards its bases, so classes derived from target keep their values. With
    // withBases false it ends after target itself.
    for (_Class* current = target; current; current = current->base) {
        for (unsigned i = 0; i < current->propCount; ++i) {
            const PropDef* def = &current->propDefs[i];
            // A property without a default or without a set is passed over and does not count as a
            // failure.
            if (!def->defaultValue || !def->set)
                continue;
            // Writes element 0 only. When a set fails, the defaults written before it stay in
            // place.
            ErrorCode result = def->set(def, 0, address, def->defaultValue);
            if (result != ec_ok)
                return result;
        }
        if (!withBases)
            break;
        address += current->baseOffset;
    }
    return ec_ok;
}

ErrorCode setObjectPropertiesDefault(RflxObject* object, _Class* target, bool withBases) {
    assert(object && "object");
    return setBasePropertiesDefault(_objectStart(object), object->getClass(), target, withBases);
}

} // namespace rflx

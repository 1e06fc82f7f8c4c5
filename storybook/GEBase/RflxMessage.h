// Property access on live objects: by position, by name, by dotted path, from
// text and all defaults at once, with the property messages through which a
// class may veto or take over a read or a write.
#pragma once
#include <cstdint>
#include <type_traits>

#include "GEBase/Rflx.h"

namespace rflx {

enum : uint32_t {
    msg_value_changed = 1,
    msg_pre_read = 2,
    msg_post_read = 3,
    msg_pre_write = 4,
    msg_post_write = 5,
};

// Flags a handler sets in a read or write record.
enum : uint32_t {
    mf_skip = 1,   // the write counts as done without calling set
    mf_veto = 2,   // the access fails
};

struct Message {
    uint32_t size;       // sizeof(Message)
    uint32_t type;
    bool handled;        // set by a handler to keep the message from the base classes
    uint32_t dataSize;   // of the record
    void* data;
};

struct MsgPropertyValueChanged {
    const PropDef* def;
    _Class* klass;   // declares the property
};

struct MsgPropertyRead {
    const PropDef* def;
    _Class* klass;
    uint32_t flags;
};

struct MsgPropertyWrite {
    const PropDef* def;
    _Class* klass;
    const ValueData* value;
    uint32_t flags;
};

namespace _internal {
extern uint8_t _messageEnabled;
} // namespace _internal

ErrorCode sendMessage(_Class* klass, void* part, Message* msg);
ErrorCode sendMessage(RflxObject* object, Message* msg);
void createMsgPropertyValueChanged(Message* msg, MsgPropertyValueChanged* record, const PropDef* def, _Class* klass);
void createMsgPropertyPostWrite(Message* msg, MsgPropertyWrite* record, const PropDef* def, _Class* klass,
                                const ValueData* value);

void messageEnable(bool on);
bool isMessageEnabled();

// Sets the message switch for a scope and restores the saved value after it.
class MessageEnableGuard {
public:
    explicit MessageEnableGuard(bool on);
    ~MessageEnableGuard();
    MessageEnableGuard(const MessageEnableGuard&) = delete;
    MessageEnableGuard& operator=(const MessageEnableGuard&) = delete;

private:
    bool mSaved;
};

// By position; index is the element index of a container, 0 for a scalar.
ErrorCode getBaseProperty(const void* base, const PropPos* pos, ValueData* out, unsigned index);
ErrorCode setBaseProperty(void* base, const PropPos* pos, const ValueData* in, unsigned index);
ErrorCode getObjectProperty(const RflxObject* object, const PropPos* pos, ValueData* out, unsigned index);
ErrorCode setObjectProperty(RflxObject* object, const PropPos* pos, const ValueData* in, unsigned index);
ErrorCode getBasePropertyRef(_Class* klass, const void* base, const PropPos* pos, void** ref);
ErrorCode getObjectPropertyRef(const RflxObject* object, const PropPos* pos, void** ref);

// By name; an absent property gives ec_property_not_found.
ErrorCode getBasePropertyByName(_Class* klass, const void* base, ValueData* out, const char* name, unsigned index = 0,
                                _Class* view = nullptr, bool searchBases = true);
ErrorCode setBasePropertyByName(_Class* klass, void* base, const ValueData* in, const char* name, unsigned index = 0,
                                _Class* view = nullptr, bool searchBases = true);
ErrorCode getObjectPropertyByName(const RflxObject* object, ValueData* out, const char* name, unsigned index = 0,
                                  _Class* view = nullptr, bool searchBases = true);
ErrorCode setObjectPropertyByName(RflxObject* object, const ValueData* in, const char* name, unsigned index = 0,
                                  _Class* view = nullptr, bool searchBases = true);
ErrorCode getBasePropertyRefByName(_Class* klass, const void* base, void** ref, const char* name,
                                   _Class* view = nullptr, bool searchBases = true);
ErrorCode getObjectPropertyRefByName(const RflxObject* object, void** ref, const char* name, _Class* view = nullptr,
                                     bool searchBases = true);
// The text is parsed as the property's type; -1 (and no message) when it
// does not parse, 0 without writing when the property has no set.
ErrorCode setBasePropertyByNameFromString(_Class* klass, const void* base, const char* name, const char* text,
                                          unsigned index = 0, _Class* view = nullptr, bool searchBases = true);
ErrorCode setObjectPropertyByNameFromString(RflxObject* object, const char* name, const char* text,
                                            unsigned index = 0, _Class* view = nullptr, bool searchBases = true);

// By dotted path with element indexes; no messages are sent.
ErrorCode getBasePropertyByNameEx(_Class* klass, const void* base, ValueData* out, const char* path,
                                  unsigned index = 0);
ErrorCode setBasePropertyByNameEx(_Class* klass, void* base, const ValueData* in, const char* path,
                                  unsigned index = 0);
ErrorCode getObjectPropertyByNameEx(const RflxObject* object, ValueData* out, const char* path, unsigned index = 0);
ErrorCode setObjectPropertyByNameEx(RflxObject* object, const ValueData* in, const char* path, unsigned index = 0);

// Defaults, written without messages; the first failing set ends the walk.
ErrorCode setBasePropertiesDefault(void* part, _Class* klass, _Class* target, bool withBases);
ErrorCode setObjectPropertiesDefault(RflxObject* object, _Class* target, bool withBases);

namespace _internal {

// A further argument of a container operation in its pointer-sized slot.
template <class A>
void* _opSlot(A value) {
    if constexpr (std::is_pointer<A>::value)
        return const_cast<void*>(static_cast<const void*>(value));
    else if constexpr (std::is_null_pointer<A>::value)
        return nullptr;
    else
        return reinterpret_cast<void*>(static_cast<uintptr_t>(value));
}

typedef ErrorCode (*OpFunction)(const PropDef* def, void* part, PropOp op, void* args);

ErrorCode _operateObjectProperty(RflxObject* object, const PropPos* pos, PropOp op, void** args);
ErrorCode _operateObjectPropertyByName(RflxObject* object, const char* name, PropOp op, void** args);
ErrorCode _operateObjectPropertyByNameEx(RflxObject* object, const char* path, PropOp op, void** args);
ErrorCode _operateObjectPropertyEx(const PropPosEx* pos, PropOp op, void** args);

} // namespace _internal

// Container operations; the further arguments are those of the operation
// (rflx::PropOp): unsigned counts and indexes, or pointers.
template <class... A>
ErrorCode operateObjectProperty(RflxObject* object, const PropPos* pos, PropOp op, A... args) {
    void* slots[] = {_internal::_opSlot(args)..., nullptr};
    return _internal::_operateObjectProperty(object, pos, op, slots);
}

template <class... A>
ErrorCode operateObjectPropertyByName(RflxObject* object, const char* name, PropOp op, A... args) {
    void* slots[] = {_internal::_opSlot(args)..., nullptr};
    return _internal::_operateObjectPropertyByName(object, name, op, slots);
}

template <class... A>
ErrorCode operateObjectPropertyByNameEx(RflxObject* object, const char* path, PropOp op, A... args) {
    void* slots[] = {_internal::_opSlot(args)..., nullptr};
    return _internal::_operateObjectPropertyByNameEx(object, path, op, slots);
}

template <class... A>
ErrorCode operateObjectPropertyEx(const PropPosEx* pos, PropOp op, A... args) {
    void* slots[] = {_internal::_opSlot(args)..., nullptr};
    return _internal::_operateObjectPropertyEx(pos, op, slots);
}

template <class... A>
ErrorCode operateFunctionWrapper(_internal::OpFunction fn, const PropDef* def, void* part, PropOp op, A... args) {
    void* slots[] = {_internal::_opSlot(args)..., nullptr};
    return fn(def, part, op, slots);
}

} // namespace rflx

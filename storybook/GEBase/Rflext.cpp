// The data-tree serializer: the serializer object, its write stack, writing
// object graphs into the tree and saving and loading "jexon" and "jebin" files.
#include "GEBase/Rflext.h"

#include "data_tree/dt_cpp_helper.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <strings.h>

#include "GEBase/File.h"
#include "GEBase/RflxAccess.h"
#include "GEBase/trace.h"

namespace rflext {

using namespace rflx;

namespace {

// Written as a DT_STRING for a pointer that is null, leads back to an object being written or is
// nested too deep.
const char* const kNil = "nil";
const char* const kBinaryExtension = "jebin";
const char* const kTextExtension = "jexon";
// The most a saved tree file (a book's cached tree, a settings tree) may
// hold: a book's tree takes a few kilobytes a spread, so books of hundreds
// of spreads stay far below this.
const size_t kMaxTreeFileBytes = size_t(16) << 20;
// Room for the text of a class-less custom value.
const unsigned kCustomTextSize = 2048;
// Pointers nested deeper than this are written as "nil": a longer chain is
// taken for a cycle the ancestor check cannot see.
const size_t kMaxPointerDepth = 256;
// A pointee nests the tree by its class's wrapper and its properties' object,
// below the tree's root; a few more levels are kept for the containers of
// its own properties (sequences, maps, embedded objects), which its class
// bounds. A pointee that would nest the tree deeper than the reader takes is
// written as "nil", so that what is saved can be read back.
const size_t kPointeeLevels = 1 + 2;
// Added to kPointeeLevels in enterPointee, so 11 free levels are asked for before a pointer is
// followed.
const size_t kPropertyLevels = 8;

// Integers outside the 32-bit signed range would be clamped by the text
// parser: unsigned 32-bit values are stored as DT_UINT, wider ones as text,
// which the reader casts back. Other values keep the parsed form (DT_NULL).
dt_type_t scalarForm(const ValueData& value) {
    // For example, a vdt_long of -5 gives DT_NULL, a vdt_uint of 3000000000 gives DT_UINT and a
    // vdt_longlong of 5000000000 gives DT_STRING.
    long long number = 0;
    switch (value.type) {
    case vdt_long: number = value._long; break;
    case vdt_longlong: number = value._longlong; break;
    case vdt_uint: number = value._uint; break;
    case vdt_ulong:
    case vdt_ulonglong: {
        unsigned long long u = value.type == vdt_ulong ? value._ulong : value._ulonglong;
        // This test must come before the cast to a signed type: the largest 64-bit value would
        // turn into -1 there and pass for a small integer.
        if (u > std::numeric_limits<uint32_t>::max())
            return DT_STRING;
        number = static_cast<long long>(u);
        break;
    }
    // A type without a case here, whether an integer or not, has its text parsed to find the tree
    // type.
    default: return DT_NULL;
    }
    if (number >= std::numeric_limits<int32_t>::min() && number <= std::numeric_limits<int32_t>::max())
        return DT_NULL;
    if (number >= 0 && number <= std::numeric_limits<uint32_t>::max())
        return DT_UINT;
    return DT_STRING;
}

} // namespace

void _on_parse_error(dt_enum_compatible_t code, const char* message, const char* text, size_t row, size_t col) {
    dt::_on_parse_error(code, message, text, row, col);
}

// DTValue.

DTValue& DTValue::operator=(const DTValue& other) {
    // The source is emptied even though it is const, because release works on a mutable pointer.
    // Without the self test, an assignment to itself would destroy the value and then keep a
    // pointer to it.
    if (this != &other) {
        if (mValue)
            dt_destroy_value(DT_NO_TREE, mValue);
        mValue = other.release();
    }
    return *this;
}

DTValue::~DTValue() {
    if (mValue)
        dt_destroy_value(DT_NO_TREE, mValue);
}

// Hands ownership to the caller and leaves the handle empty. It is const so that the copy
// constructor can move out of a const reference, which is what std::vector does with these handles
// when it grows; a plain pointer copy would free each value twice.
dt_value_d* DTValue::release() const {
    dt_value_d* value = mValue;
    mValue = nullptr;
    return value;
}

// DTWriteStack.

dt_value_d* DTWriteStack::create(const char* text, dt_type_t type) {
    // Makes a value that is not yet part of the tree, in one of three ways. DT_STRING takes the
    // text as it stands, so "12" stays a string, and DT_UINT converts it. For other types the
    // argument is not looked at: the parser decides from the text, so "{}" becomes an object and
    // "12" a number.
    dt_value_d* value = nullptr;
    int created;
    if (type == DT_STRING) {
        created = dt_create_value(mContext, &value, _on_parse_error, nullptr, DT_STRING, text);
    } else if (type == DT_UINT) {
        // The number goes through the variadic call as an int with the same 32 bits: 3000000000 is
        // passed as -1294967296. scalarForm picks DT_UINT only for values that fit 32 bits, so the
        // cast loses nothing.
        unsigned long number = std::strtoul(text, nullptr, 10);
        created = dt_create_value(mContext, &value, _on_parse_error, nullptr, DT_UINT,
                                  static_cast<int>(static_cast<uint32_t>(number)));
    } else {
        // The text is data, never a format.
        created = dt_create_value(mContext, &value, _on_parse_error, "%s", text);
    }
    if (!created) {
        dt_destroy_value(DT_NO_TREE, value);
        return nullptr;
    }
    return value;
}

void DTWriteStack::pushObject() {
    mValues.emplace_back(create("{}", DT_OBJECT));
}

void DTWriteStack::pushArray() {
    mValues.emplace_back(create("[]", DT_ARRAY));
}

// Nothing is pushed on failure, so a caller that counts its entries stays in step with the stack.
bool DTWriteStack::pushValue(const char* text, dt_type_t type) {
    dt_value_d* value = create(text, type);
    if (!value)
        return false;
    mValues.emplace_back(value);
    return true;
}

namespace {

// Moves value into container under key (unused for an array); the emptied
// shells are freed either way.
bool insertInto(dt_datatree_d* tree, dt_value_d* container, dt_value_d* key, dt_value_d* value) {
    // Starts as a failure, so that a container that is neither an object with a key nor an array
    // is reported as false.
    dt_status_t status = DT_TYPE_MISMATCH;
    if (container && container->type == DT_OBJECT && key)
        status = dt_add_object_member(tree, container->data.obj, key, value, nullptr);
    else if (container && container->type == DT_ARRAY)
        status = dt_add_array_elem(tree, &container->data.arr, value, nullptr);
    else
        assert(0 && "0");
    if (key)
        dt_destroy_value(DT_NO_TREE, key);
    dt_destroy_value(DT_NO_TREE, value);
    return status == DT_OK;
}

} // namespace

bool DTWriteStack::append(const char* key, const char* text, dt_type_t type) {
    if (mValues.empty())
        return false;
    assert(text && "node != __null && source");
    assert(key && "key");
    dt_value_d* value = create(text, type);
    if (!value)
        return false;
    dt_value_d* top = mValues.back().get();
    // Only an object needs a key. insertInto frees both values, so neither may be used after the
    // call.
    dt_value_d* keyValue = top->type == DT_OBJECT ? create(key, DT_STRING) : nullptr;
    return insertInto(mContext, top, keyValue, value);
}

bool DTWriteStack::pop(const char* key, dt_type_t type) {
    // Without a key the top can only be an array element. This refusal comes before anything is
    // moved, so the top stays on the stack, whereas the keyed path below removes it even when it
    // fails.
    if (!key || !key[0]) {
        if (mValues.size() < 2 || mValues[mValues.size() - 2].get()->type != DT_ARRAY)
            return false;
        dt_value_d* top = mValues.back().release();
        mValues.pop_back();
        return insertInto(mContext, mValues.back().get(), nullptr, top);
    }
    dt_value_d* keyValue = create(key, type);
    if (mValues.empty()) {
        if (keyValue)
            dt_destroy_value(DT_NO_TREE, keyValue);
        return false;
    }
    // The handle is emptied before pop_back, whose destructor would otherwise free the value. From
    // here on this function owns the raw pointer and must insert or destroy it on every path.
    dt_value_d* top = mValues.back().release();
    mValues.pop_back();
    if (!keyValue) {
        dt_destroy_value(DT_NO_TREE, top);
        return false;
    }
    // When the popped entry was the last one, the value goes into the root of the tree. This is
    // how a finished "#n" object leaves the stack.
    dt_value_d* container = mValues.empty() ? dt_root_value(mContext) : mValues.back().get();
    if (container->type != DT_OBJECT && container->type != DT_ARRAY) {
        // The assertion fires only for a wrong container on the stack. A root that is neither an
        // object nor an array is just refused.
        assert(!mValues.empty() ? (0 && "0") : true);
        dt_destroy_value(DT_NO_TREE, keyValue);
        dt_destroy_value(DT_NO_TREE, top);
        return false;
    }
    if (container->type == DT_ARRAY) {
        dt_destroy_value(DT_NO_TREE, keyValue);
        keyValue = nullptr;
    }
    return insertInto(mContext, container, keyValue, top);
}

// The popped handle's destructor frees the value and whatever was built inside it. An empty stack
// is left as it is.
void DTWriteStack::discard() {
    if (!mValues.empty())
        mValues.pop_back();
}

bool DTWriteStack::popMember() {
    // Three entries are needed: the object, the key above it and the value on top. They come off
    // in reverse order, the value first. Unlike pop, this takes a key that is itself a created
    // value and need not be a string.
    if (mValues.size() < 3)
        return false;
    dt_value_d* value = mValues.back().release();
    mValues.pop_back();
    dt_value_d* key = mValues.back().release();
    mValues.pop_back();
    return insertInto(mContext, mValues.back().get(), key, value);
}

// The serializer.

ISerializer* createSerializer(ISerializer::Format format, ISerializer::Usage usage) {
    if (format != ISerializer::fmt_datatree)
        return nullptr;
    // The caller owns the object and hands it back through destroySerializer.
    return new DTreeSerializer(usage);
}

void destroySerializer(ISerializer* serializer) {
    delete serializer;
}

DTreeSerializer::DTreeSerializer(Usage usage) : mWriteStack(nullptr), mReadStack(nullptr), mUsage(usage) {
    dt_create_datatree(&mContext, _on_parse_error);
    // Gives the tree an object as its root. operator<< counts the members of that root and pop
    // adds to it, so a tree without one cannot take a written object.
    dt_load_datatree_string(mContext, "{}");
    // The stacks are declared before mContext and so are built first, with a null context. They
    // can be given the real one only now that the tree exists.
    mWriteStack.setContext(mContext);
    mReadStack.setContext(mContext);
}

DTreeSerializer::~DTreeSerializer() {
    // The stacks are emptied while the tree still exists. Left to the member destructors, their
    // values would be freed only after the tree they were created with is gone.
    mWriteStack.clear();
    mReadStack.clear();
    dt_unload_datatree(mContext);
    dt_destroy_datatree(mContext);
}

// Replaces the whole tree and starts reading from the first object again. Unlike the constructor
// it loads no "{}", so the tree has no root object until the caller loads something. Both stacks
// must be given the new context, as the old pointer is dead.
void DTreeSerializer::resetTree() {
    mWriteStack.clear();
    mReadStack.clear();
    dt_unload_datatree(mContext);
    dt_destroy_datatree(mContext);
    mContext = nullptr;
    dt_create_datatree(&mContext, _on_parse_error);
    mCursor = 0;
    mWriteStack.setContext(mContext);
    mReadStack.setContext(mContext);
}

bool DTreeSerializer::setUsage(Usage usage) {
    mLastError = ec_ok;
    // False here means that nothing changed, not that something failed; the last error has been
    // cleared by then.
    if (usage == mUsage)
        return false;
    mUsage = usage;
    return true;
}

std::string DTreeSerializer::getClassName(_Class* klass) {
    return _getClassName(klass);
}

std::string _getClassName(_Class* klass) {
    return std::string("@") + rflx::getClassName(klass);
}

dt_type_t DTreeSerializer::convType(ValueDataType type) {
    // Indexed by the numeric value of ValueDataType, so its order must follow that enum exactly: a
    // type inserted there needs its entry at the same place here. pushDTValue only asks whether
    // the result is DT_STRING.
    static const dt_type_t table[vdt_count] = {
        DT_NULL,   DT_NULL,   DT_NULL,   DT_BOOL,   DT_NULL,   DT_NULL,   DT_NULL,   DT_BYTE,   DT_SHORT,
        DT_INT,    DT_LONG,   DT_STRING, DT_NULL,   DT_NULL,   DT_USHORT, DT_UBYTE,  DT_USHORT, DT_UINT,
        DT_ULONG,  DT_STRING, DT_NULL,   DT_NULL,   DT_NULL,   DT_SINGLE, DT_DOUBLE, DT_NULL,   DT_NULL,
        DT_NULL,   DT_STRING, DT_STRING, DT_STRING, DT_OBJECT, DT_NULL,   DT_NULL,
    };
    return type < vdt_count ? table[type] : DT_NULL;
}

// Writing.

ISerializer& DTreeSerializer::operator<<(const RflxObject& object) {
    if (mUsage != usage_write) {
        mLastError = ec_wrong_usage;
        TRACE_ALWAYS("serializer: writing an object while reading");
        return *this;
    }
    // An empty stack marks an outermost write, which makes its own wrapper and adds it to the
    // root. Otherwise the object becomes a member of the container already on top, and placing
    // that is left to whoever pushed it.
    bool top = mWriteStack.empty();
    if (top)
        mWriteStack.pushObject();
    _Class* klass = object.getClass();
    KlassInst inst = {klass, _internal::_objectStart(&object)};
    bool written = serializeTo(inst);
    if (top) {
        if (written) {
            // The key is the number of members the root has before the insertion: the first object
            // written into an empty root becomes "#0", the next "#1".
            dt_object_d* root = dt_root_as_object(mContext);
            size_t count = 0;
            if (root)
                dt_object_member_count(mContext, root, &count);
            char key[32];
            std::snprintf(key, sizeof(key), "%c%d", '#', static_cast<int>(count));
            written = mWriteStack.pop(key, DT_STRING);
        }
        // A failed write leaves nothing behind for the next one.
        mWriteStack.clear();
        if (!written)
            TRACE_ALWAYS("serializer: object of class %s could not be written", rflx::getClassName(klass));
    }
    return *this;
}

bool DTreeSerializer::serializeTo(const KlassInst& inst) {
    // The address is listed only while the object's properties are being written. A pointer back
    // to it from below is therefore caught, while two neighbouring pointers to one object each get
    // a full copy of it.
    mWriting.push_back(inst.part);
    mWriteStack.pushObject();
    forBaseEachProperty(inst.klass, inst.part, &DTreeSerializer::serializeTo, this);
    mWriting.pop_back();
    // The class name is a non-empty key, so this pop takes the property object off the stack even
    // when it fails. The stack is thus as high on return as it was on entry.
    return mWriteStack.pop(getClassName(inst.klass).c_str(), DT_STRING);
}

bool DTreeSerializer::pushWrapped(const KlassInst& inst) {
    mWriteStack.pushObject();
    if (serializeTo(inst))
        return true;
    // serializeTo has already removed its own object, so only the wrapper is left to drop. The
    // stack grows by one entry on success and by none on failure.
    mWriteStack.discard();
    return false;
}

void DTreeSerializer::serializeTo(const PropDef* def, void* part, void* serializer) {
    // The property walk takes a plain function, so the serializer travels through its void pointer
    // argument. Properties of a kind without a case below are not written.
    DTreeSerializer* self = static_cast<DTreeSerializer*>(serializer);
    switch (def->kind) {
    case vt_scalar: self->serializeTo_Scalar(def, part); break;
    case vt_farray:
    case vt_vector:
    case 4: self->serializeTo_Container_Array(def, part); break;
    case vt_map: self->serializeTo_Container_Map(def, part); break;
    default: break;
    }
}

void DTreeSerializer::serializeTo_Scalar(const PropDef* def, void* part) {
    // The custom type is tested first, so a custom property goes to its handler even if its traits
    // have pointer bits set.
    if (def->type == vdt_custom)
        serializeTo_CustomData(def, part);
    else if (def->traits & _internal::kTraitPointerBits)
        serializeTo_Pointer(def, part);
    else
        serializeTo_BaseType(def, part);
}

void DTreeSerializer::serializeTo_BaseType(const PropDef* def, void* part) {
    ValueData value;
    if (!def->get || def->get(def, 0, part, &value) != ec_ok)
        return;
    std::string text;
    switch (value.type) {
    case vdt_string:
    case vdt_wstring:
        // An empty string is left out of the tree altogether, not stored as "".
        if (!value.toString(text) || text.empty())
            return;
        mWriteStack.append(def->name, text.c_str(), DT_STRING);
        return;
    case vdt_enum: {
        const EnumInfo* info = value._enumInfo;
        if (info) {
            // A value equal to the first listed item is left out. The test is against that item's
            // value, not zero: if the first item is 5, then 5 is omitted and 0 is written.
            const EnumValue* first = info->getItemByIndex(0);
            if (first && first->value == value._enumValue)
                return;
        }
        if (value.toString(text))
            mWriteStack.append(def->name, text.c_str(), DT_STRING);
        return;
    }
    default:
        if (value.toString(text) && !text.empty())
            mWriteStack.append(def->name, text.c_str(), scalarForm(value));
        return;
    }
}

void DTreeSerializer::serializeTo_CustomData(const PropDef* def, void* part) {
    const CustomDataHandler* handler = def->customHandler;
    void* target = def->get_ref ? def->get_ref(def, 0, part) : nullptr;
    if (!handler || !target)
        return;
    _Class* klass = _classOfHandler(handler);
    // A handler with a registered class is written like an embedded object, as "@Class" with its
    // properties under the property's name. The value is part of its owner, so enterPointee is not
    // asked.
    if (klass) {
        if (pushWrapped(KlassInst{klass, target}))
            mWriteStack.pop(def->name, DT_STRING);
        return;
    }
    char buffer[kCustomTextSize];
    // Keeps the text empty should the handler report success without writing anything. The
    // terminator set after the call limits the text to 2047 characters.
    buffer[0] = 0;
    // The handler is told the buffer's capacity.
    unsigned size = sizeof(buffer);
    if (!handler->toString || handler->toString(target, buffer, &size) != ec_ok)
        return;
    buffer[sizeof(buffer) - 1] = 0;
    mWriteStack.pushObject();
    // The text is stored under the handler's name in an object of its own. An element of a
    // container differs: pushDTValue stores the bare text.
    mWriteStack.append(handler->name(), buffer, DT_STRING);
    mWriteStack.pop(def->name, DT_STRING);
}

bool DTreeSerializer::pointee(_Class* declared, const void* pointer, unsigned short traits, KlassInst* out) {
    declared = _internal::_registeredClass(declared);
    if (!pointer || !declared)
        return false;
    void* address = const_cast<void*>(pointer);
    if (traits & _internal::kTraitRflxObject) {
        // The object's own class is wanted here, not the declared one: a pointer declared as a
        // base class but naming a derived object is written with the derived class and from the
        // start of that object.
        RflxObject* object = static_cast<RflxObject*>(dynamicCast(declared, address, *RflxObject::_class()));
        if (!object)
            return false;
        *out = KlassInst{object->getClass(), _internal::_objectStart(object)};
        return true;
    }
    // Such an object cannot be asked for its class, so the declared class and the address are
    // taken as they are.
    if (traits & _internal::kTraitReflected) {
        *out = KlassInst{declared, address};
        return true;
    }
    assert(0 && "0");
    return false;
}

bool DTreeSerializer::enterPointee(const KlassInst& inst) {
    // Objects are told apart by address alone. The list holds only the chain of objects still
    // open, so the search stays short, bounded by the depth test below.
    if (std::find(mWriting.begin(), mWriting.end(), inst.part) != mWriting.end()) {
        TRACE_ALWAYS("serializer: a pointer leads back to an object of class %s being written; written as nil",
                     rflx::getClassName(inst.klass));
        return false;
    }
    if (mWriting.size() >= kMaxPointerDepth) {
        TRACE_ALWAYS("serializer: pointers nested deeper than %zu; written as nil", kMaxPointerDepth);
        return false;
    }
    // Each pointer followed leaves two more entries on the stack, the wrapper and the property
    // object. With 20 containers open the pointee needs 20 + 3 + 8 = 31 levels, and it is refused
    // if DT_MAX_DEPTH is lower. This must be asked before anything is pushed.
    if (mWriteStack.size() + kPointeeLevels + kPropertyLevels > size_t(DT_MAX_DEPTH)) {
        TRACE_ALWAYS("serializer: pointers nested deeper than the data tree reads (%d levels); written as nil",
                     int(DT_MAX_DEPTH));
        return false;
    }
    return true;
}

void DTreeSerializer::serializeTo_Pointer(const PropDef* def, void* part) {
    ValueData value;
    if (!def->get || def->get(def, 0, part, &value) != ec_ok)
        return;
    // Stays null when the property cannot name its class; pointee then refuses and the property is
    // written as "nil".
    _Class* declared = nullptr;
    if (def->getPropDefs)
        def->getPropDefs(&declared, nullptr, nullptr);
    KlassInst inst;
    // The order matters: inst is filled by pointee, and enterPointee may read it only after that
    // has succeeded.
    if (value.type != vdt_pointer || !pointee(declared, value._pointer, def->traits, &inst) || !enterPointee(inst)) {
        mWriteStack.append(def->name, kNil, DT_STRING);
        return;
    }
    if (pushWrapped(inst))
        mWriteStack.pop(def->name, DT_STRING);
}

void DTreeSerializer::serializeTo_Container_Array(const PropDef* def, void* part) {
    // An empty container is left out, just like one whose size cannot be read.
    unsigned count = 0;
    void* sizeArgs[] = {&count};
    if (!def->op || def->op(def, part, po_size, sizeArgs) != ec_ok || count == 0)
        return;
    mWriteStack.pushArray();
    for (unsigned i = 0; i < count; ++i) {
        ValueData element;
        // The index itself is passed in the pointer slot, not its address, while the element is
        // passed by address to be filled in.
        void* args[] = {reinterpret_cast<void*>(static_cast<uintptr_t>(i)), &element};
        if (def->op(def, part, po_get, args) != ec_ok)
            continue;
        // Only an element that was really pushed is popped into the array; popping without one
        // would take the array itself off the stack.
        if (pushDTValue(def->type, def->customHandler, element, def->traits))
            mWriteStack.pop(nullptr, DT_STRING);
    }
    mWriteStack.pop(def->name, DT_STRING);
}

void DTreeSerializer::serializeTo_Container_Map(const PropDef* def, void* part) {
    unsigned count = 0;
    void* sizeArgs[] = {&count};
    if (!def->op || def->op(def, part, po_size, sizeArgs) != ec_ok || count == 0)
        return;
    mWriteStack.pushObject();
    const CustomDataHandler* keyHandler = def->elementCustomHandler;
    // Pointer keys can be written only if their class is registered. Otherwise the loop is skipped
    // and the map is stored as an empty object.
    bool keysWritable = def->elementType != vdt_pointer || _classOfHandler(keyHandler);
    for (unsigned i = 0; keysWritable && i < count; ++i) {
        ValueData key;
        ValueData value;
        void* args[] = {reinterpret_cast<void*>(static_cast<uintptr_t>(i)), &key, &value};
        if (def->op(def, part, po_get, args) != ec_ok)
            continue;
        int pushed = pushDTValue(def->elementType, keyHandler, key, def->elementTraits);
        // The key must lie below the value for popMember. If the key was pushed but the value was
        // not, pushed is 1 and the loop below discards that key, so that the map object is on top
        // again for the next entry.
        if (pushed) {
            int values = pushDTValue(def->type, def->customHandler, value, def->traits);
            pushed += values;
            if (values) {
                mWriteStack.popMember();
                continue;
            }
        }
        while (pushed-- > 0)
            mWriteStack.discard();
    }
    mWriteStack.pop(def->name, DT_STRING);
}

int DTreeSerializer::pushDTValue(ValueDataType type, const CustomDataHandler* handler, const ValueData& value,
                                 unsigned short traits) {
    // Returns the number of entries pushed, 0 or 1, which the callers use to decide what to pop or
    // discard.
    if (type != vdt_custom && type != vdt_pointer) {
        std::string text;
        if (!value.toString(text, handler))
            return 0;
        // A type that convType maps to DT_STRING is stored as text whatever it contains, so "12"
        // is not parsed into a number. For the others the value itself decides.
        dt_type_t form = convType(type) == DT_STRING ? DT_STRING : scalarForm(value);
        return mWriteStack.pushValue(text.c_str(), form) ? 1 : 0;
    }
    assert(!(type == vdt_pointer && (handler == nullptr || handler->klass() == nullptr)) &&
           "!( type == vdt_pointer && ( handle == __null || handle->klass() == __null ) )");
    if (!handler)
        return 0;
    _Class* declared = _classOfHandler(handler);
    if (type == vdt_custom) {
        if (value.type != vdt_custom || !value._custom || !value._customHandler)
            return 0;
        // Handlers are matched by name, so two separate handler objects with one name count as the
        // same.
        if (std::strcmp(value._customHandler->name(), handler->name()) != 0)
            return 0;
        if (!declared) {
            // No element form is laid down for a class-less value: its text,
            // which the reader parses with the handler.
            std::string text;
            if (!value.toString(text, handler))
                return 0;
            return mWriteStack.pushValue(text.c_str(), DT_STRING) ? 1 : 0;
        }
        return pushWrapped(KlassInst{declared, value._custom}) ? 1 : 0;
    }
    // A null element (or one that cannot be followed) is "nil", so that it
    // keeps its place in an array and its entry in a map.
    KlassInst inst;
    // A value with any other tag counts as a null pointer and ends up as "nil".
    const void* pointer = value.type == vdt_pointer || value.type == vdt_custom ? value._pointer : nullptr;
    if (!pointee(declared, pointer, traits, &inst) || !enterPointee(inst))
        return mWriteStack.pushValue(kNil, DT_STRING) ? 1 : 0;
    return pushWrapped(inst) ? 1 : 0;
}

bool DTreeSerializer::toString(std::string& out) {
    assert(mContext && "mContext");
    char* text = nullptr;
    dt_save_datatree_string(mContext, &text, DT_FALSE);
    // When the library returns no text the result is an empty string, and the function still
    // returns true.
    out = text ? text : "";
    if (text)
        dt_free(reinterpret_cast<void**>(&text));
    return true;
}

// Files.

std::string DTreeSerializer::savePath(const std::string& path, bool* binary) {
    std::string target = path;
    size_t slash = target.find_last_of('/');
    size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = target.find_last_of('.');
    // A dot counts only after the first character of the last path component. "a.b/c" becomes
    // "a.b/c.jexon" and "cache/.tree" becomes "cache/.tree.jexon", with neither name cut at its
    // dot.
    if (dot != std::string::npos && dot > nameStart) {
        // Case is ignored, so "x/book.JEBIN" is saved in binary as "x/book.jebin". It works one
        // way only: a ".jexon" path with binary already set is saved as ".jebin".
        if (!*binary && strcasecmp(target.c_str() + dot + 1, kBinaryExtension) == 0)
            *binary = true;
        target.erase(dot);
    }
    target += '.';
    target += *binary ? kBinaryExtension : kTextExtension;
    return target;
}

bool DTreeSerializer::toFile(const std::string& path, bool binary) {
    // This may switch binary on, so it must run before the form of the data and the open mode are
    // chosen. Failures below are reported by the return value and a trace; mLastError is not
    // touched.
    std::string target = savePath(path, &binary);
    assert(mContext && "mContext");
    void* data = nullptr;
    size_t length = 0;
    // A tree left empty by a failed load holds nothing worth saving.
    if (!dt_root_as_object(mContext)) {
    } else if (binary) {
        unsigned char* buffer = nullptr;
        dt_save_datatree_bin(mContext, &buffer, &length);
        data = buffer;
    } else {
        char* text = nullptr;
        dt_save_datatree_string(mContext, &text, DT_FALSE);
        data = text;
        length = text ? std::strlen(text) : 0;
    }
    bool saved = false;
    // Covers both a tree without a root object and a save that produced no data. The file is not
    // opened then, so an earlier one stays as it was.
    if (length == 0) {
        TRACE_ALWAYS("serializer: nothing to save to %s", target.c_str());
    } else {
        // The atomic write keeps the previous file whole unless all is written.
        File file;
        if (!file.open(target.c_str(), binary ? "wb" : "w")) {
            TRACE_ALWAYS("serializer: cannot open %s for writing", target.c_str());
        } else if (file.write(data, 1, static_cast<unsigned>(length)) != length) {
            file.abort();
            // The abort comes before the trace and in place of close, since it is close that
            // commits the new content.
            TRACE_ALWAYS("serializer: short write to %s", target.c_str());
        } else if (file.close() == EOF) {
            TRACE_ALWAYS("serializer: cannot commit %s", target.c_str());
        } else {
            saved = true;
        }
    }
    // Reached on every outcome, so the library's buffer is freed whether or not the file was
    // saved.
    if (data)
        dt_free(&data);
    return saved;
}

bool DTreeSerializer::fromString(const std::string& text) {
    mLastError = ec_ok;
    mWriteStack.clear();
    // The tree object is kept and only its content replaced, so the stacks' context pointers stay
    // valid. fromFile makes a new tree instead.
    dt_unload_datatree(mContext);
    bool loaded = dt_load_datatree_string(mContext, text.c_str()) == 0;
    if (!loaded) {
        // Nothing of a damaged text is read.
        dt_unload_datatree(mContext);
        mLastError = ec_failed;
        TRACE_ALWAYS("serializer: the text does not parse as a data tree");
    }
    return loaded;
}

bool DTreeSerializer::fromFile(const std::string& path) {
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos) {
        mLastError = ec_bad_extension;
        TRACE_ALWAYS("serializer: %s has no extension", path.c_str());
        return false;
    }
    const char* extension = path.c_str() + dot + 1;
    // A file over the cap is refused before it is read, with the reason in
    // the whole-file reader's trace.
    std::string bytes;
    // The file is read before the tree is touched, so the current tree survives a file that cannot
    // be read. A file over the cap ends with this same error code.
    if (!File::readWholeFile(path.c_str(), &bytes, kMaxTreeFileBytes)) {
        mLastError = ec_file_open_failed;
        TRACE_ALWAYS("serializer: cannot read %s", path.c_str());
        return false;
    }
    mLastError = ec_ok;
    // From here on the old content is gone: an unknown extension or a damaged file leaves a tree
    // without a root object, which toFile then refuses to save.
    resetTree();
    bool loaded = false;
    if (strcasecmp(extension, kBinaryExtension) == 0) {
        // The binary form is passed with its length because it may contain zero bytes; the text
        // form is read up to its terminator.
        loaded = dt_load_datatree_bin(mContext, bytes.data(), bytes.size()) == 0;
    } else if (strcasecmp(extension, kTextExtension) == 0) {
        loaded = dt_load_datatree_string(mContext, bytes.c_str()) == 0;
    } else {
        mLastError = ec_bad_extension;
        TRACE_ALWAYS("serializer: %s is neither .%s nor .%s", path.c_str(), kBinaryExtension, kTextExtension);
        return false;
    }
    if (!loaded) {
        // A damaged cache must fail whole, so that its source is read instead.
        dt_unload_datatree(mContext);
        mLastError = ec_failed;
        TRACE_ALWAYS("serializer: %s is damaged", path.c_str());
    }
    return loaded;
}

} // namespace rflext

// The object serializer: writes whole graphs of reflected objects into a data
// tree ("#n" -> "@Class" -> properties) and reads them back, and saves or
// loads that tree as a "jexon" text file or a "jebin" binary file.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "GEBase/RflxMessage.h"
#include "data_tree/dt_core.h"

namespace rflext {

class ISerializer {
public:
    enum Format { fmt_datatree = 1 };
    enum Usage { usage_read = 0, usage_write = 1 };

    virtual ~ISerializer() {}
    virtual Format format() const = 0;
    virtual Usage usage() const = 0;
    virtual ISerializer& operator<<(const rflx::RflxObject& object) = 0;
    virtual ISerializer& operator>>(rflx::RflxObject*& object) = 0;
    virtual rflx::ErrorCode getLastError() const = 0;
    virtual bool setUsage(Usage usage) = 0;
    virtual bool setCursor(unsigned int cursor) = 0;
    virtual unsigned int getCursor() const = 0;
    virtual bool toString(std::string& out) = 0;
    virtual bool toFile(const std::string& path, bool binary) = 0;
    virtual bool fromString(const std::string& text) = 0;
    virtual bool fromFile(const std::string& path) = 0;
};

// Null for any format but the data tree.
ISerializer* createSerializer(ISerializer::Format format, ISerializer::Usage usage);
void destroySerializer(ISerializer* serializer);

// Parse-error callback of the serializer's trees and values.
void _on_parse_error(dt_enum_compatible_t code, const char* message, const char* text, size_t row, size_t col);

// Owning handle of one free-standing data-tree value; a copy moves it.
class DTValue {
public:
    DTValue() = default;
    explicit DTValue(dt_value_d* value) : mValue(value) {}
    DTValue(const DTValue& other) : mValue(other.release()) {}
    DTValue& operator=(const DTValue& other);
    ~DTValue();

    dt_value_d* get() const { return mValue; }
    dt_value_d* release() const;

private:
    mutable dt_value_d* mValue = nullptr;
};

// The containers under construction while writing, bottom first; the top is
// the one being filled.
class DTWriteStack {
public:
    explicit DTWriteStack(dt_datatree_d* context) : mContext(context) {}

    void setContext(dt_datatree_d* context) { mContext = context; }
    void clear() { mValues.clear(); }
    bool empty() const { return mValues.empty(); }
    size_t size() const { return mValues.size(); }

    void pushObject();
    void pushArray();
    // A created value; false when it could not be created.
    bool pushValue(const char* text, dt_type_t type);
    // Adds text under key to the top container (the key is unused in an array).
    bool append(const char* key, const char* text, dt_type_t type);
    // Moves the top into the container below it (or the root) under key; with
    // a null or empty key into the array below.
    bool pop(const char* key, dt_type_t type);
    // Drops the top without adding it anywhere.
    void discard();
    // Takes the top two (key, then value above it) into the object below.
    bool popMember();

private:
    dt_value_d* create(const char* text, dt_type_t type);

    dt_datatree_d* mContext;
    std::vector<DTValue> mValues;
};

// The reading category of a property definition.
enum PropSerKind {
    psk_none = 0,
    psk_base_type = 1,
    psk_custom = 2,
    psk_pointer = 3,
    psk_object = 4,
    psk_sequence = 5,
    psk_map = 6,
};

PropSerKind _classifyProperty(const rflx::PropDef* def);

// The type and handler of a container's keys or elements.
struct _PropDef {
    rflx::ValueDataType type;
    const rflx::CustomDataHandler* handler;
};

enum _ContainerValueUsage { cvu_key = 0, cvu_value = 1 };

// A data-tree scalar as a value; false for null, objects and arrays.
bool _dtTypeConv(rflx::ValueData& out, const void* payload, dt_type_t type);
std::string _getClassName(rflx::_Class* klass);
// The registered class a handler names, or null.
rflx::_Class* _classOfHandler(const rflx::CustomDataHandler* handler);

// The nodes being read, bottom first; the top value is the current node.
class DTReadStack {
public:
    explicit DTReadStack(dt_datatree_d* context) : mContext(context) {}

    void setContext(dt_datatree_d* context) { mContext = context; }
    void clear() { mNodes.clear(); }
    bool empty() const { return mNodes.empty(); }

    void push(dt_value_d* key, dt_value_d* value) { mNodes.emplace_back(key, value); }
    void pop() { mNodes.pop_back(); }
    dt_value_d* current() const { return mNodes.empty() ? nullptr : mNodes.back().second; }

    // Enters a member of the current node: by name in an object, by index in
    // an array; true without entering for any other node.
    bool pushObject(const char* name, unsigned int index);
    static void readFunc(const rflx::PropDef* def, void* part, void* stack);
    PropSerKind readObject(const rflx::PropDef* def, unsigned int index, void* part);
    bool readCustom(const rflx::PropDef* def, size_t index, void* part);
    bool readRflxObject(const rflx::PropDef* def, size_t index, void* part);
    bool parseContainerDTValue(dt_value_d* node, const _PropDef& def, rflx::ValueData& out,
                               _ContainerValueUsage usage);

private:
    // Reads the properties of klass and its bases into the part.
    bool readProperties(rflx::_Class* klass, void* part);

    dt_datatree_d* mContext;
    std::vector<std::pair<dt_value_d*, dt_value_d*>> mNodes;
};

// A class and the address of an object's part of that class.
struct KlassInst {
    rflx::_Class* klass;
    void* part;
};

class DTreeSerializer : public ISerializer {
public:
    explicit DTreeSerializer(Usage usage);
    ~DTreeSerializer() override;
    DTreeSerializer(const DTreeSerializer&) = delete;
    DTreeSerializer& operator=(const DTreeSerializer&) = delete;

    Format format() const override { return mFormat; }
    Usage usage() const override { return mUsage; }
    ISerializer& operator<<(const rflx::RflxObject& object) override;
    ISerializer& operator>>(rflx::RflxObject*& object) override;
    rflx::ErrorCode getLastError() const override { return mLastError; }
    bool setUsage(Usage usage) override;
    bool setCursor(unsigned int cursor) override;
    unsigned int getCursor() const override { return mCursor; }
    bool toString(std::string& out) override;
    bool toFile(const std::string& path, bool binary) override;
    bool fromString(const std::string& text) override;
    bool fromFile(const std::string& path) override;

    // The path a save goes to: the extension of the last path component
    // replaced by "jebin" or "jexon"; binary becomes true for a ".jebin" path.
    static std::string savePath(const std::string& path, bool* binary);
    static std::string getClassName(rflx::_Class* klass);
    // The data-tree type of a container element of that value type.
    static dt_type_t convType(rflx::ValueDataType type);

private:
    // Writes the part's properties and its bases' as the member "@Class" of
    // the object on top of the write stack.
    bool serializeTo(const KlassInst& inst);
    // The same into a new object pushed on the write stack, left on top for
    // the caller to place; false, with that object dropped, when it fails.
    bool pushWrapped(const KlassInst& inst);
    static void serializeTo(const rflx::PropDef* def, void* part, void* serializer);
    void serializeTo_Scalar(const rflx::PropDef* def, void* part);
    void serializeTo_BaseType(const rflx::PropDef* def, void* part);
    void serializeTo_CustomData(const rflx::PropDef* def, void* part);
    void serializeTo_Pointer(const rflx::PropDef* def, void* part);
    void serializeTo_Container_Array(const rflx::PropDef* def, void* part);
    void serializeTo_Container_Map(const rflx::PropDef* def, void* part);
    int pushDTValue(rflx::ValueDataType type, const rflx::CustomDataHandler* handler, const rflx::ValueData& value,
                    unsigned short traits);
    // The class and start of the object a pointer names (its own class for a
    // reflected object), or false for a null pointer or no declared class.
    static bool pointee(rflx::_Class* declared, const void* pointer, unsigned short traits, KlassInst* out);
    // False (traced) for an object already being written further up, or too deep.
    bool enterPointee(const KlassInst& inst);
    void resetTree();

    rflx::ErrorCode mLastError = rflx::ec_ok;
    DTWriteStack mWriteStack;
    DTReadStack mReadStack;
    unsigned mCursor = 0;
    Usage mUsage;
    Format mFormat = fmt_datatree;
    dt_datatree_d* mContext = nullptr;
    std::vector<const void*> mWriting;   // objects being written, outermost first
};

} // namespace rflext

#include "xui/Core/XuiObjectDataBinary.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <set>
#include <sys/stat.h>
#include <vector>

#include "GEBase/File.h"
#include "GEBase/XmlFile.h"
#include "GEBase/trace.h"
#include "xui/Core/XuiAlloc.h"
#include "xui/Core/XuiObject.h"
#include "xui/Core/XuiParser.h"
#include "xui/Core/XuiProperty.h"
#include "xui/Core/XuiTimeline.h"
#include "xui/Utils/XUIAllocatedArray.h"
#include "xui/Utils/XUIPropertyData.h"

namespace {

// Short names and texts are searched for their NUL a word at a time, which
// takes a little-endian byte order.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define SB_XUB_WORD_SEARCH 1
#else
#define SB_XUB_WORD_SEARCH 0
#endif

// Header: its size, then magic "0BUX", version, path field size, source
// time and the source path.
constexpr uint32_t kXubHeaderSize = 272;
constexpr uint32_t kXubMagic = 0x58554230;
constexpr uint32_t kXubVersion = 0x0001000E;
constexpr uint32_t kXubPathSize = 256;
// A node record's head: class name, then seven counts and sizes.
constexpr size_t kClassNameSize = 64;
static_assert(kClassNameSize % 8 == 0, "the class name field is read in words");
constexpr size_t kHeadSize = 92;
// The record sizes the head names are those of the original 32-bit records:
// format constants, not the sizes of the records in memory.
constexpr uint32_t kXubPropertyRecordSize = 16;
constexpr uint32_t kXubNodeRecordSize = 60;

// Smallest encodings, used to bound counts by the bytes left.
constexpr uint64_t kMinValueBytes = 4;
constexpr uint64_t kMinPropertyBytes = 2 + 2 + 4 + kMinValueBytes;
constexpr uint64_t kMinNodeBytes = kHeadSize + 4;
constexpr uint64_t kMinNamedFrameBytes = 4 + 4 + 4 + 4;
constexpr uint64_t kMinSubtimelineBytes = 4 + 4 + 4 + 4 + 4;
constexpr uint64_t kMinTrackBytes = 4 + 4 + 4;
constexpr uint64_t kKeyFrameHeadBytes = 4 + 4 + 16;

struct XubHeader {
    uint32_t magic;
    uint32_t version;
    uint32_t pathSize;
    uint32_t time;
    char path[kXubPathSize];
};
static_assert(sizeof(XubHeader) == kXubHeaderSize, "the cache header is 272 bytes");

// The largest read buffer kept between loads; a larger cache's goes after it.
constexpr size_t kKeptReadBuffer = 64 * 1024;

// The bytes that end a class name in its field: NUL and the blanks.
constexpr std::array<bool, 256> ClassNameEnds()
{
    std::array<bool, 256> ends = {};
    for (unsigned char c : {'\0', ' ', '\t', '\n', '\v', '\f', '\r'})
        ends[c] = true;
    return ends;
}
constexpr std::array<bool, 256> kEndsClassName = ClassNameEnds();

const char* const kBadFormat = "XuiLoadObjectDataFromBinary failed! error binary format!";

uint32_t HeadWord(const unsigned char* head, size_t offset)
{
    uint32_t word;
    memcpy(&word, head + offset, sizeof(word));
    return word;
}

void PutHeadWord(unsigned char* head, size_t offset, uint32_t word)
{
    memcpy(head + offset, &word, sizeof(word));
}

// The size of a payload stored as its bytes at the start of the value's union;
// 0 for the types stored another way. Reading and writing share it.
size_t PlainPayloadBytes(uint32_t type)
{
    switch (type) {
    case XUI_EPT_BOOL:
    case XUI_EPT_INTEGER:
    case XUI_EPT_UNSIGNED:
    case XUI_EPT_FLOAT:
        return 4;
    case XUI_EPT_COLOR:
        return sizeof(XUIColor);
    case XUI_EPT_VECTOR:
        return sizeof(XUIVector);
    case XUI_EPT_QUATERNION:
        return sizeof(XUIQuaternion);
    default:
        return 0;
    }
}

// Sequential reads from the cache file's bytes in memory that never go past
// their end: every length and count is checked against the bytes left before
// anything is allocated.
class XubReader {
public:
    XubReader(const unsigned char* data, uint64_t size) : mCursor(data), mLeft(size) {}

    bool Bytes(void* out, uint64_t size)
    {
        if (size > mLeft)
            return false;
        if (size)
            memcpy(out, mCursor, static_cast<size_t>(size));
        mCursor += size;
        mLeft -= size;
        return true;
    }
    // The next size bytes in place, or null when fewer are left.
    const unsigned char* Take(uint64_t size)
    {
        if (size > mLeft)
            return nullptr;
        const unsigned char* at = mCursor;
        mCursor += size;
        mLeft -= size;
        return at;
    }
    // A plain payload: each of its few sizes copied as a constant, which
    // the compiler does inline where a library call for a variable size
    // would cost more than the copy.
    bool Payload(void* out, size_t size)
    {
        if (size > mLeft)
            return false;
        switch (size) {
        case 4:
            memcpy(out, mCursor, 4);
            break;
        case 12:
            memcpy(out, mCursor, 12);
            break;
        case 16:
            memcpy(out, mCursor, 16);
            break;
        default:
            memcpy(out, mCursor, size);
            break;
        }
        mCursor += size;
        mLeft -= size;
        return true;
    }
    bool U32(uint32_t* out) { return Bytes(out, sizeof(*out)); }
    bool U16(uint16_t* out) { return Bytes(out, sizeof(*out)); }
    bool F32(float* out) { return Bytes(out, sizeof(*out)); }
    // count items of at least perItem bytes fit in what is left.
    bool Fits(uint64_t count, uint64_t perItem) const { return count <= mLeft / (perItem ? perItem : 1); }

    bool String(std::string* text)
    {
        uint32_t length;
        if (!U32(&length) || length > mLeft)
            return false;
        text->assign(length, '\0');
        return Bytes(length ? &(*text)[0] : nullptr, length);
    }

    // A string cut at its first NUL, as the texts written were.
    bool Text(std::string* text)
    {
        if (!String(text))
            return false;
        text->resize(strlen(text->c_str()));
        return true;
    }

    // A text left in the file's bytes: where it starts and its length up to
    // its first NUL.
    struct TextView {
        const char* text;
        size_t length;
    };

    // Into an empty value (a constructed or zeroed one): nothing to release.
    // A string gets a block of its own; with view, it is left in the file's
    // bytes instead (the value a string with a null text until the caller
    // places it).
    bool Value(XUIElementPropVal* value, TextView* view = nullptr)
    {
        uint32_t type;
        if (!U32(&type))
            return false;
        if (size_t bytes = PlainPayloadBytes(type)) {
            value->type = type;
            return Payload(value->words, bytes);
        }
        switch (type) {
        case XUI_EPT_EMPTY:
        case XUI_EPT_OBJECT:
            value->type = type;
            return true;
        case XUI_EPT_STRING: {
            const char* text;
            size_t length;
            if (!View(&text, &length))
                return false;
            if (!view)
                return XUI_SUCCEEDED(XUIElementPropVal_SetStringN(value, text, length));
            value->type = XUI_EPT_STRING;
            *view = {text, length};
            return true;
        }
        case XUI_EPT_CUSTOM: {
            uint32_t n;
            if (!U32(&n) || n > mLeft)
                return false;
            // The block's own first word is its byte count.
            char* block = static_cast<char*>(XUI_ALLOC(static_cast<size_t>(n) + 4));
            if (!block)
                return false;
            memcpy(block, &n, 4);
            if (!Bytes(block + 4, n)) {
                XuiFree(block);
                return false;
            }
            XUIElementPropVal_SetCustom(value, block, nullptr);
            return true;
        }
        default:
            return false;
        }
    }

    // A stored text in place: its bytes up to its first NUL, not terminated.
    bool View(const char** chars, size_t* length)
    {
        uint32_t stored;
        return U32(&stored) && TextOf(stored, chars, length);
    }
    // The same for a text whose stored length was read already.
    bool TextOf(uint32_t stored, const char** chars, size_t* length)
    {
        if (stored > mLeft)
            return false;
        *chars = reinterpret_cast<const char*>(mCursor);
        *length = TextLength(stored);
        mCursor += stored;
        mLeft -= stored;
        return true;
    }

    uint64_t Left() const { return mLeft; }

    // Set where a node lies deeper than a scene may nest; the read fails.
    bool tooDeep = false;

private:
    // The length up to the first NUL of the stored bytes at the cursor (all
    // of them without one). Most names and texts are short: with at least 16
    // bytes left, up to 16 are searched in two words (the lowest byte the
    // zero-byte test marks is the first NUL; marks above it may be false).
    size_t TextLength(uint32_t stored) const
    {
#if SB_XUB_WORD_SEARCH
        if (stored <= 16 && mLeft >= 16) {
            uint64_t low, high;
            LoadShort(&low, &high);
            return ShortLength(low, high, stored);
        }
#endif
        const void* zero = memchr(mCursor, 0, stored);
        return zero ? static_cast<size_t>(static_cast<const unsigned char*>(zero) - mCursor) : stored;
    }

#if SB_XUB_WORD_SEARCH
    // The sixteen bytes at the cursor as two words (at least 16 are left).
    void LoadShort(uint64_t* low, uint64_t* high) const
    {
        memcpy(low, mCursor, 8);
        memcpy(high, mCursor + 8, 8);
    }
    static size_t ShortLength(uint64_t low, uint64_t high, uint32_t stored)
    {
        size_t found = stored;
        if (uint64_t zero = (low - 0x0101010101010101ull) & ~low & 0x8080808080808080ull)
            found = static_cast<size_t>(__builtin_ctzll(zero)) / 8;
        else if ((zero = (high - 0x0101010101010101ull) & ~high & 0x8080808080808080ull))
            found = 8 + static_cast<size_t>(__builtin_ctzll(zero)) / 8;
        return found < stored ? found : stored;
    }
#endif

public:

    // A name as the look-up tables key it: its length and its first and
    // last eight bytes (overlapping or zero-filled for short names), which
    // decide equality for names of up to 16 bytes and serve as the hash.
    struct NameKey {
        const char* text = nullptr;
        size_t length = 0;
        uint64_t first = 0;
        uint64_t last = 0;

        NameKey() = default;

        NameKey(const char* chars, size_t size) : text(chars), length(size)
        {
            // Overlapping loads inside the name, never past its end.
            if (size >= 8) {
                memcpy(&first, chars, 8);
                memcpy(&last, chars + size - 8, 8);
            } else if (size >= 4) {
                uint32_t low, high;
                memcpy(&low, chars, 4);
                memcpy(&high, chars + size - 4, 4);
                first = low | static_cast<uint64_t>(high) << (8 * (size - 4));
            } else if (size > 0) {
                const unsigned char* bytes = reinterpret_cast<const unsigned char*>(chars);
                first = bytes[0] | static_cast<uint64_t>(bytes[size / 2]) << (8 * (size / 2))
                        | static_cast<uint64_t>(bytes[size - 1]) << (8 * (size - 1));
            }
        }
#if SB_XUB_WORD_SEARCH
        // The key the constructor makes for a name of at most 16 bytes, from
        // its first sixteen bytes loaded as two words (those past its length
        // ignored).
        static NameKey FromWords(const char* chars, size_t size, uint64_t low, uint64_t high)
        {
            NameKey key;
            key.text = chars;
            key.length = size;
            if (size >= 8) {
                key.first = low;
                const unsigned __int128 both = low | static_cast<unsigned __int128>(high) << 64;
                key.last = static_cast<uint64_t>(both >> (8 * (size - 8)));
            } else {
                key.first = low & ((uint64_t(1) << (8 * size)) - 1);
            }
            return key;
        }
#endif
        size_t Hash(const void* salt) const
        {
            uint64_t h = first * 0x9E3779B97F4A7C15ull ^ last * 0xC2B2AE3D27D4EB4Full
                         ^ (length + reinterpret_cast<uintptr_t>(salt)) * 0x165667B19E3779F9ull;
            return static_cast<size_t>(h ^ (h >> 29));
        }
    };
    // A name whose stored length was read already, in place and keyed for
    // the look-ups: its bytes up to its first NUL. A short one is measured
    // and keyed from the same two words.
    bool Name(uint32_t stored, NameKey* key)
    {
        if (stored > mLeft)
            return false;
        const char* chars = reinterpret_cast<const char*>(mCursor);
#if SB_XUB_WORD_SEARCH
        if (stored <= 16 && mLeft >= 16) {
            uint64_t low, high;
            LoadShort(&low, &high);
            *key = NameKey::FromWords(chars, ShortLength(low, high, stored), low, high);
        } else
#endif
        {
            *key = NameKey(chars, TextLength(stored));
        }
        mCursor += stored;
        mLeft -= stored;
        return true;
    }

    // A remembered name: its key's words and the name itself.
    struct StoredName {
        size_t length = 0;
        uint64_t first = 0;
        uint64_t last = 0;
        std::string text;

        bool Is(const NameKey& key) const
        {
            return length == key.length && first == key.first && last == key.last
                   && (length <= 16 || memcmp(text.data() + 8, key.text + 8, length - 16) == 0);
        }
        void Set(const NameKey& key)
        {
            length = key.length;
            first = key.first;
            last = key.last;
            text.assign(key.text, key.length);
        }
    };

    // A class and its interned name by the class name, and a property
    // definition by class and name: the look-ups a load repeats for every
    // node and property, remembered across loads (scenes name the same
    // classes and properties again and again) until the classes change.
    // The order of a record by its definition's name, as the property
    // arrays sort them (strcmp of the name, "" without a definition): its
    // first eight bytes as one big-endian number, the rest compared only
    // where those are equal.
    struct PropertyOrder {
        uint64_t head = 0;
        const char* rest = nullptr;  // past the first eight bytes; null for shorter names

        PropertyOrder() = default;
        explicit PropertyOrder(const XUIElementPropDef* def)
        {
            const char* name = def && def->szPropName ? def->szPropName : "";
            size_t k = 0;
            for (; k < 8 && name[k]; ++k)
                head |= static_cast<uint64_t>(static_cast<unsigned char>(name[k])) << (56 - 8 * k);
            if (k == 8)
                rest = name + 8;
        }
        bool Before(const PropertyOrder& other) const
        {
            if (head != other.head)
                return head < other.head;
            // Equal heads: both names end in them, or both go on.
            return rest && other.rest && strcmp(rest, other.rest) < 0;
        }
    };

    struct DefLookup {
        bool used = false;
        _XUICLASS* hClass = nullptr;
        StoredName name;
        const XUIElementPropDef* def = nullptr;
        PropertyOrder order;
    };
    struct RecordHint {
        size_t length = 0;  // 0 for none
        uint64_t first = 0;
        uint64_t last = 0;
        const XUIElementPropDef* def = nullptr;
        PropertyOrder order;
    };

    static constexpr size_t kHintedRecords = 8;
    struct ClassLookup {
        bool used = false;
        StoredName name;
        const char* interned = nullptr;
        _XUICLASS* hClass = nullptr;
        // The first records of the class's last node, in file order.
        std::array<RecordHint, kHintedRecords> hints;
        // That node's record count when it had at most kHintedRecords (else
        // 0), and its records' index order.
        size_t hintedCount = 0;
        std::array<int32_t, kHintedRecords> hintedIndex;
    };
    struct Lookups;
    static ClassLookup& FindClass(Lookups& tables, const NameKey& name)
    {
        ClassLookup& entry = Slot(tables.classes, tables.classesUsed, name.Hash(nullptr),
                                  [&name](const ClassLookup& e) { return e.name.Is(name); });
        if (!entry.used) {
            entry.used = true;
            entry.name.Set(name);
            entry.interned = XuiInternDataString(entry.name.text.c_str());
            entry.hClass = XuiFindClass(entry.name.text.c_str());
        }
        return entry;
    }
    static DefLookup& FindPropDef(Lookups& tables, _XUICLASS* hClass, const NameKey& name)
    {
        DefLookup& entry = Slot(tables.defs, tables.defsUsed, name.Hash(hClass), [&name, hClass](const DefLookup& e) {
            return e.hClass == hClass && e.name.Is(name);
        });
        if (!entry.used) {
            entry.used = true;
            entry.hClass = hClass;
            entry.name.Set(name);
            entry.def = XuiFindClassPropDef(hClass, entry.name.text.c_str());
            entry.order = PropertyOrder(entry.def);
        }
        return entry;
    }
    // The definition and order of a node's record at place `at`. Nodes of a
    // class mostly name the same properties in the same order, so the record
    // at the same place in the class's last node is tried first: a short
    // name (at most 16 bytes) is decided by its key's words alone. Otherwise
    // the table is searched and the record remembered for the next node. The
    // hints live in the class's own entry, which goes with the class table.
    // True when the hint decided it.
    static bool RecordDef(Lookups& tables, ClassLookup& owner, size_t at, const NameKey& name,
                          const XUIElementPropDef** def, PropertyOrder* order)
    {
        RecordHint* hint = at < kHintedRecords ? &owner.hints[at] : nullptr;
        if (hint && hint->length && hint->length == name.length && hint->first == name.first
            && hint->last == name.last) {
            *def = hint->def;
            *order = hint->order;
            return true;
        }
        const DefLookup& entry = FindPropDef(tables, owner.hClass, name);
        *def = entry.def;
        *order = entry.order;
        if (hint)
            *hint = name.length <= 16 ? RecordHint{name.length, name.first, name.last, entry.def, entry.order}
                                      : RecordHint();
        return false;
    }

private:
    static constexpr size_t kClassSlots = 128;
    static constexpr size_t kDefSlots = 512;
    // A key's entry in a table that only fills (open addressing, probing
    // on from the key's slot): the used one it matches, else the first free
    // one, which the caller fills. A table three-quarters full is emptied
    // first: its entries are only remembered look-ups, so a scene's names
    // never push each other out from one load to the next.
    template <typename Entry, size_t N, typename Matches>
    static Entry& Slot(std::array<Entry, N>& table, size_t& used, size_t hash, const Matches& matches)
    {
        static_assert((N & (N - 1)) == 0, "the slot count is a power of two");
        for (size_t slot = hash & (N - 1);; slot = (slot + 1) & (N - 1)) {
            if (table[slot].used) {
                if (matches(table[slot]))
                    return table[slot];
                continue;
            }
            if (used >= N / 4 * 3) {
                table.fill(Entry());
                used = 0;
                slot = hash & (N - 1);
            }
            ++used;
            return table[slot];
        }
    }

public:
    struct Lookups {
        uint32_t generation = 0;
        size_t classesUsed = 0;
        size_t defsUsed = 0;
        std::array<ClassLookup, kClassSlots> classes;
        std::array<DefLookup, kDefSlots> defs;
    };
    // The tables, emptied when a class came or went since they were filled:
    // they hold class records and the definitions inside them. A load asks
    // for them once (loading registers no class).
    static Lookups& Tables()
    {
        static Lookups tables;
        const uint32_t generation = XuiClassesGeneration();
        if (tables.generation != generation) {
            // Emptied in place: a whole fresh set would be a temporary of
            // about 100 KB on the stack.
            tables.classes.fill(ClassLookup());
            tables.defs.fill(DefLookup());
            tables.classesUsed = 0;
            tables.defsUsed = 0;
            tables.generation = generation;
        }
        return tables;
    }
    Lookups& LoadTables() { return mTables; }

private:
    const unsigned char* mCursor;
    uint64_t mLeft;
    Lookups& mTables = Tables();
};

// The bytes of an open file from its position to its end, read until the
// end shows (no seeks to learn the size).
bool ReadRest(File* file, std::vector<unsigned char>* bytes)
{
    size_t n = 0;
    bytes->resize(4096);
    for (;;) {
        n += file->read(bytes->data() + n, 1, static_cast<unsigned>(bytes->size() - n));
        if (n < bytes->size())
            break;
        bytes->resize(bytes->size() * 2);
    }
    bytes->resize(n);
    return !file->error();
}

class XubWriter {
public:
    explicit XubWriter(File* file) : mFile(file) {}

    void Bytes(const void* data, size_t size)
    {
        if (mOk && size && mFile->write(data, 1, static_cast<unsigned>(size)) != size)
            mOk = false;
    }
    void U32(uint32_t word) { Bytes(&word, sizeof(word)); }
    void U16(uint16_t word) { Bytes(&word, sizeof(word)); }
    void F32(float number) { Bytes(&number, sizeof(number)); }
    void String(const char* text)
    {
        uint32_t length = text ? static_cast<uint32_t>(strlen(text)) : 0;
        U32(length);
        Bytes(text, length);
    }

    void Value(const XUIElementPropVal* value)
    {
        if (!value) {
            U32(XUI_EPT_EMPTY);
            return;
        }
        U32(value->type);
        if (size_t bytes = PlainPayloadBytes(value->type)) {
            Bytes(value->words, bytes);
            return;
        }
        switch (value->type) {
        case XUI_EPT_STRING:
            String(value->strVal);
            break;
        case XUI_EPT_CUSTOM: {
            uint32_t n = 0;
            if (value->customVal.data)
                memcpy(&n, value->customVal.data, 4);
            U32(n);
            if (n)
                Bytes(static_cast<const char*>(value->customVal.data) + 4, n);
            break;
        }
        default:
            break;
        }
    }

    bool Ok() const { return mOk; }

private:
    File* mFile;
    bool mOk = true;
};

bool ReadSubtimeline(XubReader& in, XUIObjectData* node, XUIObjectData* root, XUISubtimelineData* sub)
{
    std::string id;
    uint32_t tracks, keys;
    if (!in.U32(&sub->reserved) || !in.Text(&id) || !in.U32(&tracks) || !in.U32(&keys))
        return false;
    sub->szTargetId = XuiInternDataString(id.c_str());
    if (!in.Fits(tracks, kMinTrackBytes))
        return false;
    sub->pTracks = static_cast<XUITimelinePropPath*>(XuiDataArray_Alloc(sizeof(XUITimelinePropPath), tracks));
    if (!sub->pTracks)
        return false;
    sub->nTracks = tracks;
    XUIObjectData* target = XUIObjectData_FindChildById(node, sub->szTargetId);
    _XUICLASS* targetClass = target ? XuiFindClass(target->szClassName) : nullptr;
    for (uint32_t t = 0; t < tracks; ++t) {
        XUITimelinePropPath& path = sub->pTracks[t];
        std::string name;
        if (!in.U32(&path.reserved) || !in.U32(&path.nDepth) || path.nDepth != 1 || !in.Text(&name))
            return false;
        XuiTrackDefSource source;
        const XUIElementPropDef* def = XuiFindTrackPropDef(targetClass, name.c_str(), &source);
        if (source != XUI_TRACKDEF_CLASS)
            TRACE_ALWAYS("XuiClassGetPropertyDef failed!");
        path.pDefs = static_cast<XUIElementPropDef*>(XuiDataArray_Alloc(sizeof(XUIElementPropDef), 1));
        if (!path.pDefs)
            return false;
        path.pDefs[0] = *def;
    }
    uint32_t present;
    if (!in.U32(&present) || present > 1)
        return false;
    if (present) {
        sub->pTrackWords = static_cast<uint32_t*>(XuiDataArray_Alloc(sizeof(uint32_t), 1));
        if (!sub->pTrackWords || !in.U32(&sub->pTrackWords[0]))
            return false;
    }

    bool pooled = root->nPoolValues >= 1;
    uint64_t perTrack = pooled ? 2 : kMinValueBytes;
    if (!in.Fits(keys, kKeyFrameHeadBytes + perTrack * tracks))
        return false;
    if (!keys)
        return true;
    XUIElementPropVal* values = nullptr;
    sub->pKeyFrames = XUIKeyFrame_AllocArray(keys, tracks, pooled ? nullptr : &values);
    if (!sub->pKeyFrames)
        return false;
    sub->nKeyFrames = keys;
    for (uint32_t k = 0; k < keys; ++k) {
        XUIKeyFrame& key = sub->pKeyFrames[k];
        uint32_t frame;
        if (!in.U32(&frame) || !in.U32(&key.nInterpolation) || !in.F32(&key.fEase1X) || !in.F32(&key.fEase1Y)
            || !in.F32(&key.fEase2X) || !in.F32(&key.fEase2Y))
            return false;
        key.nFrame = static_cast<int32_t>(frame);
        for (uint32_t t = 0; t < tracks; ++t) {
            if (pooled) {
                // An index past the pool would make the timeline read
                // beyond it.
                if (!in.U16(&key.pPoolIndices[t]) || key.pPoolIndices[t] >= static_cast<uint32_t>(root->nPoolValues))
                    return false;
            } else if (!in.Value(&key.pValues[t])) {
                return false;
            }
        }
    }
    return true;
}

// A node's property as read, before the node's block is allocated.
struct PendingProperty {
    uint16_t reserved;
    const XUIElementPropDef* def;
    XubReader::PropertyOrder order;
    XUIElementPropVal value;    // a string's text still null
    XubReader::TextView text;  // a string's text in the file's bytes
};

// The most pending properties kept between loads; a node with more frees
// them after it.
constexpr size_t kKeptPending = 256;

// A node's property records. They are read first, then placed in one block:
// the records, their values, and the values' texts after them, each text in
// the room its read length says (one allocation a node, not one a text).
bool ReadProperties(XubReader& in, XUIObjectData* node, XubReader::ClassLookup& owner, uint32_t count)
{
    if (!in.Fits(count, kMinPropertyBytes))
        return false;
    // Kept from load to load, as the read buffer is; a node's properties are
    // placed before its children are read.
    static std::vector<PendingProperty> pending;
    struct KeepSmall {
        ~KeepSmall()
        {
            if (pending.capacity() > kKeptPending)
                std::vector<PendingProperty>().swap(pending);
        }
    } keepSmall;
    pending.clear();
    pending.resize(count);
    // Custom values own their blocks from the read on; texts own nothing yet.
    struct ReleaseOnFailure {
        bool placed = false;
        ~ReleaseOnFailure()
        {
            if (!placed) {
                for (PendingProperty& property : pending)
                    XUIElementPropVal_Destruct(&property.value);
            }
        }
    } release;
    XubReader::Lookups& tables = in.LoadTables();
    // Every record the same as at its place in the class's last node, which
    // had as many: the index order is that node's too.
    bool hinted = count == owner.hintedCount;
    // Until this node's order is known: its records replace the hints.
    owner.hintedCount = 0;
    size_t textBytes = 0;
    for (PendingProperty& property : pending) {
        // A record's fixed part: flags (rebuilt below), second word and
        // the name's stored length.
        const unsigned char* fixed = in.Take(8);
        XubReader::NameKey name;
        if (!fixed || !in.Name(HeadWord(fixed, 4), &name))
            return false;
        memcpy(&property.reserved, fixed + 2, 2);
        hinted &= XubReader::RecordDef(tables, owner, static_cast<size_t>(&property - pending.data()), name,
                                       &property.def, &property.order);
        if (!property.def)
            TRACE_ALWAYS("XuiClassGetPropertyDef failed!");
        if (!in.Value(&property.value, &property.text))
            return false;
        if (property.value.type == XUI_EPT_STRING)
            textBytes += property.text.length + 1;
    }

    node->pProperties = XUIAllocatedArray_Allocate(static_cast<int32_t>(count), sizeof(XUIPropertyData), nullptr,
                                                   sizeof(XUIElementPropVal) * count + textBytes);
    if (!node->pProperties)
        return false;
    release.placed = true;
    node->dwFlags |= XUI_OBJDATA_OWNS_PROPERTIES;
    XUIPropertyData* records = static_cast<XUIPropertyData*>(node->pProperties->Data());
    XUIElementPropVal* values = static_cast<XUIElementPropVal*>(node->pProperties->Room());
    char* texts = reinterpret_cast<char*>(values + count);
    // Records start zeroed, as their constructor leaves them.
    memset(static_cast<void*>(records), 0, sizeof(XUIPropertyData) * count);
    for (uint32_t i = 0; i < count; ++i) {
        const PendingProperty& property = pending[i];
        XUIPropertyData* record = &records[i];
        record->wFlags = XUI_PROPDATA_OWNS_VALUE | XUI_PROPDATA_VALUE_IN_ARRAY;
        record->wReserved = property.reserved;
        record->pDef = property.def;
        record->pValue = &values[i];
        values[i] = property.value;
        if (property.value.type == XUI_EPT_STRING) {
            const size_t length = property.text.length;
            memcpy(texts, property.text.text, length);
            texts[length] = '\0';
            values[i].strVal = texts;
            texts += length + 1;
            record->wFlags |= XUI_PROPDATA_TEXT_IN_ARRAY;
        }
    }
    if (count > static_cast<uint32_t>(XUIAllocatedArray::kInsertionRange)) {
        XUIAllocatedArray::Sort(node->pProperties, &XUIAllocatedArray_SortByPropName);
        return true;
    }
    // The same order the array's sort gives a short array (straight
    // insertion, equal names in file order), by the orders the look-ups keep.
    int32_t* index = XUIAllocatedArray::Index(node->pProperties);
    if (hinted) {
        memcpy(index, owner.hintedIndex.data(), sizeof(int32_t) * count);
        owner.hintedCount = count;
        return true;
    }
    for (uint32_t i = 1; i < count; ++i) {
        const int32_t entry = index[i];
        uint32_t j = i;
        for (; j > 0 && pending[entry].order.Before(pending[index[j - 1]].order); --j)
            index[j] = index[j - 1];
        index[j] = entry;
    }
    if (count <= XubReader::kHintedRecords) {
        memcpy(owner.hintedIndex.data(), index, sizeof(int32_t) * count);
        owner.hintedCount = count;
    }
    return true;
}

// depth: the node's level in its tree, the root's 1. A cache stands for its
// .xui, so its nodes nest no deeper than the XML reader takes elements: a
// deeper one is refused before the reading recurses further (and before the
// objects made from the data would).
bool ReadNode(XubReader& in, XUIObjectData* node, XUIObjectData* root, int depth)
{
    if (depth > kMaxXmlDepth) {
        in.tooDeep = true;
        return false;
    }
    const unsigned char* head = in.Take(kHeadSize);
    uint32_t flags;
    if (!head || !in.U32(&flags))
        return false;
    if (!root) {
        root = node;
        uint32_t count;
        if (!in.U32(&count) || !in.Fits(count, kMinValueBytes))
            return false;
        if (count) {
            node->pPool = static_cast<XUIElementPropVal*>(XuiDataArray_Alloc(sizeof(XUIElementPropVal), count));
            if (!node->pPool)
                return false;
            node->nPoolValues = static_cast<int32_t>(count);
            for (uint32_t i = 0; i < count; ++i) {
                if (!in.Value(&node->pPool[i]))
                    return false;
            }
        }
    }

    // The node owns exactly what is read into it, whatever the stored flags say.
    node->dwFlags = flags & ~(XUI_OBJDATA_NOT_OWNED | XUI_OBJDATA_OWNS_CHILDREN | XUI_OBJDATA_OWNS_PROPERTIES);
    node->nRef = 0;
    // The class name ends at its field's first NUL or blank (as the C
    // locale's isspace tells them). Every end is a byte below 0x21: whole
    // words without one are passed over, the table decides from the first
    // word with one.
    size_t classLength = 0;
    for (; classLength < kClassNameSize; classLength += 8) {
        uint64_t word;
        memcpy(&word, head + classLength, sizeof(word));
        if ((word - 0x2121212121212121ull) & ~word & 0x8080808080808080ull)
            break;
    }
    while (classLength < kClassNameSize && !kEndsClassName[head[classLength]])
        ++classLength;
    XubReader::Lookups& tables = in.LoadTables();
    XubReader::ClassLookup& found =
        XubReader::FindClass(tables, XubReader::NameKey(reinterpret_cast<const char*>(head), classLength));
    node->szClassName = found.interned;

    uint32_t propSize = HeadWord(head, 64), propCount = HeadWord(head, 68);
    uint32_t childSize = HeadWord(head, 72), childCount = HeadWord(head, 76);
    uint32_t frameCount = HeadWord(head, 80), frameArray = HeadWord(head, 84);
    uint32_t subCount = HeadWord(head, 88);
    if ((propCount && propSize != kXubPropertyRecordSize) || (childCount && childSize != kXubNodeRecordSize)
        || (frameArray && frameArray != frameCount))
        return false;

    if (propCount && !ReadProperties(in, node, found, propCount))
        return false;

    if (childCount) {
        if (!in.Fits(childCount, kMinNodeBytes))
            return false;
        node->pChildren =
            XUIAllocatedArray_Allocate(static_cast<int32_t>(childCount), sizeof(XUIObjectData), &XUIObjectData_ConstructElement);
        if (!node->pChildren)
            return false;
        node->dwFlags |= XUI_OBJDATA_OWNS_CHILDREN;
        for (uint32_t i = 0; i < childCount; ++i) {
            XUIObjectData* child = static_cast<XUIObjectData*>(node->pChildren->At(static_cast<int32_t>(i)));
            child->pParent = node;
            // A damaged child leaves the rest of the file out of step, so it
            // fails the whole read and the cache is rebuilt.
            if (!ReadNode(in, child, root, depth + 1))
                return false;
        }
        XUIAllocatedArray::Sort(node->pChildren, &XUIAllocatedArray_SortByObjDataId);
    }

    if (frameArray) {
        if (!in.Fits(frameArray, kMinNamedFrameBytes))
            return false;
        node->pNamedFrames = static_cast<XUINamedFrame*>(XuiDataArray_Alloc(sizeof(XUINamedFrame), frameArray));
        if (!node->pNamedFrames)
            return false;
        node->nNamedFrames = static_cast<int32_t>(frameArray);
        for (uint32_t i = 0; i < frameArray; ++i) {
            XUINamedFrame& frame = node->pNamedFrames[i];
            std::string name;
            uint32_t time, target;
            if (!in.Text(&name) || !in.U32(&time) || !in.U32(&frame.nCommand) || !in.U32(&target))
                return false;
            frame.szName = XuiInternDataString(name.c_str());
            frame.nFrame = static_cast<int32_t>(time);
            frame.nTargetFrame = static_cast<int32_t>(target);
        }
    }

    if (subCount) {
        if (!in.Fits(subCount, kMinSubtimelineBytes))
            return false;
        node->pSubtimelines =
            static_cast<XUISubtimelineData*>(XuiDataArray_Alloc(sizeof(XUISubtimelineData), subCount));
        if (!node->pSubtimelines)
            return false;
        for (uint32_t i = 0; i < subCount; ++i)
            XUISubtimelineData_Construct(&node->pSubtimelines[i]);
        node->nSubtimelines = static_cast<int32_t>(subCount);
        for (uint32_t i = 0; i < subCount; ++i) {
            if (!ReadSubtimeline(in, node, root, &node->pSubtimelines[i]))
                return false;
        }
    }
    return true;
}

bool WriteNode(XubWriter& out, XUIObjectData* node, XUIObjectData* root)
{
    unsigned char head[kHeadSize] = {};
    strncpy(reinterpret_cast<char*>(head), node->szClassName ? node->szClassName : "", kClassNameSize - 1);
    int32_t propCount = node->pProperties ? node->pProperties->nCount : 0;
    int32_t childCount = node->pChildren ? node->pChildren->nCount : 0;
    PutHeadWord(head, 64, propCount ? kXubPropertyRecordSize : 0);
    PutHeadWord(head, 68, static_cast<uint32_t>(propCount));
    PutHeadWord(head, 72, childCount ? kXubNodeRecordSize : 0);
    PutHeadWord(head, 76, static_cast<uint32_t>(childCount));
    PutHeadWord(head, 80, static_cast<uint32_t>(node->nNamedFrames));
    PutHeadWord(head, 84, node->pNamedFrames ? static_cast<uint32_t>(node->nNamedFrames) : 0);
    PutHeadWord(head, 88, static_cast<uint32_t>(node->nSubtimelines));
    out.Bytes(head, kHeadSize);
    out.U32(node->dwFlags);
    if (node == root) {
        out.U32(static_cast<uint32_t>(node->nPoolValues));
        for (int32_t i = 0; i < node->nPoolValues; ++i)
            out.Value(&node->pPool[i]);
    }
    for (int32_t i = 0; i < propCount; ++i) {
        const XUIPropertyData* record = static_cast<const XUIPropertyData*>(node->pProperties->At(i));
        out.U16(static_cast<uint16_t>(record->wFlags & ~(XUI_PROPDATA_VALUE_IN_ARRAY | XUI_PROPDATA_TEXT_IN_ARRAY)));
        out.U16(record->wReserved);
        out.String(record->pDef ? record->pDef->szPropName : "");
        out.Value((record->wFlags & XUI_PROPDATA_OWNS_VALUE) ? static_cast<const XUIElementPropVal*>(record->pValue)
                                                              : nullptr);
    }
    for (int32_t i = 0; i < childCount; ++i)
        WriteNode(out, static_cast<XUIObjectData*>(node->pChildren->At(i)), root);
    if (node->pNamedFrames) {
        for (int32_t i = 0; i < node->nNamedFrames; ++i) {
            const XUINamedFrame& frame = node->pNamedFrames[i];
            out.String(frame.szName);
            out.U32(static_cast<uint32_t>(frame.nFrame));
            out.U32(frame.nCommand);
            out.U32(static_cast<uint32_t>(frame.nTargetFrame));
        }
    }
    bool pooled = root->nPoolValues >= 1;
    for (int32_t i = 0; i < node->nSubtimelines; ++i) {
        const XUISubtimelineData& sub = node->pSubtimelines[i];
        out.U32(sub.reserved);
        out.String(sub.szTargetId);
        out.U32(sub.nTracks);
        out.U32(sub.nKeyFrames);
        for (uint32_t t = 0; t < sub.nTracks; ++t) {
            const XUITimelinePropPath& path = sub.pTracks[t];
            out.U32(path.reserved);
            out.U32(1);
            out.String(path.pDefs ? path.pDefs[0].szPropName : "");
        }
        bool present = sub.pTrackWords && XuiDataArray_Count(sub.pTrackWords) >= 1;
        out.U32(present ? 1 : 0);
        if (present)
            out.U32(sub.pTrackWords[0]);
        for (uint32_t k = 0; k < sub.nKeyFrames; ++k) {
            const XUIKeyFrame& key = sub.pKeyFrames[k];
            out.U32(static_cast<uint32_t>(key.nFrame));
            out.U32(key.nInterpolation);
            out.F32(key.fEase1X);
            out.F32(key.fEase1Y);
            out.F32(key.fEase2X);
            out.F32(key.fEase2Y);
            for (uint32_t t = 0; t < sub.nTracks; ++t) {
                if (pooled)
                    out.U16(key.pPoolIndices ? key.pPoolIndices[t] : 0xFFFF);
                else
                    out.Value(key.pValues ? &key.pValues[t] : nullptr);
            }
        }
    }
    return out.Ok();
}

// The size word and the header at the start of a cache's bytes, checked
// where they lie.
constexpr size_t kXubPrefixSize = sizeof(uint32_t) + sizeof(XubHeader);
bool HeaderIsValid(const unsigned char* bytes, size_t size)
{
    constexpr size_t at = sizeof(uint32_t);
    return size >= kXubPrefixSize && HeadWord(bytes, 0) == kXubHeaderSize
           && HeadWord(bytes, at + offsetof(XubHeader, magic)) == kXubMagic
           && HeadWord(bytes, at + offsetof(XubHeader, version)) == kXubVersion
           && HeadWord(bytes, at + offsetof(XubHeader, pathSize)) == kXubPathSize
           && bytes[at + offsetof(XubHeader, path)] != '\0';
}

bool ReadHeader(File* file)
{
    unsigned char bytes[kXubPrefixSize];
    return file->read(bytes, sizeof(bytes), 1) == 1 && HeaderIsValid(bytes, sizeof(bytes));
}

void TraceTooDeep(const char* cachePath)
{
    TRACE_ALWAYS("%s: scene nodes nested deeper than %d; the cache is refused", cachePath ? cachePath : "(cache)",
                 kMaxXmlDepth);
}

// The path cut at its extension's dot (none cut for npos), with the new
// extension.
std::string WithExtension(const std::string& path, size_t dot, const char* extension)
{
    return path.substr(0, dot) + extension;
}

}  // namespace

bool ReadString(File* file, std::string* text)
{
    uint32_t length = 0;
    if (!file || file->read(&length, sizeof(length), 1) != 1)
        return false;
    long position = file->tell();
    long size = file->getFileSize();
    if (position < 0 || size < position || length > static_cast<unsigned long>(size - position))
        return false;
    text->assign(length, '\0');
    return length == 0 || file->read(&(*text)[0], 1, length) == length;
}

char* ReadHeapString(File* file)
{
    std::string text;
    if (!ReadString(file, &text))
        return nullptr;
    char* copy = static_cast<char*>(XUI_ALLOC(text.size() + 1));
    if (copy)
        memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

XUIRESULT Read_XUIObjectData(const char* path, XUIObjectData* node, File* file)
{
    if (!node || !file || !file->isOpened() || file->eof())
        return XUI_E_FAIL;
    XUIObjectData* root = nullptr;
    int depth = 1;
    for (XUIObjectData* up = node->pParent; up; up = up->pParent, ++depth)
        root = up;
    std::vector<unsigned char> bytes;
    long start = file->tell();
    if (!ReadRest(file, &bytes))
        return XUI_E_FAIL;
    XubReader in(bytes.data(), bytes.size());
    bool read = ReadNode(in, node, root, depth);
    if (in.tooDeep)
        TraceTooDeep(path);
    // The file stands right after the record, as if read field by field.
    file->seek(start + static_cast<long>(bytes.size() - in.Left()), SEEK_SET);
    return read ? XUI_S_OK : XUI_E_FAIL;
}

XUIRESULT _XuiLoadObjectDataFromBinary(const char* cachePath, XUIObjectData** out)
{
    if (!out)
        return XUI_E_POINTER;
    *out = nullptr;
    // The file is read whole and decoded from memory, into one buffer kept
    // from load to load: a fresh allocation of a small cache's size makes the
    // allocator tidy its free lists each time, which costs more than the
    // decoding. Loads do not nest (nothing here loads another file).
    static std::string bytes;
    struct KeepSmall {
        ~KeepSmall()
        {
            if (bytes.capacity() > kKeptReadBuffer)
                std::string().swap(bytes);
        }
    } keepSmall;
    if (!cachePath || !File::readWholeFile(cachePath, &bytes))
        return XUI_E_FAIL;
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (!HeaderIsValid(data, bytes.size())) {
        TRACE_ALWAYS("%s", kBadFormat);
        return XUI_E_FAIL;
    }
    XUIObjectData* root = static_cast<XUIObjectData*>(XUI_ALLOC(sizeof(XUIObjectData)));
    if (!root)
        return XUI_E_OUTOFMEMORY;
    XUIObjectData_Construct(root);
    XubReader in(data + kXubPrefixSize, bytes.size() - kXubPrefixSize);
    if (!ReadNode(in, root, nullptr, 1)) {
        if (in.tooDeep)
            TraceTooDeep(cachePath);
        else
            TRACE_ALWAYS("XuiLoadObjectDataFromBinary failed! %s is damaged or truncated", cachePath);
        XUIObjectData_Destruct(root);
        XuiFree(root);
        return XUI_E_FAIL;
    }
    *out = root;
    return XUI_S_OK;
}

XUIRESULT XuiWriteObjectDataToBinary(const char* cachePath, XUIObjectData* root)
{
    if (!cachePath || !root)
        return XUI_E_POINTER;
    File file;
    if (!file.open(cachePath, "wb")) {
        TRACE_ALWAYS("Xui: cannot write %s: %s", cachePath, strerror(errno));
        return XUI_E_FAIL;
    }
    std::string cache(cachePath);
    std::string source = WithExtension(cache, cache.rfind('.'), ".xui");
    unsigned accessTime = 0, modifyTime = 0, changeTime = 0;
    if (!File::getFileStat(source.c_str(), &accessTime, &modifyTime, &changeTime)) {
        TRACE_ALWAYS("Xui: xub source file not found!");
        // An empty cache would pass for a damaged one on every load.
        file.abort();
        return XUI_E_FAIL;
    }
    XubHeader header = {};
    header.magic = kXubMagic;
    header.version = kXubVersion;
    header.pathSize = kXubPathSize;
    header.time = modifyTime;
    strncpy(header.path, source.c_str(), kXubPathSize - 1);
    XubWriter out(&file);
    out.U32(kXubHeaderSize);
    out.Bytes(&header, sizeof(header));
    if (!WriteNode(out, root, root)) {
        TRACE_ALWAYS("Xui: cannot write %s", cachePath);
        file.abort();
        return XUI_E_FAIL;
    }
    if (file.close() == EOF) {
        TRACE_ALWAYS("Xui: cannot commit %s", cachePath);
        return XUI_E_FAIL;
    }
    return XUI_S_OK;
}

bool Write_XUIObjectData(XUIObjectData* node, File* file)
{
    if (!node || !file)
        return false;
    XUIObjectData* root = node;
    while (root->pParent)
        root = root->pParent;
    XubWriter out(file);
    return WriteNode(out, node, root);
}

bool XuiCheckXuiBinaryFileDate(const char* path)
{
    if (!path)
        return false;
    std::string text(path);
    std::string cache = WithExtension(text, text.rfind('.'), ".xub");
    File file;
    if (!file.open(cache.c_str(), "rb"))
        return false;
    return ReadHeader(&file);
}

namespace {

// True when the scene file changed after its cache was written. Without the
// scene file (a title that ships only caches) the cache is never stale.
bool SceneIsNewer(std::string scene, std::string cache)
{
    struct stat sceneInfo, cacheInfo;
    if (!File::checkFilePath(scene, File::kCheckAll) || !File::checkFilePath(cache, File::kCheckAll))
        return false;
    if (stat(scene.c_str(), &sceneInfo) != 0 || stat(cache.c_str(), &cacheInfo) != 0)
        return false;
    if (sceneInfo.st_mtim.tv_sec != cacheInfo.st_mtim.tv_sec)
        return sceneInfo.st_mtim.tv_sec > cacheInfo.st_mtim.tv_sec;
    return sceneInfo.st_mtim.tv_nsec > cacheInfo.st_mtim.tv_nsec;
}

void FreeData(XUIObjectData* data)
{
    XUIObjectData_Destruct(data);
    XuiFree(data);
}

}  // namespace

XUIRESULT XuiLoadObjectDataFromBinary(const char* path, XUIObjectData** out)
{
    if (!out)
        return XUI_E_POINTER;
    *out = nullptr;
    std::string scene(path ? path : "");
    size_t dot = scene.rfind(".xui");
    if (dot == std::string::npos) {
        TRACE_ALWAYS("XuiLoadObjectDataFromBinary: %s is no .xui file", scene.c_str());
        return XUI_E_FAIL;
    }
    std::string cache = WithExtension(scene, dot, ".xub");
    // Caches that could not be written are not tried again, so that their
    // failure is traced once; the scene is used as parsed.
    static std::set<std::string> unwritable;
    const bool writable = !unwritable.count(cache);
    if (SceneIsNewer(scene, cache)) {
        if (writable)
            TRACE_ALWAYS("Xui: %s is newer than its cache; the cache is built again", scene.c_str());
    } else if (XUI_SUCCEEDED(_XuiLoadObjectDataFromBinary(cache.c_str(), out))) {
        return XUI_S_OK;
    }
    XUIObjectData* data = nullptr;
    XUIRESULT hr = XuiLoadObjectDataFromText(scene.c_str(), &data);
    if (XUI_FAILED(hr))
        return hr;
    // The cache only saves the parsing next time: where it cannot be written
    // (a device's content folder is read-only) the scene is used as parsed.
    if (!writable || XUI_FAILED(XuiWriteObjectDataToBinary(cache.c_str(), data))) {
        unwritable.insert(cache);
        *out = data;
        return XUI_S_OK;
    }
    if (XUI_FAILED(_XuiLoadObjectDataFromBinary(cache.c_str(), out))) {
        *out = data;
        return XUI_S_OK;
    }
    FreeData(data);
    return XUI_S_OK;
}

// The data-tree serializer: tree layout, round trips through ".jebin" and
// ".jexon", absent members, nil pointers, cycles, save paths and damaged caches.
#include <gtest/gtest.h>
#include "ScratchDir.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "GEBase/Rflext.h"
#include "RflextTestClasses.h"

namespace rflext_test {
namespace {

using namespace rflx;
using rflext::ISerializer;

// A parsed copy of a serializer's tree, for looking at its layout.
class Tree {
public:
    // Goes through the text form and parses it again, so the copy is independent of the
    // serializer, which may go on writing or be destroyed. A parse failure prints the text.
    explicit Tree(rflext::ISerializer& serializer) {
        std::string text;
        EXPECT_TRUE(serializer.toString(text));
        dt_create_datatree(&mTree, nullptr);
        EXPECT_EQ(0, dt_load_datatree_string(mTree, text.c_str())) << text;
    }
    // The contents are unloaded first, while the tree that holds them still exists.
    ~Tree() {
        dt_unload_datatree(mTree);
        dt_destroy_datatree(mTree);
    }

    dt_value_d* root() { return dt_root_value(mTree); }

    // Returns the keys in stored order, so comparing vectors checks order as well as presence.
    // Null or a value that is no object gives an empty list, which lets a failed lookup end as a
    // mismatch instead of a crash.
    std::vector<std::string> keys(dt_value_d* object) {
        std::vector<std::string> out;
        if (!object || object->type != DT_OBJECT)
            return out;
        size_t count = 0;
        dt_object_member_count(mTree, object->data.obj, &count);
        for (size_t i = 0; i < count; ++i) {
            dt_value_d* key = nullptr;
            dt_value_d* value = nullptr;
            dt_object_member_at(mTree, object->data.obj, i, &key, &value);
            out.push_back(static_cast<const char*>(dt_value_data(key)));
        }
        return out;
    }

    // Null goes in and comes out: a missing member or a parent that is no object gives null, so
    // calls can be nested without a check at each level.
    dt_value_d* member(dt_value_d* object, const char* name) {
        if (!object || object->type != DT_OBJECT)
            return nullptr;
        dt_value_d* key = nullptr;
        // The library searches by a key value, so a temporary string value is made for the lookup.
        // It never becomes part of the tree and must be destroyed here.
        dt_create_value(mTree, &key, nullptr, nullptr, DT_STRING, name);
        dt_value_d* value = nullptr;
        size_t index = 0;
        dt_find_object_member_by_key(mTree, object->data.obj, key, &value, &index);
        dt_destroy_value(DT_NO_TREE, key);
        return value;
    }

    // Like member, answers null for a missing array, so it can stand inside a chain of lookups.
    dt_value_d* element(dt_value_d* array, size_t index) {
        if (!array || array->type != DT_ARRAY)
            return nullptr;
        dt_value_d* value = nullptr;
        dt_array_elem_at(mTree, &array->data.arr, index, &value);
        return value;
    }

    // The marker keeps a missing or differently typed value apart from a real empty string, which
    // some tests expect.
    std::string text(dt_value_d* value) {
        return value && value->type == DT_STRING ? static_cast<const char*>(dt_value_data(value)) : "<not a string>";
    }

private:
    dt_datatree_d* mTree = nullptr;
};

// A serializer made by createSerializer has to be returned through destroySerializer, so the
// default delete of unique_ptr must not be used.
struct SerializerDeleter {
    void operator()(ISerializer* serializer) const { rflext::destroySerializer(serializer); }
};
typedef std::unique_ptr<ISerializer, SerializerDeleter> Serializer;

Serializer makeSerializer(ISerializer::Usage usage) {
    return Serializer(rflext::createSerializer(ISerializer::fmt_datatree, usage));
}

// The new page belongs to whoever stores it; Misc, for example, deletes its pages in its
// destructor.
Page* makePage(const char* text, int number) {
    Page* page = new Page;
    page->text = text;
    page->number = number;
    return page;
}

// Leaves number at its constructor value. The result may be stored as a Page pointer, which is how
// the tests get an object whose class differs from the declared one.
PageB* makePageB(const char* text, float extra) {
    PageB* page = new PageB;
    page->text = text;
    page->extra = extra;
    return page;
}

// XuiSkinPath stays empty on purpose, so the layout test can see that an empty string is left out.
// The list mixes a Page with a PageB to show that the real class is written.
void fillSpread(Spread& spread) {
    spread.version = 2;
    spread.lastModifyTime = 1700000000;
    spread.resourcePath = "Data/Book/spread1";
    spread.XuiPath = "Data/Book/spread1/scene.xui";
    spread.spreadName = "The first spread";
    spread.spreadIndex = 1;
    spread.pageList = {makePage("left", 1), makePageB("right", 0.5f)};
}

// Values are picked to break a wrong width or sign. 3000000000 is above the signed 32-bit maximum
// of 2147483647, wide needs more than 32 bits, and uwide is above the signed 64-bit maximum of
// about 9.22e18. The fractions, such as 0.25 and 1.5, are exact in binary, so they can be compared
// for equality. Empty strings and null pointers sit inside containers, where losing them would
// change the length.
void fillMisc(Misc& misc) {
    misc.flag = true;
    misc.byte = 200;
    misc.big = 3000000000u;
    misc.wide = -5000000000LL;
    misc.uwide = 18000000000000000000ULL;
    misc.ratio = 0.25;
    misc.scale = 1.5f;
    misc.name = "a name";
    misc.color = Blue;
    misc.where[0] = 1.5f;
    misc.where[1] = -2.0f;
    misc.numbers = {1, -2, 300, 70000};
    misc.words = {"", "w o r d"};
    misc.counts = {4000000000u, 1};
    misc.bytes[0] = 1;
    misc.bytes[1] = 2;
    misc.bytes[2] = 250;
    misc.bytes[3] = 4;
    misc.page = makePageB("pointed", 2.5f);
    misc.pages = {makePage("first", 3), nullptr};
    misc.named = {{"k", makePage("mapped", 4)}, {"nothing", nullptr}};
}

void expectSamePage(const Page* expected, const Page* actual) {
    // Both pointers must be null or both set. After that, checking one of them is enough.
    ASSERT_EQ(expected == nullptr, actual == nullptr);
    if (!expected)
        return;
    EXPECT_EQ(expected->getClass(), actual->getClass());
    EXPECT_EQ(expected->text, actual->text);
    EXPECT_EQ(expected->number, actual->number);
    // Tells by the registered class, not by a C++ cast, whether extra exists.
    if (expected->getClass() == *PageB::_class()) {
        EXPECT_EQ(static_cast<const PageB*>(expected)->extra, static_cast<const PageB*>(actual)->extra);
    }
}

void expectSameSpread(const Spread& expected, const Spread& actual) {
    EXPECT_EQ(expected.version, actual.version);
    EXPECT_EQ(expected.lastModifyTime, actual.lastModifyTime);
    EXPECT_EQ(expected.resourcePath, actual.resourcePath);
    EXPECT_EQ(expected.XuiPath, actual.XuiPath);
    EXPECT_EQ(expected.XuiSkinPath, actual.XuiSkinPath);
    EXPECT_EQ(expected.spreadName, actual.spreadName);
    EXPECT_EQ(expected.spreadIndex, actual.spreadIndex);
    // The sizes must match before the loop indexes both lists with one counter.
    ASSERT_EQ(expected.pageList.size(), actual.pageList.size());
    for (size_t i = 0; i < expected.pageList.size(); ++i)
        expectSamePage(expected.pageList[i], actual.pageList[i]);
}

// The text form types every bare token by its characters, so 64-bit values
// beyond the 32-bit range come back whole from the binary form only.
void expectSameMisc(const Misc& expected, const Misc& actual, bool binary) {
    EXPECT_EQ(expected.flag, actual.flag);
    EXPECT_EQ(expected.byte, actual.byte);
    EXPECT_EQ(expected.big, actual.big);
    // -5000000000 and 18000000000000000000 lie outside the 32-bit range, so they are compared for
    // the binary form alone.
    if (binary) {
        EXPECT_EQ(expected.wide, actual.wide);
        EXPECT_EQ(expected.uwide, actual.uwide);
    }
    EXPECT_EQ(expected.ratio, actual.ratio);
    EXPECT_EQ(expected.scale, actual.scale);
    EXPECT_EQ(expected.name, actual.name);
    EXPECT_EQ(expected.color, actual.color);
    EXPECT_EQ(expected.where[0], actual.where[0]);
    EXPECT_EQ(expected.where[1], actual.where[1]);
    EXPECT_EQ(expected.numbers, actual.numbers);
    EXPECT_EQ(expected.words, actual.words);
    EXPECT_EQ(expected.counts, actual.counts);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(expected.bytes[i], actual.bytes[i]);
    expectSamePage(expected.page, actual.page);
    expectSamePage(expected.none, actual.none);
    ASSERT_EQ(expected.pages.size(), actual.pages.size());
    for (size_t i = 0; i < expected.pages.size(); ++i)
        expectSamePage(expected.pages[i], actual.pages[i]);
    ASSERT_EQ(expected.named.size(), actual.named.size());
    // Entries are looked up by key, so the check does not depend on the order of the map.
    for (const auto& entry : expected.named) {
        auto found = actual.named.find(entry.first);
        ASSERT_TRUE(found != actual.named.end()) << entry.first;
        expectSamePage(entry.second, found->second);
    }
}

class RflextSerializer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(ec_ok, initialize());
        // Spread has no load-time registration, so it must be registered before any test writes or
        // reads one.
        registerSpread();
    }

    // Asks the registry, because registerSpread may have had to choose the other name.
    static std::string spreadName() { return getClassName(*Spread::_class()); }

    // Writes the object into a new serializer, saves it to base + ext and
    // reads the first object back from that file.
    template <class T>
    std::unique_ptr<T> roundTrip(const T& object, const std::string& ext) {
        Serializer writer = makeSerializer(ISerializer::usage_write);
        *writer << object;
        // The path keeps a foreign extension: toFile swaps .xml for .jebin or .jexon depending on
        // the flag, and the reader then opens that result.
        std::string path = mDir + "/object.xml";
        EXPECT_TRUE(writer->toFile(path, ext == ".jebin"));
        Serializer reader = makeSerializer(ISerializer::usage_read);
        EXPECT_TRUE(reader->fromFile(mDir + "/object" + ext));
        EXPECT_TRUE(reader->setCursor(0));
        RflxObject* read = nullptr;
        *reader >> read;
        // The downcast at the end is valid only for an object of class T, so anything else is
        // reported and given back first.
        if (!read || read->getClass() != *T::_class()) {
            ADD_FAILURE() << "no object of the written class read back from " << ext;
            destroyObject(read);
            return nullptr;
        }
        return std::unique_ptr<T>(static_cast<T*>(read));
    }

    // Must stay above mDir, which is initialized from it; members are initialized in the order of
    // their declaration.
    scratch::ScratchDir mScratch{"rflext_"};
    std::string mDir = mScratch.path();
};

TEST_F(RflextSerializer, WritesTheSpreadLayout) {
    Spread spread;
    fillSpread(spread);
    Serializer writer = makeSerializer(ISerializer::usage_write);
    *writer << spread << spread;
    EXPECT_EQ(ec_ok, writer->getLastError());

    Tree tree(*writer);
    // The same object written twice gives two root entries, named by a running number.
    EXPECT_EQ((std::vector<std::string>{"#0", "#1"}), tree.keys(tree.root()));
    dt_value_d* wrapper = tree.member(tree.root(), "#0");
    // An object is a wrapper with a single key, the class name after an @ sign, whose value holds
    // the properties.
    std::string className = "@" + spreadName();
    EXPECT_EQ(std::vector<std::string>{className}, tree.keys(wrapper));
    dt_value_d* properties = tree.member(wrapper, className.c_str());
    // Seven of the eight members appear, in table order; the empty XuiSkinPath is absent.
    EXPECT_EQ((std::vector<std::string>{"version", "lastModifyTime", "resourcePath", "XuiPath", "spreadName",
                                        "spreadIndex", "pageList"}),
              tree.keys(properties));
    // The tree was parsed from text, where the token 2 is typed by its characters and becomes a
    // byte.
    EXPECT_EQ(DT_BYTE, dt_value_type(tree.member(properties, "version")));
    EXPECT_EQ("Data/Book/spread1", tree.text(tree.member(properties, "resourcePath")));

    dt_value_d* pages = tree.member(properties, "pageList");
    ASSERT_EQ(DT_ARRAY, dt_value_type(pages));
    EXPECT_EQ(std::vector<std::string>{"@RflextPage"}, tree.keys(tree.element(pages, 0)));
    // Written under its own class, own properties first, then the base's.
    dt_value_d* second = tree.element(pages, 1);
    EXPECT_EQ(std::vector<std::string>{"@RflextPageB"}, tree.keys(second));
    EXPECT_EQ((std::vector<std::string>{"extra", "text", "number"}),
              tree.keys(tree.member(second, "@RflextPageB")));
}

TEST_F(RflextSerializer, RoundTripsThroughBothFiles) {
    Spread spread;
    fillSpread(spread);
    Misc misc;
    fillMisc(misc);
    // The same two source objects go through both formats, so a difference points at the format
    // and not at the data.
    for (const char* ext : {".jebin", ".jexon"}) {
        SCOPED_TRACE(ext);
        // A null result was already recorded as a failure by roundTrip, so it is just skipped
        // here.
        if (std::unique_ptr<Spread> read = roundTrip(spread, ext))
            expectSameSpread(spread, *read);
        if (std::unique_ptr<Misc> read = roundTrip(misc, ext))
            expectSameMisc(misc, *read, std::string(ext) == ".jebin");
    }
}

TEST_F(RflextSerializer, ReadsObjectsInOrderFromTheCursor) {
    Page first;
    first.number = 1;
    Page second;
    second.number = 2;
    Serializer serializer = makeSerializer(ISerializer::usage_write);
    *serializer << first << second;
    std::string text;
    serializer->toString(text);

    Serializer reader = makeSerializer(ISerializer::usage_read);
    ASSERT_TRUE(reader->fromString(text));
    // Starts at the second object, so number must be 2 rather than 1.
    ASSERT_TRUE(reader->setCursor(1));
    RflxObject* read = nullptr;
    *reader >> read;
    ASSERT_TRUE(read);
    EXPECT_EQ(2, static_cast<Page*>(read)->number);
    destroyObject(read);
    // Two objects make 0 and 1 the valid positions; 2 is already past the end.
    EXPECT_FALSE(reader->setCursor(2));
    EXPECT_EQ(ec_cursor_out_of_range, reader->getLastError());

    // A class nobody registered: no object, and the cursor moves on.
    ASSERT_TRUE(reader->fromString("{\"#0\": {\"@RflextUnknown\": {}}, \"#1\": {\"@RflextPage\": {\"number\": 5}}}"));
    ASSERT_TRUE(reader->setCursor(0));
    // Cleared so that the null check below cannot be satisfied or spoiled by the object destroyed
    // above.
    read = nullptr;
    *reader >> read;
    EXPECT_EQ(nullptr, read);
    *reader >> read;
    ASSERT_TRUE(read);
    EXPECT_EQ(5, static_cast<Page*>(read)->number);
    destroyObject(read);

    EXPECT_FALSE(reader->fromString("{\"#0\": "));
    EXPECT_NE(ec_ok, reader->getLastError());

    // Usage is enforced both ways.
    *reader << first;
    EXPECT_EQ(ec_wrong_usage, reader->getLastError());
    // Asking for the usage the serializer already has returns false but sets no error, so false
    // alone does not mean failure.
    EXPECT_FALSE(serializer->setUsage(ISerializer::usage_write));
    EXPECT_EQ(ec_ok, serializer->getLastError());
    read = nullptr;
    *serializer >> read;
    EXPECT_EQ(ec_wrong_usage, serializer->getLastError());
    // The cursor belongs to reading, so a writer refuses it.
    EXPECT_FALSE(serializer->setCursor(0));
}

TEST_F(RflextSerializer, EmptyValuesAreAbsentAndNullPointersNil) {
    Misc misc;
    // An empty string is dropped as a property but kept as an array element, since leaving it out
    // would change the length of the array. Null pointers are kept as nil in both places.
    misc.words = {""};
    misc.pages = {nullptr};
    Serializer writer = makeSerializer(ISerializer::usage_write);
    *writer << misc;
    Tree tree(*writer);
    dt_value_d* properties = tree.member(tree.member(tree.root(), "#0"), "@RflextMisc");
    // The empty name, numbers, counts and named have no key at all, while the null page and none
    // do.
    EXPECT_EQ((std::vector<std::string>{"flag", "byte", "big", "wide", "uwide", "ratio", "scale", "where", "words",
                                        "bytes", "page", "none", "pages"}),
              tree.keys(properties));
    EXPECT_EQ("", tree.text(tree.element(tree.member(properties, "words"), 0)));
    EXPECT_EQ("nil", tree.text(tree.member(properties, "page")));
    EXPECT_EQ("nil", tree.text(tree.element(tree.member(properties, "pages"), 0)));
}

TEST_F(RflextSerializer, PointerCyclesEndAsNil) {
    Node a;
    Node b;
    a.id = 1;
    b.id = 2;
    // While a is being written, its next is a again and ends as nil. Its other opens b, whose next
    // is a and whose other is b, both still open, so both end as nil.
    a.next = &a;
    a.other = &b;
    b.next = &a;
    b.other = &b;
    Serializer writer = makeSerializer(ISerializer::usage_write);
    *writer << a;
    Tree tree(*writer);
    dt_value_d* properties = tree.member(tree.member(tree.root(), "#0"), "@RflextNode");
    EXPECT_EQ("nil", tree.text(tree.member(properties, "next")));
    dt_value_d* inner = tree.member(tree.member(properties, "other"), "@RflextNode");
    EXPECT_EQ(DT_BYTE, dt_value_type(tree.member(inner, "id")));
    EXPECT_EQ("nil", tree.text(tree.member(inner, "next")));
    EXPECT_EQ("nil", tree.text(tree.member(inner, "other")));

    // Shared, not cyclic: written twice.
    Node c;
    // Both pointers lead to b, which is finished before it is met the second time. The cycle check
    // therefore concerns objects still being written, not those written before.
    c.next = &b;
    c.other = &b;
    // Breaks the old cycles, so that b can be written whole.
    b.next = nullptr;
    b.other = nullptr;
    *writer << c;
    Tree shared(*writer);
    // The writer still holds the first object, so c is stored as #1.
    dt_value_d* cProperties = shared.member(shared.member(shared.root(), "#1"), "@RflextNode");
    EXPECT_EQ(DT_OBJECT, dt_value_type(shared.member(cProperties, "next")));
    EXPECT_EQ(DT_OBJECT, dt_value_type(shared.member(cProperties, "other")));
}

// A chain of 300,000 pointers is written no deeper than the data tree reads
// (a file that could not be read back was written before), and files nested
// 300,000 deep (which would overflow the stack of a reader that recursed that
// far) are refused by name.
TEST_F(RflextSerializer, AChainOf300000IsCutWhenWrittenAndRefusedWhenRead) {
    const int kChain = 300000;
    // Full size from the start: growing the vector later would move the nodes and leave the next
    // pointers dangling.
    std::vector<Node> chain(kChain);
    // Stops one short, so the last node keeps its null next and the chain ends.
    for (int i = 0; i + 1 < kChain; ++i)
        chain[i].next = &chain[i + 1];
    Serializer writer = makeSerializer(ISerializer::usage_write);
    // The message about the cut goes to standard output, so it has to be captured around the
    // write.
    testing::internal::CaptureStdout();
    *writer << chain[0];
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("serializer: pointers nested deeper than the data tree reads")) << out;
    ASSERT_TRUE(writer->toFile(mDir + "/chain.xml", false));

    Serializer reader = makeSerializer(ISerializer::usage_read);
    ASSERT_TRUE(reader->fromFile(mDir + "/chain.jexon"));
    ASSERT_TRUE(reader->setCursor(0));
    RflxObject* read = nullptr;
    *reader >> read;
    ASSERT_TRUE(read);
    int length = 0;
    // The objects are freed one by one in a loop, and next is read before its node is destroyed.
    // Destroying a node does not free the one after it, and recursion over the chain is avoided.
    for (Node* node = static_cast<Node*>(read); node;) {
        Node* next = node->next;
        destroyObject(node);
        node = next;
        ++length;
    }
    // Two levels of the tree a pointer: about half the data tree's depth.
    EXPECT_GT(length, 240);
    EXPECT_LE(length, 256);

    // One brace is opened here and two more in each round of the loop, so 300,000 rounds need
    // 600,001 closing braces. The text is well formed, which leaves its depth as the sole reason
    // to refuse it.
    std::string text = "{\"#0\":";
    for (int i = 0; i < kChain; ++i)
        text += "{\"@RflextNode\":{next:";
    text += "nil" + std::string(size_t(kChain) * 2 + 1, '}');
    std::string bytes = {10, 0, 0, 0, 1, 0, 0, 1, 'L', 'E'};
    // Each record is an array type and a count of 1, so its single element is the next record and
    // the nesting grows by one level for every 8 bytes.
    const uint32_t array[2] = {DT_ARRAY, 1};
    for (int i = 0; i < kChain; ++i)
        bytes.append(reinterpret_cast<const char*>(array), sizeof array);
    bytes.append(4, '\0');
    // The entries hold references, which saves copying megabytes; text and bytes must outlive the
    // loop.
    const struct {
        const char* name;
        const std::string& content;
    } files[] = {{"deep.jexon", text}, {"deep.jebin", bytes}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const std::string path = mDir + "/" + f.name;
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before it is read.
        std::ofstream(path, std::ios::binary) << f.content;
        Serializer deep = makeSerializer(ISerializer::usage_read);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(deep->fromFile(path));
        out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(ec_failed, deep->getLastError());
        EXPECT_NE(std::string::npos, out.find("serializer: " + path + " is damaged")) << out;
        // A refused file leaves no objects behind, so not even position 0 is valid.
        EXPECT_FALSE(deep->setCursor(0));
    }
}

TEST_F(RflextSerializer, SavePathReplacesOnlyTheLastExtension) {
    struct Case {
        const char* path;
        bool binary;
        const char* saved;
        bool savedBinary;
    };
    // A path that already ends in .jebin, in any case, stays binary even when text is asked for,
    // and the flag is corrected to match. A dot in a folder name is no extension: d.v2/s becomes
    // d.v2/s.jexon.
    const Case cases[] = {
        {"a/spread.xml", false, "a/spread.jexon", false},
        {"a/spread.xml", true, "a/spread.jebin", true},
        {"a/spread.jebin", false, "a/spread.jebin", true},
        {"a/spread.JEBIN", false, "a/spread.jebin", true},
        {"./a/spread.xml", true, "./a/spread.jebin", true},
        {"d.v2/s.xml", true, "d.v2/s.jebin", true},
        {"d.v2/s", false, "d.v2/s.jexon", false},
        {"spread", true, "spread.jebin", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // savePath writes the final format back through the pointer, so it gets a copy of the
        // constant entry.
        bool binary = c.binary;
        EXPECT_EQ(c.saved, rflext::DTreeSerializer::savePath(c.path, &binary));
        EXPECT_EQ(c.savedBinary, binary);
    }

    // The file lands in the dotted folder, next to its source.
    ASSERT_EQ(0, mkdir((mDir + "/d.v2").c_str(), 0700));
    Page page;
    Serializer writer = makeSerializer(ISerializer::usage_write);
    *writer << page;
    EXPECT_TRUE(writer->toFile(mDir + "/d.v2/s.xml", true));
    EXPECT_EQ(0, access((mDir + "/d.v2/s.jebin").c_str(), R_OK));
    // toFile does not create folders, so a missing one makes the save fail.
    EXPECT_FALSE(writer->toFile(mDir + "/missing/s.xml", true));
}

TEST_F(RflextSerializer, DamagedCachesFailAndKeepTheOldFile) {
    Spread spread;
    fillSpread(spread);
    Serializer writer = makeSerializer(ISerializer::usage_write);
    *writer << spread;
    std::string good = mDir + "/good.xml";
    ASSERT_TRUE(writer->toFile(good, true));
    std::ifstream in(mDir + "/good.jebin", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Makes sure that the cuts and the byte changes below fall inside real content.
    ASSERT_GT(bytes.size(), 20u);

    struct Case {
        const char* name;
        std::string content;   // written to name unless it is "-"
        ErrorCode error;
    };
    // Each damaged variant starts from a fresh copy of the good bytes and has a single fault, so
    // the error can be traced to it.
    std::string wrongMark = bytes;
    wrongMark[0] = 'X';
    std::string badType = bytes;
    badType[10] = 99;   // the root's type code, after the header
    // The extension is judged apart from the contents: spread.txt and noextension hold perfectly
    // good bytes and still fail with ec_bad_extension.
    const Case cases[] = {
        {"truncated.jebin", bytes.substr(0, bytes.size() / 2), ec_failed},
        {"header.jebin", bytes.substr(0, 6), ec_failed},
        {"empty.jebin", "", ec_failed},
        {"mark.jebin", wrongMark, ec_failed},
        {"type.jebin", badType, ec_failed},
        {"text.jexon", "{\"#0\": {\"@RflextPage\": ", ec_failed},
        {"spread.txt", bytes, ec_bad_extension},
        {"noextension", bytes, ec_bad_extension},
        {"missing.jebin", "-", ec_file_open_failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = mDir + "/" + c.name;
        // The dash means that no file is created. An empty string could not serve for that,
        // because an empty file is a case of its own.
        if (c.content != "-")
            std::ofstream(path, std::ios::binary) << c.content;
        Serializer reader = makeSerializer(ISerializer::usage_read);
        EXPECT_FALSE(reader->fromFile(path));
        EXPECT_EQ(c.error, reader->getLastError());
        EXPECT_FALSE(reader->setCursor(0));
        // Reading after a failed load must leave the pointer null instead of producing a partly
        // filled object.
        RflxObject* read = nullptr;
        *reader >> read;
        EXPECT_EQ(nullptr, read);
    }

    // A cache over the tree file's cap (a sparse file stands for a huge
    // one) is refused unread, as one that cannot be opened.
    {
        const std::string huge = mDir + "/huge.jebin";
        // Creates an empty file, because truncate can change the size of an existing file but does
        // not make a new one.
        std::ofstream(huge, std::ios::binary).flush();
        // 64 shifted left by 30 is 64 GiB, or 68,719,476,736 bytes. The cast comes first because
        // the shift would overflow an int.
        ASSERT_EQ(truncate(huge.c_str(), off_t(64) << 30), 0);
        Serializer reader = makeSerializer(ISerializer::usage_read);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(reader->fromFile(huge));
        const std::string trace = testing::internal::GetCapturedStdout();
        EXPECT_EQ(ec_file_open_failed, reader->getLastError());
        EXPECT_NE(trace.find(huge + " cannot be read: larger than its reader takes"), std::string::npos) << trace;
    }

    // A save that cannot produce anything leaves the previous cache whole.
    Serializer empty = makeSerializer(ISerializer::usage_read);
    ASSERT_FALSE(empty->fromFile(mDir + "/truncated.jebin"));
    // The target resolves to good.jebin, the intact file from above. The save has to fail before
    // that file is opened for writing, or it would be emptied.
    EXPECT_FALSE(empty->toFile(good, true));
    Serializer reader = makeSerializer(ISerializer::usage_read);
    ASSERT_TRUE(reader->fromFile(mDir + "/good.jebin"));
    // No setCursor here: after a successful load, reading starts at the first object.
    RflxObject* read = nullptr;
    *reader >> read;
    ASSERT_TRUE(read);
    // Comparing the whole object, not just the success of the load, shows that the old contents
    // survived unchanged.
    expectSameSpread(spread, *static_cast<Spread*>(read));
    destroyObject(read);
}

} // namespace
} // namespace rflext_test

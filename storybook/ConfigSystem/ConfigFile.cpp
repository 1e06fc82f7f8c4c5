/*
 * Loads a tree of named sections with typed properties and answers look-ups by dotted key. load()
 * tries the XML form and falls back to a packed binary form; both readers build the same nodes,
 * which the ConfigFile owns through mFirst and the sibling and child links. The typed getters go
 * through findPropertyNodeFrom(), which splits the key and finds the top-level section, and
 * findInSection(), which walks down and follows "[inherit]" when the property is absent. A node's
 * type decides which payload member is valid and whether it owns heap memory, so the two must be
 * set together.
 */
#include "ConfigSystem/ConfigFile.h"

#include "GEBase/File.h"
#include "GEBase/XmlFile.h"
#include "GEBase/trace.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

using ConfigDefine::ConfigDataNode;

ConfigFile gConfigFile;

namespace {

// Longest dotted key, terminator included, that a lookup accepts.
const size_t kMaxKey = 252;
// "[inherit]" chains longer than this are taken as a cycle.
const int kMaxInheritDepth = 16;
// Longest property name in the binary form.
const int kMaxParName = 255;

// Pairs the type attribute of an XML property with its type code. The binary form stores the code
// itself and does not use these names.
struct TypeName {
    const char* name;
    uint32_t type;
};

const TypeName kTypeNames[] = {
    {"bool", ConfigDefine::CDT_Bool},         {"char", ConfigDefine::CDT_Char},
    {"unsigned char", ConfigDefine::CDT_UChar}, {"short", ConfigDefine::CDT_Short},
    {"unsigned short", ConfigDefine::CDT_UShort}, {"int", ConfigDefine::CDT_Int},
    {"unsigned int", ConfigDefine::CDT_UInt}, {"long", ConfigDefine::CDT_Long},
    {"unsigned long", ConfigDefine::CDT_ULong}, {"float", ConfigDefine::CDT_Float},
    {"vector2", ConfigDefine::CDT_Vector2},   {"vector3", ConfigDefine::CDT_Vector3},
    {"vector4", ConfigDefine::CDT_Vector4},   {"matrix2X2", ConfigDefine::CDT_Matrix2X2},
    {"matrix3X3", ConfigDefine::CDT_Matrix3X3}, {"matrix4X4", ConfigDefine::CDT_Matrix4X4},
    {"string", ConfigDefine::CDT_String},
};

// The length of the float array a type keeps on the heap, for example 9 for a 3 by 3 matrix. 0
// means the type has none: the binary reader then rejects the code as unknown, and getFloats()
// refuses the property.
int floatsOf(uint32_t type)
{
    switch (type) {
    case ConfigDefine::CDT_Vector2: return 2;
    case ConfigDefine::CDT_Vector3: return 3;
    case ConfigDefine::CDT_Vector4: return 4;
    case ConfigDefine::CDT_Matrix2X2: return 4;
    case ConfigDefine::CDT_Matrix3X3: return 9;
    case ConfigDefine::CDT_Matrix4X4: return 16;
    default: return 0;
    }
}

// 0 for a type that is not a matrix, which makes the XML reader use one-index attribute names.
int matrixSide(uint32_t type)
{
    switch (type) {
    case ConfigDefine::CDT_Matrix2X2: return 2;
    case ConfigDefine::CDT_Matrix3X3: return 3;
    case ConfigDefine::CDT_Matrix4X4: return 4;
    default: return 0;
    }
}

// Frees a section with its whole subtree and its properties. It does not unlink the section from
// its parent or siblings, so the caller must have done that or be discarding them as well.
void deleteSection(ConfigTreeNode* section)
{
    if (!section)
        return;
    ConfigTreeNode* child = section->firstChild;
    while (child) {
        // Read before the recursive call, which frees the child and its sibling link with it.
        ConfigTreeNode* next = child->nextSibling;
        deleteSection(child);
        child = next;
    }
    for (ConfigDataNode* p : section->properties)
        delete p;
    delete section;
}

// The first section from first on along the siblings with this name, or null.
ConfigTreeNode* findNamed(ConfigTreeNode* first, std::string_view name)
{
    while (first && first->name != name)
        first = first->nextSibling;
    return first;
}

// The parts of a dotted key; empty parts are kept.
// Views into the key, which must outlive them: a look-up copies no part.
std::vector<std::string_view> splitKey(std::string_view key)
{
    std::vector<std::string_view> parts;
    parts.reserve(8);
    size_t start = 0;
    // "a.b.c" gives a, b and c, while "a..b" gives a, an empty part and b. The text after the last
    // dot is added below, so the result has at least one part even for an empty key.
    for (size_t dot; (dot = key.find('.', start)) != std::string_view::npos; start = dot + 1)
        parts.push_back(key.substr(start, dot - start));
    parts.push_back(key.substr(start));
    return parts;
}

// Adds at the end, so children keep the order of the file, which index paths depend on. childCount
// has to change together with the list, as getChildCount() returns it without counting.
void appendChild(ConfigTreeNode* parent, ConfigTreeNode* child)
{
    child->parent = parent;
    ConfigTreeNode** slot = &parent->firstChild;
    while (*slot)
        slot = &(*slot)->nextSibling;
    *slot = child;
    ++parent->childCount;
}

// ---- XML form ----

bool readInteger(const char* text, long& value)
{
    if (!text || !*text)
        return false;
    char* end = nullptr;
    value = strtol(text, &end, 10);
    // The whole text must be used up: "12" is accepted, while "12x" stops at the x and is refused.
    return *end == '\0';
}

// Builds a property from its element, or returns null after a trace when the name, the type or the
// value is missing or invalid. The caller owns the result.
ConfigDataNode* readXmlProperty(const TiXmlElement* e, const std::string& section)
{
    const char* name = e->Attribute("name");
    const char* typeName = e->Attribute("type");
    if (!name || !typeName) {
        TRACE_ALWAYS("config: a property of section %s has no name or type", section.c_str());
        return nullptr;
    }
    uint32_t type = 0;
    for (const TypeName& t : kTypeNames)
        if (strcmp(t.name, typeName) == 0)
            type = t.type;
    // 0 means that no name in the table matched. The comparison is case-sensitive, so "Int" is
    // unknown.
    if (!type) {
        TRACE_ALWAYS("config: unknown property type \"%s\"", typeName);
        return nullptr;
    }

    ConfigDataNode* node = new ConfigDataNode;
    node->type = type;
    node->name = name;
    const char* value = e->Attribute("value");
    long number = 0;
    bool ok = true;
    switch (type) {
    case ConfigDefine::CDT_Bool:
        ok = value && (strcmp(value, "true") == 0 || strcmp(value, "false") == 0);
        node->payload.b = ok && strcmp(value, "true") == 0;
        break;
    case ConfigDefine::CDT_Char: ok = readInteger(value, number); node->payload.c = int8_t(number); break;
    case ConfigDefine::CDT_UChar: ok = readInteger(value, number); node->payload.uc = uint8_t(number); break;
    case ConfigDefine::CDT_Short: ok = readInteger(value, number); node->payload.s = int16_t(number); break;
    case ConfigDefine::CDT_UShort: ok = readInteger(value, number); node->payload.us = uint16_t(number); break;
    // int and long share the 32-bit member i, as the unsigned pair shares ui; the getters for long
    // read the same members.
    case ConfigDefine::CDT_Int:
    case ConfigDefine::CDT_Long: ok = readInteger(value, number); node->payload.i = int32_t(number); break;
    case ConfigDefine::CDT_UInt:
    case ConfigDefine::CDT_ULong: ok = readInteger(value, number); node->payload.ui = uint32_t(number); break;
    case ConfigDefine::CDT_Float:
        // Only a missing attribute is an error here. atof gives 0 for text that is not a number,
        // so such a value loads as 0.
        ok = value != nullptr;
        node->payload.f = value ? float(atof(value)) : 0.0f;
        break;
    case ConfigDefine::CDT_String: {
        ok = value != nullptr;
        const char* text = value ? value : "";
        // Allocated even when the value is missing, so that deleting the rejected node below frees
        // a real array.
        node->payload.text = new char[strlen(text) + 1];
        strcpy(node->payload.text, text);
        break;
    }
    default: {
        int count = floatsOf(type);
        int side = matrixSide(type);
        // Assigned before any component is read, because the node's destructor frees it if one is
        // missing. The loop stops at the first missing component.
        node->payload.floats = new float[count]();
        for (int i = 0; i < count && ok; ++i) {
            char attr[24];
            // Matrix components are named by row and column, vector components by one index. With
            // side 3, i = 5 gives "v12" (5 / 3 = 1, 5 % 3 = 2); in a vector i = 2 gives "v2".
            if (side)
                snprintf(attr, sizeof attr, "v%d%d", i / side, i % side);
            else
                snprintf(attr, sizeof attr, "v%d", i);
            const char* component = e->Attribute(attr);
            ok = component != nullptr;
            if (ok)
                node->payload.floats[i] = float(atof(component));
        }
        break;
    }
    }
    if (!ok) {
        TRACE_ALWAYS("config: property %s has no valid value", name);
        delete node;
        return nullptr;
    }
    return node;
}

// Reads a section element; null when it is malformed.
ConfigTreeNode* readXmlSection(const TiXmlElement* e)
{
    const char* name = e->Attribute("name");
    const char* nodeType = e->Attribute("nodeType");
    if (!name || !nodeType || strcmp(nodeType, "childNode") != 0) {
        TRACE_ALWAYS("config: malformed section \"%s\"", name ? name : "(no name)");
        return nullptr;
    }
    ConfigTreeNode* section = new ConfigTreeNode;
    section->name = name;
    for (const TiXmlElement* child = e->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const char* childType = child->Attribute("nodeType");
        // An element with no nodeType, or with one not tested below, is skipped without an error.
        if (!childType)
            continue;
        if (strcmp(childType, "nodeProperty") == 0) {
            for (const TiXmlElement* p = child->FirstChildElement(); p; p = p->NextSiblingElement()) {
                ConfigDataNode* property = readXmlProperty(p, section->name);
                // One bad property rejects the whole section, unlike a bad child section, which is
                // only left out. Deleting the section also frees the properties and children read
                // so far.
                if (!property) {
                    deleteSection(section);
                    return nullptr;
                }
                section->properties.push_back(property);
            }
        } else if (strcmp(childType, "childNode") == 0) {
            // A broken child section is dropped; its parent stays.
            if (ConfigTreeNode* sub = readXmlSection(child))
                appendChild(section, sub);
        }
    }
    return section;
}

// ---- binary form ----

class ParReader {
public:
    // Keeps a reference and not a copy, so the bytes must outlive the reader and stay unchanged
    // while it is in use.
    ParReader(const std::vector<char>& data) : mData(data) {}
    bool atEnd() const { return mPos >= mData.size(); }
    bool readInt(int32_t& v) { return read(&v, 4); }
    bool readFloat(float& v) { return read(&v, 4); }
    bool readByte(uint8_t& v) { return read(&v, 1); }
    // mPos never passes the end, so the subtraction cannot wrap, whereas testing mPos + n could
    // overflow for a huge n. A failed read changes neither the output nor the position. Numbers
    // are taken in the machine's own byte order, and copying them avoids unaligned access.
    bool read(void* out, size_t n)
    {
        if (n > mData.size() - mPos)
            return false;
        memcpy(out, mData.data() + mPos, n);
        mPos += n;
        return true;
    }
    bool readText(int32_t length, std::string& out)
    {
        if (length < 0 || size_t(length) > mData.size() - mPos)
            return false;
        out.assign(mData.data() + mPos, length);
        mPos += length;
        return true;
    }
    size_t left() const { return mData.size() - mPos; }

private:
    const std::vector<char>& mData;
    size_t mPos = 0;
};

// Reads the name length, the name, the type code and then a value whose size depends on the type:
// one byte for bool and the char types, a 4-byte float for the integers, a length and its bytes
// for a string, and packed floats for vectors and matrices. Returns null on damage; otherwise the
// caller owns the node.
ConfigDataNode* readParProperty(ParReader& in)
{
    int32_t nameLength = 0, type = 0;
    std::string name;
    if (!in.readInt(nameLength) || nameLength < 0 || nameLength > kMaxParName || !in.readText(nameLength, name)
        || !in.readInt(type))
        return nullptr;
    ConfigDataNode* node = new ConfigDataNode;
    node->type = uint32_t(type);
    node->name = name;
    bool ok = true;
    float f = 0;
    uint8_t byte = 0;
    switch (type) {
    case ConfigDefine::CDT_Bool: ok = in.readByte(byte); node->payload.b = byte != 0; break;
    case ConfigDefine::CDT_Char: ok = in.readByte(byte); node->payload.c = int8_t(byte); break;
    case ConfigDefine::CDT_UChar: ok = in.readByte(byte); node->payload.uc = byte; break;
    case ConfigDefine::CDT_Short:
    case ConfigDefine::CDT_UShort:
    case ConfigDefine::CDT_Int:
    case ConfigDefine::CDT_UInt:
    case ConfigDefine::CDT_Long:
    case ConfigDefine::CDT_ULong: {
        ok = in.readFloat(f);
        // Integers are stored as floats and truncated; keep the conversion
        // defined for values outside the target's range.
        double d = f != f ? 0.0 : double(f);
        // The fraction is cut off, so 3.7 becomes 3 and -3.7 becomes -3. NaN, and values of 9.2e18
        // or more in size, become 0 because converting them to long long could be undefined.
        long long v = d >= 9.2e18 ? 0 : d <= -9.2e18 ? 0 : (long long)d;
        if (type == ConfigDefine::CDT_Short) node->payload.s = int16_t(v);
        else if (type == ConfigDefine::CDT_UShort) node->payload.us = uint16_t(v);
        else if (type == ConfigDefine::CDT_Int || type == ConfigDefine::CDT_Long) node->payload.i = int32_t(v);
        else node->payload.ui = uint32_t(v);
        break;
    }
    case ConfigDefine::CDT_Float: ok = in.readFloat(node->payload.f); break;
    case ConfigDefine::CDT_String: {
        int32_t length = 0;
        std::string text;
        ok = in.readInt(length) && in.readText(length, text);
        // Done before ok is tested: after a failed read the node still needs an array of its own
        // for the destructor to free.
        node->payload.text = new char[text.size() + 1];
        memcpy(node->payload.text, text.c_str(), text.size() + 1);
        break;
    }
    default: {
        int count = floatsOf(uint32_t(type));
        if (!count) {
            // The destructor chooses what to free by type. Leaving an unknown code here could make
            // it free a float array that was never allocated.
            node->type = 0;
            ok = false;
            break;
        }
        node->payload.floats = new float[count]();
        ok = in.read(node->payload.floats, sizeof(float) * count);
        break;
    }
    }
    if (!ok) {
        delete node;
        return nullptr;
    }
    return node;
}

// Reads one section with its children; false on damage (what was read of the
// section is dropped).
bool readParSection(ParReader& in, int32_t nameLength, ConfigTreeNode*& out, int depth)
{
    out = nullptr;
    std::string name;
    int32_t children = 0, properties = 0;
    // The counts are checked against the bytes left before anything is built. A property takes at
    // least 8 bytes (name length and type) and a child at least 12 (name length and two counts),
    // so with 100 bytes left at most 12 properties and 8 children pass. The depth limit bounds the
    // recursion on damaged data.
    if (depth > 64 || nameLength < 0 || !in.readText(nameLength, name) || !in.readInt(children)
        || !in.readInt(properties) || children < 0 || properties < 0
        || size_t(properties) > in.left() / 8 || size_t(children) > in.left() / 12)
        return false;
    ConfigTreeNode* section = new ConfigTreeNode;
    section->name = name;
    // The properties come before the children in the data, although their count is stored after
    // the children's count.
    for (int32_t i = 0; i < properties; ++i) {
        ConfigDataNode* p = readParProperty(in);
        if (!p) {
            deleteSection(section);
            return false;
        }
        section->properties.push_back(p);
    }
    for (int32_t i = 0; i < children; ++i) {
        // The length is read by the caller and passed on because at the top level a length of 0
        // ends the file. For a child it is just an empty name.
        int32_t childName = 0;
        ConfigTreeNode* child = nullptr;
        if (!in.readInt(childName) || !readParSection(in, childName, child, depth + 1)) {
            deleteSection(section);
            return false;
        }
        appendChild(section, child);
    }
    out = section;
    return true;
}

bool readFile(const std::string& path, std::vector<char>& data)
{
    std::string bytes;
    if (!File::readWholeFile(path.c_str(), &bytes))
        return false;
    data.assign(bytes.begin(), bytes.end());
    return true;
}

} // namespace

namespace ConfigDefine {

// Relies on the numeric order of the type codes: a type above CDT_Float that is not a string owns
// a float array. A new type stored in place must therefore not be numbered above CDT_Float.
ConfigDataNode::~ConfigDataNode()
{
    if (type == CDT_String)
        delete[] payload.text;
    else if (type > CDT_Float)
        delete[] payload.floats;
}

int ConfigDataNode::floatCount() const { return floatsOf(type); }

} // namespace ConfigDefine

// With the path empty, a bare key such as "speed" is looked up as ".speed", whose first part is
// empty, so it matches only a top-level section with an empty name.
ConfigFile::ConfigFile() { mCurrentPath[0] = '\0'; }

ConfigFile::~ConfigFile() { unload(); }

void ConfigFile::appendTopLevel(ConfigTreeNode* section)
{
    ConfigTreeNode** slot = &mFirst;
    while (*slot)
        slot = &(*slot)->nextSibling;
    *slot = section;
}

// Fills the tree from the XML file or, when that cannot be loaded, from the .par file of the same
// base name. After a failure mLoadError holds the reason, except when the call is refused at the
// very start.
bool ConfigFile::load(const char* fileName)
{
    // A loaded tree is neither replaced nor merged; unload() has to come first.
    if (mFirst || !fileName)
        return false;
    std::string base(fileName);
    size_t dot = base.rfind('.');
    // Drops the extension only if the last dot belongs to the file name: "data/app.xml" becomes
    // "data/app", while "conf.d/app" stays whole because a slash follows the dot.
    if (dot != std::string::npos && base.find('/', dot) == std::string::npos)
        base.erase(dot);

    mLoadError.clear();
    const std::string xml = base + ".xml";
    TiXmlDocument doc;
    if (LoadXmlFile(doc, xml.c_str())) {
        const TiXmlElement* container = doc.FirstChildElement();
        // A document without a root element counts as a successful load of an empty configuration.
        if (!container)
            return true;
        for (const TiXmlElement* e = container->FirstChildElement(); e; e = e->NextSiblingElement()) {
            ConfigTreeNode* section = readXmlSection(e);
            // The .par file is not tried once the XML has parsed. Sections added before the
            // malformed one stay loaded, and while there are some, another load() is refused until
            // unload().
            if (!section) {
                mLoadError = xml + ": a section is malformed";
                return false;
            }
            appendTopLevel(section);
        }
        return true;
    }

    std::vector<char> data;
    if (!readFile(base + ".par", data)) {
        // Say which: no file at all, or a file the XML parser refused.
        if (doc.ErrorId() != TiXmlBase::TIXML_ERROR_OPENING_FILE)
            mLoadError = xml + ": line " + std::to_string(doc.ErrorRow()) + ", column " +
                         std::to_string(doc.ErrorCol()) + ": " + doc.ErrorDesc();
        else if (access(xml.c_str(), F_OK) == 0)
            mLoadError = xml + ": cannot be read";
        else
            mLoadError = "neither " + xml + " nor " + base + ".par exists";
        TRACE_ALWAYS("Error: Invalid config file name, %s: %s\n", base.c_str(), mLoadError.c_str());
        return false;
    }
    ParReader in(data);
    while (!in.atEnd()) {
        int32_t nameLength = 0;
        if (!in.readInt(nameLength)) {
            mLoadError = base + ".par ends inside a section";
            TRACE_ALWAYS("config: %s", mLoadError.c_str());
            return false;
        }
        // A name length of 0 marks the end, and bytes after it are ignored. A file that simply
        // ends after a section is accepted too.
        if (nameLength == 0)
            break;
        ConfigTreeNode* section = nullptr;
        if (!readParSection(in, nameLength, section, 0)) {
            mLoadError = base + ".par is damaged";
            TRACE_ALWAYS("config: %s; the sections before the damage stay loaded", mLoadError.c_str());
            return false;
        }
        appendTopLevel(section);
    }
    return true;
}

void ConfigFile::unload()
{
    while (mFirst)
        release();
}

// Frees the first top-level section and moves mFirst to the next one, which lets unload() call it
// until the list is empty.
void ConfigFile::release()
{
    if (!mFirst)
        return;
    ConfigTreeNode* next = mFirst->nextSibling;
    deleteSection(mFirst);
    mFirst = next;
}

// Unlinks a section from its parent, or from the top level when it has none, and frees its
// subtree. Returns false and frees nothing if the section is not in that list. Pointers to its
// nodes and texts are invalid afterwards.
bool ConfigFile::remove(ConfigTreeNode* section)
{
    if (!section)
        return false;
    // slot points at the link that leads to the section, so the first entry and later ones are
    // unlinked in the same way.
    ConfigTreeNode** slot = section->parent ? &section->parent->firstChild : &mFirst;
    while (*slot && *slot != section)
        slot = &(*slot)->nextSibling;
    if (!*slot)
        return false;
    *slot = section->nextSibling;
    if (section->parent)
        --section->parent->childCount;
    deleteSection(section);
    return true;
}

// Frees without unlinking. For a section still in the tree remove() is the one to use, or its
// parent or sibling would keep a dangling pointer.
void ConfigFile::deleteItem(ConfigTreeNode* section) { deleteSection(section); }

ConfigTreeNode* ConfigFile::getTheLastChildItem(ConfigTreeNode* section)
{
    if (!section || !section->firstChild)
        return nullptr;
    ConfigTreeNode* child = section->firstChild;
    while (child->nextSibling)
        child = child->nextSibling;
    return child;
}

// Sets the section path put before keys that have no dot. The text is copied and cut to fit the
// buffer; null keeps the old path.
void ConfigFile::setCurrentPath(const char* currentPath)
{
    if (!currentPath)
        return;
    snprintf(mCurrentPath, sizeof mCurrentPath, "%s", currentPath);
}

// Finds the property named by the last part, with top already matched to the first. A missing
// section on the way gives null at once; inheritance applies only when the section exists but
// lacks the property.
ConfigDataNode* ConfigFile::findInSection(ConfigTreeNode* top, const std::vector<std::string_view>& parts, int depth)
{
    ConfigTreeNode* section = top;
    // Starts at 1 because top stands for part 0, and stops before the last part, which names the
    // property. For a two-part key the loop does not run.
    for (size_t i = 1; i + 1 < parts.size(); ++i) {
        section = findNamed(section->firstChild, parts[i]);
        if (!section)
            return nullptr;
    }
    const std::string_view last = parts.back();
    ConfigDataNode* inherit = nullptr;
    // Compared as views, which look at the lengths first: a section of many
    // properties is scanned on every look-up.
    const std::string_view inheritName = "[inherit]";
    // The section's own property wins over an inherited one wherever the two stand in the list,
    // since the scan goes on after "[inherit]" is met.
    for (ConfigDataNode* p : section->properties) {
        const std::string_view name = p->name;
        if (name == last)
            return p;
        if (!inherit && name == inheritName)
            inherit = p;
    }
    if (!inherit || inherit->type != ConfigDefine::CDT_String || depth >= kMaxInheritDepth)
        return nullptr;

    // The inherited text is the path of another section, written from the top level. If
    // "hero.walk" has no speed and its "[inherit]" is "base.walk", the search goes on with
    // "base.walk.speed".
    std::string inherited = std::string(inherit->payload.text) + ".";
    inherited += last;
    // The parts are views into inherited, which stays alive in this frame until the recursive call
    // returns.
    std::vector<std::string_view> next = splitKey(inherited);
    ConfigTreeNode* nextTop = findNamed(mFirst, next[0]);
    return nextTop ? findInSection(nextTop, next, depth + 1) : nullptr;
}

// Resolves a key to its node, which stays owned by the tree, or returns null. sectionOut receives
// the top-level section, not the nested or inherited one that holds the property; it is null if
// none matches and is left untouched when the key is refused earlier.
ConfigDataNode* ConfigFile::findPropertyNodeFrom(const char* key, ConfigTreeNode** sectionOut)
{
    if (!key)
        return nullptr;
    // A dotted key is read in place; a bare one is joined to the current path.
    std::string joined;
    std::string_view full = key;
    // A dot makes the key absolute. With the current path "hero.walk", "speed" becomes
    // "hero.walk.speed", but "walk.speed" is searched from a top-level section named walk.
    if (!strchr(key, '.')) {
        joined = std::string(mCurrentPath) + "." + key;
        full = joined;
    }
    // The extra 1 counts the terminator, so 251 characters is the longest key accepted, the
    // current path included.
    if (full.size() + 1 > kMaxKey)
        return nullptr;
    std::vector<std::string_view> parts = splitKey(full);
    if (parts.size() < 2)
        return nullptr;
    ConfigTreeNode* top = findNamed(mFirst, parts[0]);
    if (sectionOut)
        *sectionOut = top;
    return top ? findInSection(top, parts, 0) : nullptr;
}

// Finds a property by zero-based positions: the last index picks the property, those before it the
// sections from the top level down. {2, 0, 3} means the third top-level section, its first child
// and that child's fourth property.
ConfigDataNode* ConfigFile::findPropertyNodeFrom(std::vector<int>* indexPath)
{
    if (!indexPath || indexPath->empty())
        return nullptr;
    ConfigTreeNode* section = mFirst;
    for (size_t i = 0; i + 1 < indexPath->size(); ++i) {
        if (i > 0)
            section = section->firstChild;
        for (int n = (*indexPath)[i]; section && n > 0; --n)
            section = section->nextSibling;
        // A negative index does not enter the loop above and is caught here. The null test also
        // keeps the next round from following firstChild of a missing section.
        if (!section || (*indexPath)[i] < 0)
            return nullptr;
    }
    int last = indexPath->back();
    // A single index names no section to take the property from.
    if (indexPath->size() == 1)
        return nullptr;
    if (last < 0 || size_t(last) >= section->properties.size())
        return nullptr;
    return section->properties[last];
}

// Counts the direct child sections of a top-level section, not its properties. Only the text
// before the first dot is used, so "hero" and "hero.walk" give the same number, and the current
// path plays no part.
int ConfigFile::getChildCount(const char* key)
{
    if (!key)
        return 0;
    std::string first(key);
    ConfigTreeNode* top = findNamed(mFirst, first.substr(0, first.find('.')));
    return top ? top->childCount : 0;
}

namespace {
// Shared by the scalar getters; field picks the payload member that belongs to the type. The
// stored type must match exactly, so asking for an int does not find a short. On failure value is
// set to zero, so a default stored there beforehand is lost.
template <typename T, typename Field>
bool scalar(ConfigFile& file, const char* key, uint32_t type, T& value, Field field)
{
    ConfigDataNode* p = file.findPropertyNodeFrom(key);
    if (!p || p->type != type) {
        value = T();
        return false;
    }
    value = T(field(p->payload));
    return true;
}
} // namespace

bool ConfigFile::getProperty_Bool(const char* key, bool& v)
{
    return scalar(*this, key, ConfigDefine::CDT_Bool, v, [](const ConfigDataNode::Payload& p) { return p.b; });
}
bool ConfigFile::getProperty_Char(const char* key, char& v)
{
    return scalar(*this, key, ConfigDefine::CDT_Char, v, [](const ConfigDataNode::Payload& p) { return p.c; });
}
bool ConfigFile::getProperty_UChar(const char* key, unsigned char& v)
{
    return scalar(*this, key, ConfigDefine::CDT_UChar, v, [](const ConfigDataNode::Payload& p) { return p.uc; });
}
bool ConfigFile::getProperty_Short(const char* key, short& v)
{
    return scalar(*this, key, ConfigDefine::CDT_Short, v, [](const ConfigDataNode::Payload& p) { return p.s; });
}
bool ConfigFile::getProperty_UShort(const char* key, unsigned short& v)
{
    return scalar(*this, key, ConfigDefine::CDT_UShort, v, [](const ConfigDataNode::Payload& p) { return p.us; });
}
bool ConfigFile::getProperty_Int(const char* key, int& v)
{
    return scalar(*this, key, ConfigDefine::CDT_Int, v, [](const ConfigDataNode::Payload& p) { return p.i; });
}
bool ConfigFile::getProperty_UInt(const char* key, unsigned int& v)
{
    return scalar(*this, key, ConfigDefine::CDT_UInt, v, [](const ConfigDataNode::Payload& p) { return p.ui; });
}
// The value is stored in 32 bits and widened here where long is larger.
bool ConfigFile::getProperty_Long(const char* key, long& v)
{
    return scalar(*this, key, ConfigDefine::CDT_Long, v, [](const ConfigDataNode::Payload& p) { return p.i; });
}
bool ConfigFile::getProperty_ULong(const char* key, unsigned long& v)
{
    return scalar(*this, key, ConfigDefine::CDT_ULong, v, [](const ConfigDataNode::Payload& p) { return p.ui; });
}
bool ConfigFile::getProperty_Real(const char* key, float& v)
{
    return scalar(*this, key, ConfigDefine::CDT_Float, v, [](const ConfigDataNode::Payload& p) { return p.f; });
}

// Copies the first count floats, or fills out with zeros on failure. A property with more floats
// is accepted, so a two-float request on a vector4 gets its first two. Scalars and strings have a
// float count of 0 and are refused.
bool ConfigFile::getFloats(const char* key, float* out, int count)
{
    ConfigDataNode* p = findPropertyNodeFrom(key);
    if (!p || p->floatCount() < count) {
        memset(out, 0, sizeof(float) * count);
        return false;
    }
    memcpy(out, p->payload.floats, sizeof(float) * count);
    return true;
}

bool ConfigFile::getProperty_Vec2(const char* key, ConfigDefine::tVector<2>& v) { return getFloats(key, v.v, 2); }
bool ConfigFile::getProperty_Vec3(const char* key, ConfigDefine::tVector<3>& v) { return getFloats(key, v.v, 3); }
bool ConfigFile::getProperty_Vec4(const char* key, ConfigDefine::tVector<4>& v) { return getFloats(key, v.v, 4); }
// A matrix is filled row by row from its first element, the order in which the XML reader stores
// the components.
bool ConfigFile::getProperty_Matrix2X2(const char* key, ConfigDefine::tMatrix<2, 2>& v)
{
    return getFloats(key, &v.m[0][0], 4);
}
bool ConfigFile::getProperty_Matrix3X3(const char* key, ConfigDefine::tMatrix<3, 3>& v)
{
    return getFloats(key, &v.m[0][0], 9);
}
bool ConfigFile::getProperty_Matrix4X4(const char* key, ConfigDefine::tMatrix<4, 4>& v)
{
    return getFloats(key, &v.m[0][0], 16);
}

// Text too long for the buffer is cut to size - 1 characters and still returns true. A missing
// property, or one that is not a string, leaves an empty text.
bool ConfigFile::getProperty_String(const char* key, char* out, size_t size)
{
    if (!out || size == 0)
        return false;
    ConfigDataNode* p = findPropertyNodeFrom(key);
    if (!p || p->type != ConfigDefine::CDT_String) {
        out[0] = '\0';
        return false;
    }
    snprintf(out, size, "%s", p->payload.text);
    return true;
}

bool ConfigFile::getProperty_String(const char* key, std::string& out)
{
    ConfigDataNode* p = findPropertyNodeFrom(key);
    if (!p || p->type != ConfigDefine::CDT_String) {
        out.clear();
        return false;
    }
    out = p->payload.text;
    return true;
}

// Returns a pointer into the node itself, valid only until its section is freed. The type is not
// reported, so the caller must know it: characters for a string, floats for a vector or matrix,
// otherwise the scalar payload.
void* ConfigFile::getProperty(const char* key)
{
    ConfigDataNode* p = findPropertyNodeFrom(key);
    if (!p)
        return nullptr;
    if (p->type == ConfigDefine::CDT_String)
        return p->payload.text;
    if (p->type > ConfigDefine::CDT_Float)
        return p->payload.floats;
    return &p->payload;
}

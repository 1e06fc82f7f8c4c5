/*
 * Loads class descriptions from XML into a library and finds them, and their properties, by name.
 * Loading creates one template per Class element, fills its reflected properties from the
 * attributes and adds an owned record per valid PropDef child. The library owns its templates and
 * each template owns its property records. A template also points back to its library, through
 * which a property search reaches base templates by name, so the library must outlive such
 * searches.
 */
#include "GEBase/RflextTemplate.h"

#include "GEBase/Math/tAABB.h"
#include "GEBase/Math/tVector.h"
#include "GEBase/RflxHandler.h"
#include "GEBase/RflxMessage.h"
#include "GEBase/XmlFile.h"
#include "GEBase/trace.h"

#include <tinyxml.h>

#include <cassert>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>

namespace rflext {

// ---- PropDefExt ----

PropDefExt::PropDefExt() { std::memset(&def, 0, sizeof def); }

PropDefExt::PropDefExt(const PropDefExt& other)
    : def(other.def), mDefault(other.mDefault), mNameText(other.mNameText), mGroupText(other.mGroupText),
      mExtraText(other.mExtraText)
{
    // The copied definition still points at the other record's texts until this call redirects it;
    // it also starts the current value at the default instead of copying the other's.
    bind();
}

PropDefExt& PropDefExt::operator=(const PropDefExt& other)
{
    if (this == &other)
        return *this;
    def = other.def;
    mDefault = other.mDefault;
    mNameText = other.mNameText;
    mGroupText = other.mGroupText;
    mExtraText = other.mExtraText;
    // Assigning the strings may move their buffers, so the pointers are taken anew. The current
    // value held before the assignment is replaced by the default.
    bind();
    return *this;
}

void PropDefExt::bind()
{
    // These pointers go stale when a text changes, so bind has to be called again after any edit
    // to the strings.
    def.name = mNameText.c_str();
    def.description = mExtraText.c_str();
    def.group = mGroupText.c_str();
    def.defaultValue = &mDefault;
    mValue = mDefault;
}

// ---- TRflxObject ----

const rflx::PropDef* TRflxObject::_getPropDefs(unsigned* count)
{
    static rflx::PropDef defs[3];
    // Initialising this static runs the lambda once, on the first call, so later calls return the
    // table already filled.
    static const bool built = [] {
        defs[0] = RFLX_PROP(TRflxObject, Name, 0, "Name", nullptr);
        defs[1] = RFLX_PROP(TRflxObject, BaseClassName, 1, "BaseClassName", nullptr);
        defs[2] = RFLX_PROP(TRflxObject, Description, 2, "Description", nullptr);
        return true;
    }();
    (void)built;
    if (count)
        *count = 3;
    return defs;
}

TRflxObject::TRflxObject(const TRflxObject& other)
    : RttiBind(other), mLib(other.mLib), Name(other.Name), BaseClassName(other.BaseClassName),
      Description(other.Description)
{
    // The library pointer is shared, but the property records are duplicated, because both
    // templates will delete their own.
    copyProps(other);
}

TRflxObject& TRflxObject::operator=(const TRflxObject& other)
{
    // Without this test, clear would delete the very records that are about to be copied.
    if (this == &other)
        return *this;
    clear();
    mLib = other.mLib;
    Name = other.Name;
    BaseClassName = other.BaseClassName;
    Description = other.Description;
    copyProps(other);
    return *this;
}

TRflxObject::~TRflxObject() { clear(); }

void TRflxObject::copyProps(const TRflxObject& other)
{
    // Expects an empty map: storing over an existing entry would lose the record it points to. The
    // copy constructor starts empty and the assignment clears first.
    for (const auto& entry : other.mProps)
        mProps[entry.first] = new PropDefExt(*entry.second);
}

void TRflxObject::clear()
{
    for (auto& entry : mProps)
        delete entry.second;
    mProps.clear();
}

// The caller owns the result; it is not entered in the library's map.
TRflxObject* TRflxObject::createInstance() const { return new TRflxObject(*this); }

// The nearest definition wins: if a template and its base both define "Speed", the template's own
// record is returned. Null for an empty name or when the chain ends.
const PropDefExt* TRflxObject::findProp(const std::string& name, bool searchBase) const
{
    if (name.empty())
        return nullptr;
    // A chain of base templates that loops is followed once round.
    std::set<const TRflxObject*> visited;
    // The insert fails on a template already seen, so for A based on B and B based on A the search
    // tries both and stops on returning to A.
    for (const TRflxObject* tmpl = this; tmpl && visited.insert(tmpl).second;) {
        auto it = tmpl->mProps.find(name);
        if (it != tmpl->mProps.end())
            return it->second;
        if (!searchBase || !tmpl->mLib || tmpl->BaseClassName.empty())
            return nullptr;
        tmpl = findObjectTemplate(tmpl->mLib, tmpl->BaseClassName.c_str());
    }
    return nullptr;
}

PropDefExt* TRflxObject::findProp(const std::string& name, bool searchBase)
{
    // The cast is sound because the map holds pointers to non-const records; the search logic
    // stays in the const version alone.
    return const_cast<PropDefExt*>(static_cast<const TRflxObject*>(this)->findProp(name, searchBase));
}

// ---- the library ----

namespace {

// The type and handler a "Type" text names; false with nothing set for an
// unknown type.
bool resolveType(const std::string& text, PropDefExt& prop)
{
    struct MathType {
        const char* name;
        const rflx::CustomDataHandler* (*handler)();
    };
    static const MathType kMathTypes[] = {
        {"vector2", &rflx::ICustomDataHandler<tMath::tVector<float, 2>, true>::defaultHandler},
        {"vector", &rflx::ICustomDataHandler<tMath::tVector<float, 3>, true>::defaultHandler},
        {"vector4", &rflx::ICustomDataHandler<tMath::tVector<float, 4>, true>::defaultHandler},
        {"aabb2", &rflx::ICustomDataHandler<tMath::tAABB<float, 2>, true>::defaultHandler},
    };
    // Tried in order: these names, compared with case, then registered enums, then the base types.
    // An earlier match hides a later one of the same name.
    for (const MathType& m : kMathTypes)
        if (text == m.name) {
            prop.def.type = rflx::vdt_custom;
            prop.def.customHandler = m.handler();
            return true;
        }
    if (const rflx::EnumInfo* info = rflx::findEnumInfo(text.c_str())) {
        prop.def.type = rflx::vdt_enum;
        prop.def.enumInfo = info;
        return true;
    }
    std::string lower = text;
    // tolower is undefined for negative values, which a plain char may hold, hence the cast to
    // unsigned char.
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (unsigned code = 0; code < rflx::vdt_count; ++code) {
        const auto& entry = rflx::_internal::GValueDataTypeSizeNameTable[code];
        if ((entry.name && lower == entry.name) || (entry.alias && lower == entry.alias)) {
            prop.def.type = entry.value;
            return true;
        }
    }
    return false;
}

void readPropDef(TRflxObject* tmpl, const TiXmlElement* e)
{
    const char* type = e->Attribute("Type");
    const char* name = e->Attribute("Name");
    // An empty name passes but a missing one does not; the type must be present and not empty.
    if (!type || !name || !*type) {
        printf("Rflext: [%s]PropDef without type or name!\n", name ? name : "");
        return;
    }
    PropDefExt* prop = new PropDefExt;
    if (!resolveType(type, *prop)) {
        printf("Rflext: unknown property type : %s!\n", type);
        delete prop;
        return;
    }
    prop->mNameText = name;
    prop->mGroupText = tmpl->Name;
    std::string defaultText;
    if (const TiXmlElement* d = e->FirstChildElement("DefaultVal"))
        defaultText = d->GetText() ? d->GetText() : "";
    // A type text may resolve to nil, which describes no usable property, so the record is dropped
    // without a message.
    if (prop->def.type == rflx::vdt_nil) {
        delete prop;
        return;
    }
    // A default that does not parse is reported, yet the property is still added.
    if (!defaultText.empty() && !prop->mDefault.fromString(prop->def.type, defaultText, prop->def.customHandler))
        printf("Rflext: [%s]Invalid default value!\n", name);
    // Has to follow the texts and the default, since it takes pointers to the former and copies
    // the latter into the current value.
    prop->bind();
    // For a repeated property name the first definition stays and the later record is deleted.
    if (!tmpl->mProps.emplace(prop->mNameText, prop).second)
        delete prop;
}

void destroyTemplates(RflxOTLib* lib)
{
    for (auto& entry : lib->mTemplates)
        rflx::destroyObject(entry.second);
    lib->mTemplates.clear();
}

} // namespace

RflxOTLib* createOTLib(const char* libName)
{
    assert(libName && libName[0]);
    RflxOTLib* lib = new RflxOTLib;
    // A library created with an empty name takes its name from the file when loaded; a name given
    // here is kept.
    lib->mName = libName ? libName : "";
    return lib;
}

bool loadOTLibFromXML(RflxOTLib* lib, const char* path)
{
    if (!lib || !path || !*path)
        return false;
    // Done before the file is opened, so a failed load leaves the library empty, and template
    // pointers obtained earlier are no longer valid.
    destroyTemplates(lib);
    TiXmlDocument doc;
    if (!LoadXmlFile(doc, path)) {
        TRACE_ALWAYS("Rflext: cannot load the template library %s: %s", path, doc.ErrorDesc());
        return false;
    }
    const TiXmlElement* root = doc.FirstChildElement("RflxOTLib");
    if (!root) {
        TRACE_ALWAYS("Rflext: %s holds no RflxOTLib element", path);
        return false;
    }
    if (const char* name = root->Attribute("Name"))
        if (lib->mName.empty())
            lib->mName = name;
    if (const char* version = root->Attribute("Version"))
        lib->mVersion = version;

    for (const TiXmlElement* c = root->FirstChildElement("Class"); c; c = c->NextSiblingElement("Class")) {
        TRflxObject* tmpl = new TRflxObject;
        tmpl->mLib = lib;
        // Attributes are applied by reflection: Name="Orc" sets the template's Name property,
        // which then serves as the key below. This must therefore come before the insertion.
        for (const TiXmlAttribute* a = c->FirstAttribute(); a; a = a->Next())
            rflx::setObjectPropertyByNameFromString(tmpl, a->Name(), a->Value(), 0, nullptr, true);
        // The first class of a name is kept; a later one is destroyed and its PropDef children are
        // not read.
        if (!lib->mTemplates.emplace(tmpl->Name, tmpl).second) {
            rflx::destroyObject(tmpl);
            continue;
        }
        for (const TiXmlElement* p = c->FirstChildElement("PropDef"); p; p = p->NextSiblingElement("PropDef"))
            readPropDef(tmpl, p);
    }
    return true;
}

// The result still belongs to the library and lasts until the library is reloaded or destroyed.
const TRflxObject* findObjectTemplate(RflxOTLib* lib, const char* objName)
{
    assert(objName && "objName");
    if (!lib || !objName || !*objName)
        return nullptr;
    auto it = lib->mTemplates.find(objName);
    return it == lib->mTemplates.end() ? nullptr : it->second;
}

// Checks the template against the registered classes, not against the library: its name must be a
// registered class and, if a base is given, that must be registered too and be a real base of it.
bool isObjectTemplateValid(RflxOTLib*, const TRflxObject* tmpl)
{
    if (!tmpl)
        return false;
    rflx::_Class* klass = rflx::findClass(tmpl->Name.c_str());
    if (!klass)
        return false;
    if (tmpl->BaseClassName.empty())
        return true;
    rflx::_Class* base = rflx::findClass(tmpl->BaseClassName.c_str());
    return base && rflx::isDerivesFrom(klass, base);
}

void destroyOTLib(RflxOTLib* lib)
{
    if (!lib)
        return;
    // The map holds plain pointers, so deleting the library alone would not free the templates.
    destroyTemplates(lib);
    delete lib;
}

} // namespace rflext

RFLX_AUTO_REGISTER(TRflxObject, rflext::TRflxObject, rflx::RflxObject, "TRflxObject", "RflxObject")

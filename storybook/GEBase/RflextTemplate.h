// Object templates: reflected objects that describe a class by data (a name,
// a base, a description and typed properties with defaults), read from an XML
// library file and looked up by name.
#pragma once
#include "GEBase/RflxBind.h"

#include <map>
#include <string>

namespace rflext {

class RflxOTLib;

// A property definition that owns its texts and its default and current
// values. The PropDef's name, description, group and default pointers always
// point at this record's own storage.
class PropDefExt {
public:
    PropDefExt();
    PropDefExt(const PropDefExt& other);
    PropDefExt& operator=(const PropDefExt& other);

    // Points the definition at this record's storage and resets the value to
    // the default.
    void bind();

    rflx::PropDef def;
    rflx::ValueData mDefault;
    rflx::ValueData mValue;
    std::string mNameText;
    std::string mGroupText;
    std::string mExtraText;
};

class TRflxObject : public rflx::RttiBind<TRflxObject, rflx::RflxObject> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(TRflxObject)
    static const rflx::PropDef* _getPropDefs(unsigned* count);

    TRflxObject() = default;
    TRflxObject(const TRflxObject& other);
    TRflxObject& operator=(const TRflxObject& other);
    ~TRflxObject();

    // A new template with the same library, texts and property copies.
    TRflxObject* createInstance() const;
    // Along the chain of base templates of the library when searchBase is set.
    PropDefExt* findProp(const std::string& name, bool searchBase);
    const PropDefExt* findProp(const std::string& name, bool searchBase) const;
    void clear();

    RflxOTLib* mLib = nullptr;
    std::string Name;
    std::string BaseClassName;
    std::string Description;
    std::map<std::string, PropDefExt*> mProps;

private:
    void copyProps(const TRflxObject& other);
};

class RflxOTLib {
public:
    std::string mName;
    std::string mVersion;
    std::map<std::string, TRflxObject*> mTemplates;
};

RflxOTLib* createOTLib(const char* libName);
// Replaces the library's templates by those of the file; false for a file
// that cannot be read or holds no "RflxOTLib" element.
bool loadOTLibFromXML(RflxOTLib* lib, const char* path);
const TRflxObject* findObjectTemplate(RflxOTLib* lib, const char* objName);
bool isObjectTemplateValid(RflxOTLib* lib, const TRflxObject* tmpl);
void destroyOTLib(RflxOTLib* lib);

} // namespace rflext

/*
 * Checks how object templates are loaded from XML into a library, looked up, validated against the
 * class registry and copied. Each test starts with an initialised reflection runtime and a new
 * library named Lib, which is destroyed afterwards. The tests load the same fixture themselves and
 * then work on pointers into the library. A load, even a failed one, drops the earlier templates,
 * so look templates up again after loading.
 */
#include "GEBase/RflextTemplate.h"

#include <gtest/gtest.h>
#include "ScratchDir.h"

#include <fstream>
#include <string>

using namespace rflext;

namespace {

class RflextTemplate : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs before each test in the same process, so initialize() has to return ec_ok on
        // repeated calls too.
        ASSERT_EQ(rflx::ec_ok, rflx::initialize());
        lib = createOTLib("Lib");
    }
    void TearDown() override { destroyOTLib(lib); }
    // Returns a temporary: the c_str() taken from it is good only until the end of the load call.
    std::string fixture() const { return std::string(SB_TEST_DIR) + "/Rflext/templates.xml"; }
    // Stays null if initialize() fails, because the assertion leaves SetUp() early while
    // TearDown() still runs.
    RflxOTLib* lib = nullptr;
};

TEST_F(RflextTemplate, LoadsTypesDefaultsAndDropsWhatItCannotRead)
{
    testing::internal::CaptureStdout();
    ASSERT_TRUE(loadOTLibFromXML(lib, fixture().c_str()));
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(lib->mName, "Lib"); // a name given at creation stays
    EXPECT_EQ(lib->mVersion, "1.2");
    const TRflxObject* t = findObjectTemplate(lib, "TRflxObject");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Description, "the template class itself");

    struct Case {
        const char* name;
        uint32_t type;
    };
    const Case cases[] = {
        {"Offset", rflx::vdt_custom}, {"Tint", rflx::vdt_enum}, {"Count", 9},  {"Mask", 17},
        {"Label", 28},                {"Other", 28},            {"Speed", 23}, {"On", 3},
    };
    for (const Case& c : cases) {
        const PropDefExt* p = t->findProp(c.name, false);
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(uint32_t(p->def.type), c.type) << c.name;
        EXPECT_STREQ(p->def.name, c.name);
        EXPECT_STREQ(p->def.group, "TRflxObject");
        // The definition must point at the default inside this same PropDefExt, not at one held
        // elsewhere.
        EXPECT_EQ(p->def.defaultValue, &p->mDefault);
    }
    EXPECT_EQ(t->findProp("Count", false)->mDefault._int, 12) << "the first of two PropDefs wins";
    // The custom value is checked through its text; only a part is searched for, so the rest of
    // the format may change.
    std::string text;
    t->findProp("Offset", false)->mValue.toString(text);
    EXPECT_NE(text.find("1.5"), std::string::npos) << text;
    for (const char* dropped : {"Bad", "AlsoBad", "NoType"})
        EXPECT_EQ(t->findProp(dropped, false), nullptr) << dropped;
    EXPECT_NE(printed.find("Rflext: unknown property type : Int32!"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Rflext: unknown property type : Vector2!"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Rflext: [Letters]Invalid default value!"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Rflext: [NoType]PropDef without type or name!"), std::string::npos) << printed;
    // An unreadable default does not drop the property: Letters is kept with a nil default, unlike
    // the three names above.
    const PropDefExt* letters = t->findProp("Letters", false);
    ASSERT_NE(letters, nullptr);
    EXPECT_EQ(letters->mDefault.type, rflx::vdt_nil);
}

TEST_F(RflextTemplate, PropertiesAreFoundAlongTheBaseChainOnlyWhenAsked)
{
    ASSERT_TRUE(loadOTLibFromXML(lib, fixture().c_str()));
    const TRflxObject* derived = findObjectTemplate(lib, "Derived");
    ASSERT_NE(derived, nullptr);
    EXPECT_NE(derived->findProp("Own", false), nullptr);
    EXPECT_EQ(derived->findProp("Count", false), nullptr);
    EXPECT_NE(derived->findProp("Count", true), nullptr);
    // An empty name matches nothing, even when the whole base chain is searched.
    EXPECT_EQ(derived->findProp("", true), nullptr);
    // A loop of bases ends instead of running for ever.
    EXPECT_EQ(findObjectTemplate(lib, "Loop1")->findProp("Missing", true), nullptr);
}

TEST_F(RflextTemplate, ValidityAgainstTheClassRegistry)
{
    ASSERT_TRUE(loadOTLibFromXML(lib, fixture().c_str()));
    EXPECT_TRUE(isObjectTemplateValid(lib, findObjectTemplate(lib, "TRflxObject")));
    EXPECT_FALSE(isObjectTemplateValid(lib, findObjectTemplate(lib, "Derived"))) << "no class of that name";
    // Built by hand and never added to the library, so the answers below depend on the names it
    // carries.
    TRflxObject self;
    self.Name = "TRflxObject";
    self.BaseClassName = "TRflxObject";
    EXPECT_FALSE(isObjectTemplateValid(lib, &self)) << "a class does not derive from itself";
    self.BaseClassName = "NoSuchClass";
    EXPECT_FALSE(isObjectTemplateValid(lib, &self));
    // With no base name there is no base to check, and the registered name alone is enough.
    self.BaseClassName.clear();
    EXPECT_TRUE(isObjectTemplateValid(lib, &self));
}

TEST_F(RflextTemplate, CopiesOwnTheirPropertiesAndStartAtTheirDefaults)
{
    ASSERT_TRUE(loadOTLibFromXML(lib, fixture().c_str()));
    const TRflxObject* t = findObjectTemplate(lib, "TRflxObject");
    // The caller owns the instance and deletes it below.
    TRflxObject* copy = t->createInstance();
    PropDefExt* count = copy->findProp("Count", false);
    ASSERT_NE(count, nullptr);
    EXPECT_NE(count, t->findProp("Count", false));
    // The name pointer must lead to the copy's own text; one still aimed at the source would
    // dangle once the source is gone.
    EXPECT_EQ(count->def.name, count->mNameText.c_str());
    // Only the current value becomes 5. The assignment below starts from the default again, which
    // is why 12 is expected.
    count->mValue.assignBase(5);
    TRflxObject assigned;
    assigned = *copy;
    const TRflxObject& itself = assigned;
    // A self-assignment through the reference: the properties and the library pointer must survive
    // it.
    assigned = itself;
    EXPECT_EQ(assigned.findProp("Count", false)->mValue._int, 12);
    EXPECT_EQ(assigned.mLib, lib);
    delete copy;
}

TEST_F(RflextTemplate, BadFilesGiveFalse)
{
    scratch::ScratchDir scratchDir("sbotlib");
    const std::string& dir = scratchDir.path();
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // load.
    std::ofstream(dir + "/broken.xml") << "<RflxOTLib><Class Name=\"A\">";
    std::ofstream(dir + "/other.xml") << "<Library/>";
    // Fills the library first, so that finding it empty after the failures means something.
    ASSERT_TRUE(loadOTLibFromXML(lib, fixture().c_str()));
    struct Case {
        RflxOTLib* lib;
        std::string path;
    };
    // In order: no library, no path, no such file, unclosed elements, and a complete document with
    // another root.
    const Case cases[] = {
        {nullptr, fixture()}, {lib, ""}, {lib, dir + "/missing.xml"}, {lib, dir + "/broken.xml"}, {lib, dir + "/other.xml"},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(loadOTLibFromXML(c.lib, c.path.c_str())) << c.path;
    EXPECT_TRUE(lib->mTemplates.empty()) << "a failed load still empties the library";
    // Reloading replaces the content.
    ASSERT_TRUE(loadOTLibFromXML(lib, fixture().c_str()));
    EXPECT_EQ(lib->mTemplates.size(), 5u);
}

} // namespace

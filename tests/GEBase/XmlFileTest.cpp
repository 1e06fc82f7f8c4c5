#include "GEBase/XmlFile.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <tinyxml.h>

namespace {

TEST(XmlFile, ParsesFilesAndRefusesWhatIsNoXmlFile)
{
    const std::string dir = freshTestFolder("XmlFile");
    struct Case {
        const char* name;
        std::string text;
        bool loads;
    };
    const Case cases[] = {
        {"plain.xml", "<a x=\"1\"><b>text</b></a>", true},
        {"crlf.xml", "<a>one\r\ntwo\rthree</a>", true},
        {"broken.xml", "<a><b></a>", false},
        // Text cut inside a two- or four-byte character at the very end of
        // the file: the library steps over the end of the text there, onto
        // the padding.
        {"cut.xml", "<a>x\xd3", false},
        {"cutfour.xml", "<a><b>\xf0", false},
    };
    for (const Case& c : cases) {
        std::ofstream(dir + "/" + c.name, std::ios::binary) << c.text;
        TiXmlDocument document;
        EXPECT_EQ(c.loads, LoadXmlFile(document, (dir + "/" + c.name).c_str())) << c.name;
    }
    // Text reads as the library's own file load reads it.
    TiXmlDocument document, library;
    ASSERT_TRUE(LoadXmlFile(document, (dir + "/crlf.xml").c_str()));
    ASSERT_TRUE(library.LoadFile((dir + "/crlf.xml").c_str()));
    EXPECT_STREQ(library.RootElement()->GetText(), document.RootElement()->GetText());
    EXPECT_EQ(dir + "/crlf.xml", document.Value());
    // A file that cannot be read says so, unlike a malformed one.
    for (const std::string& path : {dir, dir + "/missing.xml"}) {
        EXPECT_FALSE(LoadXmlFile(document, path.c_str())) << path;
        EXPECT_EQ(TiXmlBase::TIXML_ERROR_OPENING_FILE, document.ErrorId()) << path;
    }
    EXPECT_FALSE(LoadXmlFile(document, nullptr));
    EXPECT_FALSE(LoadXmlFile(document, (dir + "/broken.xml").c_str()));
    EXPECT_NE(TiXmlBase::TIXML_ERROR_OPENING_FILE, document.ErrorId());
    EXPECT_GT(document.ErrorRow(), 0);
}

TEST(XmlFile, ParsesTextHeldInMemoryWithoutAClosingZero)
{
    // The bytes are followed by more text that must not be read.
    const std::string held = "<a>x\xd3<b/>";
    TiXmlDocument document;
    EXPECT_FALSE(ParseXmlText(document, held.data(), 5));
    EXPECT_TRUE(ParseXmlText(document, "<a>ok</a><a>", 9));
    EXPECT_STREQ("ok", document.RootElement()->GetText());
}

} // namespace

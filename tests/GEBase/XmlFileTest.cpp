#include "GEBase/XmlFile.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <pthread.h>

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

namespace {

// n nested elements "<a>", each closed.
std::string Nested(int n)
{
    std::string text;
    for (int i = 0; i < n; ++i)
        text += "<a>";
    for (int i = 0; i < n; ++i)
        text += "</a>";
    return text;
}

TEST(XmlFile, RefusesDocumentsNestedPastTheLimitBeforeParsing)
{
    const std::string dir = freshTestFolder("XmlFile");
    const std::string deepInComments = "<r><!--" + Nested(300) + "--><![CDATA[" + Nested(300) + "]]></r>";
    const std::string quoted = "<r>" + std::string(300, ' ') + "<b x=\"<a>\" y='>'/></r>";
    std::string selfClosed = "<r>";
    for (int i = 0; i < 1000; ++i)
        selfClosed += "<a/><?pi?><!-- c -->";
    selfClosed += "</r>";
    struct Case {
        const char* name;
        std::string text;
        bool loads;
    };
    const Case cases[] = {
        {"under.xml", Nested(255), true},
        {"at.xml", Nested(256), true},
        {"past.xml", Nested(257), false},
        // Unclosed elements nest as deep as closed ones.
        {"unclosed.xml", Nested(257).substr(0, 257 * 3), false},
        {"deep.xml", Nested(300000), false},
        // What holds no elements does not count.
        {"comments.xml", deepInComments, true},
        {"quoted.xml", quoted, true},
        {"selfclosed.xml", selfClosed, true},
    };
    for (const Case& c : cases) {
        const std::string path = dir + "/" + c.name;
        std::ofstream(path, std::ios::binary) << c.text;
        TiXmlDocument document;
        testing::internal::CaptureStdout();
        EXPECT_EQ(c.loads, LoadXmlFile(document, path.c_str())) << c.name;
        const std::string traced = testing::internal::GetCapturedStdout();
        if (!c.loads) {
            EXPECT_NE(TiXmlBase::TIXML_ERROR_OPENING_FILE, document.ErrorId()) << c.name;
            // The report names the file and the limit.
            EXPECT_NE(std::string::npos, traced.find(path + ": XML nested deeper than 256")) << traced;
        }
        EXPECT_EQ(c.loads, ParseXmlText(document, c.text.data(), c.text.size())) << c.name;
    }
}

// The content is loaded on a thread whose stack is far smaller than the
// process's main stack: a deep file is refused there as well.
TEST(XmlFile, DeepDocumentsAreRefusedOnASmallThreadStack)
{
    const std::string text = Nested(50000);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    struct Run {
        const std::string* text;
        bool loaded = true;
    } run{&text};
    pthread_t thread;
    ASSERT_EQ(0, pthread_create(
                     &thread, &attributes,
                     [](void* data) -> void* {
                         Run* r = static_cast<Run*>(data);
                         TiXmlDocument document;
                         r->loaded = ParseXmlText(document, r->text->data(), r->text->size());
                         return nullptr;
                     },
                     &run));
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    EXPECT_FALSE(run.loaded);
}

} // namespace

#include "GEBase/XmlFile.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <tinyxml.h>
#include <utility>
#include <vector>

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

// Depth of the tree the library built: elements only, counted without
// recursion.
int TreeDepth(const TiXmlNode* root)
{
    int deepest = 0;
    std::vector<std::pair<const TiXmlNode*, int>> pending{{root, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling())
            pending.push_back({child, depth + (child->ToElement() ? 1 : 0)});
    }
    return deepest;
}

// Nestings a byte-by-byte count would miss: in a UTF-8 reading a lead byte
// takes the quote or the "<" after it into its character; a declaration's
// quoted value may hold ">"; a lead byte just before a zero takes the zero,
// and the library reads on. Each level is built from open, all closed at the
// end by "</a>".
struct Hidden {
    const char* name;
    const char* head;
    const char* open;
};
const Hidden kHidden[] = {
    {"lead byte takes a closing quote", "<?xml version=\"1.0\"?>", "<a b=\"\xC3\"></a>\">"},
    {"lead byte takes a \"<\"", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<a>\xC3</a>"},
    {"byte order mark, lead byte in text", "\xEF\xBB\xBF", "<a>\xE2</a>"},
    {"declaration value holds \">\"", "", "<a><?xml version=\"></a>\"?>"},
};

std::string HiddenNesting(const Hidden& c, int n, bool zero = false)
{
    std::string text = c.head;
    if (zero)
        text += std::string("<r>\xC3") + '\0';
    for (int i = 0; i < n; ++i)
        text += c.open;
    for (int i = 0; i < n; ++i)
        text += "</a>";
    if (zero)
        text += "</r>";
    return text;
}

TEST(XmlFile, CountsTheDepthByTheStepsTheLibraryParsesBy)
{
    for (const Hidden& c : kHidden) {
        for (bool zero : {false, true}) {
            if (zero && !*c.head)
                continue;
            SCOPED_TRACE(std::string(c.name) + (zero ? ", after a zero" : ""));
            const int extra = zero ? 1 : 0;
            TiXmlDocument document;
            // Within the limit the tree is as deep as the count said.
            std::string text = HiddenNesting(c, 200, zero);
            ASSERT_TRUE(ParseXmlText(document, text.data(), text.size())) << XmlFileError(document);
            EXPECT_EQ(200 + extra, TreeDepth(&document));
            text = HiddenNesting(c, 300, zero);
            testing::internal::CaptureStdout();
            EXPECT_FALSE(ParseXmlText(document, text.data(), text.size()));
            EXPECT_NE(std::string::npos,
                      testing::internal::GetCapturedStdout().find("XML nested deeper than 256"));
        }
    }
}

// The content is loaded on a thread whose stack is far smaller than the
// process's main stack: a deep file is refused there as well, however its
// nesting is hidden.
TEST(XmlFile, DeepDocumentsAreRefusedOnASmallThreadStack)
{
    std::vector<std::string> texts{Nested(50000)};
    for (const Hidden& c : kHidden) {
        texts.push_back(HiddenNesting(c, 50000));
        if (*c.head)
            texts.push_back(HiddenNesting(c, 300000, true));
    }
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    for (const std::string& text : texts) {
        struct Run {
            const std::string* text;
            bool loaded = true;
        } run{&text};
        pthread_t thread;
        testing::internal::CaptureStdout();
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
        testing::internal::GetCapturedStdout();
        EXPECT_FALSE(run.loaded) << text.substr(0, 80);
    }
    pthread_attr_destroy(&attributes);
}

} // namespace

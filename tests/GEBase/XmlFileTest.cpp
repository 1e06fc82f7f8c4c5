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

// Forms in which markup hides inside other markup, or hides what looks like
// markup, each repeated at every level of a nesting: a count that follows
// the text by other rules than the library's would miss levels (or find
// levels that are not there). Each level is head once, then open at every
// level, then close at every level.
struct Form {
    const char* name;
    const char* head;
    const char* open;
    const char* close;
};
const Form kForms[] = {
    {"comment holding tags", "", "<a><!-- <b><c> </a></a> -->", "</a>"},
    {"comment holding a comment's end", "", "<a><!-- <!-- </a> --></a>", "</a>"},
    {"CDATA holding tags", "", "<a><![CDATA[ <b> </a></a> ]]>", "</a>"},
    {"CDATA end in a comment", "", "<a><!-- ]]> </a> -->", "</a>"},
    {"processing instruction holding tags", "", "<a><?pi <b> ?>", "</a>"},
    {"processing instruction holding an end tag", "", "<a><?pi </a> ?>", "</a>"},
    {"DOCTYPE", "<!DOCTYPE a SYSTEM \"a.dtd\">", "<a><!DOCTYPE a>", "</a>"},
    {"DOCTYPE with an internal subset", "<!DOCTYPE a [ <!ELEMENT a ANY> ]>", "<a>", "</a>"},
    {"attributes holding \"<\" and \">\"", "", "<a x=\"<b>\" y='</a>'>", "</a>"},
    {"attribute holding the other quote", "", "<a x=\"'</a>'\" y='\"</a>\"'>", "</a>"},
    {"empty element", "", "<a><b x=\">\"/>", "</a>"},
    {"end tag with blanks", "", "<a>", "</a \n\t>"},
    {"lead byte takes a closing quote", "<?xml version=\"1.0\"?>", "<a b=\"\xC3\"></a>\">", "</a>"},
    {"lead byte takes a \"<\"", "", "<a>\xC3</a>", "</a>"},
    {"lead byte in a comment", "", "<a><!--\xE2-->", "</a>"},
    {"byte order mark", "\xEF\xBB\xBF", "<a>\xEF\xBB\xBF<b>\xE2</a></b>", "</a>"},
    {"one byte encoding declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "<a b=\"\xC3\"></a>\">",
     "</a>"},
    {"UTF-8 declared after a blank", " <?xml version=\"1.0\" encoding=\"utf8\"?>", "<a>\xC3</a>", "</a>"},
    {"declaration value holds \">\"", "", "<a><?xml version=\"></a>\"?>", "</a>"},
    {"character reference spans an end tag", "", "<a>&#x</a>x41;", "</a>"},
    {"decimal reference spans an end tag", "", "<a>&#</a>#65;", "</a>"},
    {"character reference spans a quote", "", "<a b=\"&#x\"></a>x41;\">", "</a>"},
    {"end tag whose name runs on", "", "<a>", "</ab>"},
    {"tag cut short", "", "<a b=\"\xC3\">\x01", "</a>"},
};

std::string Repeated(const Form& form, int n)
{
    std::string text = form.head;
    for (int i = 0; i < n; ++i)
        text += form.open;
    for (int i = 0; i < n; ++i)
        text += form.close;
    return text;
}

// The library's own tree for the text, read as ParseXmlText reads it (the
// texts here hold no carriage return); only for texts shallow enough for the
// test's stack.
int LibraryDepth(const std::string& text, XmlByteReading reading)
{
    const bool oneByte = reading == kXmlBytesKeptUnlessUtf8 && !IsUtf8(text.data(), text.size());
    TiXmlDocument document;
    document.Parse((text + std::string(8, '\0')).c_str(), nullptr,
                   oneByte ? TIXML_ENCODING_LEGACY : TIXML_DEFAULT_ENCODING);
    return TreeDepth(&document);
}

TEST(XmlFile, NeverCountsBelowTheTreeTheLibraryBuilds)
{
    for (const Form& form : kForms) {
        for (const int n : {1, 3, 256, 257}) {
            for (const bool condensed : {true, false}) {
                for (const XmlByteReading reading : {kXmlAsDeclared, kXmlBytesKeptUnlessUtf8}) {
                    SCOPED_TRACE(std::string(form.name) + ", " + std::to_string(n) + " levels, condensed " +
                                 std::to_string(condensed) + ", reading " + std::to_string(reading));
                    TiXmlBase::SetCondenseWhiteSpace(condensed);
                    const std::string text = Repeated(form, n);
                    const int library = LibraryDepth(text, reading);
                    const int counted = XmlDepthBound(text.data(), text.size(), reading);
                    EXPECT_GE(counted, std::min(library, 257));
                    TiXmlDocument document;
                    testing::internal::CaptureStdout();
                    ParseXmlText(document, text.data(), text.size(), reading);
                    testing::internal::GetCapturedStdout();
                    EXPECT_LE(TreeDepth(&document), 256);
                    // What the count lets through is the library's own tree.
                    if (counted <= 256) {
                        EXPECT_EQ(library, TreeDepth(&document));
                    }
                }
            }
        }
    }
    TiXmlBase::SetCondenseWhiteSpace(true);
}

// Well-formed nestings are counted exactly: at the limit they load.
TEST(XmlFile, CountsWellFormedNestingExactly)
{
    for (const Form& form : kForms) {
        const std::string text = Repeated(form, 256);
        TiXmlDocument library;
        library.Parse(text.c_str());
        if (library.Error() || TreeDepth(&library) != 256)
            continue;
        SCOPED_TRACE(form.name);
        EXPECT_EQ(256, XmlDepthBound(text.data(), text.size()));
        TiXmlDocument document;
        EXPECT_TRUE(ParseXmlText(document, text.data(), text.size())) << XmlFileError(document);
    }
}

// An element counts from its "<": the library adds it to the tree before it
// reads its tag, so an empty element or a tag cut short below 256 levels
// makes a tree 257 deep (found by fuzzing: tests/fuzz/seeds/XmlDepth/
// xmldepth-257.xml). Where the text breaks, the library stops; what follows
// counts as if it could nest all the same.
TEST(XmlFile, CountsEveryElementTheLibraryAddsToTheTree)
{
    const std::string levels = Nested(256).substr(0, 256 * 3);
    std::string brokenThenDeep = "<r><b></r>";
    for (int i = 0; i < 300; ++i)
        brokenThenDeep += "<a>";
    const std::string brokenThenShallow = "<r><b></r><a><a></a></a>";
    struct Case {
        const char* name;
        std::string text;
        int counted;
    };
    const Case cases[] = {
        {"empty element", levels + "<b/>" + Nested(256).substr(256 * 3), 257},
        {"tag cut short", levels + "<a b=\"\xC3\">\x01", 257},
        {"tag cut by a zero", levels + "<a b=\"x\">" + '\0' + "</a>", 257},
        {"broken, then deep", brokenThenDeep, 302},
        {"broken, then shallow", brokenThenShallow, 4},
        {"nothing", "", 0},
        {"a zero first", std::string("\0<a><a>", 7), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.counted, XmlDepthBound(c.text.data(), c.text.size()));
        TiXmlDocument document;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(ParseXmlText(document, c.text.data(), c.text.size()));
        const std::string traced = testing::internal::GetCapturedStdout();
        EXPECT_LE(TreeDepth(&document), 256);
        EXPECT_EQ(c.counted > 256, traced.find("XML nested deeper than 256") != std::string::npos) << traced;
    }
    // A broken text that could not nest past the limit keeps the library's
    // own report.
    TiXmlDocument document;
    ASSERT_FALSE(ParseXmlText(document, brokenThenShallow.data(), brokenThenShallow.size()));
    EXPECT_EQ(TiXmlBase::TIXML_ERROR_READING_END_TAG, document.ErrorId());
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

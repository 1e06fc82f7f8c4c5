#include "GEBase/XmlFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "GEBase/File.h"
#include "GEBase/trace.h"

namespace {

// The XML library steps over a UTF-8 character by the length its first byte
// announces, also past the terminating zero of a text that ends inside one
// (at most three bytes); zeros after the end stop it there.
const size_t kEndPadding = 8;

// The XML library's own scanning helpers, so that the depth below is counted
// by the very rules the parser steps by (a UTF-8 reading steps over as many
// bytes as a lead byte announces, quotes included; a character reference may
// span a "<").
struct XmlSteps : TiXmlBase {
    using TiXmlBase::IsAlpha;
    using TiXmlBase::ReadName;
    using TiXmlBase::SkipWhiteSpace;
    using TiXmlBase::StringEqual;
};

enum class XmlNode { kNone, kDeclaration, kComment, kCData, kUnknown, kElement };

// What the parser makes of the markup at p, by its own order of tests.
XmlNode IdentifyNode(const char* p, TiXmlEncoding encoding)
{
    if (!p || *p != '<')
        return XmlNode::kNone;
    if (XmlSteps::StringEqual(p, "<?xml", true, encoding))
        return XmlNode::kDeclaration;
    if (XmlSteps::StringEqual(p, "<!--", false, encoding))
        return XmlNode::kComment;
    if (XmlSteps::StringEqual(p, "<![CDATA[", false, encoding))
        return XmlNode::kCData;
    if (XmlSteps::StringEqual(p, "<!", false, encoding))
        return XmlNode::kUnknown;
    if (XmlSteps::IsAlpha(static_cast<unsigned char>(p[1]), encoding) || p[1] == '_')
        return XmlNode::kElement;
    return XmlNode::kUnknown;
}

// Reads an element's start tag as the parser does: where the parser goes on,
// null where it fails; *opens is true after ">" (content follows, then the
// end tag held in *endTag), false after "/>". A repeated attribute, which the
// parser refuses, is read on: past a failure the count no longer matters.
const char* ReadStartTag(const char* p, TiXmlEncoding encoding, std::string* endTag, bool* opens)
{
    p = XmlSteps::SkipWhiteSpace(p + 1, encoding);
    std::string name;
    p = XmlSteps::ReadName(p, &name, encoding);
    *endTag = "</" + name;
    TiXmlAttribute attribute;
    while (p && *p) {
        p = XmlSteps::SkipWhiteSpace(p, encoding);
        if (!p || !*p)
            return nullptr;
        if (*p == '/') {
            *opens = false;
            return p[1] == '>' ? p + 2 : nullptr;
        }
        if (*p == '>') {
            *opens = true;
            return p + 1;
        }
        p = attribute.Parse(p, nullptr, encoding);
    }
    return nullptr;
}

// Counts '<' followed by a byte that can begin a name in [from, end): the
// most levels the library could nest there, if every one opened an element
// and none closed.
int ElementCandidates(const char* from, const char* end)
{
    int candidates = 0;
    for (const char* p = from; p + 1 < end; ++p) {
        if (*p == '<' && (XmlSteps::IsAlpha(static_cast<unsigned char>(p[1]), TIXML_ENCODING_UNKNOWN) || p[1] == '_'))
            ++candidates;
    }
    return candidates;
}

// A bound on the depth of the tree the XML library builds from the text
// [text, end) (zero-terminated, padded past end), counted without recursion
// and never below it, so that the limit holds whatever the bytes:
// - the text is followed with the library's own node readers, in the order
//   TiXmlDocument::Parse takes them, none of which nests;
// - an element counts from the "<" that begins it, as the library links it
//   into the tree before it reads its tag ("<a/>" and a tag cut short count);
// - where the walk stops before the end (a reader fails, an end tag does not
//   match, no node begins, a zero byte), the library stops as well; should it
//   not, every "<" after that point that could begin an element counts one
//   level deeper, none closing.
// Counting stops once past the limit.
int DepthBound(const char* text, const char* end, TiXmlEncoding encoding)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    if (encoding == TIXML_ENCODING_UNKNOWN && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        encoding = TIXML_ENCODING_UTF8;
    TiXmlText plain("");
    TiXmlText cdata("");
    cdata.SetCDATA(true);
    TiXmlComment comment;
    TiXmlUnknown unknown;
    TiXmlDeclaration declaration;
    std::vector<std::string> endTags;
    int bound = 0;
    // Where the last step began (the library's SkipWhiteSpace gives null at
    // a zero byte).
    const char* node = text;
    const char* p = XmlSteps::SkipWhiteSpace(text, encoding);
    bool followed = true;
    while (followed && p && *p) {
        node = p;
        const bool inElement = !endTags.empty();
        if (inElement && *p != '<') {
            p = plain.Parse(p, nullptr, encoding);
        } else if (inElement && XmlSteps::StringEqual(p, "</", false, encoding)) {
            const std::string& endTag = endTags.back();
            followed = XmlSteps::StringEqual(p, endTag.c_str(), false, encoding);
            if (followed) {
                p = XmlSteps::SkipWhiteSpace(p + endTag.size(), encoding);
                followed = p && *p == '>';
            }
            if (followed) {
                ++p;
                endTags.pop_back();
            }
        } else {
            switch (IdentifyNode(p, encoding)) {
            case XmlNode::kNone:
                followed = false;
                break;
            case XmlNode::kDeclaration:
                p = declaration.Parse(p, nullptr, encoding);
                // The first declaration of the document sets how the rest is read.
                if (!inElement && encoding == TIXML_ENCODING_UNKNOWN) {
                    const char* named = declaration.Encoding();
                    encoding = !*named || XmlSteps::StringEqual(named, "UTF-8", true, TIXML_ENCODING_UNKNOWN) ||
                                       XmlSteps::StringEqual(named, "UTF8", true, TIXML_ENCODING_UNKNOWN)
                                   ? TIXML_ENCODING_UTF8
                                   : TIXML_ENCODING_LEGACY;
                }
                break;
            case XmlNode::kComment:
                p = comment.Parse(p, nullptr, encoding);
                break;
            case XmlNode::kCData:
                p = cdata.Parse(p, nullptr, encoding);
                break;
            case XmlNode::kUnknown:
                p = unknown.Parse(p, nullptr, encoding);
                break;
            case XmlNode::kElement: {
                bound = std::max(bound, static_cast<int>(endTags.size()) + 1);
                if (bound > kMaxXmlDepth)
                    return bound;
                std::string endTag;
                bool opens = false;
                p = ReadStartTag(p, encoding, &endTag, &opens);
                if (p && opens)
                    endTags.push_back(endTag);
                break;
            }
            }
        }
        // Blanks between nodes are skipped, within an element only when the
        // library condenses them (else they are text).
        if (followed && p && (endTags.empty() || TiXmlBase::IsWhiteSpaceCondensed()))
            p = XmlSteps::SkipWhiteSpace(p, encoding);
    }
    if (!followed || !p || p < end)
        bound = std::max(bound, static_cast<int>(endTags.size()) + ElementCandidates(node, end));
    return bound;
}

}  // namespace

bool LoadXmlFile(TiXmlDocument& document, const char* path, XmlByteReading reading)
{
    document.Clear();
    document.ClearError();
    // A file that cannot be read reports the library's own opening error, so
    // callers can tell a missing file from a malformed one.
    auto cannotOpen = [&document]() {
        document.SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return false;
    };
    if (!path)
        return cannotOpen();
    document.SetValue(path);
    std::string text;
    if (!File::readWholeFile(path, &text))
        return cannotOpen();

    return ParseXmlText(document, text.data(), text.size(), reading);
}

std::string XmlFileError(const TiXmlDocument& document)
{
    if (!document.Error())
        return "no error";
    if (document.ErrorId() == TiXmlBase::TIXML_ERROR_OPENING_FILE)
        return "cannot be read";
    return "line " + std::to_string(document.ErrorRow()) + ", column " + std::to_string(document.ErrorCol()) + ": " +
           document.ErrorDesc();
}

namespace {

// The text as the library is handed it, line ends turned into "\n" and its
// end padded, and how the library reads it; *bad is the offset of the byte
// that makes a UTF-8 text be read one byte at a time, or size.
TiXmlEncoding PrepareText(const char* data, size_t size, XmlByteReading reading, std::string& normalised, size_t* bad)
{
    normalised.clear();
    normalised.reserve(size + kEndPadding);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\r') {
            normalised += '\n';
            if (i + 1 < size && data[i + 1] == '\n')
                ++i;
        } else {
            normalised += data[i];
        }
    }
    // Text after a zero byte is not read, as with the library's own load.
    normalised.append(kEndPadding, '\0');
    *bad = size;
    if (reading == kXmlBytesKeptUnlessUtf8 && !IsUtf8(data, size, bad))
        return TIXML_ENCODING_LEGACY;
    return TIXML_DEFAULT_ENCODING;
}

int PreparedDepthBound(const std::string& normalised, TiXmlEncoding encoding)
{
    const char* text = normalised.c_str();
    return DepthBound(text, text + normalised.size() - kEndPadding, encoding);
}

}  // namespace

bool ParseXmlText(TiXmlDocument& document, const char* data, size_t size, XmlByteReading reading)
{
    document.Clear();
    document.ClearError();
    const char* name = document.Value();
    if (!name || !*name)
        name = "(XML text)";
    std::string normalised;
    size_t bad = 0;
    const TiXmlEncoding encoding = PrepareText(data, size, reading, normalised, &bad);
    if (bad < size)
        TRACE_ALWAYS("%s: byte %zu is not UTF-8; the text is read one byte at a time", name, bad);
    if (PreparedDepthBound(normalised, encoding) > kMaxXmlDepth) {
        // A text broken early counts every later element deeper, so a long
        // damaged file is refused here too, under the same words.
        TRACE_ALWAYS("%s: XML nested deeper than %d elements; the file is refused", name, kMaxXmlDepth);
        document.SetError(TiXmlBase::TIXML_ERROR_PARSING_ELEMENT, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return false;
    }
    document.Parse(normalised.c_str(), nullptr, encoding);
    return !document.Error();
}

int XmlDepthBound(const char* data, size_t size, XmlByteReading reading)
{
    std::string normalised;
    size_t bad = 0;
    const TiXmlEncoding encoding = PrepareText(data, size, reading, normalised, &bad);
    return PreparedDepthBound(normalised, encoding);
}

bool IsUtf8(const char* data, size_t size, size_t* bad)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data);
    size_t at = 0;
    while (at < size) {
        const unsigned char c = bytes[at];
        size_t length = 0;
        unsigned min = 0;
        unsigned code = 0;
        if (c < 0x80) {
            ++at;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            length = 2, min = 0x80, code = c & 0x1Fu;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3, min = 0x800, code = c & 0x0Fu;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4, min = 0x10000, code = c & 0x07u;
        } else {
            break;
        }
        if (size - at < length)
            break;
        size_t k = 1;
        for (; k < length && (bytes[at + k] & 0xC0) == 0x80; ++k)
            code = (code << 6) | (bytes[at + k] & 0x3Fu);
        if (k < length || code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            break;
        at += length;
    }
    if (bad)
        *bad = at;
    return at >= size;
}

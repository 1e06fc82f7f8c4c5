#include "GEBase/XmlFile.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <tinyxml.h>

#include "GEBase/trace.h"

namespace {

// The XML library steps over a UTF-8 character by the length its first byte
// announces, also past the terminating zero of a text that ends inside one
// (at most three bytes); zeros after the end stop it there.
const size_t kEndPadding = 8;

// The XML library parses an element's children by recursion, one level of
// the stack per level of nesting: a document nested deeper than this is
// refused before the library sees it (no content of ours comes near it).
const int kMaxXmlDepth = 256;

// Steps past the text up to and including the terminator; the end when none.
size_t SkipPast(const char* text, size_t size, size_t at, const char* terminator)
{
    const size_t length = strlen(terminator);
    for (; at + length <= size; ++at) {
        if (memcmp(text + at, terminator, length) == 0)
            return at + length;
    }
    return size;
}

// The deepest element nesting of the text, counted as the XML library reads
// it: comments, CDATA sections, declarations and quoted attribute values
// hold no tags; an element that ends in "/>" opens no level. Counting stops
// once past the limit. Text after a zero byte is not read, as by the parser.
int NestingDepth(const char* text, size_t size)
{
    if (size == 0)
        return 0;
    const void* zero = memchr(text, '\0', size);
    if (zero)
        size = static_cast<size_t>(static_cast<const char*>(zero) - text);
    int depth = 0;
    int deepest = 0;
    size_t at = 0;
    while (at < size && deepest <= kMaxXmlDepth) {
        if (text[at] != '<') {
            ++at;
            continue;
        }
        if (size - at >= 4 && memcmp(text + at, "<!--", 4) == 0) {
            at = SkipPast(text, size, at + 4, "-->");
        } else if (size - at >= 9 && memcmp(text + at, "<![CDATA[", 9) == 0) {
            at = SkipPast(text, size, at + 9, "]]>");
        } else if (at + 1 < size && (text[at + 1] == '!' || text[at + 1] == '?')) {
            at = SkipPast(text, size, at + 2, ">");
        } else if (at + 1 < size && text[at + 1] == '/') {
            if (depth > 0)
                --depth;
            at = SkipPast(text, size, at + 2, ">");
        } else {
            // A start tag: to its ">" outside quoted values.
            char quote = 0;
            bool empty = false;
            for (++at; at < size; ++at) {
                const char c = text[at];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    empty = text[at - 1] == '/';
                    ++at;
                    break;
                }
            }
            if (!empty && ++depth > deepest)
                deepest = depth;
        }
    }
    return deepest;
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
    // A folder would be sized as the largest offset.
    struct stat info;
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode))
        return cannotOpen();
    FILE* file = fopen(path, "rb");
    if (!file)
        return cannotOpen();
    std::string text;
    char chunk[8192];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, file)) > 0)
        text.append(chunk, n);
    const bool readWhole = !ferror(file);
    fclose(file);
    if (!readWhole)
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

bool ParseXmlText(TiXmlDocument& document, const char* data, size_t size, XmlByteReading reading)
{
    document.Clear();
    document.ClearError();
    if (NestingDepth(data, size) > kMaxXmlDepth) {
        const char* name = document.Value();
        TRACE_ALWAYS("%s: XML nested deeper than %d elements; the file is refused",
                     name && *name ? name : "(XML text)", kMaxXmlDepth);
        document.SetError(TiXmlBase::TIXML_ERROR_PARSING_ELEMENT, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return false;
    }
    std::string normalised;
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
    TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING;
    size_t bad = 0;
    if (reading == kXmlBytesKeptUnlessUtf8 && !IsUtf8(data, size, &bad)) {
        const char* name = document.Value();
        TRACE_ALWAYS("%s: byte %zu is not UTF-8; the text is read one byte at a time",
                     name && *name ? name : "(XML text)", bad);
        encoding = TIXML_ENCODING_LEGACY;
    }
    document.Parse(normalised.c_str(), nullptr, encoding);
    return !document.Error();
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

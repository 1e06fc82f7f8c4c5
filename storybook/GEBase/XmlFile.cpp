#include "GEBase/XmlFile.h"

#include <cstdio>
#include <string>

#include <sys/stat.h>
#include <tinyxml.h>

namespace {

// The XML library steps over a UTF-8 character by the length its first byte
// announces, also past the terminating zero of a text that ends inside one
// (at most three bytes); zeros after the end stop it there.
const size_t kEndPadding = 8;

}  // namespace

bool LoadXmlFile(TiXmlDocument& document, const char* path)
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

    return ParseXmlText(document, text.data(), text.size());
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

bool ParseXmlText(TiXmlDocument& document, const char* data, size_t size)
{
    document.Clear();
    document.ClearError();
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
    document.Parse(normalised.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    return !document.Error();
}

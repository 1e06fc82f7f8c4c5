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
    if (!path)
        return false;
    document.SetValue(path);
    // A folder would be sized as the largest offset.
    struct stat info;
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    FILE* file = fopen(path, "rb");
    if (!file)
        return false;
    std::string text;
    char chunk[8192];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, file)) > 0)
        text.append(chunk, n);
    const bool readWhole = !ferror(file);
    fclose(file);
    if (!readWhole)
        return false;

    std::string normalised;
    normalised.reserve(text.size() + kEndPadding);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            normalised += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            normalised += text[i];
        }
    }
    // Text after a zero byte is not read, as with the library's own load.
    normalised.append(kEndPadding, '\0');
    document.Parse(normalised.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    return !document.Error();
}

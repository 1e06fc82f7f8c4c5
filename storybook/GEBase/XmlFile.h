// XML files for every reader that takes one: the whole file is read and
// handed to the XML library with its end padded, so that a damaged character
// at the very end of a file is never read beyond.
#pragma once

#include <cstddef>
#include <string>

class TiXmlDocument;

// Parses the regular file at path into the document (named after the path),
// with line ends turned into "\n" as the library's own file load does; false
// when the file cannot be read (the document's error is the library's opening
// error) or is not well-formed XML (the document holds the parser's error).
bool LoadXmlFile(TiXmlDocument& document, const char* path);

// Why LoadXmlFile refused a file, for a report that names it: "cannot be
// read", or the parser's line, column and message.
std::string XmlFileError(const TiXmlDocument& document);

// Parses size bytes of XML text held in memory, as LoadXmlFile parses a
// file's bytes; the text need not end in a zero.
bool ParseXmlText(TiXmlDocument& document, const char* data, size_t size);

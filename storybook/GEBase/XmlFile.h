// XML files for every reader that takes one: the whole file is read and
// handed to the XML library with its end padded, so that a damaged character
// at the very end of a file is never read beyond.
#pragma once

#include <cstddef>
#include <string>

class TiXmlDocument;

// The deepest nesting of elements a document may have: the XML library parses
// an element's children by recursion, one level of the stack per level of
// nesting (no content of ours comes near it). What stands for an XML file (a
// scene's binary cache) takes the same limit.
constexpr int kMaxXmlDepth = 256;

// Parses the regular file at path into the document (named after the path),
// with line ends turned into "\n" as the library's own file load does; false
// when the file cannot be read (the document's error is the library's opening
// error) or is not well-formed XML (the document holds the parser's error).
//
// A document that could nest deeper than kMaxXmlDepth elements is refused (traced,
// with the path) before the library parses it: the library parses by
// recursion. The depth is counted by the library's own node readers, never
// below the depth of the tree the library would build, whatever the bytes
// (see XmlDepthBound).
//
// How the bytes are read: as the declaration says (UTF-8 unless it names
// another encoding), or, for a file that must read back as it was written,
// one byte at a time when they are not all UTF-8 (a UTF-8 reading would step
// over what follows such a byte, an escape such as "&amp;" among it).
enum XmlByteReading { kXmlAsDeclared, kXmlBytesKeptUnlessUtf8 };
bool LoadXmlFile(TiXmlDocument& document, const char* path, XmlByteReading reading = kXmlAsDeclared);

// Why LoadXmlFile refused a file, for a report that names it: "cannot be
// read", or the parser's line, column and message.
std::string XmlFileError(const TiXmlDocument& document);

// Parses size bytes of XML text held in memory, as LoadXmlFile parses a
// file's bytes; the text need not end in a zero.
bool ParseXmlText(TiXmlDocument& document, const char* data, size_t size,
                  XmlByteReading reading = kXmlAsDeclared);

// The depth ParseXmlText counts for the text, read as it reads it: never
// below the depth (in elements) of the tree the library would build from
// it; counting stops once past the limit.
int XmlDepthBound(const char* data, size_t size, XmlByteReading reading = kXmlAsDeclared);

// True when the bytes are all well-formed UTF-8 (no overlong forms, no
// surrogates); *bad, when given, is the offset of the first one that is not.
bool IsUtf8(const char* data, size_t size, size_t* bad = nullptr);

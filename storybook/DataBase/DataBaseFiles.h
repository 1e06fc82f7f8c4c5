// File helpers of the book content loaders: the book's data names paths with
// either separator, and its XML sources are read with TinyXML.
#pragma once
#include <string>

class TiXmlDocument;

// Turns every '\' of path into '/'.
void tTransPathSplitter(std::string& path);

// Loads path into document; false when path is no regular file or TinyXML
// cannot read it.
bool loadXmlDocument(TiXmlDocument& document, const std::string& path);

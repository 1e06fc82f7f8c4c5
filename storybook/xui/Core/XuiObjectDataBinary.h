// The binary scene cache: every ".xui" scene file has a ".xub" beside it
// holding its converted scene data with the value pool. Scene data is taken
// from the cache; the cache is rebuilt from the scene file when it is
// missing, unreadable or older than the scene file. A cache that cannot be
// written (a read-only title folder) leaves the scene built from its file.
#pragma once

#include <string>

#include "xui/Core/XUIObjectData.h"

class File;

// The one entry point for scene, skin and visual data: the path names the
// ".xui" file. 0 with *out a new root, else XUI_E_FAIL (or the parser's
// failure) and no data. A title that ships only caches works without the
// scene files.
XUIRESULT XuiLoadObjectDataFromBinary(const char* path, XUIObjectData** out);
// Reads one cache file; 0 or XUI_E_FAIL.
XUIRESULT _XuiLoadObjectDataFromBinary(const char* cachePath, XUIObjectData** out);
// Reads one node record and its subtree into a constructed node; every
// length and count is bounded by the bytes left in the file, and nodes nest no
// deeper than the XML reader takes elements (counted from the node's root).
// The path only names the file in a trace.
XUIRESULT Read_XUIObjectData(const char* path, XUIObjectData* node, File* file);
// Writes a cache file atomically: a failed write leaves the old file (or
// none) in place. 0 or XUI_E_FAIL.
XUIRESULT XuiWriteObjectDataToBinary(const char* cachePath, XUIObjectData* root);
// Writes one node record and its subtree; false on a write error.
bool Write_XUIObjectData(XUIObjectData* node, File* file);
// Strings: a u32 byte length and the bytes. False when the file ends first.
bool ReadString(File* file, std::string* text);
// The string in a new UI allocation with a terminating NUL, or null.
char* ReadHeapString(File* file);
// True when the cache beside the path opens and has a valid header.
bool XuiCheckXuiBinaryFileDate(const char* path);

// The terrain binary file: a header, five 16-bit counts, the shape records
// and lists of shape indices. The engine reads it whole; nothing writes it.
#pragma once
#include "GE2D/Map/GeoShape.h"

#include <cstdint>
#include <vector>

class File;

namespace Terrain2D {

struct TRFileHeader {
    uint32_t header = 0;  // not checked
    uint32_t version = 0; // 0: data follows; 1: no data
};

struct TRFileEntry {
    uint16_t count = 0;
    std::vector<uint16_t> indices;
};

// Version-0 data; owns its shapes.
struct TRFileDataBase {
    TRFileDataBase() = default;
    ~TRFileDataBase();
    TRFileDataBase(const TRFileDataBase&) = delete;
    TRFileDataBase& operator=(const TRFileDataBase&) = delete;

    uint16_t shapeCount = 0;
    uint16_t word1 = 0; // kept, not interpreted
    uint16_t word2 = 0; // kept, not interpreted
    uint16_t entriesPerList = 0;
    uint16_t listCount = 0;
    // Null where a record was of another type.
    std::vector<GeoShape*> shapes;
    std::vector<std::vector<TRFileEntry>> lists;
};

// One shape record: null when the type byte is neither 1 nor 2, and then only
// that byte has been read.
GeoShape* LoadShapeFromFile(File& file);

// True for version 0 (data is a new block the caller deletes) and version 1
// (data is null); false for another version, a missing file or a file
// shorter than its counts say.
bool ReadFromFile(const char* path, TRFileHeader& header, TRFileDataBase** data);
// Writes nothing: terrain files come from the level tools.
bool SaveFile(const char* path, TRFileHeader& header, TRFileDataBase* data);

} // namespace Terrain2D

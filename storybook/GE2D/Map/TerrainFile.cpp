/*
 * Reads a terrain file into one block: a header, five counts, the shape records, then lists of
 * index entries. ReadFromFile compares the counts with the bytes left before it allocates for
 * them, and keeps the block in a unique_ptr, so that a failing return frees what was read.
 * LoadShapeFromFile supplies the shapes; a null it returns is stored too, which keeps each later
 * shape at the position of its record.
 */
#include "GE2D/Map/TerrainFile.h"

#include "GEBase/File.h"
#include "GEBase/trace.h"

#include <memory>

namespace Terrain2D {

namespace {

const uint32_t kVersionWithData = 0;
const uint32_t kVersionEmpty = 1;

float readRawFloat(File& file)
{
    float value = 0.0f;
    file.read(&value, sizeof value, 1);
    return value;
}

} // namespace

TRFileDataBase::~TRFileDataBase()
{
    for (GeoShape* shape : shapes)
        delete shape;
}

// A full record is 18 bytes: the type, the usage and four floats for the two points.
GeoShape* LoadShapeFromFile(File& file)
{
    const unsigned char type = file.readUChar();
    GeoShape* shape = createShape(static_cast<eGeoShapeType>(type));
    if (!shape)
        return nullptr;
    shape->geoUsage = static_cast<eGeoUsage>(file.readUChar());
    Vec2 points[2];
    points[0].x = readRawFloat(file);
    points[0].y = readRawFloat(file);
    points[1].x = readRawFloat(file);
    points[1].y = readRawFloat(file);
    shape->setData(points);
    return shape;
}

// Apart from the version 1 case, *data is written only at the very end; after false it still holds
// whatever the caller put there.
bool ReadFromFile(const char* path, TRFileHeader& header, TRFileDataBase** data)
{
    File file;
    if (!path || !file.open(path, "rb")) {
        TRACE_ALWAYS("Terrain file %s cannot be opened", path ? path : "(null)");
        return false;
    }
    const long size = file.getFileSize();
    header.header = file.readUInt();
    header.version = file.readUInt();
    if (header.version == kVersionEmpty) {
        if (data)
            *data = nullptr;
        return true;
    }
    if (header.version != kVersionWithData) {
        TRACE_ALWAYS("Terrain file %s: version %u is not read", path, header.version);
        return false;
    }

    std::unique_ptr<TRFileDataBase> block(new TRFileDataBase);
    block->shapeCount = file.readUShort();
    block->word1 = file.readUShort();
    block->word2 = file.readUShort();
    block->entriesPerList = file.readUShort();
    block->listCount = file.readUShort();
    // Each record and each list entry takes at least one and two bytes: counts
    // beyond what the file holds are refused before anything is allocated.
    auto left = [&]() { return static_cast<unsigned long long>(size - file.tell()); };
    if (file.eof() || block->shapeCount > left()) {
        TRACE_ALWAYS("Terrain file %s: %u shapes do not fit in the file", path, block->shapeCount);
        return false;
    }
    block->shapes.reserve(block->shapeCount);
    for (unsigned i = 0; i < block->shapeCount; ++i)
        block->shapes.push_back(LoadShapeFromFile(file));

    // Widened before the product: 65535 lists of 65535 entries make 4294836225, more than a 32-bit
    // int holds. Each entry needs at least the two bytes of its own count.
    const unsigned long long entries =
        static_cast<unsigned long long>(block->listCount) * block->entriesPerList;
    if (file.eof() || entries * 2 > left()) {
        TRACE_ALWAYS("Terrain file %s: %u lists of %u entries do not fit in the file", path, block->listCount,
                     block->entriesPerList);
        return false;
    }
    block->lists.resize(block->listCount);
    for (auto& list : block->lists) {
        list.resize(block->entriesPerList);
        for (TRFileEntry& entry : list) {
            entry.count = file.readUShort();
            if (file.eof() || entry.count * 2ull > left()) {
                TRACE_ALWAYS("Terrain file %s: a list entry (%u indices) is cut short by the end of the file", path,
                             entry.count);
                return false;
            }
            entry.indices.resize(entry.count);
            for (uint16_t& index : entry.indices)
                index = file.readUShort();
        }
    }
    // The earlier checks work with the smallest possible record sizes, so reading can still run
    // off the end; no block is handed out then.
    if (file.eof()) {
        TRACE_ALWAYS("Terrain file %s is shorter than its records", path);
        return false;
    }
    // release() passes ownership to the caller. With data null the unique_ptr deletes the block on
    // return, and the call only tells whether the file could be read.
    if (data)
        *data = block.release();
    return true;
}

bool SaveFile(const char*, TRFileHeader&, TRFileDataBase*) { return true; }

} // namespace Terrain2D

#include "GERender/FTFont.h"

#include <GLES/gl.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_MODULE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <locale>
#include <memory>
#include <set>
#include <tuple>

#include "GEBase/File.h"
#include "GEBase/trace.h"
#include "GERender/GLPort.h"
#include "GERender/GLTexture.h"
#include "GERender/GLTextureManager.h"

#define FTF_TRACE(...) trace(__FILE__, __LINE__, false, false, false, __VA_ARGS__)

namespace FTF_Internal {

const char kFontFolder[] = "Data/Fonts";
// The italic shear, 0.34375 in 16.16.
const FT_Fixed kItalicShear = 0x5800;
// One pixel in 26.6.
const FT_Pos kBoldStrength = 64;
// Raw format of 16-bit luminance-alpha pixels in the texture manager.
const unsigned kLuminanceAlphaFormat = 5;
const unsigned kLuminanceAlphaBytes = 2;

const FTFConfig _FTFConfigDefault = {_create_texture_gl, _destroy_texture_gl};
FTFConfig _FTFConfig = _FTFConfigDefault;
_FTFont* _DefaultFont = nullptr;
Fixed _glowDraw[49][2];
Fixed _glowDrawAlpha[49];
uint32_t _glyphsLoaded = 0;
uint32_t _glyphsRasterised = 0;

// FreeType's heap, kept within kFontHeapBytes for every face, size and
// glyph of the module together: a face read from its file takes into memory
// each table it loads whole (the character map, metrics, hinting programs),
// as long as the font's own directory says, and a file of a few megabytes on
// disk can name tables of hundreds. An allocation past the bound fails:
// FreeType reports the glyph it was loading as out of memory, and leaves out
// an optional table it was loading (a font opened so is refused).
struct FontHeap {
    FT_MemoryRec_ memory;
    size_t used = 0;
    unsigned refusals = 0;  // allocations refused, ever
};

// True when more bytes fit beside what the heap holds, which may pass the
// bound already: the allocator gives blocks larger than asked for, and the
// heap counts what it gave.
bool heapAdmits(FontHeap* heap, size_t more)
{
    if (heap->used <= kFontHeapBytes && more <= kFontHeapBytes - heap->used)
        return true;
    ++heap->refusals;
    return false;
}

void* heapAlloc(FT_Memory memory, long size)
{
    FontHeap* heap = static_cast<FontHeap*>(memory->user);
    if (size <= 0 || !heapAdmits(heap, size_t(size)))
        return nullptr;
    void* block = malloc(size_t(size));
    if (block)
        heap->used += malloc_usable_size(block);
    return block;
}

void heapFree(FT_Memory memory, void* block)
{
    if (!block)
        return;
    static_cast<FontHeap*>(memory->user)->used -= malloc_usable_size(block);
    free(block);
}

void* heapRealloc(FT_Memory memory, long, long size, void* block)
{
    FontHeap* heap = static_cast<FontHeap*>(memory->user);
    const size_t before = block ? malloc_usable_size(block) : 0;
    if (size <= 0 || (size_t(size) > before && !heapAdmits(heap, size_t(size) - before)))
        return nullptr;
    void* moved = realloc(block, size_t(size));
    if (moved)
        heap->used = heap->used - before + malloc_usable_size(moved);
    return moved;
}

// A font file as FreeType reads it: through the descriptor the module's
// checked open gave (the name judged once, the file it named read, never the
// name again), at the offsets FreeType asks for, so that a face holds what
// it loads and not the file. A glyph's load reads a few bytes at a time
// from some five places of the file (its outline, its components', its
// metrics): the blocks read last stay, the least recently used giving way,
// so that those reads cost a copy and not a system call each.
struct FontFile {
    static const unsigned kBlocks = 8;
    static const unsigned long kBlockBytes = 4096;
    struct Block {
        unsigned long start = 0, length = 0;  // length 0: empty
        unsigned long used = 0;               // the read that used it last
        unsigned char bytes[kBlockBytes];
    };
    FT_StreamRec stream = {};
    int fd = -1;
    Block blocks[kBlocks];
    unsigned long reads = 0;
    ~FontFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Up to count bytes of the file from offset, as many as it holds there.
unsigned long preadFully(int fd, unsigned char* buffer, unsigned long count, unsigned long offset)
{
    unsigned long done = 0;
    while (done < count) {
        const ssize_t got = pread(fd, buffer + done, count - done, off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<unsigned long>(got);
    }
    return done;
}

// A read of count bytes at offset; count 0 is a seek, which fails (non-zero)
// past the end. A file that shrank since it was opened reads short, which
// FreeType takes as a failed read.
unsigned long readFontFile(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count)
{
    if (count == 0)
        return offset > stream->size ? 1 : 0;
    FontFile* file = static_cast<FontFile*>(stream->descriptor.pointer);
    // A table loaded whole goes straight to FreeType's buffer.
    if (count > FontFile::kBlockBytes)
        return preadFully(file->fd, buffer, count, offset);
    unsigned long done = 0;
    while (done < count) {
        const unsigned long at = offset + done;
        const unsigned long start = at - at % FontFile::kBlockBytes;
        FontFile::Block* block = nullptr;
        FontFile::Block* oldest = &file->blocks[0];
        for (FontFile::Block& kept : file->blocks) {
            if (kept.length && kept.start == start)
                block = &kept;
            if (kept.used < oldest->used)
                oldest = &kept;
        }
        if (!block) {
            block = oldest;
            block->start = start;
            block->length = preadFully(file->fd, block->bytes, FontFile::kBlockBytes, start);
        }
        block->used = ++file->reads;
        if (at - start >= block->length)
            break;
        const unsigned long part = std::min(count - done, block->length - (at - start));
        memcpy(buffer + done, block->bytes + (at - start), part);
        done += part;
    }
    return done;
}

// FreeType closes the stream with its face, or when the face fails to open.
void closeFontFile(FT_Stream stream)
{
    FontFile* file = static_cast<FontFile*>(stream->descriptor.pointer);
    if (file->fd >= 0)
        ::close(file->fd);
    file->fd = -1;
}

// A font file as it was when its face was opened: a file changed since is
// another face, read as it is now.
struct FontFileIdentity {
    uint64_t device, inode, size;
    int64_t modifiedNs;
    bool operator<(const FontFileIdentity& other) const
    {
        return std::tie(device, inode, size, modifiedNs) <
               std::tie(other.device, other.inode, other.size, other.modifiedNs);
    }
};

const uint64_t kRefusedForGood = UINT64_MAX;

// When a font that could not be made is made again.
struct Refusal {
    // GLTextureManager::s_uiMemoryFrees when refused, or kRefusedForGood.
    uint64_t frees;
    // The texture memory its atlas asked for, 0 when not known: room for it
    // among the textures the manager may evict is worth another try too.
    unsigned atlasBytes;
};

// Why a record could not be made, and so when the same file and look are
// made again.
enum class Retry {
    Never,             // what the file and look decide
    AfterTextureFree,  // no room for the atlas: once texture memory is freed
    NextAsk,           // too many font files open: at the next ask
};

struct FTContext {
    FT_Library library = nullptr;
    FontHeap heap;
    // Every record, in use or idle.
    std::map<std::string, FTFInfo*> registry;
    // Records still held when the module's fonts stopped (FTF_Uninitialize).
    std::set<FTFInfo*> orphans;
    // Records without handles, the longest unused first; at most
    // kMaxIdleFonts of them.
    std::list<FTFInfo*> idle;
    // Keys of fonts that failed to load and were reported.
    std::set<std::string> failed;
    // Keys of fonts that could not be made, asked again (every text of that
    // look asks, the overlay every frame) failing at once instead of being
    // made again: those the file and configuration decide (a file that does
    // not open, a size the atlas cannot hold) until the module stops, those
    // without room for their atlas until texture memory is freed or the
    // textures not drawn lately could make room.
    std::map<std::string, Refusal> refused;
    // One FreeType face per font file, shared by the records of all its
    // sizes and looks (each record has a size object of its own) and of
    // every name that leads to the file (another path, a link): the file is
    // known by its device and inode, not by its name.
    struct SharedFace {
        FT_Face face = nullptr;
        int records = 0;
        // What the face reads from, for as long as it lives.
        std::unique_ptr<FontFile> file;
    };
    std::map<FontFileIdentity, SharedFace> faces;
    // Page loads begun (FTF_ReleaseStaleFonts calls).
    uint32_t loads = 0;

    // Records still registered at process exit go with the process.
    ~FTContext()
    {
        for (auto& entry : registry)
            orphans.insert(entry.second);
        for (FTFInfo* info : orphans) {
            for (FTCharData& data : info->table)
                free(data.bitmap);
            delete info;
        }
    }
};

FTContext& _context()
{
    static FTContext context;
    return context;
}

// Only the character classification follows the environment: configuration
// and scene numbers are read with the "C" decimal point.
struct ModuleLocale {
    std::locale previous;
    ModuleLocale() : previous(std::locale())
    {
        try {
            std::locale::global(std::locale(std::locale::classic(), std::locale(""), std::locale::ctype));
        } catch (const std::exception&) {
            // An environment naming a missing locale keeps the classic one.
        }
    }
    ~ModuleLocale() { std::locale::global(previous); }
};
ModuleLocale __al__;

GLTexture* _create_texture_gl(int width, int height, const void* pixels, const char* name)
{
    GLTextureManager* manager = gxGetTextureManager();
    if (GLTexture* texture = manager->FindTextureByName(name)) {
        ++texture->m_iRefCount;
        return texture;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    const uint32_t filter = manager->m_DefaultParam.filter;
    manager->m_DefaultParam.filter = GL_LINEAR;
    GLTexture* texture = manager->LoadTextureFromTextureData(pixels, unsigned(width), unsigned(height), 16, name,
                                                             kLuminanceAlphaFormat, 0, false);
    manager->m_DefaultParam.filter = filter;
    return texture;
}

void _destroy_texture_gl(GLTexture* texture)
{
    if (texture)
        gxGetTextureManager()->ReleaseTexture(texture);
}

const FTCharData* FTFInfo::tableEntry(uint32_t code) const
{
    if (code < config.firstChar || code - config.firstChar >= tableSize())
        return nullptr;
    return &table[code - config.firstChar];
}

int _fontConfigHash(const FTFGenConfig* config)
{
    assert(config && config->pointSize < (1 << 12));
    assert(config->resolution <= 0xffff);
    uint32_t hash = (config->antiAlias & 1u) << 30 | (config->italic & 1u) << 29 | (config->bold & 1u) << 28;
    hash |= (uint32_t(config->pointSize) & 0xFFFu) << 16;
    hash |= uint32_t(config->resolution) & 0xFF00u;
    hash |= uint32_t(config->lineSpace) & 0xFFu;
    return int(hash);
}

std::string _fontKey(const char* path, const FTFGenConfig* config)
{
    // The hash drops the resolution's low byte and several words; fonts that
    // render differently must not share a record, so every word is named.
    uint32_t ranges = 2166136261u;
    for (uint32_t i = 0; config->ranges && i < config->rangeCount * 2; ++i)
        ranges = (ranges ^ config->ranges[i]) * 16777619u;
    // Written by hand: a font is asked for by every text a scene makes, and
    // a formatted print of these numbers cost eight times the rest of the
    // look-up. The numbers go to a buffer (nine of at most eleven characters
    // with their separators), then the key is made in one piece, with the
    // whole path however long, so that two paths never share a record.
    char tail[160];
    char* at = tail;
    char* const end = tail + sizeof tail;
    auto put = [&](auto value, const char* after) {
        at = std::to_chars(at, end, value).ptr;
        for (; *after && at < end; ++after)
            *at++ = *after;
    };
    put(_fontConfigHash(config), ", ");
    put(config->resolution, ", ");
    put(config->charSpace, ", ");
    put(config->lineSpace, ", ");
    put(config->preload, ", ");
    put(unsigned(config->firstChar), "-");
    put(unsigned(config->lastChar), ", ");
    put(config->rangeCount, ":");
    const uint32_t hashed = config->ranges ? ranges : 0u;
    for (int shift = 28; shift >= 0 && at < end; shift -= 4)
        *at++ = "0123456789abcdef"[(hashed >> shift) & 0xFu];
    if (at < end)
        *at++ = '>';
    const char* name = path ? path : "";
    const size_t nameLength = std::strlen(name);
    std::string key;
    key.reserve(6 + nameLength + 2 + size_t(at - tail));
    key.append("<Font ", 6).append(name, nameLength).append(", ", 2).append(tail, size_t(at - tail));
    return key;
}

namespace {

int scaled(FT_Face face, FT_Long value, bool horizontal)
{
    return int(FT_MulFix(value, horizontal ? face->size->metrics.x_scale : face->size->metrics.y_scale) >> 6);
}

bool inRanges(const FTFGenConfig& config, uint32_t code)
{
    if (!config.rangeCount || !config.ranges)
        return true;
    for (uint32_t i = 0; i < config.rangeCount; ++i)
        if (code >= config.ranges[i * 2] && code <= config.ranges[i * 2 + 1])
            return true;
    return false;
}

unsigned powerOfTwoAtLeast(unsigned n)
{
    unsigned p = 2;
    while (p < n)
        p <<= 1;
    return p;
}

void freeBitmaps(FTFInfo* info)
{
    for (FTCharData& data : info->table) {
        free(data.bitmap);
        data.bitmap = nullptr;
    }
}

// The face of the font file path names, opened on the file's first record,
// else the one already open for the same file; null, with *error set, when
// the file does not open or FreeType cannot read a face from it, or when
// kMaxFontFiles files are open already (traced here; the file may open once
// one of them is closed).
FT_Face acquireFace(const char* path, FT_Error* error, Retry* retry)
{
    FTContext& context = _context();
    *error = FT_Err_Cannot_Open_Resource;
    *retry = Retry::Never;
    const int fd = File::openForReading(path);
    if (fd < 0)
        return nullptr;
    struct stat info;
    if (fstat(fd, &info) != 0) {
        ::close(fd);
        return nullptr;
    }
    const int64_t kNsPerS = 1000000000;
    const FontFileIdentity identity = {uint64_t(info.st_dev), uint64_t(info.st_ino), uint64_t(info.st_size),
                                       int64_t(info.st_mtim.tv_sec) * kNsPerS + info.st_mtim.tv_nsec};
    auto found = context.faces.find(identity);
    if (found != context.faces.end()) {
        ::close(fd);
        *error = 0;
        ++found->second.records;
        return found->second.face;
    }
    if (context.faces.size() >= kMaxFontFiles) {
        ::close(fd);
        *error = 0;
        *retry = Retry::NextAsk;
        FTF_TRACE("FTFont %s: %zu font files are open already: refused while they stay", path, kMaxFontFiles);
        return nullptr;
    }
    auto file = std::make_unique<FontFile>();
    file->fd = fd;
    file->stream.size = static_cast<unsigned long>(info.st_size);
    file->stream.descriptor.pointer = file.get();
    file->stream.read = readFontFile;
    file->stream.close = closeFontFile;
    FT_Open_Args args = {};
    args.flags = FT_OPEN_STREAM;
    args.stream = &file->stream;
    FT_Face face = nullptr;
    const unsigned refusals = context.heap.refusals;
    *error = FT_Open_Face(context.library, &args, 0, &face);
    if (!*error && face && context.heap.refusals != refusals) {
        // Opened without a table it had no room for: not the font the file
        // holds.
        FT_Done_Face(face);
        face = nullptr;
        *error = FT_Err_Out_Of_Memory;
    }
    if (*error || !face) {
        if (!*error)
            *error = FT_Err_Unknown_File_Format;
        return nullptr;
    }
    context.faces.emplace(identity, FTContext::SharedFace{face, 1, std::move(file)});
    return face;
}

void releaseFace(FT_Face face)
{
    std::map<FontFileIdentity, FTContext::SharedFace>& faces = _context().faces;
    for (auto it = faces.begin(); it != faces.end(); ++it) {
        if (it->second.face != face)
            continue;
        if (--it->second.records == 0) {
            FT_Done_Face(face);
            faces.erase(it);
        }
        return;
    }
}

void destroyRecord(FTFInfo* info)
{
    freeBitmaps(info);
    if (info->atlas)
        _FTFConfig.destroyTexture(info->atlas);
    if (info->cacheTexture)
        _FTFConfig.destroyTexture(info->cacheTexture);
    if (info->size)
        FT_Done_Size(info->size);
    if (info->face)
        releaseFace(info->face);
    delete info;
}

const uint32_t kClosingQuoteMark = 0x1F;

// A glyph loaded at the record's size, bold and italic applied, as a copy
// of its own (FT_Done_Glyph it); null when FreeType cannot load it.
FT_Glyph loadGlyph(FTFInfo* info, uint32_t code)
{
    FT_Face face = info->face;
    // The face is shared with the file's other sizes.
    if (!face || FT_Activate_Size(info->size))
        return nullptr;
    // 0x1F stands for the closing quote of a quoted word (the branch box's
    // texts): drawn as the typographic closing quote, or a straight one where
    // the font has none.
    if (code == kClosingQuoteMark)
        code = FT_Get_Char_Index(face, 0x201D) ? 0x201D : '"';
    const FT_UInt index = FT_Get_Char_Index(face, code);
    ++_glyphsLoaded;
    if (FT_Load_Glyph(face, index, 0))
        return nullptr;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        if (info->config.bold)
            FT_Outline_Embolden(&slot->outline, kBoldStrength);
        if (info->config.italic) {
            FT_Matrix shear = {0x10000, kItalicShear, 0, 0x10000};
            FT_Outline_Transform(&slot->outline, &shear);
        }
    }
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(slot, &glyph))
        return nullptr;
    return glyph;
}

// The size of the bitmap a loaded glyph rasterises to, found without
// rasterising it; never larger than the bitmap: the outline's control box
// rounded inwards, where the rasteriser rounds it outwards (or to the nearest
// pixel for one-bit glyphs).
void measureGlyph(FT_Glyph glyph, int64_t* width, int64_t* rows)
{
    *width = *rows = 0;
    if (glyph->format == FT_GLYPH_FORMAT_BITMAP) {
        const FT_Bitmap& bitmap = reinterpret_cast<FT_BitmapGlyph>(glyph)->bitmap;
        *width = bitmap.width;
        *rows = bitmap.rows;
    } else if (glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_BBox box;
        FT_Outline_Get_CBox(&reinterpret_cast<FT_OutlineGlyph>(glyph)->outline, &box);
        // 26.6 coordinates: the whole pixels inside the box.
        auto inside = [](FT_Pos low, FT_Pos high) {
            const int64_t pixels = (int64_t(high) >> 6) - ((int64_t(low) + 63) >> 6);
            return pixels > 0 ? pixels : int64_t(0);
        };
        *width = inside(box.xMin, box.xMax);
        *rows = inside(box.yMin, box.yMax);
    }
}

// Rasterises a loaded glyph, which it takes, into data (bitmap owned by
// data); false when FreeType cannot convert it. withAlphaSecond: bytes
// (255, coverage).
bool rasteriseGlyph(FTFInfo* info, FT_Glyph glyph, bool withAlphaSecond, FTCharData* data)
{
    ++_glyphsRasterised;
    // 16.16 in a glyph copy.
    const FT_Pos advance = glyph->advance.x >> 16;
    if (FT_Glyph_To_Bitmap(&glyph, info->config.antiAlias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO, nullptr,
                           1)) {
        FT_Done_Glyph(glyph);
        return false;
    }
    const FT_BitmapGlyph bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
    const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
    const int width = int(bitmap.width), rows = int(bitmap.rows);
    uint16_t* pixels = static_cast<uint16_t*>(malloc(size_t(width) * rows * 2 + 2));
    if (!pixels) {
        FT_Done_Glyph(glyph);
        return false;
    }
    for (int r = 0; r < rows; ++r) {
        const unsigned char* row = bitmap.buffer + r * bitmap.pitch;
        for (int c = 0; c < width; ++c) {
            unsigned coverage;
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                coverage = (row[c >> 3] & (0x80 >> (c & 7))) ? 255 : 0;
            else
                coverage = row[c];
            unsigned char* out = reinterpret_cast<unsigned char*>(pixels + r * width + c);
            out[0] = withAlphaSecond ? 255 : static_cast<unsigned char>(coverage);
            out[1] = withAlphaSecond ? static_cast<unsigned char>(coverage) : 255;
        }
    }
    free(data->bitmap);
    data->bitmap = pixels;
    data->width = width;
    data->rows = rows;
    const int size = info->config.pointSize;
    data->left = int16_t(bitmapGlyph->left - 1);
    data->top = int16_t(size - bitmapGlyph->top - 1);
    data->right = int16_t(bitmapGlyph->left + width + 1);
    data->bottom = int16_t(size - bitmapGlyph->top + rows + 1);
    data->advance = int16_t(advance);
    data->reserved = 0;
    FT_Done_Glyph(glyph);
    if (!withAlphaSecond) {
        // The atlas keeps only the coverage byte as alpha over luminance 255.
        for (int i = 0; i < width * rows; ++i) {
            unsigned char* p = reinterpret_cast<unsigned char*>(pixels + i);
            p[1] = p[0];
            p[0] = 255;
        }
    }
    return true;
}

Fixed texCoord(int pixels, int size) { return Fixed::fromRaw(int32_t((int64_t(pixels) << 12) / size)); }

// Packs the rendered table into shelves of a width-wide atlas, tallest quads
// first; false when they need more than kMaxAtlasSize rows or a glyph is
// wider than the atlas.
bool packAtlas(FTFInfo* info, unsigned width, std::vector<uint16_t>& staging, unsigned* atlasHeight)
{
    std::vector<FTCharData*> order;
    if (info->config.preload)
        for (FTCharData& data : info->table)
            order.push_back(&data);
    std::stable_sort(order.begin(), order.end(), [](const FTCharData* a, const FTCharData* b) {
        const int ha = a->bottom - a->top, hb = b->bottom - b->top;
        if (ha != hb)
            return ha > hb;
        return a->right - a->left > b->right - b->left;
    });
    unsigned x = 1, y = 1, shelf = 0, used = 0;
    for (FTCharData* data : order) {
        const unsigned w = unsigned(data->width), h = unsigned(data->rows);
        if (w + x + 1 >= width) {
            y += shelf + 2;
            used = std::max(used, y);
            shelf = 0;
            x = 1;
        }
        if (x + w + 1 > width || y + h + 1 > unsigned(kMaxAtlasSize))
            return false;
        for (unsigned r = 0; r < h; ++r)
            for (unsigned c = 0; c < w; ++c)
                staging[(y + r) * width + x + c] = data->bitmap[r * w + c];
        data->texLeft = Fixed::fromRaw(int32_t(x) - 1);
        data->texTop = Fixed::fromRaw(int32_t(y) - 1);
        data->texRight = Fixed::fromRaw(int32_t(x + w + 1));
        data->texBottom = Fixed::fromRaw(int32_t(y + h + 1));
        shelf = std::max(shelf, h);
        x += w + 2;
    }
    used = order.empty() ? 3 : std::max(used, y + shelf + 2);
    *atlasHeight = powerOfTwoAtLeast(used);
    if (*atlasHeight > unsigned(kMaxAtlasSize))
        return false;
    for (FTCharData& data : info->table) {
        data.texLeft = texCoord(data.texLeft.raw(), int(width));
        data.texRight = texCoord(data.texRight.raw(), int(width));
        data.texTop = texCoord(data.texTop.raw(), int(*atlasHeight));
        data.texBottom = texCoord(data.texBottom.raw(), int(*atlasHeight));
    }
    return true;
}

// Renders the preloaded range into the atlas texture; false when it cannot,
// with *retry set (the same file and configuration would fail the same way
// again, unless the texture could not be made, whose bytes *atlasBytes gets).
bool buildAtlas(FTFInfo* info, Retry* retry, unsigned* atlasBytes)
{
    const FTFGenConfig& config = info->config;
    *retry = Retry::Never;
    // The loaded glyphs, by table index, until rasterised.
    struct Loaded {
        std::vector<FT_Glyph> glyphs;
        ~Loaded()
        {
            for (FT_Glyph glyph : glyphs)
                FT_Done_Glyph(glyph);
        }
    } loaded;
    loaded.glyphs.resize(info->table.size(), nullptr);
    // The size is judged from the loaded glyphs before any is rasterised:
    // rasterising the whole range first kept every glyph of a size far too
    // large at full size (gigabytes at the largest sizes) only to refuse the
    // font afterwards. Each packed glyph takes (width + 2) x (rows + 2) of the
    // atlas for itself, so a glyph wider or taller than the atlas less two
    // pixels, or glyphs together larger than its area, cannot fit; the
    // measures are never larger than the bitmaps, so what is refused here
    // would not have fitted after rasterising either.
    const uint64_t atlasArea = uint64_t(kMaxAtlasSize) * kMaxAtlasSize;
    uint64_t area = 0;
    for (uint32_t code = config.firstChar; config.preload && code <= config.lastChar; ++code) {
        if (!inRanges(config, code))
            continue;
        FT_Glyph glyph = loadGlyph(info, code);
        if (!glyph)
            continue;
        loaded.glyphs[code - config.firstChar] = glyph;
        int64_t width = 0, rows = 0;
        measureGlyph(glyph, &width, &rows);
        area += uint64_t(width + 2) * uint64_t(rows + 2);
        if (width + 2 > kMaxAtlasSize || rows + 2 > kMaxAtlasSize || area > atlasArea) {
            FTF_TRACE("FTFont %s: size %d at %d dpi is refused: its preloaded glyphs need more than a %d x %d atlas",
                      info->key.c_str(), config.pointSize, config.resolution, kMaxAtlasSize, kMaxAtlasSize);
            return false;
        }
    }
    area = 0;
    for (size_t i = 0; i < loaded.glyphs.size(); ++i) {
        FT_Glyph glyph = loaded.glyphs[i];
        if (!glyph)
            continue;
        loaded.glyphs[i] = nullptr;
        FTCharData& data = info->table[i];
        if (rasteriseGlyph(info, glyph, false, &data))
            area += uint64_t(data.width + 2) * uint64_t(data.rows + 2);
    }
    const unsigned side = unsigned(std::sqrt(double(area)));
    const unsigned width = side < 2 ? 1 : powerOfTwoAtLeast(side);
    if (width > unsigned(kMaxAtlasSize)) {
        FTF_TRACE("FTFont %s: preloaded glyphs need an atlas %u pixels wide", info->key.c_str(), width);
        return false;
    }
    // Luminance 255 with alpha 0 in memory order.
    std::vector<uint16_t> staging(size_t(width) * kMaxAtlasSize, 0x00FF);
    unsigned height = 0;
    const bool packed = packAtlas(info, width, staging, &height);
    freeBitmaps(info);
    if (!packed) {
        FTF_TRACE("FTFont %s: preloaded glyphs do not fit a %d x %d atlas", info->key.c_str(), kMaxAtlasSize,
                  kMaxAtlasSize);
        return false;
    }
    char name[600];
    snprintf(name, sizeof name, "<FontTexture %s>%d", info->key.c_str(), 0);
    info->atlas = _FTFConfig.createTexture(int(width), int(height), staging.data(), name);
    if (!info->atlas) {
        FTF_TRACE("FTFont %s: no atlas texture", info->key.c_str());
        *retry = Retry::AfterTextureFree;
        *atlasBytes = width * height * kLuminanceAlphaBytes;
    }
    return info->atlas != nullptr;
}

// A new record; null when it cannot be made, with *retry saying when it may
// be made (and *atlasBytes what its atlas asked for when refused for room).
FTFInfo* createRecord(const char* path, const std::string& key, const FTFGenConfig* config, Retry* retry,
                      unsigned* atlasBytes)
{
    *retry = Retry::Never;
    *atlasBytes = 0;
    // Kept text quads name their font by this number, which a later record
    // at the same address does not repeat.
    static uint32_t serials = 0;
    FTFInfo* info = new FTFInfo();
    info->serial = ++serials;
    info->key = key;
    info->config = *config;
    info->lineSpace = config->lineSpace;
    FT_Error error = 0;
    FT_Face face = acquireFace(path, &error, retry);
    if (!face) {
        if (error == FT_Err_Out_Of_Memory)
            FTF_TRACE("FTFont %s: cannot open the font: its tables need more than the %zu MiB fonts may hold", path,
                      kFontHeapBytes >> 20);
        else if (error)
            FTF_TRACE("FTFont %s: cannot open the font (FreeType error %d)", path, error);
        delete info;
        return nullptr;
    }
    info->face = face;
    error = FT_New_Size(face, &info->size);
    if (!error)
        error = FT_Activate_Size(info->size);
    if (!error)
        error = FT_Set_Char_Size(face, FT_F26Dot6(config->pointSize) * 64, 0, FT_UInt(config->resolution), 0);
    if (error) {
        FTF_TRACE("FTFont %s: cannot set size %d at %d dpi (FreeType error %d)", path, config->pointSize,
                  config->resolution, error);
        destroyRecord(info);
        return nullptr;
    }
    info->height = scaled(face, face->ascender - face->descender, false);
    info->ascent = scaled(face, face->ascender, false);
    info->descent = scaled(face, face->descender, false);
    info->bboxWidth = scaled(face, face->bbox.xMax - face->bbox.xMin, true);
    info->bboxHeight = scaled(face, face->bbox.yMax - face->bbox.yMin, false);
    info->underlinePosition = scaled(face, face->underline_position, false);
    info->underlineThickness = face->underline_thickness >> 6;
    if (config->lastChar >= config->firstChar)
        info->table.resize(size_t(config->lastChar - config->firstChar + 1), FTCharData());
    else
        info->config.preload = 0;
    if (!buildAtlas(info, retry, atlasBytes)) {
        destroyRecord(info);
        return nullptr;
    }
    return info;
}

_FTFont* newHandle(FTFInfo* info)
{
    ++info->refCount;
    _FTFont* font = new _FTFont;
    font->info = info;
    return font;
}

}  // namespace

bool _loadFontBitmap(FTFInfo* info, uint32_t code, bool withAlphaSecond, FTCharData* data)
{
    FT_Glyph glyph = loadGlyph(info, code);
    return glyph && rasteriseGlyph(info, glyph, withAlphaSecond, data);
}

FTCharData* _dynamicLoadBitmap(FTFInfo* info, uint32_t code)
{
    FTCharData glyph = FTCharData();
    if (!_loadFontBitmap(info, code, true, &glyph))
        return nullptr;
    if (info->cache.empty() && !info->cacheTexture) {
        char name[600];
        snprintf(name, sizeof name, "<FontTexture_Cache %s>%d", info->key.c_str(), 0);
        // Transparent cells, so that nothing shows around clipped glyphs.
        const std::vector<uint16_t> clear(size_t(kCacheTextureSize) * kCacheTextureSize, 0);
        info->cacheTexture = _FTFConfig.createTexture(kCacheTextureSize, kCacheTextureSize, clear.data(), name);
    }
    if (info->cache.size() < kCacheCells) {
        glyph.cellIndex = uint32_t(info->cellsUsed++);
    } else {
        auto victim = info->cache.begin();
        for (auto it = info->cache.begin(); it != info->cache.end(); ++it)
            if (it->second.useCount < victim->second.useCount)
                victim = it;
        glyph.cellIndex = victim->second.cellIndex;
        info->cache.erase(victim);
    }
    glyph.useCount = 1;
    const int column = int(glyph.cellIndex % 16), row = int(glyph.cellIndex / 16);
    // A glyph larger than its cell is clipped to it, never drawn into the
    // neighbours' cells.
    const int inner = kCacheCellSize - 2;
    const int width = std::min(glyph.width, inner), rows = std::min(glyph.rows, inner);
    if (info->cacheTexture && width > 0 && rows > 0) {
        std::vector<uint16_t> pixels(size_t(width) * rows);
        for (int r = 0; r < rows; ++r)
            memcpy(&pixels[size_t(r) * width], glyph.bitmap + r * glyph.width, size_t(width) * 2);
        GLPort::tglBindTextureAlways(info->cacheTexture->GetID(), GL_TEXTURE_2D);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
        glTexSubImage2D(GL_TEXTURE_2D, 0, kCacheCellSize * column + 1, kCacheCellSize * row + 1, width, rows,
                        GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, pixels.data());
    }
    glyph.texLeft = texCoord(kCacheCellSize * column, kCacheTextureSize);
    glyph.texTop = texCoord(kCacheCellSize * row, kCacheTextureSize);
    glyph.texRight = glyph.texLeft + texCoord(width + 2, kCacheTextureSize);
    glyph.texBottom = glyph.texTop + texCoord(rows + 2, kCacheTextureSize);
    if (width < glyph.width)
        glyph.right = int16_t(glyph.left + width + 2);
    if (rows < glyph.rows)
        glyph.bottom = int16_t(glyph.top + rows + 2);
    free(glyph.bitmap);
    glyph.bitmap = nullptr;
    return &(info->cache[code] = glyph);
}

int _getCharWidth(FTFInfo* info, uint32_t code)
{
    const int space = info->config.charSpace;
    const FTCharData* spaceEntry = info->tableEntry(' ');
    const int spaceAdvance = spaceEntry ? spaceEntry->advance : 0;
    if (code == '\t')
        return 4 * (space + spaceAdvance);
    if (const FTCharData* entry = info->tableEntry(code))
        return space + entry->advance;
    auto cached = info->cache.find(code);
    if (cached != info->cache.end())
        return space + cached->second.advance;
    return space + spaceAdvance;
}

int _getFontStringWidth(_FTFont* font, const char* text)
{
    FTFInfo* info = _info(font);
    if (!info)
        return 0;
    static std::wstring decoded;
    _UTF8ToUnicode(text, decoded);
    return _getLineWidth(info, decoded);
}

int _getFontHeight(_FTFont* font) { return font ? _info(font)->height : 0; }
int _getFontLineSpace(_FTFont* font) { return font ? _info(font)->lineSpace : 0; }
int _getFontCharSpace(_FTFont* font) { return font ? _info(font)->config.charSpace : 0; }

int _UTF8ToUnicode(const char* text, std::wstring& out)
{
    out.clear();
    if (!text)
        return 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p && out.size() < kMaxDecodedChars) {
        const unsigned lead = *p;
        int length;
        uint32_t code;
        if (lead >= 252) {
            length = 6;
            code = lead & 0x01;
        } else if (lead >= 248) {
            length = 5;
            code = lead & 0x03;
        } else if (lead >= 240) {
            length = 4;
            code = lead & 0x07;
        } else if (lead >= 224) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 192) {
            length = 2;
            code = lead & 0x1F;
        } else {
            length = 1;
            code = lead;
        }
        ++p;
        // A sequence cut short by the end of the text keeps what it has.
        for (int i = 1; i < length && *p; ++i, ++p)
            code = (code << 6) | (*p & 0x3F);
        out.push_back(wchar_t(code));
    }
    return int(out.size());
}

}  // namespace FTF_Internal

using namespace FTF_Internal;

int FTF_Initialize(const FTFConfig* config)
{
    FTContext& context = _context();
    if (context.library)
        return 1;
    context.heap.memory = {&context.heap, heapAlloc, heapFree, heapRealloc};
    if (FT_New_Library(&context.heap.memory, &context.library)) {
        FTF_TRACE("FTFont: FreeType does not start");
        context.library = nullptr;
        return 0;
    }
    FT_Add_Default_Modules(context.library);
    FT_Set_Default_Properties(context.library);
    _FTFConfig = config ? *config : _FTFConfigDefault;
    if (!_FTFConfig.createTexture || !_FTFConfig.destroyTexture)
        _FTFConfig = _FTFConfigDefault;
    for (int i = 0; i < 49; ++i) {
        const int x = i % 7 - 3, y = i / 7 - 3;
        _glowDraw[i][0] = Fixed(x);
        _glowDraw[i][1] = Fixed(y);
        const double alpha = std::exp(-(x * x + y * y) / 32.0) / std::sqrt(32.0 * M_PI) * 4096.0;
        _glowDrawAlpha[i] = Fixed::fromRaw(int32_t(std::lround(alpha)));
    }
    return 1;
}

bool FTF_HasInitialized() { return _context().library != nullptr; }

int FTF_Uninitialize()
{
    FTContext& context = _context();
    if (!context.library)
        return 0;
    if (_DefaultFont) {
        FTF_DestroyFont(_DefaultFont);
        _DefaultFont = nullptr;
    }
    // Idle records hold faces of this library and textures of this context.
    for (FTFInfo* info : context.idle) {
        context.registry.erase(info->key);
        destroyRecord(info);
    }
    context.idle.clear();
    // FreeType takes the faces still in use with it, closing their files
    // first.
    const int status = FT_Done_Library(context.library);
    context.library = nullptr;
    // A record still held outlives the module's fonts: its size and face
    // went with the library and its textures go with the texture manager,
    // so it keeps none of them, loads no glyph and is no longer handed out;
    // its last handle deletes it.
    for (auto& entry : context.registry) {
        FTFInfo* info = entry.second;
        info->size = nullptr;
        info->face = nullptr;
        info->atlas = nullptr;
        info->cacheTexture = nullptr;
        context.orphans.insert(info);
    }
    context.registry.clear();
    context.faces.clear();
    context.refused.clear();
    return status;
}

_FTFont* FTF_CreateFont(const char* fileName, const FTFGenConfig* config)
{
    if (!fileName || !config)
        return nullptr;
    std::string path = fileName;
    if (!strchr(fileName, '/') && !strchr(fileName, '\\'))
        path = std::string(kFontFolder) + "/" + fileName;
    const std::string key = _fontKey(path.c_str(), config);
    FTContext& context = _context();
    // A font that cannot be made is asked for again and again (the overlay
    // asks every frame): it is reported the first time only.
    TraceCategoryGuard reportOnce(context.failed.count(key) ? 0u : getTraceCategory());
    if (!FTF_HasInitialized()) {
        FTF_TRACE("FTFont %s: the text module is not started", fileName);
        context.failed.insert(key);
        return nullptr;
    }
    auto refusal = context.refused.find(key);
    if (refusal != context.refused.end()) {
        const Refusal& was = refusal->second;
        if (was.frees == kRefusedForGood)
            return nullptr;
        if (was.frees == GLTextureManager::s_uiMemoryFrees &&
            !(was.atlasBytes && GLTextureManager::exists() && gxGetTextureManager()->HasRoomFor(was.atlasBytes)))
            return nullptr;
        context.refused.erase(refusal);
    }
    if (config->pointSize < 0 || config->pointSize >= (1 << 12) || config->resolution < 0 ||
        config->resolution > 0xffff) {
        FTF_TRACE("FTFont %s: size %d at %d dpi is out of range", fileName, config->pointSize, config->resolution);
        context.failed.insert(key);
        context.refused[key] = {kRefusedForGood, 0};
        return nullptr;
    }
    auto found = context.registry.find(key);
    if (found != context.registry.end()) {
        if (found->second->refCount == 0)
            context.idle.remove(found->second);
        return newHandle(found->second);
    }
    Retry retry = Retry::Never;
    unsigned atlasBytes = 0;
    FTFInfo* info = createRecord(path.c_str(), key, config, &retry, &atlasBytes);
    if (!info) {
        context.failed.insert(key);
        if (retry == Retry::Never)
            context.refused[key] = {kRefusedForGood, 0};
        else if (retry == Retry::AfterTextureFree)
            context.refused[key] = {GLTextureManager::s_uiMemoryFrees, atlasBytes};
        return nullptr;
    }
    context.failed.erase(key);
    context.registry[key] = info;
    return newHandle(info);
}

int FTF_DestroyFont(_FTFont* font)
{
    if (!font)
        return 1;
    FTFInfo* info = font->info;
    delete font;
    if (--info->refCount == 0) {
        FTContext& context = _context();
        if (context.orphans.erase(info)) {
            destroyRecord(info);
            return 1;
        }
        info->idleSince = context.loads;
        context.idle.push_back(info);
        if (context.idle.size() > kMaxIdleFonts) {
            FTFInfo* oldest = context.idle.front();
            context.idle.pop_front();
            context.registry.erase(oldest->key);
            destroyRecord(oldest);
        }
    }
    return 1;
}

void FTF_ReleaseStaleFonts()
{
    FTContext& context = _context();
    for (auto it = context.idle.begin(); it != context.idle.end();) {
        FTFInfo* info = *it;
        if (info->idleSince == context.loads) {
            ++it;
            continue;
        }
        it = context.idle.erase(it);
        context.registry.erase(info->key);
        destroyRecord(info);
    }
    ++context.loads;
}

_FTFont* FTF_GetDefaultFont()
{
    if (!_DefaultFont) {
        FTFGenConfig config;
        FTF_InitConfig(&config);
        config.resolution = 96;
        config.pointSize = 17;
        config.antiAlias = 1;
        config.preload = 1;
        config.firstChar = 0;
        config.lastChar = 255;
        _DefaultFont = FTF_CreateFont(FTF_DEFAULT_FONT_FILE, &config);
    }
    return _DefaultFont;
}

FTFGenConfig* FTF_InitConfig(FTFGenConfig* config)
{
    if (config)
        memset(config, 0, sizeof *config);
    return config;
}

int FTF_GetFontHeight(_FTFont* font) { return _getFontHeight(font); }
int FTF_GetLineSpace(_FTFont* font) { return _getFontLineSpace(font); }
int FTF_GetCharSpace(_FTFont* font) { return _getFontCharSpace(font); }
int FTF_GetCharWidth(_FTFont* font, uint16_t character) { return font ? _getCharWidth(_info(font), character) : 0; }
int FTF_GetStringWidth(_FTFont* font, const char* text) { return _getFontStringWidth(font, text); }
int FTF_UFT8ToUnicode(const char* text, std::wstring& out) { return _UTF8ToUnicode(text, out); }

int FTF_Unicode2UTF8(const wchar_t* text, int count, char** out)
{
    if (!out || count < 0)
        return 0;
    unsigned char* buffer = static_cast<unsigned char*>(calloc(size_t(count) * 3 + 1, 1));
    *out = reinterpret_cast<char*>(buffer);
    if (!buffer)
        return 0;
    unsigned char* p = buffer;
    for (int i = 0; text && i < count; ++i) {
        const uint32_t c = uint32_t(text[i]);
        if (c < 0x80) {
            *p++ = static_cast<unsigned char>(c);
        } else if (c < 0x800) {
            *p++ = static_cast<unsigned char>(0xC0 | (c >> 6));
            *p++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *p++ = static_cast<unsigned char>(0xE0 | (c >> 12));
            *p++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            *p++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        }
    }
    return int(p - buffer);
}

// TrueType fonts and text drawing for the FTF_ functions: fonts are shared by
// file and configuration, a preloaded range of characters is packed into one
// atlas texture and every other character enters a 256-cell glyph cache.
// Metrics are whole pixels; positions, colours and matrices are Fixed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "GEBase/Math/Fixed.h"
#include "GERender/FTFontMeasure.h"
#include "GEBase/Math/tAABB.h"
#include "GEBase/Math/tMatrix.h"
#include "GEBase/Math/tVector.h"

class GLTexture;
struct _FTFont;
struct FT_FaceRec_;
struct FT_SizeRec_;

typedef uint32_t FTDWORD;
typedef tMath::tVector<Fixed, 4> FTVector4;
typedef tMath::tMatrix<Fixed, 4, 4> FTMatrix;

// How a font is rendered. Two creations with equal configurations share one
// font record.
struct FTFGenConfig {
    int32_t resolution;   // dots per inch, at most 0xffff
    int32_t pointSize;    // below 4096
    uint32_t italic;
    int32_t lineSpace;    // extra pixels between lines
    int32_t charSpace;    // extra pixels added to every advance
    uint32_t bold;
    uint32_t antiAlias;   // 0 renders one-bit glyphs
    uint32_t preload;     // 1 renders firstChar..lastChar into the atlas
    uint32_t rangeCount;  // pairs in ranges
    uint16_t firstChar;
    uint16_t lastChar;
    // rangeCount inclusive (low, high) pairs limiting the preload; referenced,
    // so it must outlive the font.
    const uint16_t* ranges;
};

// The texture hooks: textures of width x height 16-bit luminance-alpha
// pixels, and their release.
struct FTFConfig {
    GLTexture* (*createTexture)(int width, int height, const void* pixels, const char* name);
    void (*destroyTexture)(GLTexture* texture);
};

// Per-character colours of the following draws: one index per drawn glyph
// into a table of packed R, G, B, A bytes.
struct FTFontColorBuffer {
    const uint16_t* indices;
    const uint32_t* colors;
};

enum FTF_RENDER_MODE {
    FTF_RENDER_MODE_SELF = 0,     // each draw opens and closes its own batch
    FTF_RENDER_MODE_BATCHED = 1,  // the caller holds a vertex-colour batch open
};

// Flags of FTF_DrawText and FTF_GetTextAABB.
enum : FTDWORD {
    FTF_DROPSHADOW = 0x1,
    FTF_ITALIC = 0x2,
    FTF_BOLD = 0x4,
    FTF_UNDERLINE = 0x8,
    FTF_SINGLELINE = 0x30,
    FTF_ALIGN_RIGHT = 0x200,
    FTF_ALIGN_HCENTER = 0x400,
    FTF_ALIGN_VCENTER = 0x1000,
    FTF_GLOW = 0x2000,
    FTF_ALIGN_BOTTOM = 0x8000,
};

// Starts FreeType once and installs the hooks (null or missing ones: the
// texture manager's). 1, or 0 when FreeType fails.
int FTF_Initialize(const FTFConfig* config);
bool FTF_HasInitialized();
// Releases the default font and the idle fonts and stops FreeType;
// FreeType's status.
int FTF_Uninitialize();

// The title's own font, a bare name found under "Data/Fonts": the default
// font and the font of texts that name none.
constexpr const char FTF_DEFAULT_FONT_FILE[] = "DefaultMono.ttf";

// A new handle on the font of that file and configuration; null on failure.
// A bare file name is looked for under "Data/Fonts". A file and
// configuration that cannot make a font (the file does not open, the
// preloaded glyphs do not fit the atlas) are refused with one trace and then
// at once, until the module stops; a size too large for the atlas is refused
// before its glyphs are rasterised. One whose atlas finds no room in texture
// memory is refused at once until texture memory is freed or the textures
// not drawn lately could make room. Every name of one
// file (another path, a link) and every look of it share one face, which
// reads the file as it needs it.
_FTFont* FTF_CreateFont(const char* fileName, const FTFGenConfig* config);
// Releases a handle. A font whose last handle goes stays rendered, idle, for
// the next creation of the same file and configuration (the next scene's
// texts), until more than kMaxIdleFonts are idle, a second page load begins
// after it went idle (FTF_ReleaseStaleFonts) or the module stops.
int FTF_DestroyFont(_FTFont* font);
// Called as a page load begins: releases the idle fonts that were already
// idle when the load before began, so that only the page just left keeps
// its fonts for the next; the fonts of pages seen earlier would otherwise
// stay rendered, and a long play would keep more of them the more sizes it
// met.
void FTF_ReleaseStaleFonts();
// The default font, created on first use; null when it cannot be loaded.
_FTFont* FTF_GetDefaultFont();
FTFGenConfig* FTF_InitConfig(FTFGenConfig* config);

int FTF_GetFontHeight(_FTFont* font);
int FTF_GetLineSpace(_FTFont* font);
int FTF_GetCharSpace(_FTFont* font);
int FTF_GetCharWidth(_FTFont* font, uint16_t character);
int FTF_GetStringWidth(_FTFont* font, const char* text);

// Decodes at most kMaxDecodedChars characters, never reading past the text's
// terminating zero.
int FTF_UFT8ToUnicode(const char* text, std::wstring& out);
// A new zero-terminated buffer (free() it) of 3 x count + 1 bytes.
int FTF_Unicode2UTF8(const wchar_t* text, int count, char** out);

// The box text takes inside a width x height box, relative to the box.
int FTF_GetTextAABB(_FTFont* font, tMath::tAABB<int, 2>* box, const char* text, Fixed x, Fixed y, int width,
                    int height, FTDWORD flags);
// colors[0] shadow and underline, colors[1] text.
int FTF_DrawText(_FTFont* font, const char* text, Fixed x, Fixed y, const FTVector4* colors, int width, int height,
                 FTDWORD flags, const FTMatrix* matrix);
// Where FTF_DrawText with the same arguments (no matrix) puts each glyph it
// draws, in drawing order: from the glyph's pen to the next glyph's, the
// line's height tall. Touch areas of letters come from here, so that they
// lie under the drawn letters.
struct FTCharBox {
    float left, top, right, bottom;
};
int FTF_GetCharBoxes(_FTFont* font, const char* text, Fixed x, Fixed y, int width, int height, FTDWORD flags,
                     std::vector<FTCharBox>* boxes);

// The quads of one element's text as last drawn. A draw through it with the
// same text, font, box, flags, colours, colour buffer, transform and render
// mode puts the kept quads into the batch again without laying the text out;
// anything else lays it out and keeps the new quads. Texts that need the
// glyph cache or an underline are drawn afresh every time.
struct FTTextMesh {
    struct Op {
        enum Kind : uint8_t { Begin, PushColour, Quad, End, PopColour } kind;
        unsigned mode;      // Begin: the batch mode
        FTVector4 colour;   // PushColour
        GLTexture* texture; // Quad
        // Quad: how many quads in a row on the texture, put in with one copy.
        unsigned quads = 1;
    };
    bool valid = false;
    // What the quads show.
    uint32_t fontSerial = 0;
    std::string text;
    int32_t x = 0, y = 0;
    int width = 0, height = 0;
    FTDWORD flags = 0;
    FTF_RENDER_MODE mode = FTF_RENDER_MODE_SELF;
    bool hasColours = false, hasMatrix = false, hasBuffer = false;
    int32_t colours[8] = {};
    int32_t matrix[16] = {};
    GLTexture* atlas = nullptr;
    // The quads, and with a colour buffer the buffer index each drawn glyph
    // read and the colour it found there.
    std::vector<Op> ops;
    std::vector<uint8_t> positions, texCoords, vertexColours;
    std::vector<uint16_t> glyphSlots;
    std::vector<uint32_t> glyphColours;
};
// FTF_DrawText through a mesh; the same result.
int FTF_DrawTextKept(FTTextMesh* mesh, _FTFont* font, const char* text, Fixed x, Fixed y, const FTVector4* colors,
                     int width, int height, FTDWORD flags, const FTMatrix* matrix);
// The same for a text whose length is known: length bytes and a terminating
// zero (a text with a zero inside draws up to it, as FTF_DrawText does).
int FTF_DrawTextKept(FTTextMesh* mesh, _FTFont* font, const char* text, size_t length, Fixed x, Fixed y,
                     const FTVector4* colors, int width, int height, FTDWORD flags, const FTMatrix* matrix);
int FTF_SetColorBuffer(const FTFontColorBuffer* buffer);
int FTF_SetRenderMode(FTF_RENDER_MODE mode);
FTF_RENDER_MODE FTF_GetRenderMode();

namespace FTF_Internal {

const unsigned kMaxDecodedChars = 1024;
const size_t kMaxIdleFonts = 16;
// What FreeType may hold for every font at once (faces, sizes, glyphs): a
// face reads its file as it needs it and keeps only the tables it loads.
const size_t kFontHeapBytes = size_t(64) << 20;
// Font files open at once: each face keeps its file open to read glyphs
// from it, and descriptors are few.
const size_t kMaxFontFiles = 64;
// Wrapped texts a font remembers before it forgets them all: a changing text
// (a counter) would otherwise grow the cache for the title's life.
const size_t kMaxCachedLayouts = 256;
const unsigned kCacheCells = 256;
const int kCacheTextureSize = 512;
const int kCacheCellSize = 32;
const int kMaxAtlasSize = 512;

struct FTCharData {
    int16_t left, top, right, bottom;  // quad around the pen, one pixel outside the bitmap
    int16_t advance;
    int16_t reserved;
    Fixed texLeft, texTop, texRight, texBottom;
    uint32_t useCount;   // glyph cache only
    uint32_t cellIndex;  // glyph cache only
    int32_t rows;
    int32_t width;
    uint16_t* bitmap;    // until uploaded
};

struct FTFInfo {
    int32_t cellsUsed;
    GLTexture* atlas;
    int height, lineSpace, ascent, descent, bboxWidth, bboxHeight, underlinePosition, underlineThickness;
    std::map<std::string, std::vector<std::wstring>> lineCache;
    std::string key;
    std::vector<FTCharData> table;
    std::map<uint32_t, FTCharData> cache;
    GLTexture* cacheTexture;
    FT_FaceRec_* face;  // shared by the records of one font file
    FT_SizeRec_* size;  // this record's own size on it
    int refCount;
    uint32_t idleSince;  // the page load count when it last went idle
    uint32_t serial;  // unique per record for the title's life
    FTFGenConfig config;

    // Characters from config.firstChar below this count use the table.
    unsigned tableSize() const { return config.preload ? unsigned(config.lastChar - config.firstChar + 1) : 0; }
    // The table entry of a preloaded code, else null.
    const FTCharData* tableEntry(uint32_t code) const;
};

struct FTFInfoInstance {
    FTFInfo* info;
};

// What making fonts has cost since the process started: glyphs loaded (as
// outlines) and glyphs rasterised.
extern uint32_t _glyphsLoaded;
extern uint32_t _glyphsRasterised;

extern FTFConfig _FTFConfig;
extern const FTFConfig _FTFConfigDefault;
extern _FTFont* _DefaultFont;
extern Fixed _glowDraw[49][2];
extern Fixed _glowDrawAlpha[49];
extern const FTVector4 _clrGlow;
extern FTF_RENDER_MODE _RenderMode;
extern const FTFontColorBuffer* _FontColorBuffer;

GLTexture* _create_texture_gl(int width, int height, const void* pixels, const char* name);
void _destroy_texture_gl(GLTexture* texture);

// Inline: the story text reads a font's record for each word every frame.
inline FTFInfo* _info(_FTFont* font);
// The key of a configuration: every word of it.
std::string _fontKey(const char* path, const FTFGenConfig* config);
int _fontConfigHash(const FTFGenConfig* config);
int _getFontStringWidth(_FTFont* font, const char* text);
int _getCharWidth(FTFInfo* info, uint32_t code);
int _getFontHeight(_FTFont* font);
int _getFontLineSpace(_FTFont* font);
int _getFontCharSpace(_FTFont* font);
int _UTF8ToUnicode(const char* text, std::wstring& out);
// Renders one glyph into data (bitmap owned by data); false when FreeType
// cannot load or convert it. withAlphaSecond: bytes (255, coverage).
bool _loadFontBitmap(FTFInfo* info, uint32_t code, bool withAlphaSecond, FTCharData* data);
// Enters a character into the glyph cache; null when its glyph fails.
FTCharData* _dynamicLoadBitmap(FTFInfo* info, uint32_t code);
// The width of decoded text on one line.
int _getLineWidth(FTFInfo* info, const std::wstring& line);
// Decoded text as the one line of a single-line draw.
std::vector<std::wstring> _singleLine(const char* text);
// The wrapped lines of text in a box width wide, cached per text and width.
const std::vector<std::wstring>& _getFontWordVector(FTFInfo* info, const char* text, int width);
// Where the block of lines starts inside a width x height box.
void _getFontStartPosition(FTFInfo* info, const std::vector<std::wstring>& lines, int width, int height,
                           FTDWORD flags, Fixed* x, Fixed* y);

}  // namespace FTF_Internal

struct _FTFont : FTF_Internal::FTFInfoInstance {};

inline FTF_Internal::FTFInfo* FTF_Internal::_info(_FTFont* font) { return font ? font->info : nullptr; }

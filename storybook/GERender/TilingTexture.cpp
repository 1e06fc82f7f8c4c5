/*
 * Opens, measures, hit-tests and draws pictures cut into cells that lie in shared page textures. A
 * picture name goes through the global database to an entry, the entry to a bank file read on
 * first use, and the bank to the page textures the picture needs. A handle holds one reference on
 * its bank and on each page its picture uses, so every successful Tix_Load needs one Tix_Release.
 * Drawing walks the picture's runs, one page at a time, and turns each visible cell into a
 * textured quad. A database has to be loaded before a name can be found.
 */
#include "GERender/TilingTexture.h"

#include <algorithm>
#include <cstring>

#include "GEBase/BinaryAccess.h"
#include "GEBase/trace.h"
#include "GERender/GLPort.h"
#include "GERender/GLTexture.h"
#include "GERender/GLTextureManager.h"
#include "GERender/Render2D.h"

namespace TilingTexture {

TilingMapFile g_TilingMapFile;
uint32_t TiTexture::uInstanceIdGenerator = 0;

namespace {

// The cast makes this a negative int, while success is 0.
constexpr int kFail = int(0x80004005);
// The value is read little-endian, so a bank file starts with the bytes L, A, T, S in this order.
constexpr uint32_t kBankSignature = 0x5354414C;  // "LATS"
constexpr uint32_t kMinBankFormat = 2;
constexpr unsigned kMaxString = 259;
constexpr unsigned kCellPixels = 16;
// A slot in a page is the cell with a one-pixel border on each side.
constexpr unsigned kSlotPixels = 18;
// Five 16-bit fields: padded width and height, real width and height, cell count.
constexpr unsigned kImageHeaderBytes = 10;
// One byte each for page, column, row, x and y.
constexpr unsigned kCellRecordBytes = 5;
// Two empty strings of two length bytes each, plus the 16-bit image index.
constexpr unsigned kEntryMinBytes = 6;
// The most the tile database may hold: an entry is an image's name and its
// bank, a few hundred bytes at most, and a title has a few thousand images.
constexpr size_t kMaxDataBaseBytes = size_t(16) << 20;
// The most a bank may hold: five bytes a cell of 16 x 16 pixels (the pixels
// are in the page files), so tens of full-screen images take well under this.
constexpr size_t kMaxBankBytes = size_t(64) << 20;

// Little-endian reads that never pass the end of the buffer.
class ByteReader {
public:
    // The reader keeps a reference, so the vector must outlive it and must not change meanwhile.
    explicit ByteReader(std::vector<uint8_t> const& data) : m_Data(data), m_uiPos(0) {}

    // The position moves only after a length check, so this subtraction cannot wrap below zero.
    size_t remaining() const { return m_Data.size() - m_uiPos; }

    // Builds the value byte by byte, so the result does not depend on the byte order of the
    // machine: bytes 34 12 give 0x1234 for a 16-bit T. When too few bytes remain, value and
    // position stay as they were.
    template <class T>
    bool read(T& value)
    {
        if (remaining() < sizeof value)
            return false;
        value = 0;
        for (size_t i = 0; i < sizeof value; ++i)
            value = T(value | T(m_Data[m_uiPos + i]) << (8 * i));
        m_uiPos += sizeof value;
        return true;
    }

    // A u16 length and that many bytes, at most kMaxString.
    bool text(std::string& out)
    {
        uint16_t length = 0;
        // The length is already consumed when this fails, so a caller cannot go on reading after a
        // false result and has to drop the whole file.
        if (!read(length) || length > kMaxString || remaining() < length)
            return false;
        out.assign(reinterpret_cast<char const*>(m_Data.data() + m_uiPos), length);
        m_uiPos += length;
        return true;
    }

private:
    std::vector<uint8_t> const& m_Data;
    size_t m_uiPos;
};

bool readFile(std::string const& path, std::vector<uint8_t>& data, size_t maxBytes)
{
    unsigned position = 0;
    return BinaryAccess::LoadDiskFile::LoadUpTo(path, data, position, maxBytes);
}

// Directory "ui/" and base name "menu" give "ui/menu_page3" for page 3. No extension is added, and
// snprintf cuts a name of more than 599 characters.
std::string pageName(TiTilingTextureBank const& bank, unsigned page)
{
    char name[600];
    snprintf(name, sizeof name, "%s%s_page%u", bank.directory.c_str(), bank.baseName.c_str(), page);
    return name;
}

// Drops a page reference, forgetting the page when it was the last one.
void releasePage(GLTexture*& page)
{
    // The count has to be read before the release, because the texture may be gone after it.
    bool const last = page->m_iRefCount == 1;
    gxGetTextureManager()->ReleaseTexture(page);
    if (last)
        page = nullptr;
}

// Reads one picture of a bank; false when the file ends inside it.
bool readImage(ByteReader& in, TiTextureInfo& image, unsigned& pageArraySize)
{
    if (!in.read(image.paddedWidth) || !in.read(image.paddedHeight) || !in.read(image.width) ||
        !in.read(image.height) || !in.read(image.cellCount))
        return false;
    // Checks all cell records at once before the vector grows: 100 cells need 500 bytes.
    if (in.remaining() < size_t(image.cellCount) * kCellRecordBytes)
        return false;
    image.cells.resize(image.cellCount);
    for (TiTextureTileInfo& cell : image.cells) {
        uint8_t page, column, row, x, y;
        if (!in.read(page) || !in.read(column) || !in.read(row) || !in.read(x) || !in.read(y))
            return false;
        // The masks keep an oversized byte from spilling into the neighbouring field. Page 3,
        // column 2, row 1, x 5, y 4 pack to 0x08144803. The page comes from a single byte, so it
        // stays far below kMaxPages.
        cell.word = uint32_t(page) | uint32_t(column & 0xF) << 10 | uint32_t(row & 0xF) << 14 |
                    uint32_t(x & 0x7F) << 18 | uint32_t(y & 0x7F) << 25;
        // Page 37 sets bit 5 of word 1, which is what usesPage tests.
        image.pageMask[page / 32] |= 1u << (page % 32);
        // The caller passes the same variable for all images of the bank, so it ends as one more
        // than the highest page used by any of them.
        pageArraySize = std::max(pageArraySize, unsigned(page) + 1);
    }
    image.computeCellRect();
    return true;
}

}  // namespace

void TiTextureInfo::computeCellRect()
{
    // A picture without cells keeps empty runs and an inverted box, with minimum 255 and maximum
    // 0.
    if (cells.empty())
        return;
    // Counts the distinct pages from the mask, so readImage has to fill the mask before calling
    // this.
    pageCount = 0;
    for (uint32_t word : pageMask)
        pageCount = uint16_t(pageCount + __builtin_popcount(word));
    // The run building below relies on cells of one page being adjacent. The order of cells within
    // a page is not defined.
    std::sort(cells.begin(), cells.end(),
              [](TiTextureTileInfo a, TiTextureTileInfo b) { return a.page() < b.page(); });
    cellsPerPage.assign(kMaxPages, 0);
    runs.clear();
    for (size_t i = 0; i < cells.size(); ++i) {
        TiTextureTileInfo const cell = cells[i];
        // A change of page starts a new run: sorted pages 2, 2, 5 give one run of two cells from
        // index 0 and one run of one cell from index 2.
        if (runs.empty() || runs.back().page != cell.page())
            runs.push_back(Run{uint16_t(cell.page()), uint16_t(i), 0});
        ++runs.back().cellCount;
        ++cellsPerPage[cell.page()];
        minX = uint8_t(std::min(unsigned(minX), cell.cellX()));
        minY = uint8_t(std::min(unsigned(minY), cell.cellY()));
        maxX = uint8_t(std::max(unsigned(maxX), cell.cellX()));
        maxY = uint8_t(std::max(unsigned(maxY), cell.cellY()));
    }
}

TiTilingTextureBank::~TiTilingTextureBank()
{
    // Null pages mean that nothing is loaded, which lets Read discard a half-read bank with a
    // plain delete.
    if (pages) {
        for (unsigned p = 0; p < pageArraySize; ++p)
            if (pages[p])
                gxGetTextureManager()->ReleaseTexture(pages[p]);
        delete[] pages;
    }
}

// Sets *badSignature only when the signature is absent or different; a file that cannot be opened
// or is cut short later leaves it false. Find uses the difference to decide whether to remember
// the failure.
TiTilingTextureBank* TiTilingTextureBank::Read(std::string const& path, bool* badSignature)
{
    *badSignature = false;
    std::vector<uint8_t> data;
    if (!readFile(path, data, kMaxBankBytes)) {
        trace(__FILE__, __LINE__, false, false, false, "Tix : cannot open the bank %s", path.c_str());
        return nullptr;
    }
    ByteReader in(data);
    // Only the header fields are filled here. Its pages stay null, so its destructor has nothing
    // to release on the early returns.
    TiTilingTextureBank header;
    if (!in.read(header.signature) || header.signature != kBankSignature) {
        trace(__FILE__, __LINE__, false, false, false, "Tix : %s is not a tile bank", path.c_str());
        *badSignature = true;
        return nullptr;
    }
    if (!in.read(header.imageCount) || !in.read(header.format) || !in.read(header.cellSize)) {
        trace(__FILE__, __LINE__, false, false, false, "Tix : the bank %s is truncated", path.c_str());
        return nullptr;
    }
    if (header.format < kMinBankFormat) {
        trace(__FILE__, __LINE__, false, false, false, "Tix : the bank %s has format %u, below %u", path.c_str(),
              header.format, kMinBankFormat);
        return nullptr;
    }
    // Bounds the image count before the resize below allocates for it. Dividing avoids a 32-bit
    // product that could overflow: 95 bytes left allow at most 9 images, so a count of 10 is
    // refused.
    if (in.remaining() / kImageHeaderBytes < header.imageCount) {
        trace(__FILE__, __LINE__, false, false, false, "Tix : the bank %s counts %u images past its end",
              path.c_str(), header.imageCount);
        return nullptr;
    }
    TiTilingTextureBank* bank = new TiTilingTextureBank;
    bank->signature = header.signature;
    bank->imageCount = header.imageCount;
    bank->format = header.format;
    // A stored zero becomes 16.
    bank->cellSize = header.cellSize ? header.cellSize : kCellPixels;
    bank->images.resize(header.imageCount);
    for (TiTextureInfo& image : bank->images) {
        if (!readImage(in, image, bank->pageArraySize)) {
            trace(__FILE__, __LINE__, false, false, false, "Tix : the bank %s is truncated", path.c_str());
            delete bank;
            return nullptr;
        }
    }
    // Splits "data/ui/menu.bin" into directory "data/ui/" and base name "menu". The extension is
    // sought only after the folder is cut off, so a dot in a folder name does no harm; a name
    // without a dot is kept whole.
    size_t const slash = path.rfind('/');
    size_t const nameStart = slash == std::string::npos ? 0 : slash + 1;
    bank->directory = path.substr(0, nameStart);
    std::string const file = path.substr(nameStart);
    bank->baseName = file.substr(0, file.rfind('.'));
    // The bank is returned with a reference count of 0, and the caller has to set it.
    return bank;
}

// Each successful call takes one reference on every page the picture uses, even if another picture
// has that page loaded already. ReleaseTextureByIndex gives back the same set.
bool TiTilingTextureBank::LoadTextureByIndex(unsigned image, bool withMask)
{
    if (images.empty() || image >= images.size())
        return false;
    // The trailing parentheses set all slots to null, which the code here reads as not loaded.
    if (!pages)
        pages = new GLTexture*[pageArraySize]();
    TiTextureInfo const& info = images[image];
    GLTextureManager* manager = gxGetTextureManager();
    for (unsigned p = 0; p < pageArraySize; ++p) {
        // An empty mask word means 32 unused pages: from p = 32 this moves to 63, and the loop
        // increment goes on to 64.
        if (!info.pageMask[p / 32]) {
            p += 31 - p % 32;
            continue;
        }
        if (!info.usesPage(p))
            continue;
        std::string const name = pageName(*this, p);
        GLTexture* texture = manager->LoadTextureNoExpand(name.c_str(), nullptr, nullptr, withMask);
        // Page p was not taken, so the loop below stops short of it. A page that other pictures
        // hold too loses only this call's reference.
        if (!texture) {
            // Give back what this call took so that a failed open holds nothing.
            for (unsigned q = 0; q < p; ++q)
                if (info.usesPage(q) && pages[q])
                    releasePage(pages[q]);
            return false;
        }
        if (withMask && !texture->m_pAlphaMask) {
            // The page was loaded before without its mask: load a masked copy
            // and move its contents into the shared texture.
            std::string const masked = name + "<mask>";
            GLTexture* copy = manager->LoadTextureNoExpand(name.c_str(), masked.c_str(), nullptr, true);
            // Swapping contents instead of pointers keeps the pointers of the page's other holders
            // valid. Without a copy the load still succeeds with the unmasked page, and
            // Tix_IsOpaque then counts its cells as opaque.
            if (copy) {
                texture->Swap(copy);
                copy->MarkDiscard();
                manager->ReleaseTexture(copy);
            } else {
                TRACE_ALWAYS("Tix : LoadTextureByIndex width mask failed!");
            }
        }
        pages[p] = texture;
    }
    return true;
}

void TiTilingTextureBank::ReleaseTextureByIndex(unsigned image)
{
    if (!pages || image >= images.size())
        return;
    TiTextureInfo const& info = images[image];
    // A slot turns null only when the last reference goes, so other open pictures go on using the
    // pages they share with this one.
    for (unsigned p = 0; p < pageArraySize; ++p) {
        if (info.usesPage(p) && pages[p])
            releasePage(pages[p]);
    }
    // The array itself is freed once no slot is in use; the next load creates it anew.
    for (unsigned p = 0; p < pageArraySize; ++p)
        if (pages[p])
            return;
    delete[] pages;
    pages = nullptr;
}

void TiTilingTextureBank::Release()
{
    // A caller without another reference must not touch the bank after this.
    if (--refCount <= 0)
        delete this;
}

// The entry can come back with a null bank when its file is not a bank, so callers have to check
// it, as findImage does. The pointer stays valid until Clear, since map nodes do not move when
// others are added.
TilingMapFile::Entry* TilingMapFile::Find(char const* name)
{
    if (!loaded || !name)
        return nullptr;
    // Folds "dir/../" so that a/b/../c becomes a/c.
    std::string path = name;
    // In "a/b/../c" the match is at 4 and the slash before "b" at 1, so five characters go and
    // "a/c" remains. In "dir/../c" there is no earlier slash and everything up to "c" goes. A
    // match before index 3, such as a leading "../", ends the loop, which also keeps up - 2 from
    // wrapping.
    for (size_t up = path.find("../"); up != std::string::npos && up >= 3; up = path.find("../")) {
        size_t const slash = path.rfind('/', up - 2);
        if (slash == std::string::npos)
            path.erase(0, up + 3);
        else
            path.erase(slash, up + 2 - slash);
    }
    // Keys are relative to the prefix folder; a shorter name finds nothing.
    if (path.size() < keyPrefix.size() + 1)
        return nullptr;
    // The extra one skips the slash after the prefix: with prefix "data", "data/ui/bg" becomes
    // "ui/bg".
    std::string const key = path.substr(keyPrefix.size() + 1);
    auto found = entries.find(key);
    if (found == entries.end())
        return nullptr;
    Entry& entry = found->second;
    if (entry.bank)
        return &entry;

    // The bank file lies in the picture's own folder: root "data/", key "ui/bg" and bank file
    // "main.bin" give "data/ui/main.bin". Backslashes are turned because Read splits the path at
    // "/" only.
    size_t const slash = key.rfind('/');
    std::string bankPath = rootFolder + (slash == std::string::npos ? "" : key.substr(0, slash + 1)) + entry.bankFile;
    std::replace(bankPath.begin(), bankPath.end(), '\\', '/');
    auto known = banks.find(bankPath);
    // Entries naming the same bank file share one bank, and each takes its own reference. A null
    // here marks a file already found to be no bank, so it is not read again.
    if (known != banks.end()) {
        entry.bank = known->second;
        if (entry.bank)
            entry.bank->AddRef();
        return &entry;
    }
    bool badSignature = false;
    TiTilingTextureBank* bank = TiTilingTextureBank::Read(bankPath, &badSignature);
    if (badSignature) {
        banks[bankPath] = nullptr;
        return &entry;
    }
    // Any other failure is not remembered, so the next lookup tries the file again.
    if (!bank)
        return nullptr;
    bank->refCount = 2;  // the bank map's and this entry's
    banks[bankPath] = bank;
    entry.bank = bank;
    return &entry;
}

// Drops the entries' references first and the bank map's second, so the bank pointers are still
// valid in the second loop. A bank with open pictures survives, because each handle holds a
// reference of its own.
void TilingMapFile::Clear()
{
    for (auto& e : entries)
        if (e.second.bank)
            e.second.bank->Release();
    for (auto& b : banks)
        if (b.second)
            b.second->Release();
    entries.clear();
    banks.clear();
    keyPrefix.clear();
    loaded = false;
}

TixGcCacheManager& TixGcCacheManager::instance()
{
    static TixGcCacheManager manager;
    return manager;
}

namespace {

// Reads the database into map; false when the file is damaged.
bool readDataBase(std::vector<uint8_t> const& data, std::string& prefix, std::map<std::string, TilingMapFile::Entry>& map)
{
    // The layout is a 16-bit entry count and the prefix, then for each entry the bank file, the
    // key and the image index. After a failure the map may be partly filled, so the caller passes
    // in a temporary one.
    ByteReader in(data);
    uint16_t count = 0;
    if (!in.read(count) || !in.text(prefix))
        return false;
    // Refuses a count that the remaining bytes cannot hold even with empty strings.
    if (in.remaining() / kEntryMinBytes < count)
        return false;
    for (unsigned i = 0; i < count; ++i) {
        TilingMapFile::Entry entry;
        std::string key;
        if (!in.text(entry.bankFile) || !in.text(key) || !in.read(entry.imageIndex))
            return false;
        map.emplace(key, entry);  // the first of two equal keys counts
    }
    return true;
}

bool validImage(_TiTexture const* texture)
{
    return texture && texture->bank && texture->index < texture->bank->images.size();
}

// The database entry of a picture whose bank holds its image, else null.
TilingMapFile::Entry const* findImage(char const* name)
{
    TilingMapFile::Entry const* entry = g_TilingMapFile.Find(name);
    return entry && entry->bank && entry->imageIndex < entry->bank->images.size() ? entry : nullptr;
}

// One cell's quad: screen corners and page pixels of the drawn part.
struct CellQuad {
    Fixed x0, y0, x1, y1;
    int u0, v0, u1, v1;
};

// Multiplying page pixels by the inverse page size gives texture coordinates from 0 to 1. Both
// arrays list the corners in the same order, (x0, y0), (x0, y1), (x1, y1), (x1, y0), so each
// position keeps its own texture coordinate.
void emit(Render2D& render, CellQuad const& q, Fixed invWidth, Fixed invHeight)
{
    using GLPort::tglFixedToFixed;
    int32_t const s0 = tglFixedToFixed(Fixed(q.u0) * invWidth), s1 = tglFixedToFixed(Fixed(q.u1) * invWidth);
    int32_t const t0 = tglFixedToFixed(Fixed(q.v0) * invHeight), t1 = tglFixedToFixed(Fixed(q.v1) * invHeight);
    int32_t const x0 = tglFixedToFixed(q.x0), x1 = tglFixedToFixed(q.x1);
    int32_t const y0 = tglFixedToFixed(q.y0), y1 = tglFixedToFixed(q.y1);
    int32_t const positions[8] = {x0, y0, x0, y1, x1, y1, x1, y0};
    int32_t const texCoords[8] = {s0, t0, s0, t1, s1, t1, s1, t0};
    // Room has to be reserved before the cursors are used, since the copies below check no limits.
    render.reserveQuads(1);
    Render2D::BatchBuffer& buffer = render.current();
    std::memcpy(buffer.m_pPosCursor, positions, sizeof positions);
    std::memcpy(buffer.m_pTexCursor, texCoords, sizeof texCoords);
    buffer.m_pPosCursor += sizeof positions;
    buffer.m_pTexCursor += sizeof texCoords;
}

// The placement of the cells in one draw.
struct Placement {
    unsigned mode;
    int areaW, areaH;      // whole pixels
    int w, h;              // the picture's real size
    int dx, dy;            // centre mode shift
    Fixed sx, sy;          // scaled modes
    Fixed ox, oy;          // fit-and-centre shift

    // False when the cell is not drawn.
    bool place(unsigned cellX, unsigned cellY, unsigned column, unsigned row, CellQuad& q) const
    {
        int const cx = int(cellX * kCellPixels), cy = int(cellY * kCellPixels);
        int const cell = int(kCellPixels);
        // The added one skips the slot's border: column 2 starts at pixel 36, and its cell covers
        // 37 to 52.
        q.u0 = int(column * kSlotPixels + 1);
        q.v0 = int(row * kSlotPixels + 1);
        switch (mode) {
        case kTixDrawCrop:
        case kTixDrawCropToo: {
            // Drawing ends at the picture's edge or the area's, whichever comes first. With a
            // picture 100 wide and an area of 90, the cell at 80 is cut to 10 pixels and the cell
            // at 96 is skipped.
            int const limitW = std::min(w, areaW), limitH = std::min(h, areaH);
            if (cx >= limitW || cy >= limitH)
                return false;
            int const right = std::min(cx + cell, limitW), bottom = std::min(cy + cell, limitH);
            q.x0 = Fixed(cx);
            q.y0 = Fixed(cy);
            q.x1 = Fixed(right);
            q.y1 = Fixed(bottom);
            q.u1 = q.u0 + right - cx;
            q.v1 = q.v0 + bottom - cy;
            return true;
        }
        case kTixDrawCentre: {
            int x0 = cx + dx, y0 = cy + dy, x1 = x0 + cell, y1 = y0 + cell;
            if (x1 <= 0 || y1 <= 0 || x0 >= areaW || y0 >= areaH)
                return false;
            // The far texture edges are set before u0 and v0 move, or clipping on the near side
            // would shift them too.
            q.u1 = q.u0 + cell;
            q.v1 = q.v0 + cell;
            // Each clip moves the texture edge as far as the screen edge, so the pixels keep their
            // scale: x0 = -6 skips the first six texture pixels and draws the other ten from 0.
            if (x0 < 0) {
                q.u0 -= x0;
                x0 = 0;
            }
            if (y0 < 0) {
                q.v0 -= y0;
                y0 = 0;
            }
            if (x1 > areaW) {
                q.u1 -= x1 - areaW;
                x1 = areaW;
            }
            if (y1 > areaH) {
                q.v1 -= y1 - areaH;
                y1 = areaH;
            }
            q.x0 = Fixed(x0);
            q.y0 = Fixed(y0);
            q.x1 = Fixed(x1);
            q.y1 = Fixed(y1);
            return true;
        }
        default: {
            // Scaled: the last column and row end at the real size.
            int const right = std::min(cx + cell, w), bottom = std::min(cy + cell, h);
            // The right edge of one cell and the left edge of the next come from the same product,
            // so neighbours meet without a gap after scaling.
            q.x0 = Fixed(cx) * sx + ox;
            q.y0 = Fixed(cy) * sy + oy;
            q.x1 = Fixed(right) * sx + ox;
            q.y1 = Fixed(bottom) * sy + oy;
            q.u1 = q.u0 + right - cx;
            q.v1 = q.v0 + bottom - cy;
            return true;
        }
        }
    }
};

// Returns false when nothing can be drawn: an unknown mode, or a scaled mode with an empty picture
// or area. Tix_Draw treats this as success.
bool makePlacement(TiTextureInfo const& info, Fixed width, Fixed height, unsigned mode, Placement& p)
{
    // The shift drops the fraction, so a width of 100.75 gives an area of 100 pixels.
    p = Placement{mode, width.raw() >> Fixed::kFractionBits, height.raw() >> Fixed::kFractionBits,
                  info.width, info.height, 0, 0, Fixed(1), Fixed(1), Fixed(0), Fixed(0)};
    switch (mode) {
    case kTixDrawCrop:
    case kTixDrawCropToo:
        return true;
    case kTixDrawCentre:
        // An area of 320 and a picture of 200 give a shift of 60. With an area of 100 and a
        // picture of 130 it is -15, and place then clips both sides.
        p.dx = (p.areaW - p.w) >> 1;
        p.dy = (p.areaH - p.h) >> 1;
        return true;
    case kTixDrawStretch:
    case kTixDrawFit:
    case kTixDrawFitCentre:
        break;
    default:
        return false;
    }
    // Keeps zero out of the divisions below.
    if (p.w <= 0 || p.h <= 0 || p.areaW <= 0 || p.areaH <= 0)
        return false;
    Fixed const scaleW = Fixed(p.areaW) / Fixed(p.w), scaleH = Fixed(p.areaH) / Fixed(p.h);
    if (mode == kTixDrawStretch) {
        p.sx = scaleW;
        p.sy = scaleH;
        return true;
    }
    // A picture narrower in proportion than the area is limited by its height, otherwise by its
    // width. A 200 x 100 picture in a 300 x 300 area has ratio 2 against 1, so the width decides:
    // the scale is 1.5 and the result 300 x 150.
    bool const byHeight = Fixed(p.w) / Fixed(p.h) < Fixed(p.areaW) / Fixed(p.areaH);
    p.sx = p.sy = byHeight ? scaleH : scaleW;
    if (mode == kTixDrawFitCentre) {
        // Only the direction with space left over is shifted; in the 300 x 150 example oy becomes
        // 75.
        if (byHeight)
            p.ox = (Fixed(p.areaW) - Fixed(p.w) * p.sx) / Fixed(2);
        else
            p.oy = (Fixed(p.areaH) - Fixed(p.h) * p.sy) / Fixed(2);
    }
    return true;
}

}  // namespace

}  // namespace TilingTexture

using namespace TilingTexture;

int Tix_LoadDataBase(char const* rootFolder, char const* fileName)
{
    TilingMapFile& db = g_TilingMapFile;
    // One database at a time: Tix_UnloadDataBase has to run before another can be loaded.
    if (db.loaded)
        return kFail;
    db.Clear();
    std::string const root = rootFolder ? rootFolder : "";
    std::string const path = root + (fileName ? fileName : "");
    std::vector<uint8_t> data;
    if (!readFile(path, data, kMaxDataBaseBytes)) {
        trace(__FILE__, __LINE__, false, false, false, "Tix : cannot open the tile database %s", path.c_str());
        return kFail;
    }
    std::string prefix;
    // Parsing goes into locals and is swapped in only when complete, so a damaged file leaves the
    // database empty and not loaded.
    std::map<std::string, TilingMapFile::Entry> entries;
    if (!readDataBase(data, prefix, entries)) {
        trace(__FILE__, __LINE__, false, false, false, "Tix : the tile database %s is damaged", path.c_str());
        return kFail;
    }
    db.entries.swap(entries);
    db.keyPrefix = prefix;
    db.rootFolder = root;
    db.loaded = true;
    return 0;
}

int Tix_UnloadDataBase()
{
    g_TilingMapFile.Clear();
    return 0;
}

// This may read the bank file on first use, but it loads no page textures.
bool Tix_IsFileExist(char const* name) { return findImage(name) != nullptr; }

int Tix_Load(char const* name, _TiTexture** out, bool withMask)
{
    if (!out)
        return kFail;
    *out = nullptr;
    TilingMapFile::Entry const* entry = findImage(name);
    // The pages are loaded before the handle exists, so on failure *out stays null and there is
    // nothing to release.
    if (!entry || !entry->bank->LoadTextureByIndex(entry->imageIndex, withMask))
        return kFail;
    _TiTexture* texture = new _TiTexture;
    texture->bank = entry->bank;
    texture->index = entry->imageIndex;
    texture->instanceId = TiTexture::uInstanceIdGenerator++;
    // This reference keeps the bank alive for the handle even after the database is unloaded.
    texture->bank->AddRef();
    *out = texture;
    return 0;
}

// A null texture counts as a picture of size 0 x 0 and succeeds. An invalid handle fails and
// leaves both outputs untouched.
int Tix_GetSize(_TiTexture* texture, unsigned* width, unsigned* height)
{
    unsigned w = 0, h = 0;
    if (texture) {
        if (!validImage(texture))
            return kFail;
        w = texture->bank->images[texture->index].width;
        h = texture->bank->images[texture->index].height;
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
    return 0;
}

bool Tix_IsOpaque(_TiTexture* texture, int x, int y, bool testAlpha)
{
    if (!validImage(texture) || x < 0 || y < 0)
        return false;
    TiTilingTextureBank const& bank = *texture->bank;
    TiTextureInfo const& info = bank.images[texture->index];
    if (x > int(info.width) || y > int(info.height))
        return false;
    if (!testAlpha)
        return true;
    for (TiTextureTileInfo const cell : info.cells) {
        if (cell.cellX() != unsigned(x) / kCellPixels || cell.cellY() != unsigned(y) / kCellPixels)
            continue;
        GLTexture* page = bank.pages && cell.page() < bank.pageArraySize ? bank.pages[cell.page()] : nullptr;
        // Without a mask there is nothing to test, so the whole cell counts as opaque.
        if (!page || !page->m_pAlphaMask)
            return true;
        // For x = 37 the cell is 2 and the offset in it 5; if that cell sits in column 3, px is 3
        // * 18 + 5 + 1 = 60.
        unsigned const px = cell.column() * kSlotPixels + unsigned(x) % kCellPixels + 1;
        unsigned const py = cell.row() * kSlotPixels + unsigned(y) % kCellPixels + 1;
        // A page smaller than the bank says has nothing to test there.
        if (px >= page->GetWidth() || py >= page->GetHeight())
            return false;
        return page->GetAlphaMaskValue(px, py) != 0;
    }
    // No cell covers this point, so nothing is drawn there and it counts as transparent.
    return false;
}

int Tix_Draw(_TiTexture* texture, Fixed width, Fixed height, unsigned mode)
{
    if (!validImage(texture))
        return kFail;
    TiTilingTextureBank const& bank = *texture->bank;
    TiTextureInfo const& info = bank.images[texture->index];
    Placement placement;
    // These exits come before render.begin, so no batch is left open.
    if (!makePlacement(info, width, height, mode, placement) || !bank.pages)
        return 0;
    Render2D& render = Render2D::instance();
    render.begin(Render2D::kModePosition | Render2D::kModeTexCoord);
    for (TiTextureInfo::Run const& run : info.runs) {
        GLTexture* page = run.page < bank.pageArraySize ? bank.pages[run.page] : nullptr;
        // A page that is not loaded leaves out its cells only; the other runs are still drawn.
        if (!page)
            continue;
        render.swapTexture(page, 1, 0.0f);
        if (!page->IsResident())
            page->Prefetch();
        Fixed const invWidth(page->m_fInvWidth), invHeight(page->m_fInvHeight);
        for (unsigned i = run.firstCell; i < unsigned(run.firstCell) + run.cellCount; ++i) {
            TiTextureTileInfo const cell = info.cells[i];
            CellQuad quad;
            if (placement.place(cell.cellX(), cell.cellY(), cell.column(), cell.row(), quad))
                emit(render, quad, invWidth, invHeight);
        }
    }
    render.end();
    return 0;
}

int Tix_Release(_TiTexture* texture)
{
    if (!texture)
        return 0;
    if (texture->bank) {
        // The pages go first, because releasing the bank may destroy it along with its page list.
        texture->bank->ReleaseTextureByIndex(texture->index);
        texture->bank->Release();
    }
    delete texture;
    return 0;
}

void Tix_SweepCache() { TixGcCacheManager::instance().SweepAll(); }

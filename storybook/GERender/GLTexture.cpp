#include "GERender/GLTexture.h"

#include "GEBase/sys.h"
#include "GEBase/trace.h"
#include "GERender/Bitset.h"
#include "GERender/GLPort.h"
#include "GERender/GLTextureManager.h"
#include "GERender/ImageData.h"
#include "GERender/ImageDataCache.h"
#include "GERender/LittleEndian.h"

#include <GLES/gl.h>

#include <cstring>
#include <new>

unsigned GLTexture::s_TotalTextureCount = 0;

namespace {

unsigned TextureIDGen = 1;

struct DirectFormat {
    GLenum format;
    GLenum type;
    unsigned bytes;
};

// Format codes 1 to 7 as direct uploads.
const DirectFormat kDirectFormats[8] = {
    {0, 0, 0},
    {GL_RGBA, GL_UNSIGNED_BYTE, 4},
    {GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 2},
    {GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2},
    {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 2},
    {GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 2},
    {GL_RGB, GL_UNSIGNED_BYTE, 3},
    {GL_LUMINANCE, GL_UNSIGNED_BYTE, 1},
};

// Paletted formats of entry codes 1 to 4, for 16 and 256 entries.
const GLenum kPalette4Formats[5] = {0, GL_PALETTE4_RGBA8_OES, GL_PALETTE4_RGB5_A1_OES, GL_PALETTE4_R5_G6_B5_OES,
                                    GL_PALETTE4_RGBA4_OES};
const GLenum kPalette8Formats[5] = {0, GL_PALETTE8_RGBA8_OES, GL_PALETTE8_RGB5_A1_OES, GL_PALETTE8_R5_G6_B5_OES,
                                    GL_PALETTE8_RGBA4_OES};

// Records one upload in the image data cache's current item, replacing what
// it held; the item takes pixels (new[]) over and counts its bytes.
void recordUpload(ImgCacheItem* item, GLenum internalFormat, unsigned width, unsigned height, GLenum format,
                  GLenum type, bool compressed, unsigned formatCode, unsigned paletteKind, unsigned char* pixels,
                  unsigned size, const Bitset* mask)
{
    Imgc_UpdateMemSize(-static_cast<int>(item->pixelSize + (item->alphaMask ? item->alphaMask->byteSize() : 0)));
    delete[] item->pixels;
    delete item->alphaMask;
    item->alphaMask = nullptr;
    item->level = 0;
    item->internalFormat = static_cast<int>(internalFormat);
    item->width = static_cast<int>(width);
    item->height = static_cast<int>(height);
    item->border = 0;
    item->format = static_cast<int>(format);
    item->type = static_cast<int>(type);
    item->compressed = compressed;
    item->pixelFormatCode = static_cast<int>(formatCode);
    item->paletteKind = static_cast<int>(paletteKind);
    item->pixels = pixels;
    item->pixelSize = size;
    Imgc_UpdateMemSize(static_cast<int>(size));
    if (mask) {
        item->alphaMask = new Bitset(*mask);
        Imgc_UpdateMemSize(static_cast<int>(mask->byteSize()));
    }
}

// The current cache item that waits for data, if any.
ImgCacheItem* newCacheItem()
{
    bool isNew = false;
    ImgCacheItem* item = Imgc_GetCurrent(&isNew);
    return isNew ? item : nullptr;
}

unsigned char* copyOf(const void* data, unsigned size)
{
    unsigned char* copy = new unsigned char[size];
    memcpy(copy, data, size);
    return copy;
}

// A decoded file's pixels (new[]) that its load gives up to the image data
// cache rather than have them copied: set only while the load uploads them.
struct AdoptablePixels {
    unsigned char** owner = nullptr;
    unsigned size = 0;
};
AdoptablePixels gAdoptable;

class AdoptableGuard {
public:
    AdoptableGuard(unsigned char** owner, unsigned size) { gAdoptable = {owner, size}; }
    ~AdoptableGuard() { gAdoptable = {}; }
    AdoptableGuard(const AdoptableGuard&) = delete;
    AdoptableGuard& operator=(const AdoptableGuard&) = delete;
};

// The pixels for a cache item: the file's own buffer when these are exactly
// its bytes (its owner then holds null), otherwise a copy.
unsigned char* takeOrCopy(const void* pixels, unsigned size)
{
    if (gAdoptable.owner && *gAdoptable.owner == pixels && gAdoptable.size == size) {
        unsigned char* taken = *gAdoptable.owner;
        *gAdoptable.owner = nullptr;
        gAdoptable = {};
        return taken;
    }
    return copyOf(pixels, size);
}

} // namespace

GLTexture::GLTexture()
    : m_uiTexName(0), m_uiID(0), m_fInvWidth(0), m_fInvHeight(0), m_uiLastUseTime(0), m_uiLastUseFrame(0),
      m_uiWidth(0), m_uiHeight(0), m_iRefCount(0), m_ucFlags(0), m_ucPaletteKind(0), m_pAlphaMask(nullptr),
      m_uiVRamSize(0), m_Param(gxGetTextureManager()->m_DefaultParam), m_uiAlphaThreshold(0)
{
    // Every form is counted, as every destruction is.
    ++s_TotalTextureCount;
    stampUse();
}

GLTexture::GLTexture(bool alphaMask, unsigned alphaThreshold) : GLTexture()
{
    m_uiID = TextureIDGen++;
    m_uiAlphaThreshold = alphaThreshold;
    if (alphaMask) {
        m_pAlphaMask = new Bitset(0);
        m_ucFlags |= kFlagWantsMask;
    }
}

GLTexture::GLTexture(const char* path) : GLTexture()
{
    Load(path);
}

GLTexture::~GLTexture()
{
    deleteStorage();
    delete m_pAlphaMask;
    --s_TotalTextureCount;
}

void GLTexture::stampUse()
{
    // A resident texture not drawn lately could have been evicted; now it
    // cannot.
    if (IsResident() && !IsDrawnLately())
        ++GLTextureManager::s_uiResidencyChanges;
    m_uiLastUseTime = sys::getTimeMS();
    m_uiLastUseFrame = sys::getFrameCount();
}

// Frames, not milliseconds: a page whose pictures take long to load is still
// on screen, and a texture evicted while on screen loads again at its next
// draw, evicting another that is on screen too.
bool GLTexture::IsDrawnLately() const { return sys::getFrameCount() - m_uiLastUseFrame < 2; }

int GLTexture::Prepare(const char* path)
{
    if (path) {
        m_sPath = path;
        ++GLTextureManager::s_uiResidencyChanges;  // a texture with a file can be evicted
    }
    return 0;
}

void GLTexture::Clear()
{
    deleteStorage();
    delete m_pAlphaMask;
    m_pAlphaMask = nullptr;
    m_ucFlags &= static_cast<uint8_t>(~(kFlagResident | kFlagMaskBuilt));
    m_uiVRamSize = 0;
}

int GLTexture::Release()
{
    if (--m_iRefCount == 0)
        Clear();
    return m_iRefCount;
}

void GLTexture::setSize(unsigned width, unsigned height)
{
    m_uiWidth = width;
    m_uiHeight = height;
    m_fInvWidth = 1.0f / static_cast<float>(width);
    m_fInvHeight = 1.0f / static_cast<float>(height);
}

void GLTexture::setFormat(unsigned format, unsigned paletteKind)
{
    m_ucFlags = static_cast<uint8_t>((m_ucFlags & 0x0F) | ((format & 0x0F) << 4));
    m_ucPaletteKind = static_cast<uint8_t>(paletteKind & 0x0F);
}

// Rows of every format arrive packed, without padding to 4 bytes.
void GLTexture::createStorage()
{
    glEnable(GL_TEXTURE_2D);
    glGenTextures(1, &m_uiTexName);
    m_ucFlags |= kFlagResident;
    GLPort::tglBindTexture(m_uiTexName, GL_TEXTURE_2D);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

void GLTexture::finishUpload(unsigned bytes)
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(m_Param.filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(m_Param.filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(m_Param.wrap));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(m_Param.wrap));
    m_uiVRamSize = bytes;
    GLTextureManager::s_uiTotalTextualSizeInMem += bytes;
    ++GLTextureManager::s_uiResidencyChanges;
    // Loaded to be drawn: the loads that follow in this frame must not evict
    // it again.
    stampUse();
    GLTextureManager::StatiTextureVramSize(shownName(), static_cast<int>(bytes), true);
}

void GLTexture::deleteStorage(bool countsAsFree)
{
    if (!(m_ucFlags & kFlagResident))
        return;
    glDeleteTextures(1, &m_uiTexName);
    // GL unbinds a deleted texture; the wrapper must not skip binding a new
    // texture that reuses its name.
    if (GLPort::GGLState.m_uiTexture == m_uiTexName)
        GLPort::GGLState.m_uiTexture = 0;
    m_ucFlags &= static_cast<uint8_t>(~kFlagResident);
    m_uiTexName = 0;
    GLTextureManager::s_uiTotalTextualSizeInMem -= m_uiVRamSize;
    if (countsAsFree)
        ++GLTextureManager::s_uiMemoryFrees;
    ++GLTextureManager::s_uiResidencyChanges;
    GLTextureManager::StatiTextureVramSize(shownName(), static_cast<int>(m_uiVRamSize), false);
    m_uiVRamSize = 0;
}

std::string GLTexture::shownName() const
{
    if (!m_sPath.empty())
        return m_sPath;
    return m_sName.empty() ? std::string("(image made in memory)") : m_sName;
}

int GLTexture::Load() { return loadFile(m_sPath.c_str(), true); }

int GLTexture::Load(const char* path)
{
    if (!path || !*path)
        return kTexFail;
    return loadFile(path, false);
}

// A texture refused for want of texture memory waits until memory is freed
// (another texture deleted, or evicted other than to make room for a load)
// or until the textures not drawn lately could make room for it: every try
// reads and decodes its file and weighs every texture for eviction again,
// and a page whose pictures cannot all stay resident would otherwise try
// every frame, each load evicting the room the next one waits for. Its
// refusal is traced once.
int GLTexture::loadFile(const char* path, bool limitSize)
{
    if (m_ucFlags & kFlagResident)
        return 0;
    if (m_uiRefusedAtFrees == GLTextureManager::s_uiMemoryFrees &&
        !(m_uiRefusedBytes && GLTextureManager::exists() && gxGetTextureManager()->HasRoomFor(m_uiRefusedBytes)))
        return kTexOutOfMemory;
    m_uiRefusedBytes = 0;
    const int result = readFile(path, limitSize);
    const bool refused = result == kTexOutOfMemory;
    if (refused && m_uiRefusedAtFrees == kNotWaitingForMemory)
        TRACE_ALWAYS("texture %s has no room in texture memory: it loads once memory is freed", path);
    m_uiRefusedAtFrees = refused ? GLTextureManager::s_uiMemoryFrees : kNotWaitingForMemory;
    return result;
}

int GLTexture::readFile(const char* path, bool limitSize)
{
    // The upload's report names the file it came from.
    if (m_sPath.empty())
        m_sPath = path;
    ImgCacheGuard caching;
    Imgc_Cache(path);
    int result = LoadFromCache();
    if (result >= 0)
        return result;
    // A texture whose file cannot be decoded or uploaded is tried again at
    // each use (GetID), so that a file mended or put back shows; the manager
    // keeps it from being read again, and its fault from being reported
    // again, while the file stays the same. Only a want of texture memory now
    // is worth another read: other textures may leave room later. A texture
    // made without the manager, or after it is gone, has no such memory.
    GLTextureManager* manager = GLTextureManager::exists() ? gxGetTextureManager() : nullptr;
    if (manager && !manager->ShouldReadFile(path))
        return result;
    ImageData image;
    const bool decoded = image.Load(path);
    bool lasting = !decoded;  // the same file would fail the same way
    if (decoded && limitSize && (image.m_uiWidth > kMaxQueuedSize || image.m_uiHeight > kMaxQueuedSize)) {
        // A queued load leaves a large image to its first draw, which loads
        // it without this limit: the file itself is not at fault.
        TraceCategoryGuard category(2);
        trace("TextureManager", 298, false, false, false,
              "texture %s is too large! the texture size must not bigger than %d", path, kMaxQueuedSize);
        result = kTexFail;
    } else if (decoded) {
        result = uploadDecoded(image, path);
        lasting = result != 0 && result != kTexOutOfMemory;
    }
    if (manager)
        manager->NoteFileLoad(path, !lasting);
    return result;
}

int GLTexture::uploadDecoded(ImageData& image, const char* path)
{
    if (image.m_uiPaletteKind || image.m_uiPixelFormat) {
        AdoptableGuard adoptable(image.m_uiPaletteKind ? nullptr : &image.m_pPixels, image.m_uiTotalSize);
        return Load(image.m_pPixels, image.m_uiWidth, image.m_uiHeight, image.m_uiBitsPerPixel, path,
                    image.m_uiPixelFormat, image.m_uiPaletteKind);
    }
    if (image.m_uiBitsPerPixel < 24)
        return kTexFail;
    return Load(image.m_pPixels, image.m_uiWidth, image.m_uiHeight, image.m_uiBitsPerPixel, path);
}

int GLTexture::reserveMemory(unsigned bytes)
{
    if (!GLTextureManager::CanEverHold(bytes)) {
        TRACE_ALWAYS("texture %s needs %.2f MB, more than the whole texture memory (%.2f MB): refused",
                     shownName().c_str(), bytes / 1048576.0, GLTextureManager::s_MaxVRamSize / 1048576.0);
        return kTexFail;
    }
    if (gxGetTextureManager()->Require(static_cast<int>(bytes)))
        return 0;
    m_uiRefusedBytes = bytes;
    return kTexOutOfMemory;
}

int GLTexture::LoadFromCache()
{
    if (m_ucFlags & kFlagResident)
        return 0;
    bool isNew = false;
    ImgCacheItem* item = Imgc_GetCurrent(&isNew);
    if (!item || isNew || !item->pixels || ((m_ucFlags & kFlagWantsMask) && !item->alphaMask))
        return kTexFail;
    setSize(static_cast<unsigned>(item->width), static_cast<unsigned>(item->height));
    if (item->alphaMask && (m_ucFlags & kFlagWantsMask)) {
        if (!m_pAlphaMask)
            m_pAlphaMask = new Bitset(*item->alphaMask);
        else if (m_pAlphaMask != item->alphaMask)
            *m_pAlphaMask = *item->alphaMask;
        m_ucFlags |= kFlagMaskBuilt;
    }
    if (const int reserved = reserveMemory(item->pixelSize))
        return reserved;
    createStorage();
    setFormat(static_cast<unsigned>(item->pixelFormatCode), static_cast<unsigned>(item->paletteKind));
    if (item->compressed)
        glCompressedTexImage2D(GL_TEXTURE_2D, item->level, static_cast<GLenum>(item->internalFormat), item->width,
                               item->height, item->border, static_cast<GLsizei>(item->pixelSize), item->pixels);
    else
        glTexImage2D(GL_TEXTURE_2D, item->level, item->internalFormat, item->width, item->height, item->border,
                     static_cast<GLenum>(item->format), static_cast<GLenum>(item->type), item->pixels);
    finishUpload(item->pixelSize);
    return 0;
}

int GLTexture::Load(const void* pixels, unsigned width, unsigned height, unsigned bitsPerPixel, const char* name)
{
    unsigned size = 0;
    if (!pixels || !width || !height || (bitsPerPixel != 24 && bitsPerPixel != 32) ||
        !ImageByteSize(width, height, 32, &size))
        return kTexBadArgument;
    if (m_ucFlags & kFlagResident)
        return 0;
    setSize(width, height);
    if (m_sName.empty() && name)
        m_sName = name;
    const unsigned count = width * height;
    if ((m_ucFlags & kFlagWantsMask) && !m_pAlphaMask)
        m_pAlphaMask = new Bitset(count);
    if (m_pAlphaMask) {
        m_ucFlags |= kFlagMaskBuilt;
        m_pAlphaMask->setBitFlagNum(count);
    }
    unsigned char* rgba = new (std::nothrow) unsigned char[size];
    if (!rgba)
        return kTexOutOfMemory;
    const unsigned char* in = static_cast<const unsigned char*>(pixels);
    for (unsigned i = 0; i < count; ++i) {
        unsigned char* out = rgba + i * 4;
        if (bitsPerPixel == 24) {
            memcpy(out, in + i * 3, 3);
            out[3] = 255;
            if (m_pAlphaMask)
                m_pAlphaMask->set(i, true);
        } else {
            const unsigned char* p = in + i * 4;
            out[0] = p[1];
            out[1] = p[2];
            out[2] = p[3];
            out[3] = p[0];
            if (m_pAlphaMask)
                m_pAlphaMask->set(i, p[0] > m_uiAlphaThreshold);
        }
    }
    if (const int reserved = reserveMemory(size)) {
        delete[] rgba;
        return reserved;
    }
    createStorage();
    setFormat(1, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    finishUpload(size);
    if (ImgCacheItem* item = newCacheItem())
        recordUpload(item, GL_RGBA, width, height, GL_RGBA, GL_UNSIGNED_BYTE, false, 1, 0, rgba, size, m_pAlphaMask);
    else
        delete[] rgba;
    return 0;
}

int GLTexture::Load(const void* pixels, unsigned width, unsigned height, unsigned, const char* name,
                    unsigned format, unsigned paletteKind)
{
    unsigned count = 0;
    if (!pixels || !ImageByteSize(width, height, 8, &count))
        return kTexBadArgument;
    if (m_ucFlags & kFlagResident)
        return 0;
    if ((m_ucFlags & kFlagWantsMask) && !m_pAlphaMask)
        m_pAlphaMask = new Bitset(count);
    if (m_pAlphaMask && !(m_ucFlags & kFlagMaskBuilt))
        m_pAlphaMask->setBitFlagNum(count);
    setSize(width, height);
    m_sName = name ? name : "";
    if (paletteKind)
        return LoadPallettePixelData(pixels, format, paletteKind);
    return LoadRawPixelData(pixels, format);
}

int GLTexture::LoadRawPixelData(const void* pixels, unsigned format)
{
    if (m_ucFlags & kFlagResident)
        return 0;
    if (format < 1 || format > 7 || !pixels)
        return kTexBadArgument;
    const DirectFormat& gl = kDirectFormats[format];
    unsigned size = 0;
    if (!ImageByteSize(m_uiWidth, m_uiHeight, gl.bytes * 8, &size))
        return kTexBadArgument;
    setFormat(format, 0);
    const unsigned char* in = static_cast<const unsigned char*>(pixels);
    const unsigned count = m_uiWidth * m_uiHeight;
    if (m_pAlphaMask && !(m_ucFlags & kFlagMaskBuilt)) {
        m_ucFlags |= kFlagMaskBuilt;
        for (unsigned i = 0; i < count; ++i) {
            switch (format) {
            case 1: SetAlphaFlag(readU32(in + i * 4), format, i); break;
            case 2: case 4: case 5: SetAlphaFlag(readU16(in + i * 2), format, i); break;
            // Formats without alpha: every pixel is opaque, as 24-bit pixels are.
            default: m_pAlphaMask->set(i, true); break;
            }
        }
    }
    if (const int reserved = reserveMemory(size))
        return reserved;
    createStorage();
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(gl.format), m_uiWidth, m_uiHeight, 0, gl.format, gl.type,
                 pixels);
    finishUpload(size);
    if (ImgCacheItem* item = newCacheItem())
        recordUpload(item, gl.format, m_uiWidth, m_uiHeight, gl.format, gl.type, false, format, 0,
                     takeOrCopy(pixels, size), size, m_pAlphaMask);
    return 0;
}

// The data is exactly 16 or 256 palette entries, then the indices (two a
// byte for 16 entries, the first pixel in the high half).
int GLTexture::LoadPallettePixelData(const void* data, unsigned format, unsigned paletteKind)
{
    if (m_ucFlags & kFlagResident)
        return 0;
    if (format > 5 || !data)
        return -1;
    // Palettes hold 16 or 256 entries of formats 1 to 4; anything else has
    // no GL format to upload with.
    if (format < 1 || format > 4 || (paletteKind != 1 && paletteKind != 2)) {
        TRACE_ALWAYS("GLTexture: no paletted upload for format %u with palette kind %u", format, paletteKind);
        return -1;
    }
    setFormat(format, paletteKind);
    const unsigned entryBytes = format == 1 ? 4 : 2;
    const unsigned entries = paletteKind == 1 ? 16 : 256;
    const unsigned count = m_uiWidth * m_uiHeight;
    const unsigned indexBytes = paletteKind == 1 ? count / 2 : count;
    const GLenum glFormat = paletteKind == 1 ? kPalette4Formats[format] : kPalette8Formats[format];
    const unsigned size = entries * entryBytes + indexBytes;
    const unsigned char* palette = static_cast<const unsigned char*>(data);
    const unsigned char* indices = palette + entries * entryBytes;
    if ((m_ucFlags & kFlagWantsMask) && m_pAlphaMask && !(m_ucFlags & kFlagMaskBuilt)) {
        m_ucFlags |= kFlagMaskBuilt;
        for (unsigned i = 0; i < count; ++i) {
            if (i / (paletteKind == 1 ? 2 : 1) >= indexBytes)
                break;
            unsigned index = paletteKind == 1 ? (indices[i / 2] >> (i % 2 ? 0 : 4)) & 15u : indices[i];
            const unsigned char* entry = palette + index * entryBytes;
            SetAlphaFlag(entryBytes == 4 ? readU32(entry) : readU16(entry), format, i);
        }
    }
    if (const int reserved = reserveMemory(size))
        return reserved;
    createStorage();
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, glFormat, m_uiWidth, m_uiHeight, 0, size, data);
    finishUpload(size);
    ImgCacheItem* item = Imgc_GetCurrent(nullptr);
    if (item)
        recordUpload(item, glFormat, m_uiWidth, m_uiHeight, 0, 0, true, format, paletteKind, copyOf(data, size), size,
                     m_pAlphaMask);
    return 0;
}

int GLTexture::SetAlphaFlag(unsigned pixel, unsigned format, unsigned bit)
{
    unsigned alpha;
    switch (format) {
    case 1: alpha = pixel >> 24; break;
    case 2: alpha = pixel & 1u; break;
    case 4: alpha = pixel & 15u; break;
    case 5: alpha = (pixel >> 8) & 255u; break;
    case 7: alpha = 255; break;
    default: return 1;
    }
    if (m_pAlphaMask)
        m_pAlphaMask->set(bit, alpha > m_uiAlphaThreshold);
    return 0;
}

int GLTexture::GetAlphaMaskValue(unsigned x, unsigned y)
{
    GetID();
    if (!m_pAlphaMask || x >= m_uiWidth || y >= m_uiHeight)
        return 0;
    return m_pAlphaMask->test(x + y * m_uiWidth) ? 1 : 0;
}

int GLTexture::EvaluateTargetVRam()
{
    const unsigned format = GetFormat();
    unsigned texel;
    switch (format) {
    case 1: texel = 4; break;
    case 2: case 3: case 4: case 5: texel = 2; break;
    case 7: texel = 1; break;
    default: return 0;
    }
    const unsigned count = m_uiWidth * m_uiHeight;
    switch (m_ucPaletteKind & 0x0F) {
    case 0: return static_cast<int>(count * texel);
    case 1: return static_cast<int>(count / 2 + 16 * texel);
    case 2: return static_cast<int>(count + 256 * texel);
    default: return 0;
    }
}

int GLTexture::Swap(GLTexture* other)
{
    if (!other || other == this)
        return 1;
    std::swap(m_uiTexName, other->m_uiTexName);
    std::swap(m_uiWidth, other->m_uiWidth);
    std::swap(m_uiHeight, other->m_uiHeight);
    std::swap(m_fInvWidth, other->m_fInvWidth);
    std::swap(m_fInvHeight, other->m_fInvHeight);
    std::swap(m_uiAlphaThreshold, other->m_uiAlphaThreshold);
    std::swap(m_pAlphaMask, other->m_pAlphaMask);
    std::swap(m_ucFlags, other->m_ucFlags);
    std::swap(m_ucPaletteKind, other->m_ucPaletteKind);
    std::swap(m_sPath, other->m_sPath);
    std::swap(m_Param, other->m_Param);
    std::swap(m_uiLastUseTime, other->m_uiLastUseTime);
    std::swap(m_uiLastUseFrame, other->m_uiLastUseFrame);
    std::swap(m_uiVRamSize, other->m_uiVRamSize);
    std::swap(m_uiRefusedAtFrees, other->m_uiRefusedAtFrees);
    std::swap(m_uiRefusedBytes, other->m_uiRefusedBytes);
    ++GLTextureManager::s_uiResidencyChanges;
    return 1;
}

unsigned GLTexture::GetID()
{
    if (!(m_ucFlags & kFlagResident) && !m_sPath.empty()) {
        const std::string oldName = m_sName;
        Load(m_sPath.c_str());
        if (m_sName != oldName) {
            TRACE_ALWAYS("m_sName != oldTexName");
            m_sName = oldName;
        }
    }
    stampUse();
    return m_uiTexName;
}

void GLTexture::FreeIfUnused(bool force, unsigned minIdleMs)
{
    const unsigned now = sys::getTimeMS();
    unsigned idle = now - m_uiLastUseTime;
    if (now < m_uiLastUseTime) {
        TraceCategoryGuard category(1);
        trace(__FILE__, __LINE__, false, false, false, "GLTexture invalid time span!");
        idle = 0;
    }
    if (!(m_ucFlags & kFlagResident) || m_sPath.empty())
        return;
    if (idle < minIdleMs && !force)
        return;
    deleteStorage();
    stampUse();
}

void GLTexture::EvictForRoom()
{
    if ((m_ucFlags & kFlagResident) && !m_sPath.empty())
        deleteStorage(false);
}

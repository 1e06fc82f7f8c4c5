// One GL texture: its GL storage with the size, pixel format and palette it
// was uploaded in, the file it reloads from after an eviction, and the alpha
// mask used for touch hit tests.
#pragma once

#include <cstdint>
#include <string>

class Bitset;
class ImageData;

// Upload results besides 0 (success or already resident).
enum : int {
    kTexFail = static_cast<int>(0x80004005u),
    kTexBadArgument = static_cast<int>(0x80070057u),
    kTexOutOfMemory = static_cast<int>(0x8007000Eu),
};

class GLTexture {
public:
    // Applied to the bound texture after each upload: min and mag filter, a
    // word nothing reads, and the S and T wrap mode.
    struct TextureParam {
        uint32_t filter;
        uint32_t unused;
        uint32_t wrap;
    };

    enum : uint8_t {
        kFlagWantsMask = 0x1,
        kFlagResident = 0x2,
        kFlagMaskBuilt = 0x4,
        kFlagDiscard = 0x8,
    };
    // Queued loads refuse images larger than this in either direction.
    static const unsigned kMaxQueuedSize = 512;

    // Id 0, no mask.
    GLTexture();
    // The manager's form: the next id, counted in s_TotalTextureCount.
    GLTexture(bool alphaMask, unsigned alphaThreshold);
    explicit GLTexture(const char* path);
    ~GLTexture();
    GLTexture(const GLTexture&) = delete;
    GLTexture& operator=(const GLTexture&) = delete;

    // The file to load or reload from; returns 0.
    int Prepare(const char* path);
    // Drops the GL storage and the mask; the object keeps its identity.
    void Clear();
    // Drops one reference; at 0 does what Clear does. Returns the new count.
    int Release();

    // What the memory reports call the texture: its file, else its name.
    std::string shownName() const;
    // From m_sPath, refusing images larger than kMaxQueuedSize.
    int Load();
    int Load(const char* path);
    // From the image data cache's current item.
    int LoadFromCache();
    // 24- or 32-bit pixels (R, G, B or A, R, G, B), uploaded as RGBA 8888.
    int Load(const void* pixels, unsigned width, unsigned height, unsigned bitsPerPixel, const char* name);
    // Pixels of a format code, direct or paletted.
    int Load(const void* pixels, unsigned width, unsigned height, unsigned bitsPerPixel, const char* name,
             unsigned format, unsigned paletteKind);
    int LoadRawPixelData(const void* pixels, unsigned format);
    int LoadPallettePixelData(const void* data, unsigned format, unsigned paletteKind);

    // The GL name, reloading an evicted texture first.
    unsigned GetID();
    void Prefetch() { GetID(); }
    void MarkDiscard() { m_ucFlags |= kFlagDiscard; }
    // Evicts the GL storage of a texture that can reload from its file once
    // it has been idle minIdleMs (at once when force is set).
    void FreeIfUnused(bool force, unsigned minIdleMs);
    // Evicts the GL storage to make room for another texture's load: memory
    // this frees is no news to the loads refused for want of room.
    void EvictForRoom();
    // True when used (drawn) in this frame or the one before: such a texture
    // is on screen and never evicted to make room for another.
    bool IsDrawnLately() const;

    // 1 where the mask marks pixel (x, y) opaque; 0 without a mask.
    int GetAlphaMaskValue(unsigned x, unsigned y);
    // Decides mask bit from one pixel of a format; 1 for formats without an
    // alpha rule.
    int SetAlphaFlag(unsigned pixel, unsigned format, unsigned bit);
    // The bytes the format, palette and size imply.
    int EvaluateTargetVRam();
    // Exchanges the GL storage and all that describes it; ids, references
    // and names stay. Returns 1.
    int Swap(GLTexture* other);

    unsigned GetWidth() const { return m_uiWidth; }
    unsigned GetHeight() const { return m_uiHeight; }
    unsigned GetFormat() const { return m_ucFlags >> 4; }
    bool IsResident() const { return (m_ucFlags & kFlagResident) != 0; }

    uint32_t m_uiTexName;
    uint32_t m_uiID;
    float m_fInvWidth;
    float m_fInvHeight;
    uint32_t m_uiLastUseTime;
    uint32_t m_uiLastUseFrame;
    uint32_t m_uiWidth;
    uint32_t m_uiHeight;
    int m_iRefCount;
    uint8_t m_ucFlags;
    uint8_t m_ucPaletteKind;
    Bitset* m_pAlphaMask;
    uint32_t m_uiVRamSize;
    TextureParam m_Param;
    std::string m_sName;
    std::string m_sPath;
    uint32_t m_uiAlphaThreshold;
    // GLTextureManager::s_uiMemoryFrees when its load was refused for want of
    // texture memory (its loads fail at once until memory is freed), else
    // kNotWaitingForMemory.
    static constexpr uint64_t kNotWaitingForMemory = UINT64_MAX;
    uint64_t m_uiRefusedAtFrees = kNotWaitingForMemory;
    // The texture memory its refused load asked for (0 when unknown): room
    // for it among the textures not drawn lately is worth another try.
    uint32_t m_uiRefusedBytes = 0;

    static unsigned s_TotalTextureCount;

private:
    int loadFile(const char* path, bool limitSize);
    // loadFile's work once it may try: the image cache's pixels, else the
    // file read and decoded, uploaded.
    int readFile(const char* path, bool limitSize);
    int uploadDecoded(ImageData& image, const char* path);
    // 0 when bytes of texture memory are free, evicting others if needed;
    // kTexFail, with a trace, for more than the whole budget (the texture can
    // never load); kTexOutOfMemory when the others leave no room now.
    int reserveMemory(unsigned bytes);
    void setSize(unsigned width, unsigned height);
    void setFormat(unsigned format, unsigned paletteKind);
    void createStorage();
    void finishUpload(unsigned bytes);
    // countsAsFree: whether refused loads learn of the memory freed.
    void deleteStorage(bool countsAsFree = true);
    void stampUse();
};

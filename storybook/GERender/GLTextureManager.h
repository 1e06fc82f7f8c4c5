// The owner of every GL texture: textures load by file path under a key (an
// alias or the path) and are shared by reference count; their video memory is
// kept within a budget by evicting textures that can reload from their files;
// file loads can be queued and run one per frame behind a progress display;
// a file that failed to load is not read again until it changes.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>

#include "GEBase/Singleton.h"
#include "GERender/GLTexture.h"

// A producer-consumer queue that keeps what it handed out: pending entries
// and consumed (loaded or skipped) ones.
template <class T>
struct CachedPCQ {
    std::deque<T> m_Pending;
    std::deque<T> m_Consumed;
};

class GLTextureManager : public Singleton<GLTextureManager, Tag_Singleton_Manual> {
public:
    struct TextureLoadInfo {
        GLTexture* texture;
        unsigned order;
        int group;
    };

    GLTextureManager();
    virtual ~GLTextureManager();
    GLTextureManager(const GLTextureManager&) = delete;
    GLTextureManager& operator=(const GLTextureManager&) = delete;

    // Each returns the texture with one new reference for the caller, or null.
    // A file texture without room in texture memory is returned unloaded: it
    // loads at a later draw once there is room.
    GLTexture* LoadTexture(const char* path, const char* alias, unsigned* outId, bool alphaMask);
    // Tries name.udi, .tga, .bmp, .png and .jpg unless name has one of them.
    GLTexture* LoadTextureNoExpand(const char* name, const char* alias, unsigned* outId, bool alphaMask);
    GLTexture* LoadTextureFromTextureData(const void* pixels, unsigned width, unsigned height, unsigned bitsPerPixel,
                                          const char* name, unsigned format, unsigned paletteKind, bool alphaMask);
    // An image file of length bytes held in memory: ".udi", else TGA.
    GLTexture* LoadTextureFromMemory(const void* fileData, unsigned length, const char* name, bool alphaMask);
    GLTexture* LoadTexture(void* pixels, unsigned width, unsigned height, unsigned bitsPerPixel, const char* name,
                           unsigned* outId, bool alphaMask);
    // Registers a texture made elsewhere.
    void AddGLTexture(GLTexture* texture);

    // No reference is taken.
    GLTexture* FindTextureByName(const char* name);
    GLTexture* FindTextureByName(const std::string& name);
    GLTexture* FindTextureByID(unsigned id);

    // Each drops one reference; the last one deletes the texture.
    void ReleaseTexture(GLTexture* texture);
    void ReleaseTextureByName(const char* name);
    void ReleaseTextureByName(const std::string& name);
    void ReleaseTextureByID(unsigned id);
    // Deletes every texture whatever its references.
    void Clear();

    // 1 when bytes more fit in the budget, evicting if needed, the least
    // recently drawn first; else 0. A request the whole budget cannot hold
    // evicts nothing, and nothing drawn lately is evicted.
    int Require(int bytes);
    // Whether Require(bytes) would find room now: the free memory and what
    // the textures it may evict hold. Cheap when asked again and again.
    bool HasRoomFor(unsigned bytes);
    // False for an upload larger than the whole budget: no eviction makes
    // room for it, so it never loads.
    static bool CanEverHold(unsigned bytes);
    void FreeUnused(bool force, unsigned minIdleMs);

    // Sorts the pending loads; outCount gets those of group 0.
    void PreAsynLoading(int* outCount);
    GLTexture* LoadOneAsynTexture();
    void GetLoadingStatus(int* outDone, int* outTotal);
    void ClearAsynLoadingCache();

    // False for a file that failed to load and is still the same file (device,
    // inode, size, modification and change time): it would fail again, and a
    // damaged image drawn every frame must not be read every frame.
    bool ShouldReadFile(const char* path) const;
    // Remembers a failed load of path as it is now; a loaded one is forgotten.
    void NoteFileLoad(const char* path, bool loaded);

    static unsigned GenUiqueTempId();
    static void StatiTextureVramSize(const std::string& name, int bytes, bool load);
    int EvaluateSignalFrameTargetVRAM() { return 0; }
    void Dump() {}

    std::map<std::string, unsigned> m_NameTable;
    std::map<unsigned, GLTexture*> m_TextureTable;
    GLTexture::TextureParam m_DefaultParam;
    int m_iLoadingMode;  // 0 load at once, 1 queue
    CachedPCQ<TextureLoadInfo> m_LoadQueue;
    unsigned m_uiLoadOrder;
    int m_iLoadGroup;

    static int s_MaxVRamSize;
    static unsigned s_uiTotalTextualSizeInMem;
    // Times texture memory was freed (a texture's storage deleted or
    // evicted): a texture refused for want of room tries again only once
    // this has moved.
    static uint64_t s_uiMemoryFrees;
    // Moves whenever what Require may evict changes (a texture loaded,
    // freed, or drawn again after a pause).
    static uint64_t s_uiResidencyChanges;

private:
    struct FileIdentity {
        uint64_t device, inode, size;
        int64_t modifiedNs, changedNs;
        bool operator==(const FileIdentity& other) const;
    };
    // The file's identity now; false when it cannot be looked at.
    static bool identityOf(const char* path, FileIdentity* identity);

    // The files that failed to load, by path, as they were then.
    std::map<std::string, FileIdentity> m_FailedFiles;

    // What HasRoomFor last counted: the bytes Require may evict, as of a
    // frame and of s_uiResidencyChanges.
    uint64_t m_uiEvictableBytes = 0;
    unsigned m_uiEvictableFrame = 0;
    uint64_t m_uiEvictableAt = UINT64_MAX;

    // A resident texture that can reload from its file and is not drawn lately.
    static bool isEvictable(const GLTexture& texture);

    GLTexture* registerNew(GLTexture* texture, const std::string& key, const char* path, unsigned* outId);
    void release(std::map<unsigned, GLTexture*>::iterator it, bool traceMissingName);
    void destroy(GLTexture* texture);
};

GLTextureManager* gxGetTextureManager();

// The UI's texture record: a tiled picture from the tile database or a GL
// texture from the texture manager, loaded by path with an optional alpha
// mask for per-pixel hit tests.
#pragma once

#include <cstdint>

#include "xui/Core/XuiTypes.h"

class GLTexture;
struct _TiTexture;

namespace Xui {

struct XuiTexture {
    enum : int32_t {
        kKindGL = 0,
        kKindTiled = 1,
    };

    void* m_pTexture;  // _TiTexture* (tiled) or GLTexture*
    int32_t m_iKind;
    int32_t m_bMask;   // 1 when loaded with an alpha mask

    _TiTexture* tiled() const { return m_iKind == kKindTiled ? static_cast<_TiTexture*>(m_pTexture) : nullptr; }
    GLTexture* gl() const { return m_iKind == kKindGL ? static_cast<GLTexture*>(m_pTexture) : nullptr; }

    bool IsValid() const { return m_pTexture != nullptr; }
    unsigned GetWidth() const;
    unsigned GetHeight() const;
    // Both sides at once (0 without a picture); a GL texture made resident.
    void GetSize(unsigned* width, unsigned* height) const;
    // The GL name; a tiled picture has none (0).
    unsigned GetId() const;
    // Binds the texture: 1, or 0 without one.
    int UpLoadToGPU() const;

    // Called with the texture's name each time a GL texture's name is taken;
    // null unless a user sets it.
    static void (*m_pUseTextureCallBack)(char const* name);
};

// Every texture load asks for an alpha mask while this is on.
extern int GTextureAlphaMaskIsEnabled;
// Tiled pictures are opened without their mask while this is on.
extern int GTextureTiledAlphaBlockIsEnabled;

// Opens basePath (may be null) + fileName: first from the tile database,
// then through the texture manager. 0 (or the tile loader's result) with a
// new record in *out, or 0x80004005 with *out null.
XUIRESULT XuiLoadTexture(char const* basePath, char const* fileName, XuiTexture** out, int mask);
// 1 when a tiled picture or a file of that path exists.
int XuiIsTextureExist(char const* basePath, char const* fileName);
// Releases the texture and frees the record; null is ignored.
XUIRESULT XuiReleaseTexture(XuiTexture* texture);
// Turns backslashes into slashes in place; the end of the text.
char* XuiTexturePathReplace(char* path);

// Releasers of the UI's resource caches, one per resource type.
template <class T>
struct XuiResDtor;

template <>
struct XuiResDtor<XuiTexture> {
    static void Dtor(XuiTexture* texture) { XuiReleaseTexture(texture); }
};

int XuiTextureAlphaMaskEnable(int enable);
int XuiTextureAlphaMaskIsEnabled();
int XuiTiledAlphaBlockEnable(int enable);
int XuiTiledAlphaBlockIsEnabled();

}  // namespace Xui

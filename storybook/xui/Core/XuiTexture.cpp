/*
 * Loads pictures for the UI by path and wraps each in a small record that says which of two back
 * ends owns it. Loading asks the tile database first and falls back to the GL texture manager,
 * adding an alpha mask when the caller or the global switch wants one. The record's methods then
 * choose the back end by kind for the size, the GL name and binding. A successful load must be
 * paired with XuiReleaseTexture, which gives the picture back to its own back end and frees the
 * record.
 */
#include "xui/Core/XuiTexture.h"

#include <GLES/gl.h>

#include <new>
#include <string>

#include "GEBase/File.h"
#include "GEBase/trace.h"
#include "GERender/GLPort.h"
#include "GERender/GLTexture.h"
#include "GERender/GLTextureManager.h"
#include "GERender/TilingTexture.h"
#include "xui/Core/XuiAlloc.h"

namespace Xui {

int GTextureAlphaMaskIsEnabled = 0;
int GTextureTiledAlphaBlockIsEnabled = 0;
void (*XuiTexture::m_pUseTextureCallBack)(char const* name) = nullptr;

namespace {

// Paths are built in buffers of 260 bytes; the masked copy's cache name
// adds "<mask>" to the path within the same room.
constexpr size_t kMaxPath = 259;
constexpr char kMaskSuffix[] = "<mask>";
// The suffix has 6 characters besides its terminator, which leaves 253 for the path.
constexpr size_t kMaxMaskedPath = kMaxPath - (sizeof kMaskSuffix - 1);

// basePath + fileName with slashes only; false when it is longer than the
// room paths have.
bool joinPath(char const* basePath, char const* fileName, std::string& path)
{
    // The two parts are joined as they are: no slash is put between them, so basePath must bring
    // its own.
    path = basePath ? basePath : "";
    path += fileName;
    if (path.size() > kMaxPath) {
        trace(__FILE__, __LINE__, false, false, false, "Xui : texture path too long (%u characters): %s",
              unsigned(path.size()), path.c_str());
        return false;
    }
    XuiTexturePathReplace(&path[0]);
    return true;
}

XuiTexture* newRecord(void* texture, int32_t kind, bool mask)
{
    // The record is built in memory from the UI allocator, so it has to be destroyed by hand and
    // freed with XuiFree, not deleted. On failure the texture still belongs to the caller.
    void* memory = XUI_ALLOC(sizeof(XuiTexture));
    if (!memory)
        return nullptr;
    return new (memory) XuiTexture{texture, kind, mask ? 1 : 0};
}

// Gives a shared texture cached without a mask its mask: a masked copy is
// loaded under another name and the two exchange their contents.
bool upgradeToMask(GLTextureManager* manager, GLTexture* texture, std::string const& path)
{
    if (path.size() > kMaxMaskedPath) {
        trace(__FILE__, __LINE__, false, false, false, "Xui : texture path too long for its mask: %s", path.c_str());
        return false;
    }
    std::string const cacheName = path + kMaskSuffix;
    GLTexture* copy = manager->LoadTexture(path.c_str(), cacheName.c_str(), nullptr, true);
    if (!copy)
        return false;
    // The contents are exchanged rather than the pointers, so everyone who already holds this
    // shared texture sees the masked version. The copy is left with the old contents and is given
    // up.
    texture->Swap(copy);
    copy->MarkDiscard();
    manager->ReleaseTexture(copy);
    return true;
}

}  // namespace

namespace {

// A tiled picture's size from the database; a GL texture's once resident.
void textureSize(XuiTexture const& texture, unsigned* width, unsigned* height)
{
    // With neither kind of picture the outputs are not written, so callers must set them to 0
    // beforehand.
    if (_TiTexture* t = texture.tiled()) {
        Tix_GetSize(t, width, height);
    } else if (GLTexture* t = texture.gl()) {
        // The size is read only after the prefetch, so asking for it can cause a load.
        if (!t->IsResident())
            t->Prefetch();
        *width = t->GetWidth();
        *height = t->GetHeight();
    }
}

}  // namespace

void XuiTexture::GetSize(unsigned* width, unsigned* height) const
{
    *width = 0;
    *height = 0;
    textureSize(*this, width, height);
}

unsigned XuiTexture::GetWidth() const
{
    unsigned width = 0, height = 0;
    textureSize(*this, &width, &height);
    return width;
}

unsigned XuiTexture::GetHeight() const
{
    unsigned width = 0, height = 0;
    textureSize(*this, &width, &height);
    return height;
}

unsigned XuiTexture::GetId() const
{
    GLTexture* t = gl();
    if (!t)
        return 0;
    // UpLoadToGPU gets its name through this method too, so the callback also sees each bind made
    // that way.
    if (m_pUseTextureCallBack)
        m_pUseTextureCallBack(t->m_sName.c_str());
    return t->GetID();
}

int XuiTexture::UpLoadToGPU() const
{
    if (!gl())
        return 0;
    GLPort::tglBindTexture(GetId(), GL_TEXTURE_2D);
    return 1;
}

XUIRESULT XuiLoadTexture(char const* basePath, char const* fileName, XuiTexture** out, int mask)
{
    if (!out)
        return XUI_E_FAIL;
    *out = nullptr;
    bool const wantMask = GTextureAlphaMaskIsEnabled || mask;
    std::string path;
    if (!fileName || !*fileName || !joinPath(basePath, fileName, path))
        return XUI_E_FAIL;

    _TiTexture* tiled = nullptr;
    // The tiled alpha block holds back the mask for the tile loader alone; the GL path below still
    // asks for it.
    int const tixResult = Tix_Load(path.c_str(), &tiled, wantMask && !GTextureTiledAlphaBlockIsEnabled);
    if (tixResult >= 0 && tiled) {
        *out = newRecord(tiled, XuiTexture::kKindTiled, wantMask);
        // The record would have owned the picture. Without a record nobody else can release it, so
        // it is released here, and likewise on the GL path.
        if (!*out) {
            Tix_Release(tiled);
            return XUI_E_OUTOFMEMORY;
        }
        return tixResult;
    }

    GLTextureManager* manager = gxGetTextureManager();
    GLTexture* texture = manager->LoadTexture(path.c_str(), nullptr, nullptr, wantMask);
    if (!texture)
        return XUI_E_FAIL;
    // The manager may hand out a texture that was cached earlier without a mask, so the mask is
    // checked for and added afterwards. If that fails, the load fails rather than returning a
    // texture that can't answer hit tests.
    if (wantMask && !texture->m_pAlphaMask && !upgradeToMask(manager, texture, path)) {
        manager->ReleaseTexture(texture);
        return XUI_E_FAIL;
    }
    *out = newRecord(texture, XuiTexture::kKindGL, wantMask);
    if (!*out) {
        manager->ReleaseTexture(texture);
        return XUI_E_OUTOFMEMORY;
    }
    return XUI_S_OK;
}

int XuiIsTextureExist(char const* basePath, char const* fileName)
{
    std::string path;
    if (!fileName || !*fileName || !joinPath(basePath, fileName, path))
        return 0;
    return Tix_IsFileExist(path.c_str()) || File::isFileExist(path.c_str()) ? 1 : 0;
}

XUIRESULT XuiReleaseTexture(XuiTexture* texture)
{
    if (!texture)
        return XUI_S_OK;
    if (_TiTexture* t = texture->tiled())
        Tix_Release(t);
    else if (GLTexture* t = texture->gl())
        gxGetTextureManager()->ReleaseTexture(t);
    // Undoes newRecord in reverse: the destructor first, then the memory. The picture had to be
    // released before this, while the record could still tell its kind.
    texture->~XuiTexture();
    XuiFree(texture);
    return XUI_S_OK;
}

char* XuiTexturePathReplace(char* path)
{
    for (; *path; ++path)
        if (*path == '\\')
            *path = '/';
    return path;
}

// Both setters return the value just stored, not the former one, so a caller who wants to restore
// a switch must read it first.
int XuiTextureAlphaMaskEnable(int enable) { return GTextureAlphaMaskIsEnabled = enable; }
int XuiTextureAlphaMaskIsEnabled() { return GTextureAlphaMaskIsEnabled; }
int XuiTiledAlphaBlockEnable(int enable) { return GTextureTiledAlphaBlockIsEnabled = enable; }
int XuiTiledAlphaBlockIsEnabled() { return GTextureTiledAlphaBlockIsEnabled; }

}  // namespace Xui

/*
 * Loads textures from files, memory images or raw pixels, shares them by name and holds them to a
 * texture memory budget. A texture sits in the id table, and the name table leads from a name to
 * its id, so a lookup by name takes two steps. Callers hold counted references: the loaders add
 * one, the release methods drop one, and the last drop deletes the texture. In loading mode 1 a
 * file load is queued instead; PreAsynLoading sorts that queue, LoadOneAsynTexture works it off
 * and ClearAsynLoadingCache returns the queue's references. When memory runs short, Require evicts
 * the storage of textures that can reload from their files, while their ids, names and references
 * stay.
 */
#include "GERender/GLTextureManager.h"

#include "GEBase/File.h"
#include "GEBase/sys.h"
#include "GEBase/trace.h"
#include "GERender/Bitset.h"
#include "GERender/ImageData.h"
#include "GERender/UDImage.h"

#include <GLES/gl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

// The budget in bytes: 0xA00000 is 10 MiB. It is signed, and CanEverHold takes a negative value to
// mean that nothing fits.
int GLTextureManager::s_MaxVRamSize = 0xA00000;
unsigned GLTextureManager::s_uiTotalTextualSizeInMem = 0;
uint64_t GLTextureManager::s_uiMemoryFrees = 0;
// HasRoomFor compares this with the value it last saw to tell whether its sum of evictable bytes
// is still good.
uint64_t GLTextureManager::s_uiResidencyChanges = 0;

namespace {

const unsigned kAlphaThreshold = 10;
// 8 MiB, below the default budget of 10 MiB, so the sweep in Require can go on evicting after the
// requested room has been made.
const unsigned kSweepLevel = 8u << 20;
const unsigned kSweepMinIdleMs = 10000;
// Two shortages less than this far apart count as one burst in Require.
const unsigned kBurstMs = 1000;
const double kMB = 1048576.0;

// A trace that always prints, under the given category.
#define TEX_TRACE(category, breakFlag, ...)                                     \
    do {                                                                        \
        TraceCategoryGuard traceGuard_(category);                               \
        trace(__FILE__, __LINE__, breakFlag, false, false, __VA_ARGS__);        \
    } while (0)

// The sort keys are copied here once per Require call, so the order stays fixed while evictions
// change the textures. The pointers are good only during that call.
struct _GLTextureFree_Node {
    unsigned framesIdle;
    unsigned closeness;
    unsigned msIdle;
    GLTexture* texture;
};

// Lower groups load first, and within a group the lower order number. Entries equal in both come
// out in no set order, since std::sort is not stable.
bool sortor(const GLTextureManager::TextureLoadInfo& a, const GLTextureManager::TextureLoadInfo& b)
{
    if (a.group != b.group)
        return a.group < b.group;
    return a.order < b.order;
}

// Matches lower-case, three-letter extensions that follow at least one character: "a.png" passes,
// while ".png" and "a.PNG" do not.
bool hasExtension(const char* name)
{
    const size_t length = strlen(name);
    if (length <= 4 || name[length - 4] != '.')
        return false;
    const char* ext = name + length - 3;
    for (const char* known : {"udi", "bmp", "tga", "png", "jpg"})
        if (!strcmp(ext, known))
            return true;
    return false;
}

} // namespace

GLTextureManager* gxGetTextureManager() { return &GLTextureManager::instance(); }

// Starts in mode 0, where LoadTexture reads the file at once; mode 1 queues it.
GLTextureManager::GLTextureManager()
    : m_DefaultParam{GL_LINEAR, 0, GL_CLAMP_TO_EDGE}, m_iLoadingMode(0), m_uiLoadOrder(0), m_iLoadGroup(0)
{
}

GLTextureManager::~GLTextureManager() { Clear(); }

// The total is printed as it stands at the call, so it is up to the caller whether it already
// includes these bytes.
void GLTextureManager::StatiTextureVramSize(const std::string& name, int bytes, bool load)
{
    TraceCategoryGuard category(kTraceCategoryAll);
    if (load)
        trace("TextureManager", 1570, false, false, false, "[GLTextureManager] Load Texture %s, %.2f MB, total is %.2f MB",
              name.c_str(), bytes / kMB, s_uiTotalTextualSizeInMem / kMB);
    else
        trace("TextureManager", 1575, false, false, false,
              "[GLTextureManager] Release Texture %s, %.2f MB, total is %.2f MB", name.c_str(), bytes / kMB,
              s_uiTotalTextualSizeInMem / kMB);
}

// Times are compared to the nanosecond, and the change time is included, so a file rewritten with
// the same size, or with its modification time set back, still counts as a different one.
bool GLTextureManager::FileIdentity::operator==(const FileIdentity& other) const
{
    return device == other.device && inode == other.inode && size == other.size && modifiedNs == other.modifiedNs &&
           changedNs == other.changedNs;
}

// On failure it returns false and leaves *identity untouched, so callers must not read it then.
bool GLTextureManager::identityOf(const char* path, FileIdentity* identity)
{
    // The path as the file reads normalise it, so that both name one file.
    std::string normalised(path);
    struct stat info;
    if (!File::checkFilePath(normalised, File::kCheckAll) || stat(normalised.c_str(), &info) != 0)
        return false;
    // Being 64 bits wide, it makes the products below 64-bit too: 1,700,000,000 s becomes 1.7e18
    // ns, which fits under the limit of about 9.2e18 but would overflow 32 bits.
    const int64_t kNsPerS = 1000000000;
    *identity = {uint64_t(info.st_dev), uint64_t(info.st_ino), uint64_t(info.st_size),
                 int64_t(info.st_mtim.tv_sec) * kNsPerS + info.st_mtim.tv_nsec,
                 int64_t(info.st_ctim.tv_sec) * kNsPerS + info.st_ctim.tv_nsec};
    return true;
}

// Says no for a null path, and for a file that failed before and has not changed since. A changed
// file gets another try, but its old record stays until NoteFileLoad replaces or erases it.
bool GLTextureManager::ShouldReadFile(const char* path) const
{
    if (!path)
        return false;
    const auto failed = m_FailedFiles.find(path);
    if (failed == m_FailedFiles.end())
        return true;
    FileIdentity now;
    // A file that cannot be identified now may be read: the comparison is skipped, as there is
    // nothing valid in now.
    return !identityOf(path, &now) || !(now == failed->second);
}

// A file that cannot be looked at is not remembered: it is missing, which
// costs its next try no read.
void GLTextureManager::NoteFileLoad(const char* path, bool loaded)
{
    if (!path)
        return;
    FileIdentity now;
    // After a success the short circuit skips the file system call. A failure stores the identity
    // the file has now, replacing an older record, so the next try waits until the file changes.
    if (loaded || !identityOf(path, &now))
        m_FailedFiles.erase(path);
    else
        m_FailedFiles[path] = now;
}

// Counts up from 0 in a counter of its own, apart from the ids that textures take from
// s_TotalTextureCount.
unsigned GLTextureManager::GenUiqueTempId()
{
    static unsigned next = 0;
    return next++;
}

// Returns a texture with a reference added for the caller, to be paid back through a release
// method. When the path is null or the file is not found, *outId keeps its old value; after a
// failed load it is set to 0.
GLTexture* GLTextureManager::LoadTexture(const char* path, const char* alias, unsigned* outId, bool alphaMask)
{
    if (!path) {
        trace(__FILE__, __LINE__, false, false, false, "GLTextureManager: no texture file (null)");
        return nullptr;
    }
    // A texture already held is shared as it is, its file not looked at
    // again: a scene that opens uses the same few images many times over.
    const std::string key = alias ? alias : path;
    // The key decides, not the path: if alias "icon" already holds a.png, asking for b.png as
    // "icon" returns a.png. The alphaMask argument has no say for a texture already held.
    if (GLTexture* texture = FindTextureByName(key)) {
        // A texture with id 0 takes no reference here, the same rule AddGLTexture follows.
        if (texture->m_uiID)
            ++texture->m_iRefCount;
        if (outId)
            *outId = texture->m_uiID;
        return texture;
    }
    if (!File::isFileExist(path)) {
        trace(__FILE__, __LINE__, false, false, false, "GLTextureManager: no texture file %s", path);
        return nullptr;
    }
    GLTexture* texture = new GLTexture(alphaMask, kAlphaThreshold);
    int result = 0;
    if (m_iLoadingMode == 0) {
        result = texture->Load(path);
    } else if (m_iLoadingMode == 1) {
        texture->Prepare(path);
        // This reference belongs to the queue entry, and registerNew adds the caller's. The
        // texture thus outlives a caller that releases it before its turn, until
        // ClearAsynLoadingCache pays this one back.
        ++texture->m_iRefCount;
        m_LoadQueue.m_Pending.push_back({texture, m_uiLoadOrder, m_iLoadGroup});
    } else {
        TEX_TRACE(2, false, "GLTextureManager: unknown loading mode %d", m_iLoadingMode);
        // Neither 0 nor kTexOutOfMemory, so the check below deletes the texture and returns null.
        result = -1;
    }
    // A picture without room now is kept as a queued one is: it loads at a
    // later draw once there is room, where a null would leave its element
    // without a picture for good.
    if (result != 0 && result != kTexOutOfMemory) {
        // A plain delete is enough: the texture is in neither table yet, and the mode that queues
        // it leaves result at 0 and does not get here.
        delete texture;
        TEX_TRACE(2, false, "GLTextureManager::LoadTexture failed! : %s", path);
        if (outId)
            *outId = 0;
        return nullptr;
    }
    return registerNew(texture, key, path, outId);
}

// Enters the texture in both tables and takes the caller's reference. The path is what lets an
// evicted texture load again; without one isEvictable passes the texture over.
GLTexture* GLTextureManager::registerNew(GLTexture* texture, const std::string& key, const char* path, unsigned* outId)
{
    // insert does not replace an existing entry, so an id or name already taken stays with its
    // first owner.
    const bool idInserted = m_TextureTable.insert({texture->m_uiID, texture}).second;
    const bool nameInserted = m_NameTable.insert({key, texture->m_uiID}).second;
    if (idInserted && nameInserted) {
        texture->m_sName = key;
        if (path)
            texture->m_sPath = path;
    } else {
        TEX_TRACE(kTraceCategoryAll, true, "insert texture failed!");
    }
    ++texture->m_iRefCount;
    if (outId)
        *outId = texture->m_uiID;
    return texture;
}

// Tries the known extensions in a fixed order when the name has none of them. Without an alias the
// texture is registered under the expanded name, so "hero" may be held as "hero.tga".
GLTexture* GLTextureManager::LoadTextureNoExpand(const char* name, const char* alias, unsigned* outId, bool alphaMask)
{
    if (!name)
        return nullptr;
    if (hasExtension(name))
        return LoadTexture(name, alias, outId, alphaMask);
    // The limit fits the buffer below exactly: 255 characters, a dot, three letters and the
    // closing zero make 260.
    if (strlen(name) > 255) {
        trace(__FILE__, __LINE__, false, false, false, "GLTextureManager: texture name too long: %.64s...", name);
        return nullptr;
    }
    // Only the files that exist are tried, so a texture found under its
    // fourth extension reports no missing files on the way.
    char expanded[260];
    for (const char* ext : {"udi", "tga", "bmp", "png", "jpg"}) {
        snprintf(expanded, sizeof expanded, "%s.%s", name, ext);
        if (!File::isFileExist(expanded))
            continue;
        // A file that exists but fails to load does not end the search; the next extension is
        // tried.
        if (GLTexture* texture = LoadTexture(expanded, alias, outId, alphaMask))
            return texture;
    }
    trace(__FILE__, __LINE__, false, false, false, "GLTextureManager: no texture file %s.udi, .tga, .bmp, .png or .jpg",
          name);
    return nullptr;
}

GLTexture* GLTextureManager::LoadTextureFromTextureData(const void* pixels, unsigned width, unsigned height,
                                                        unsigned bitsPerPixel, const char* name, unsigned format,
                                                        unsigned paletteKind, bool alphaMask)
{
    // A texture already held under this name is returned with one more reference, and the pixels
    // passed in are ignored. Without a name nothing is shared.
    if (name) {
        if (GLTexture* shared = FindTextureByName(name)) {
            ++shared->m_iRefCount;
            return shared;
        }
    }
    GLTexture* texture = new GLTexture(alphaMask, kAlphaThreshold);
    int result;
    // A format code or palette kind selects the overload that understands them. With both 0 the
    // pixels must be plain 24- or 32-bit, so 16 bits per pixel without a format is refused.
    if (format || paletteKind)
        result = texture->Load(pixels, width, height, bitsPerPixel, name, format, paletteKind);
    else if (bitsPerPixel >= 24)
        result = texture->Load(pixels, width, height, bitsPerPixel, name);
    else
        result = kTexBadArgument;
    // Running out of memory counts as failure here, unlike in the file loader, because there is no
    // file to load from at a later draw.
    if (result != 0) {
        delete texture;
        return nullptr;
    }
    // The name must be set before AddGLTexture, which uses it as the key in the name table.
    texture->m_sName = name ? name : "";
    AddGLTexture(texture);
    return texture;
}

GLTexture* GLTextureManager::LoadTextureFromMemory(const void* fileData, unsigned length, const char* name,
                                                   bool alphaMask)
{
    BMPData image;
    // TGA is tried only after the data has failed to decode as UDI.
    if (LoadUDIFromMemory(fileData, length, &image) != kImgOk && LoadTGAFromMemory(fileData, length, &image) != kImgOk) {
        trace(__FILE__, __LINE__, false, false, false, "GLTextureManager: %s is neither UDI nor TGA",
              name ? name : "(null)");
        return nullptr;
    }
    GLTexture* texture = nullptr;
    // Lets through just what LoadTextureFromTextureData can take; an image of fewer than 24 bits
    // with neither format nor palette yields null.
    if (image.paletteKind || image.pixelFormat || image.bitsPerPixel >= 24)
        texture = LoadTextureFromTextureData(image.pixels, image.width, image.height, image.bitsPerPixel, name,
                                             image.pixelFormat, image.paletteKind, alphaMask);
    // Has to follow the upload, which reads image.pixels.
    image.Clear();
    return texture;
}

GLTexture* GLTextureManager::LoadTexture(void* pixels, unsigned width, unsigned height, unsigned bitsPerPixel,
                                         const char* name, unsigned* outId, bool alphaMask)
{
    // Cleared first, so that each failure below reports id 0.
    if (outId)
        *outId = 0;
    if (!name)
        return nullptr;
    if (GLTexture* shared = FindTextureByName(name)) {
        ++shared->m_iRefCount;
        if (outId)
            *outId = shared->m_uiID;
        return shared;
    }
    GLTexture* texture = new GLTexture(alphaMask, kAlphaThreshold);
    if (texture->Load(pixels, width, height, bitsPerPixel, name) != 0) {
        delete texture;
        TEX_TRACE(2, false, "GLTextureManager::LoadTextureFromMemory failed! : %s", name);
        return nullptr;
    }
    // There is no file behind these pixels, hence the null path.
    return registerNew(texture, name, nullptr, outId);
}

// Takes the key from m_sName, so the name must be final by now. If the name is taken, the texture
// is still reachable by id.
void GLTextureManager::AddGLTexture(GLTexture* texture)
{
    if (!texture)
        return;
    m_TextureTable.insert({texture->m_uiID, texture});
    if (!m_NameTable.insert({texture->m_sName, texture->m_uiID}).second)
        TEX_TRACE(kTraceCategoryAll, true, "insert texture failed!");
    if (texture->m_uiID)
        ++texture->m_iRefCount;
}

GLTexture* GLTextureManager::FindTextureByName(const char* name)
{
    return name ? FindTextureByName(std::string(name)) : nullptr;
}

// Gives null also when the name is known but its id has left the texture table.
GLTexture* GLTextureManager::FindTextureByName(const std::string& name)
{
    auto named = m_NameTable.find(name);
    return named == m_NameTable.end() ? nullptr : FindTextureByID(named->second);
}

GLTexture* GLTextureManager::FindTextureByID(unsigned id)
{
    auto found = m_TextureTable.find(id);
    return found == m_TextureTable.end() ? nullptr : found->second;
}

// A texture unknown to the tables changes nothing; only a name entry that
// still leads to its id goes.
void GLTextureManager::ReleaseTexture(GLTexture* texture)
{
    if (!texture)
        return;
    // The id is read through the pointer, so the texture must still exist even if the tables do
    // not know it. The pointer is compared as well, because another texture may hold the same id.
    auto found = m_TextureTable.find(texture->m_uiID);
    if (found == m_TextureTable.end() || found->second != texture) {
        auto named = m_NameTable.find(texture->m_sName);
        if (found == m_TextureTable.end() && named != m_NameTable.end() && named->second == texture->m_uiID)
            m_NameTable.erase(named);
        return;
    }
    release(found, false);
}

void GLTextureManager::ReleaseTextureByName(const char* name)
{
    if (name)
        ReleaseTextureByName(std::string(name));
}

void GLTextureManager::ReleaseTextureByName(const std::string& name)
{
    auto named = m_NameTable.find(name);
    if (named == m_NameTable.end())
        return;
    auto found = m_TextureTable.find(named->second);
    if (found != m_TextureTable.end())
        release(found, false);
}

// Differs from release by name or pointer in one thing: if the name entry is missing, the trace is
// made with its break flag set.
void GLTextureManager::ReleaseTextureByID(unsigned id)
{
    auto found = m_TextureTable.find(id);
    if (found != m_TextureTable.end())
        release(found, true);
}

// The last reference deletes the texture. Its name entry is removed only when
// it leads to this texture: a name refused at registration belongs to another.
void GLTextureManager::release(std::map<unsigned, GLTexture*>::iterator it, bool traceMissingName)
{
    GLTexture* texture = it->second;
    // A count of 2 drops to 1 and the texture stays; a count of 1 or less takes it out of the
    // tables and deletes it.
    if (--texture->m_iRefCount > 0)
        return;
    auto named = m_NameTable.find(texture->m_sName);
    if (named != m_NameTable.end() && named->second == texture->m_uiID)
        m_NameTable.erase(named);
    else if (traceMissingName)
        TEX_TRACE(kTraceCategoryAll, true, "ReleaseTextureByID failed!");
    else
        TEX_TRACE(kTraceCategoryAll, false, "GLTextureManager: texture %s has no name entry", texture->m_sName.c_str());
    // Erased before the delete, so the table at no time leads to a deleted texture. The iterator
    // is invalid from here on.
    m_TextureTable.erase(it);
    destroy(texture);
}

// Expects the tables to have let go of the texture already, as release sees to.
void GLTextureManager::destroy(GLTexture* texture)
{
    // A pending or consumed queue entry must not outlive its texture.
    for (auto* queue : {&m_LoadQueue.m_Pending, &m_LoadQueue.m_Consumed})
        queue->erase(std::remove_if(queue->begin(), queue->end(),
                                    [texture](const TextureLoadInfo& info) { return info.texture == texture; }),
                     queue->end());
    delete texture;
}

// Deletes the textures in the table whatever their reference counts, so pointers that callers
// still hold become invalid. Forgetting the failed files gives them a fresh try.
void GLTextureManager::Clear()
{
    for (auto& entry : m_TextureTable)
        delete entry.second;
    m_TextureTable.clear();
    m_NameTable.clear();
    m_FailedFiles.clear();
    m_LoadQueue.m_Pending.clear();
    m_LoadQueue.m_Consumed.clear();
}

// Measures against the whole budget, whatever is loaded now. The sign is tested first because a
// budget of -1 would turn into 4294967295 in the cast.
bool GLTextureManager::CanEverHold(unsigned bytes)
{
    return s_MaxVRamSize >= 0 && bytes <= static_cast<unsigned>(s_MaxVRamSize);
}

// The texture must have storage to give up, a file to come back from, and must not be on screen.
bool GLTextureManager::isEvictable(const GLTexture& texture)
{
    return texture.IsResident() && !texture.m_sPath.empty() && !texture.IsDrawnLately();
}

// Answers whether Require could make the room, without evicting anything. With a budget of 10 MB,
// 9 MB in use and 4 MB of that evictable, the room is 5 MB: a request for 4 MB fits, one for 6 MB
// does not.
bool GLTextureManager::HasRoomFor(unsigned bytes)
{
    const unsigned frame = sys::getFrameCount();
    // The sum is kept until the frame or the residency count changes, so repeated questions within
    // a frame need not walk the table again. The frame matters because IsDrawnLately depends on
    // it.
    if (m_uiEvictableFrame != frame || m_uiEvictableAt != s_uiResidencyChanges) {
        m_uiEvictableBytes = 0;
        for (const auto& entry : m_TextureTable)
            if (isEvictable(*entry.second))
                m_uiEvictableBytes += entry.second->m_uiVRamSize;
        m_uiEvictableFrame = frame;
        m_uiEvictableAt = s_uiResidencyChanges;
    }
    // Worked out in 64 bits, as the total may exceed the budget and an unsigned difference would
    // wrap to a huge amount of room.
    const long long room = static_cast<long long>(s_MaxVRamSize) - s_uiTotalTextualSizeInMem +
                           static_cast<long long>(m_uiEvictableBytes);
    return CanEverHold(bytes) && room >= static_cast<long long>(bytes);
}

// A texture drawn in this frame or the one before is on screen: evicting it
// for another makes it load again at its next draw, evicting a third, and a
// page whose pictures need more than the budget would read, decode and
// upload pictures every frame. What is on screen stays; what does not fit
// beside it is refused.
int GLTextureManager::Require(int bytes)
{
    // These live across calls to recognise bursts of shortages. The list is static too, but is
    // refilled before each use.
    static unsigned batchCount = 0;
    static bool started = false;
    static unsigned lastRequireTime = 0;
    static std::vector<_GLTextureFree_Node> priority_texList;

    // Evicting the other textures would only make them load again.
    if (bytes < 0 || !CanEverHold(static_cast<unsigned>(bytes)))
        return 0;

    auto freeBytes = [] { return static_cast<long long>(s_MaxVRamSize) - s_uiTotalTextualSizeInMem; };
    // A request that fits at once ends the burst.
    if (bytes <= freeBytes()) {
        batchCount = 0;
        return 1;
    }
    const unsigned now = sys::getTimeMS();
    const unsigned frame = sys::getFrameCount();
    if (!started) {
        started = true;
        lastRequireTime = now;
    }
    // On the very first shortage the elapsed time is 0, so it counts as 1; two more, each within a
    // second of the last, bring the count to 3 and turn on the aggressive mode. After a longer gap
    // counting restarts at 0. Unsigned subtraction keeps the elapsed time right when the clock
    // wraps.
    if (now - lastRequireTime < kBurstMs)
        ++batchCount;
    else
        batchCount = 0;
    lastRequireTime = now;
    const bool aggressive = batchCount > 2;

    priority_texList.clear();
    unsigned largest = 0;
    long long total = 0;
    for (auto& entry : m_TextureTable) {
        GLTexture* texture = entry.second;
        if (!isEvictable(*texture))
            continue;
        // Stays 0 for a texture too small to make the room alone. An exact fit scores 65535, and
        // one that is 524288 bytes larger scores half, 32767, so tighter fits go first.
        unsigned closeness = 0;
        if (texture->m_uiVRamSize >= static_cast<unsigned>(bytes))
            closeness = static_cast<unsigned>(
                524288.0f / static_cast<float>(texture->m_uiVRamSize - bytes + 524288) * 65535.0f);
        // Idle time is capped at 65535 ms, well above the 10000 ms the sweep below tests for.
        priority_texList.push_back(
            {frame - texture->m_uiLastUseFrame, closeness, std::min(now - texture->m_uiLastUseTime, 65535u), texture});
        largest = std::max(largest, texture->m_uiVRamSize);
        total += texture->m_uiVRamSize;
    }
    // When no single evictable texture covers the request, more is freed than asked, to spare the
    // next requests the same work. For 1 MB with 3 MB evictable in small textures, the target is
    // min(4, 3) = 3 MB; it does not fall below the request.
    long long target = bytes;
    if (bytes > static_cast<long long>(largest))
        target = std::max<long long>(bytes, std::min<long long>(4LL * bytes, total));
    // The least recently drawn first; of those drawn in the same frame, the
    // closest in size, then the longest idle.
    std::sort(priority_texList.begin(), priority_texList.end(),
              [](const _GLTextureFree_Node& a, const _GLTextureFree_Node& b) {
                  if (a.framesIdle != b.framesIdle)
                      return a.framesIdle > b.framesIdle;
                  if (a.closeness != b.closeness)
                      return a.closeness > b.closeness;
                  return a.msIdle > b.msIdle;
              });

    bool success = false;
    if (!aggressive) {
        for (auto& node : priority_texList) {
            if (freeBytes() >= target) {
                success = true;
                break;
            }
            node.texture->EvictForRoom();
        }
        // The loop tests before each eviction, so the result of the last one is checked here.
        success = success || freeBytes() >= target;
    } else {
        // Goes on past the target, halving what is left of the list each time. With 20 entries and
        // the target met at j = 1, bound becomes 10, then 6 at j = 2 and 4 at j = 3, where the
        // loop ends: four textures evicted instead of two.
        size_t bound = priority_texList.size();
        for (size_t j = 0; j < bound; ++j) {
            priority_texList[j].texture->EvictForRoom();
            if (freeBytes() >= target) {
                success = true;
                bound = (j + bound) / 2;
            }
            if (j + 1 >= bound)
                break;
        }
    }
    if (!success)
        TEX_TRACE(kTraceCategoryAll, false, "GLTextureManager::Require--->VRAM warning level1!!!");
    // Runs even when the room has been made, and brings the total below the sweep level as far as
    // textures idle for over 10 seconds allow. The list may hold textures evicted above, hence the
    // IsResident test.
    if (s_uiTotalTextualSizeInMem >= kSweepLevel) {
        for (auto& node : priority_texList) {
            if (node.msIdle > kSweepMinIdleMs && node.texture->IsResident()) {
                node.texture->EvictForRoom();
                TEX_TRACE(kTraceCategoryAll, false, "FreeIfUnused: %s", node.texture->m_sPath.c_str());
            }
            if (s_uiTotalTextualSizeInMem < kSweepLevel)
                break;
        }
    }
    // Not tested again after the sweep: when the target was missed, the whole list had already
    // gone through EvictForRoom.
    if (success)
        return 1;
    TEX_TRACE(kTraceCategoryAll, false, "GLTextureManager::Require---> Out of VRAM level2!!!!");
    return 0;
}

// Passes force as false, so minIdleMs decides for each texture. Table entries and references are
// not touched.
void GLTextureManager::FreeUnused(bool, unsigned minIdleMs)
{
    for (auto& entry : m_TextureTable)
        entry.second->FreeIfUnused(false, minIdleMs);
}

// To be called after queueing and before LoadOneAsynTexture, which takes entries from the front as
// they lie. The count covers group 0 alone, not the whole queue.
void GLTextureManager::PreAsynLoading(int* outCount)
{
    std::sort(m_LoadQueue.m_Pending.begin(), m_LoadQueue.m_Pending.end(), sortor);
    if (outCount)
        *outCount = static_cast<int>(std::count_if(m_LoadQueue.m_Pending.begin(), m_LoadQueue.m_Pending.end(),
                                                   [](const TextureLoadInfo& info) { return info.group == 0; }));
}

// Handles one texture per call, so the caller can spread loading over time. It returns the texture
// even if its load failed; null means the queue has run out. No reference is added for the caller.
GLTexture* GLTextureManager::LoadOneAsynTexture()
{
    while (!m_LoadQueue.m_Pending.empty()) {
        // Copied, because pop_front destroys the entry.
        TextureLoadInfo info = m_LoadQueue.m_Pending.front();
        m_LoadQueue.m_Pending.pop_front();
        // Kept after its turn for two reasons: GetLoadingStatus counts it as done, and it still
        // carries the queue's reference.
        m_LoadQueue.m_Consumed.push_back(info);
        GLTexture* texture = info.texture;
        if (texture->m_ucFlags & GLTexture::kFlagDiscard) {
            TEX_TRACE(kTraceCategoryAll, false, "GLTextureManager::LoadOneAsynTexture discard texture : %s",
                      texture->m_sName.c_str());
            continue;
        }
        // A texture without room is no failure: it says so once and loads at
        // a later draw.
        const int result = texture->Load();
        if (result != 0 && result != kTexOutOfMemory)
            TEX_TRACE(2, false, "GLTextureManager::LoadTexture failed! : %s", texture->m_sPath.c_str());
        return texture;
    }
    return nullptr;
}

// Entries skipped as discarded count as done too. With 3 consumed and 5 pending it reports 3 of 8;
// the figures start over after ClearAsynLoadingCache.
void GLTextureManager::GetLoadingStatus(int* outDone, int* outTotal)
{
    const int done = static_cast<int>(m_LoadQueue.m_Consumed.size());
    if (outDone)
        *outDone = done;
    if (outTotal)
        *outTotal = done + static_cast<int>(m_LoadQueue.m_Pending.size());
}

// Releasing may delete a texture, which takes its entries out of the queue;
// so the queue is emptied first and its references dropped afterwards.
void GLTextureManager::ClearAsynLoadingCache()
{
    // One element per queue entry, so exactly the references taken at queueing are given back.
    // Textures that callers also hold live on.
    std::vector<GLTexture*> held;
    for (auto* queue : {&m_LoadQueue.m_Consumed, &m_LoadQueue.m_Pending})
        for (const TextureLoadInfo& info : *queue)
            held.push_back(info.texture);
    m_LoadQueue.m_Consumed.clear();
    m_LoadQueue.m_Pending.clear();
    for (GLTexture* texture : held)
        ReleaseTexture(texture);
}

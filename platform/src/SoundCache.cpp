#include "SoundCache.h"

namespace Quorvel {
namespace Selk {

namespace {

std::pair<uint64_t, uint64_t> fileKey(const FileIdentity& file) { return {file.device, file.inode}; }

} // namespace

std::shared_ptr<const SoundClip> SoundCache::Find(const FileIdentity& file)
{
    const auto found = mByFile.find(fileKey(file));
    if (found == mByFile.end())
        return nullptr;
    const Entries::iterator entry = found->second;
    // A file changed since: what it gave is no use any more.
    if (entry->file != file) {
        drop(entry);
        return nullptr;
    }
    mEntries.splice(mEntries.begin(), mEntries, entry);
    return entry->clip;
}

void SoundCache::Keep(const FileIdentity& file, std::shared_ptr<const SoundClip> clip)
{
    const auto found = mByFile.find(fileKey(file));
    if (found != mByFile.end())
        drop(found->second);
    const size_t bytes = clip->bytes();
    if (bytes > mMaxBytes)
        return;
    while (mBytes > mMaxBytes - bytes)
        drop(std::prev(mEntries.end()));
    mEntries.push_front({file, std::move(clip), bytes});
    mByFile[fileKey(file)] = mEntries.begin();
    mBytes += bytes;
}

void SoundCache::Clear()
{
    mEntries.clear();
    mByFile.clear();
    mBytes = 0;
}

void SoundCache::drop(Entries::iterator entry)
{
    mBytes -= entry->bytes;
    mByFile.erase(fileKey(entry->file));
    mEntries.erase(entry);
}

} // namespace Selk
} // namespace Quorvel

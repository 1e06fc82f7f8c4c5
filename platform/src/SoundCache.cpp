/*
 * Keeps decoded clips within a byte budget so that a sound played again need not be decoded again.
 * mEntries holds them from the most to the least recently played, mByFile finds an entry by device
 * and inode, and mBytes is the sum of their sizes; the three change together. A clip that is
 * evicted, idle or too large moves to mLent, which holds it weakly, so Find can take it back while
 * a playback still owns it.
 */
#include "SoundCache.h"

#include <algorithm>

namespace Quorvel {
namespace Selk {

namespace {

std::pair<uint64_t, uint64_t> fileKey(const FileIdentity& file) { return {file.device, file.inode}; }

} // namespace

std::shared_ptr<const SoundClip> SoundCache::Find(const FileIdentity& file, uint64_t nowUs)
{
    const auto found = mByFile.find(fileKey(file));
    if (found == mByFile.end()) {
        const auto lent = mLent.find(fileKey(file));
        if (lent == mLent.end())
            return nullptr;
        std::shared_ptr<const SoundClip> clip = lent->second.clip.lock();
        // The key is just device and inode, so the whole identity is compared too: a file
        // rewritten in place keeps its key.
        if (!clip || lent->second.file != file) {
            mLent.erase(lent);
            return nullptr;
        }
        // Played again: kept again, as the most recently played.
        Keep(file, clip, nowUs);
        return clip;
    }
    const Entries::iterator entry = found->second;
    // A file changed since: what it gave is no use any more.
    if (entry->file != file) {
        drop(entry);
        return nullptr;
    }
    entry->playedUs = nowUs;
    // splice moves the node without copying it, so the iterator stored in mByFile stays valid.
    mEntries.splice(mEntries.begin(), mEntries, entry);
    return entry->clip;
}

void SoundCache::Keep(const FileIdentity& file, std::shared_ptr<const SoundClip> clip, uint64_t nowUs)
{
    const auto found = mByFile.find(fileKey(file));
    if (found != mByFile.end())
        drop(found->second);
    mLent.erase(fileKey(file));
    // Clips no playback holds any more are forgotten.
    for (auto lent = mLent.begin(); lent != mLent.end();)
        lent = lent->second.clip.expired() ? mLent.erase(lent) : std::next(lent);
    const size_t bytes = clip->bytes();
    // Also guards the subtraction below, which would wrap around for a clip larger than the
    // budget.
    if (bytes > mMaxBytes) {
        lendOut(file, clip);
        return;
    }
    // With a budget of 100, 90 held and 30 coming, the oldest go until at most 70 are left.
    while (mBytes > mMaxBytes - bytes) {
        const Entries::iterator last = std::prev(mEntries.end());
        lendOut(last->file, last->clip);
        drop(last);
    }
    mEntries.push_front({file, std::move(clip), bytes, nowUs});
    mByFile[fileKey(file)] = mEntries.begin();
    mBytes += bytes;
}

void SoundCache::Expire(uint64_t nowUs)
{
    // The oldest play is at the back, so the first entry still fresh ends the walk. min() makes a
    // time before playedUs count as no idle time instead of wrapping to a huge one.
    while (!mEntries.empty() && nowUs - std::min(nowUs, mEntries.back().playedUs) >= mIdleUs) {
        const Entries::iterator last = std::prev(mEntries.end());
        lendOut(last->file, last->clip);
        drop(last);
    }
}

void SoundCache::Clear()
{
    mEntries.clear();
    mByFile.clear();
    mLent.clear();
    mBytes = 0;
}

void SoundCache::lendOut(const FileIdentity& file, const std::shared_ptr<const SoundClip>& clip)
{
    mLent[fileKey(file)] = {file, clip};
}

// Reads the entry before erasing it, and callers lend its clip out beforehand, since the erase may
// free it.
void SoundCache::drop(Entries::iterator entry)
{
    mBytes -= entry->bytes;
    mByFile.erase(fileKey(entry->file));
    mEntries.erase(entry);
}

} // namespace Selk
} // namespace Quorvel

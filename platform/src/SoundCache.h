// What short sound files decoded to, kept so that a sound played again is
// neither read nor decoded: one clip a file, known by the file's identity,
// within a bound in bytes, the least recently played going first, and none
// kept once it has not been played for a while. A clip that leaves
// the cache, or was too large for it, lives on in the playbacks that still
// hold it, and is found there: a file played again while it plays is never
// held twice.
#pragma once
#include "SoundClip.h"
#include "SoundFile.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <list>
#include <map>
#include <memory>
#include <utility>

namespace Quorvel {
namespace Selk {

class SoundCache {
public:
    // Clips are kept within maxBytes, and for idleUs after their last play.
    SoundCache(size_t maxBytes, uint64_t idleUs) : mMaxBytes(maxBytes), mIdleUs(idleUs) {}

    // The clip of the file as it is now, made the most recently played (at
    // nowUs); null when none is kept, or the one kept is of the file as it
    // was before.
    std::shared_ptr<const SoundClip> Find(const FileIdentity& file, uint64_t nowUs);
    // Keeps what the file decoded to, in place of what it gave before; a
    // clip larger than the whole bound is only found while it plays.
    void Keep(const FileIdentity& file, std::shared_ptr<const SoundClip> clip, uint64_t nowUs);
    // Lets go of the clips not played in the idle time up to nowUs.
    void Expire(uint64_t nowUs);
    void Clear();
    // What the kept clips hold.
    size_t Bytes() const { return mBytes; }

private:
    struct Entry {
        FileIdentity file;
        std::shared_ptr<const SoundClip> clip;
        size_t bytes;
        uint64_t playedUs;
    };
    using Entries = std::list<Entry>;
    void drop(Entries::iterator entry);
    // Remembers a clip that leaves the bound for as long as a playback holds it.
    void lendOut(const FileIdentity& file, const std::shared_ptr<const SoundClip>& clip);

    struct Lent {
        FileIdentity file;
        std::weak_ptr<const SoundClip> clip;
    };

    size_t mMaxBytes;
    uint64_t mIdleUs;
    size_t mBytes = 0;
    Entries mEntries;   // the most recently played first
    std::map<std::pair<uint64_t, uint64_t>, Entries::iterator> mByFile;   // by device and inode
    std::map<std::pair<uint64_t, uint64_t>, Lent> mLent;                  // outside the bound, by device and inode
};

} // namespace Selk
} // namespace Quorvel

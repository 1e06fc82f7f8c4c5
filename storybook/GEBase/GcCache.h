// Generational cache: blocks of key, target, generation, time of last use and
// accumulated use time, kept in a multimap under a hash of their key. A block
// used over a longer span reaches a higher generation and survives longer
// unused. The strategies decide the hash and equality of keys, when a
// generation grows and expires, when a sweep is due, and how a target is let go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

// Releases nothing: the target is held by value and goes with its block.
template <class Target>
struct GcReleaseTargetStrategy
{
    static void release(Target&) {}
};

template <class Key, class Target, class Hash, class Comparison, class Time, class Generation, bool SweepEnabled,
          class Sweeping, class Release>
class GcCache
{
public:
    static constexpr uint32_t kMaxGeneration = 32;

    struct GcBlock
    {
        Hash hash;
        Key key;
        Target target;
        uint32_t generation;
        Time lastUse;
        Time age;
    };
    using BlockMap = std::multimap<Hash, GcBlock>;

    GcCache() = default;
    GcCache(const GcCache&) = delete;
    GcCache& operator=(const GcCache&) = delete;
    ~GcCache() { clear(); }

    // The first block stored under the key's hash whose key compares equal.
    GcBlock* find(const Key& key)
    {
        auto range = mBlocks.equal_range(mComparison.hash(key));
        for (auto it = range.first; it != range.second; ++it)
            if (mComparison.equal(it->second.key, key))
                return &it->second;
        return nullptr;
    }

    // A new block of generation 1, after any blocks with the same hash.
    GcBlock& insert(const Key& key, const Target& target, Time now)
    {
        const Hash hash = mComparison.hash(key);
        auto it = mBlocks.insert(typename BlockMap::value_type(hash, GcBlock{hash, key, target, 1, now, Time()}));
        return it->second;
    }

    // A use of the block: its age grows by the time since its last use, and
    // its generation by one when the strategy says the age calls for it.
    static void touch(GcBlock& block, Time now)
    {
        block.age += now - block.lastUse;
        block.lastUse = now;
        if (Generation::grows(block.generation, block.age) && block.generation + 1 <= kMaxGeneration)
            ++block.generation;
    }

    // Sweeps when sweeping is enabled and the sweeping strategy says it is due.
    int sweepIfDue(Time now)
    {
        if (!SweepEnabled || !mSweeping.sweepable())
            return 0;
        return sweep(now);
    }

    // Removes every block idle for longer than its generation allows, in hash
    // order; returns how many went.
    int sweep(Time now)
    {
        int removed = 0;
        for (auto it = mBlocks.begin(); it != mBlocks.end();) {
            if (Generation::expired(it->second.generation, now - it->second.lastUse)) {
                Release::release(it->second.target);
                it = mBlocks.erase(it);
                ++removed;
            } else {
                ++it;
            }
        }
        return removed;
    }

    void clear()
    {
        for (auto& entry : mBlocks)
            Release::release(entry.second.target);
        mBlocks.clear();
    }

    const BlockMap& blocks() const { return mBlocks; }
    std::size_t size() const { return mBlocks.size(); }

private:
    BlockMap mBlocks;
    Comparison mComparison;
    Sweeping mSweeping;
};

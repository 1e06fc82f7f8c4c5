// A sound decoded from its open file a buffer at a time, front to back, as
// the mix needs it: what it holds is its decoder's state, never the sound.
// Its length is told from the file before any of it is decoded.
#pragma once
#include "SoundFile.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Quorvel {
namespace Selk {

// The sample rates a sound file may tell, both ends taken; a file of another
// is refused. A header may say anything up to 2^32 - 1, which no int of
// frames a second holds and no device plays.
constexpr long kLeastSoundRate = 1000;
constexpr long kMostSoundRate = 384000;

class SoundSource {
public:
    virtual ~SoundSource() = default;
    SoundSource(const SoundSource&) = delete;
    SoundSource& operator=(const SoundSource&) = delete;

    // What it gives: at most two channels, at the file's own rate.
    int Channels() const { return mChannels; }
    int Rate() const { return mRate; }
    // The frames the file tells before decoding: it never gives more, and
    // gives fewer where the file holds fewer (cut, damaged, lying).
    uint64_t Frames() const { return mFrames; }
    // Up to n frames of interleaved 16-bit samples, the next ones; fewer
    // only where the sound ends. A file that changes (cut, rewritten, put
    // out of its path) ends the sound at the next read, with one line.
    size_t Read(int16_t* to, size_t n);
    // Passes over up to n frames, as Read does; the frames passed over.
    uint64_t Skip(uint64_t n);
    // Back to the first frame, for a loop; false where it cannot be had.
    bool Rewind();
    // Whether its length was cut to the cap: its file tells no length, only
    // the most it may give.
    bool Capped() const { return mCapped; }
    // Whether the decoder gives more than Frames(): a capped sound that
    // decodes past the cap.
    bool GoesOn();
    // Whether the decoder stopped at damage before it gave a frame.
    virtual bool Broken() const { return false; }
    // What it holds in memory: its buffers and its decoder's state.
    virtual size_t Bytes() const = 0;

protected:
    SoundSource(std::shared_ptr<SoundFile> file, const char* path);
    // The next frames from the decoder, up to n; 0 at its end.
    virtual size_t decode(int16_t* to, size_t n) = 0;
    // Passes over up to n frames; the frames passed over. By default they
    // are decoded and dropped.
    virtual uint64_t skip(uint64_t n);
    virtual bool rewind() = 0;

    std::shared_ptr<SoundFile> mFile;
    int mChannels = 1, mRate = 0;
    uint64_t mFrames = 0;
    bool mCapped = false;

private:
    bool unchanged();

    std::string mPath;
    FileIdentity mOpened;
    bool mKnown = false, mChanged = false;
    uint64_t mGiven = 0;   // frames given since the start or the last rewind
};

} // namespace Selk
} // namespace Quorvel

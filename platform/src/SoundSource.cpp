#include "SoundSource.h"

#include "SoundClip.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace Quorvel {
namespace Selk {

SoundSource::SoundSource(std::shared_ptr<SoundFile> file, const char* path) : mFile(std::move(file)), mPath(path)
{
    mKnown = mFile->Identity(&mOpened);
}

bool SoundSource::unchanged()
{
    if (mChanged)
        return false;
    FileIdentity now;
    // A file cut or rewritten in place changes its size or times; one put
    // out of its path by a rename or a delete changes its link count, and so
    // its change time.
    if (mKnown && mFile->Identity(&now) && now == mOpened)
        return true;
    mChanged = true;
    fprintf(stderr, "CAudioMPI: %s: changed while it played: it ends there\n", mPath.c_str());
    return false;
}

size_t SoundSource::Read(int16_t* to, size_t n)
{
    n = static_cast<size_t>(std::min<uint64_t>(n, mFrames - std::min(mGiven, mFrames)));
    if (n == 0 || !unchanged())
        return 0;
    const size_t got = decode(to, n);
    mGiven += got;
    CountDecodedSoundSamples(uint64_t(got) * mChannels);
    return got;
}

uint64_t SoundSource::Skip(uint64_t n)
{
    n = std::min(n, mFrames - std::min(mGiven, mFrames));
    if (n == 0 || !unchanged())
        return 0;
    const uint64_t passed = skip(n);
    mGiven += passed;
    return passed;
}

uint64_t SoundSource::skip(uint64_t n)
{
    std::vector<int16_t> scratch(4096 * 2);
    uint64_t passed = 0;
    while (passed < n) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(n - passed, scratch.size() / 2));
        const size_t got = decode(scratch.data(), want);
        CountDecodedSoundSamples(uint64_t(got) * mChannels);
        passed += got;
        if (got < want)
            break;
    }
    return passed;
}

bool SoundSource::Rewind()
{
    mGiven = 0;
    return unchanged() && rewind();
}

bool SoundSource::GoesOn()
{
    int16_t frame[2];
    return mGiven >= mFrames && unchanged() && decode(frame, 1) == 1;
}

} // namespace Selk
} // namespace Quorvel

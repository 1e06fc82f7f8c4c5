#include "WavDecoder.h"

#include "SoundClip.h"
#include "SoundFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace Quorvel {
namespace Selk {

namespace {

constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
constexpr uint16_t kPcmFormat = 1, kExtensibleFormat = 0xFFFE;
// The bytes of the format chunk read: the plain format's 16, and the
// extensible format's sub-format code at 24.
constexpr size_t kPlainFormatBytes = 16, kExtensibleFormatBytes = 26;

uint32_t le16(const unsigned char* p) { return p[0] | (p[1] << 8); }
uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

// The file through a window of a piece at a time: a file of many small
// chunks costs a read a piece, not one a chunk header, and a large chunk's
// body is passed over unread.
class ChunkReader {
public:
    explicit ChunkReader(SoundFile& file) : mFile(file), mWindow(kPiece) {}
    // The n bytes (at most a piece) at offset; null when the file holds
    // fewer there. Valid up to the next call.
    const unsigned char* At(uint64_t offset, size_t n)
    {
        if (offset < mStart || offset + n > mStart + mHeld) {
            mStart = offset;
            mHeld = mFile.Read(offset, mWindow.data(), mWindow.size());
        }
        return offset + n <= mStart + mHeld ? mWindow.data() + (offset - mStart) : nullptr;
    }

private:
    static constexpr size_t kPiece = 64u << 10;
    SoundFile& mFile;
    std::vector<unsigned char> mWindow;
    uint64_t mStart = 0;
    size_t mHeld = 0;
};

struct WavFormat {
    uint32_t format = 0, channels = 0, bits = 0, rate = 0;
    bool found = false;
    uint64_t bodyAt = 0, bodySize = 0;   // the data chunk, as much of it as the file holds
};

// The last format and data chunks of the file, as a player meets them going
// through its chunks; false when the file is no RIFF WAVE file.
bool readChunks(SoundFile& file, WavFormat& wav)
{
    ChunkReader reader(file);
    const unsigned char* riff = reader.At(0, 12);
    if (!riff || memcmp(riff, "RIFF", 4) || memcmp(riff + 8, "WAVE", 4))
        return false;
    const uint64_t size = file.Size();
    for (uint64_t pos = 12; pos + 8 <= size;) {
        const unsigned char* head = reader.At(pos, 8);
        if (!head)
            break;   // the file shrank since it was opened
        char id[4];
        memcpy(id, head, 4);
        const uint32_t chunkSize = le32(head + 4);
        const uint64_t start = pos + 8;
        const uint64_t avail = std::min<uint64_t>(chunkSize, size - start);
        if (!memcmp(id, "fmt ", 4) && avail >= kPlainFormatBytes) {
            const size_t want = avail >= kExtensibleFormatBytes ? kExtensibleFormatBytes : kPlainFormatBytes;
            if (const unsigned char* fmt = reader.At(start, want)) {
                wav.format = le16(fmt);
                wav.channels = le16(fmt + 2);
                wav.rate = le32(fmt + 4);
                wav.bits = le16(fmt + 14);
                // The extensible format names its real format in the sub-format GUID.
                if (wav.format == kExtensibleFormat && want == kExtensibleFormatBytes)
                    wav.format = le16(fmt + 24);
            }
        } else if (!memcmp(id, "data", 4)) {
            wav.found = true;
            wav.bodyAt = start;
            wav.bodySize = avail;   // a truncated file plays what it holds
        }
        pos = start + avail + (chunkSize & 1);
    }
    return true;
}

// A WAV's samples read by their offsets, a buffer at a time.
class WavSource : public SoundSource {
public:
    WavSource(std::shared_ptr<SoundFile> file, const char* path, const WavFormat& wav)
        : SoundSource(file, path), mWav(wav)
    {
        mChannels = static_cast<int>(std::min<uint32_t>(wav.channels, 2));
        mRate = static_cast<int>(wav.rate);
        mFrames = wav.bodySize / frameBytes();
    }
    // The piece a conversion reads through is counted as held.
    size_t Bytes() const override { return sizeof *this + kPieceBytes; }

protected:
    size_t decode(int16_t* to, size_t n) override
    {
        const size_t got = mWav.bits == 16 && int(mWav.channels) == mChannels ? readSamples(to, n) : convert(to, n);
        mAt += got;
        return got;
    }
    bool rewind() override
    {
        mAt = 0;
        return true;
    }
    // Samples lie at offsets: those passed over are not read.
    uint64_t skip(uint64_t n) override
    {
        mAt += n;
        return n;
    }

private:
    uint64_t frameBytes() const { return uint64_t(mWav.bits / 8) * mWav.channels; }

    // A layout that is the clip's own, read straight into it.
    size_t readSamples(int16_t* to, size_t n)
    {
        const size_t bytes = mFile->Read(mWav.bodyAt + mAt * frameBytes(), to, n * frameBytes());
        const size_t frames = bytes / frameBytes();
        if (!kLittleEndian)
            for (size_t i = 0; i < frames * mChannels; ++i)
                to[i] = static_cast<int16_t>(__builtin_bswap16(static_cast<uint16_t>(to[i])));
        return frames;
    }

    // Another layout, a piece of whole frames at a time: each kept channel's
    // two most significant bytes, 8-bit samples made 16-bit.
    size_t convert(int16_t* to, size_t n)
    {
        const size_t bytes = mWav.bits / 8;
        const size_t frameSize = static_cast<size_t>(frameBytes());
        // Made once, at the first conversion: a stream converts at every
        // refill of its window, in the mix.
        if (mPiece.empty())
            mPiece.resize(std::max<size_t>(1, kPieceBytes / frameSize) * frameSize);
        size_t done = 0;
        while (done < n) {
            const size_t want = std::min(n - done, mPiece.size() / frameSize);
            const size_t got =
                mFile->Read(mWav.bodyAt + (mAt + done) * frameSize, mPiece.data(), want * frameSize) / frameSize;
            for (size_t f = 0; f < got; ++f) {
                for (int c = 0; c < mChannels; ++c) {
                    const unsigned char* s = &mPiece[f * frameSize + c * bytes];
                    int16_t v;
                    if (bytes == 1)
                        v = static_cast<int16_t>((s[0] - 128) * 256);
                    else   // the two most significant bytes of a little-endian sample
                        v = static_cast<int16_t>(s[bytes - 2] | (s[bytes - 1] << 8));
                    to[(done + f) * mChannels + c] = v;
                }
            }
            done += got;
            if (got < want)
                break;   // the file shrank since it was opened
        }
        return done;
    }

    static constexpr size_t kPieceBytes = 64u << 10;
    WavFormat mWav;
    uint64_t mAt = 0;   // the next frame
    std::vector<unsigned char> mPiece;
};

} // namespace

std::unique_ptr<SoundSource> OpenWav(const std::shared_ptr<SoundFile>& file, const char* path, size_t maxSamples,
                                     SoundRefusal* refusal)
{
    WavFormat wav;
    if (!readChunks(*file, wav))
        return nullptr;
    if (wav.format != kPcmFormat || !wav.found || wav.channels < 1 || wav.rate < kLeastSoundRate ||
        wav.rate > kMostSoundRate || (wav.bits != 8 && wav.bits != 16 && wav.bits != 24 && wav.bits != 32))
        return nullptr;
    std::unique_ptr<SoundSource> source(new WavSource(file, path, wav));
    // 8-bit samples double once decoded.
    if (source->Frames() > maxSamples / uint64_t(source->Channels())) {
        *refusal = {SoundRefusal::kTooLong, "its header"};
        return nullptr;
    }
    return source;
}

} // namespace Selk
} // namespace Quorvel

#include "OggDecoder.h"

#include "SoundClip.h"
#include "SoundFile.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace Quorvel {
namespace Selk {

namespace {

// The file's first `end` bytes handed to the library as a stream without
// seeking, read where the library has got to.
struct OggReader {
    SoundFile& file;
    uint64_t at, end;
};

size_t readOggBytes(void* to, size_t size, size_t count, void* source)
{
    OggReader& in = *static_cast<OggReader*>(source);
    if (size == 0 || in.at >= in.end)
        return 0;
    const uint64_t most = std::min<uint64_t>(std::min(count, SIZE_MAX / size) * size, in.end - in.at);
    const size_t n = in.file.Read(in.at, to, size_t(most)) / size;
    in.at += n * size;
    return n;
}

// One link of a chained Ogg Vorbis stream, counted from its pages: its three
// headers, then the block size of each audio packet. A block decodes to a
// quarter of the block before it and a quarter of its own (the first to
// none), so what a link decodes to follows from its packets' first bits.
// The granule positions of its pages are not asked: they may say anything,
// and copies of one stream one after another share a serial number and
// start their positions again, one link to the decoder.
struct OggLink {
    ogg_stream_state stream;
    vorbis_info info;
    vorbis_comment comment;
    int headers = 0;        // header packets taken; 3 once the link is set up
    long longBlock = 0;     // the link's long block size, once set up
    long lastBlock = 0;     // the previous audio packet's block size, 0 before the first
    uint64_t frames = 0;    // what its audio packets decode to, before the ends are trimmed
    uint64_t ends = 0;      // its end-of-stream pages
    uint64_t passedOver = 0;   // packets after its headers that give no samples
    // The decoder's own count, packet by packet: what it gives once it trims
    // where the granule positions tell it to (told), and what it trims by
    // (the last packet's number, its count of samples since a gap in the
    // packets, and its position, -1 where it lost count).
    uint64_t told = 0;
    int64_t sequence = -1, sampleCount = -1, position = -1;

    explicit OggLink(int serial)
    {
        ogg_stream_init(&stream, serial);
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~OggLink()
    {
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
        ogg_stream_clear(&stream);
    }
    OggLink(const OggLink&) = delete;
    OggLink& operator=(const OggLink&) = delete;

    // Takes the link's next page; false where the decoder stops: at a
    // damaged or missing header.
    bool take(ogg_page* page)
    {
        if (ogg_page_eos(page))
            ++ends;
        if (ogg_stream_pagein(&stream, page) != 0)
            return headers == 3;
        ogg_packet packet;
        for (int got; (got = ogg_stream_packetout(&stream, &packet)) != 0;) {
            if (headers < 3) {
                if (got < 0 || vorbis_synthesis_headerin(&info, &comment, &packet) != 0)
                    return false;
                if (++headers == 3)
                    longBlock = vorbis_info_blocksize(&info, 1);
                continue;
            }
            // A hole, or a packet that is not audio, the decoder passes over.
            const long block = got > 0 ? vorbis_packet_blocksize(&info, &packet) : 0;
            if (block <= 0) {
                ++passedOver;
                continue;
            }
            const uint64_t gives = lastBlock ? uint64_t(lastBlock / 4 + block / 4) : 0;
            frames += gives;
            count(packet, block, gives);
            lastBlock = block;
        }
        return true;
    }

    // Follows the decoder's trims for an audio packet of the given block size
    // that gives `gives` frames before them: at the first granule position
    // after a gap (or the start) it trims the beginning where more came
    // than the position says, and the end of the stream where the position
    // says less than came; never more than the packet gives.
    void count(const ogg_packet& packet, long block, uint64_t gives)
    {
        if (sequence == -1 || sequence + 1 != packet.packetno) {
            position = -1;
            sampleCount = -1;
        }
        sequence = packet.packetno;
        const int64_t step = lastBlock / 4 + block / 4;
        sampleCount = sampleCount == -1 ? 0 : sampleCount + step;
        told += gives;
        const int64_t granule = packet.granulepos;
        // Positions may say anything: counted without overflow.
        const auto trim = [&](int64_t came, int64_t says) {
            if (came > says)
                told -= std::min(uint64_t(came) - uint64_t(says), gives);
        };
        if (position == -1) {
            if (granule == -1)
                return;
            position = granule;
            // The beginning, or the end of a stream of one page.
            trim(sampleCount, granule);
            return;
        }
        position = int64_t(uint64_t(position) + uint64_t(step));
        if (granule == -1 || position == granule)
            return;
        if (packet.e_o_s)
            trim(position, granule);
        position = granule;
    }

    // The fewest frames the link decodes to: the decoder trims at most a
    // block's worth where it meets the stream's first position and one at
    // each end of stream.
    uint64_t framesAtLeast() const
    {
        const uint64_t trimmed = (ends + 1) * uint64_t(longBlock / 2);
        return frames > trimmed ? frames - trimmed : 0;
    }
};

// The page reader copies what it is given: a piece at a time.
constexpr size_t kPiece = 64u << 10;
// A page that fails its checksum costs the reader as many bytes as its
// header claims, up to 64 KiB, and the next capture may lie a few bytes on:
// a file of such pages cost seconds every time it was read through. Past
// this many bytes of failed pages the stream is taken to end where the
// damage lies, and the decoder plays what came before.
constexpr uint64_t kMostDamagedBytes = 1u << 20;
// The same for packets that give no samples (holes, empty packets, packets
// that are not audio), which a whole file of them would hand the decoder by
// the ten million.
constexpr uint64_t kMostPassedOverPackets = 4096;

// A page header's fixed part; its lacing values follow, their count in the
// last byte.
constexpr long kPageHeaderBytes = 27;

// The bytes of the page at the reader's place, as its header claims them;
// 0 where no whole page header lies.
uint64_t claimedPageBytes(const ogg_sync_state& sync)
{
    const long held = long(sync.fill) - sync.returned;
    if (held < kPageHeaderBytes)
        return 0;
    const unsigned char* at = sync.data + sync.returned;
    const long segments = at[kPageHeaderBytes - 1];
    if (memcmp(at, "OggS", 4) || held < kPageHeaderBytes + segments)
        return 0;
    uint64_t bytes = uint64_t(kPageHeaderBytes + segments);
    for (long s = 0; s < segments; ++s)
        bytes += at[kPageHeaderBytes + s];
    return bytes;
}

// Hands the pages of the file's first *end bytes, front to back, to
// take(page, where it starts) until it returns false or the bytes end.
// Where failed pages pass their bound, *end becomes where they lie.
template <class Take>
void forEachPage(SoundFile& file, uint64_t* end, Take take)
{
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    uint64_t at = 0, damaged = 0;
    for (;;) {
        const uint64_t place = at - uint64_t(sync.fill - sync.returned);
        const uint64_t claimed = claimedPageBytes(sync);
        ogg_page page;
        const long got = ogg_sync_pageseek(&sync, &page);
        if (got < 0) {
            damaged += claimed;   // none for bytes passed up to the next capture
            if (damaged > kMostDamagedBytes) {
                *end = place;
                break;
            }
            continue;
        }
        if (got > 0) {
            if (!take(&page, place))
                break;
            continue;
        }
        char* to = at < *end ? ogg_sync_buffer(&sync, long(kPiece)) : nullptr;
        const size_t piece = to ? file.Read(at, to, size_t(std::min<uint64_t>(kPiece, *end - at))) : 0;
        if (!piece)
            break;
        ogg_sync_wrote(&sync, long(piece));
        at += piece;
    }
    ogg_sync_clear(&sync);
}

// Whether page starts a Vorbis stream: its first packet, read through probe,
// is a Vorbis identification header (in *packet until probe is used again).
bool startsVorbis(ogg_stream_state& probe, ogg_page* page, ogg_packet* packet)
{
    ogg_stream_reset_serialno(&probe, ogg_page_serialno(page));
    return ogg_stream_pagein(&probe, page) == 0 && ogg_stream_packetout(&probe, packet) == 1 &&
           vorbis_synthesis_idheader(packet);
}

// Whether the file starts more Vorbis streams than most: the decoder sets
// one up for each first page of a Vorbis stream that follows a first page
// of another stream (Vorbis or not), wherever it lies in the file's first
// *end bytes. Told from the first packets alone, no stream set up.
bool holdsMoreLinksThan(SoundFile& file, int most, uint64_t* end)
{
    int links = 0;
    bool any = false;
    int lastFirst = 0;   // the serial number of the last first page
    ogg_stream_state probe;
    ogg_stream_init(&probe, 0);
    forEachPage(file, end, [&](ogg_page* page, uint64_t) {
        if (!ogg_page_bos(page))
            return true;
        const int serial = ogg_page_serialno(page);
        // A copy of the stream before, under its serial number, is the same
        // link to the decoder.
        const bool again = any && serial == lastFirst;
        any = true;
        lastFirst = serial;
        ogg_packet packet;
        if (again || !startsVorbis(probe, page, &packet))
            return true;
        return ++links <= most;
    });
    ogg_stream_clear(&probe);
    return links > most;
}

// The fewest samples DecodeOgg keeps of an Ogg Vorbis file, told from its
// pages without decoding: the links from the first on as far as the decoder
// goes (to a damaged header, or a link of other channels than the first's),
// links of another rate included. A trim takes no more than the block it is
// met in, so the count may stop once past enough. A file that breaks the
// format may decode to less than its pages claim, and is refused for the
// claim; the decoder still counts what it keeps, whatever the pages say.
// *framesTold is what the decoder gives of the links, its trims followed
// packet by packet. Where the packets that give no samples pass their bound, *end becomes the
// start of their page.
uint64_t samplesAtLeast(SoundFile& file, uint64_t enough, uint64_t* end, uint64_t* framesTold)
{
    uint64_t samples = 0;      // of the links before link
    *framesTold = 0;
    uint64_t passedOver = 0;   // packets of those links that give none
    int channels = 0;          // the first link's
    std::unique_ptr<OggLink> link;
    ogg_stream_state probe;
    ogg_stream_init(&probe, 0);
    const auto linkSamples = [&] {
        return link && link->headers == 3 ? link->framesAtLeast() * uint64_t(std::min(channels, 2)) : 0;
    };
    const auto endLink = [&] {
        samples += linkSamples();
        if (link && link->headers == 3)
            *framesTold += link->told;
        if (link)
            passedOver += link->passedOver;
        link.reset();
    };
    forEachPage(file, end, [&](ogg_page* page, uint64_t place) {
        const int serial = ogg_page_serialno(page);
        if (link && serial == link->stream.serialno) {
            const bool setUp = link->headers == 3;
            if (!link->take(page))
                return false;
            if (passedOver + link->passedOver > kMostPassedOverPackets) {
                *end = place;
                return false;
            }
            if (!setUp && link->headers == 3) {
                if (!channels) {
                    channels = link->info.channels;
                } else if (link->info.channels != channels) {
                    link.reset();
                    return false;
                }
            }
            return samples + linkSamples() <= enough;
        }
        // Another stream's page is passed over; between links, only the
        // first page of one goes on.
        if (!ogg_page_bos(page))
            return bool(link);
        // The first page of another stream ends a link that is set up; one
        // still taking its headers keeps them.
        if (link && link->headers < 3)
            return true;
        endLink();
        ogg_packet packet;
        if (!startsVorbis(probe, page, &packet))
            return true;   // not Vorbis: the decoder looks on among first pages
        // Set up only for a Vorbis stream: first pages of others may come by
        // the million.
        auto next = std::make_unique<OggLink>(serial);
        if (ogg_stream_pagein(&next->stream, page) != 0 || ogg_stream_packetout(&next->stream, &packet) != 1 ||
            vorbis_synthesis_headerin(&next->info, &next->comment, &packet) != 0)
            return false;
        next->headers = 1;
        link = std::move(next);
        return true;
    });
    endLink();
    ogg_stream_clear(&probe);
    return samples;
}

// The file read as a stream, front to back, as it plays: opened for
// seeking, the library first reads the headers of every chained stream, and
// when a later one is damaged it fails the open and keeps a list of serial
// numbers it never frees. Read as a stream, a damaged later stream ends the
// sound where it begins.
class OggSource : public SoundSource {
public:
    OggSource(std::shared_ptr<SoundFile> file, const char* path, uint64_t end)
        : SoundSource(file, path), mIn{*mFile, 0, end}
    {
    }
    ~OggSource() override { close(); }

    // False when the file holds no Vorbis stream the decoder takes.
    bool Open()
    {
        mIn.at = 0;
        const ov_callbacks stream = {readOggBytes, nullptr, nullptr, nullptr};
        if (ov_open_callbacks(&mIn, &mVf, nullptr, 0, stream) != 0)
            return false;
        mOpen = true;
        vorbis_info* info = ov_info(&mVf, -1);
        if (!info || info->channels < 1 || info->rate < kLeastSoundRate || info->rate > kMostSoundRate ||
            (mFileChannels && info->channels != mFileChannels)) {
            close();
            return false;
        }
        if (!mFileChannels) {
            mFileChannels = info->channels;
            mChannels = std::min(mFileChannels, 2);
            mRate = static_cast<int>(info->rate);
            mBlock.resize(size_t(kBlockFrames) * mFileChannels);
            mDecoderBytes = size_t(vorbis_info_blocksize(info, 1)) * mFileChannels * sizeof(float) * kDecoderBlocks;
        }
        mEnded = false;
        return true;
    }
    void Tell(uint64_t frames, bool capped)
    {
        mFrames = frames;
        mCapped = capped;
    }
    bool Broken() const override { return mBroken; }
    size_t Bytes() const override
    {
        return sizeof *this + mBlock.capacity() * sizeof(int16_t) + mDecoderBytes + kPageBufferBytes;
    }

protected:
    size_t decode(int16_t* to, size_t n) override
    {
        size_t done = 0;
        while (done < n && mOpen && !mEnded) {
            const size_t want = std::min<size_t>(n - done, kBlockFrames);
            int section = 0;
            const long got = ov_read(&mVf, reinterpret_cast<char*>(mBlock.data()),
                                     static_cast<int>(want * mFileChannels * sizeof(int16_t)), 0, 2, 1, &section);
            if (got == OV_HOLE)
                continue;   // a gap in the stream: keep what follows
            // A damaged tail plays what came before it; a chained stream may
            // change its layout, and only the first one's is kept.
            vorbis_info* now = got > 0 ? ov_info(&mVf, section) : nullptr;
            if (got <= 0 || !now || now->channels != mFileChannels) {
                mBroken = got < 0 && !mGaveAny;
                mEnded = true;
                break;
            }
            const size_t frames = static_cast<size_t>(got) / sizeof(int16_t) / mFileChannels;
            int16_t* out = to + done * mChannels;
            for (size_t f = 0; f < frames; ++f)
                for (int c = 0; c < mChannels; ++c)
                    *out++ = mBlock[f * mFileChannels + c];
            done += frames;
            mGaveAny = true;
        }
        return done;
    }
    bool rewind() override
    {
        close();
        return Open();
    }

private:
    void close()
    {
        if (mOpen)
            ov_clear(&mVf);
        mOpen = false;
    }

    // What one ov_read asks for.
    static constexpr size_t kBlockFrames = 1024;
    // The decoder's own buffers, in long blocks of all channels: its PCM
    // buffer, the block it works on and its transform's.
    static constexpr size_t kDecoderBlocks = 4;
    // The page reader's buffer and the decoder's set-up tables, as they are
    // for the streams an encoder writes.
    static constexpr size_t kPageBufferBytes = 64u << 10;

    OggReader mIn;
    OggVorbis_File mVf;
    bool mOpen = false, mEnded = false, mBroken = false, mGaveAny = false;
    int mFileChannels = 0;
    std::vector<int16_t> mBlock;
    size_t mDecoderBytes = 0;
};

} // namespace

// A stream whose pages tell a sound past the cap, or more links than a sound
// may hold, is refused before any of it is decoded.
std::unique_ptr<SoundSource> OpenOgg(const std::shared_ptr<SoundFile>& file, const char* path, size_t maxSamples,
                                     SoundRefusal* refusal)
{
    // What the decoder reads: the file up to where its damage or its packets
    // without samples pass their bounds.
    uint64_t end = file->Size();
    if (holdsMoreLinksThan(*file, kMaxOggLinks, &end)) {
        refusal->kind = SoundRefusal::kTooManyLinks;
        return nullptr;
    }
    uint64_t framesTold = 0;
    if (samplesAtLeast(*file, maxSamples, &end, &framesTold) > maxSamples) {
        *refusal = {SoundRefusal::kTooLong, "its pages"};
        return nullptr;
    }
    std::unique_ptr<OggSource> source(new OggSource(file, path, end));
    if (!source->Open())
        return nullptr;
    // What the pages cannot tell is counted as it decodes: the sound gives
    // no more than the cap.
    const uint64_t mostFrames = maxSamples / uint64_t(source->Channels());
    source->Tell(std::min(framesTold, mostFrames), framesTold > mostFrames);
    return std::unique_ptr<SoundSource>(source.release());
}

} // namespace Selk
} // namespace Quorvel

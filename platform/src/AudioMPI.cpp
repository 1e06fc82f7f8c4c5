// The device mixer. Playbacks hold their decoded clip; how far a playback has
// played is measured on the kernel clock (pauses excluded), so that the end of
// a clip is the same whether or not the host mixes. The mix itself is pulled
// by the host one frame at a time and renders, per playback, the time it has
// played since the previous mix.
#include "Selk/AudioMPI.h"
#include "Selk/HostControl.h"
#include "Selk/KernelMPI.h"
#include "Selk/RegularFile.h"

#include <sys/stat.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>


namespace Quorvel {
namespace Selk {

namespace {

using Host::kAudioMixRate;
using Host::kAudioMixChannels;

// A decoded clip: interleaved 16-bit samples of one or two channels. A WAV
// file whose samples already have that layout is played where it was read
// (the whole file stays in `file`); anything else is decoded into `decoded`.
struct Clip {
    std::unique_ptr<int16_t[]> file;
    std::vector<int16_t> decoded;
    const int16_t* samples = nullptr;
    size_t count = 0;
    int channels = 1;
    int rate = kAudioMixRate;
    uint64_t frames() const { return count / channels; }
};

struct Playback {
    std::shared_ptr<const Clip> clip;
    IEventListener* listener = nullptr;
    tAudioOptionsFlags flags = 0;
    tAudioPayload payload = 0;
    uint8_t volume = 100;
    uint8_t priority = 0;
    int8_t pan = 0;
    bool paused = false;
    bool running = true;       // neither paused nor under a system pause
    uint64_t playedUs = 0;     // played time up to stampUs
    uint64_t stampUs = 0;
    uint64_t totalUs = 0;      // UINT64_MAX for endless loops
    uint64_t mixedFrames = 0;  // output frames already mixed for this playback
    uint64_t nextEventUs = 0;  // play time of the next time event
    bool donePosted = false;
};

// A file as stat sees it. The same path rewritten, replaced or touched gives
// another: its size, times or inode differ.
struct FileIdentity {
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modifiedNs = 0, changedNs = 0;
    bool operator==(const FileIdentity& other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               modifiedNs == other.modifiedNs && changedNs == other.changedNs;
    }
};

struct Mixer {
    std::recursive_mutex lock;
    // The most samples a sound decodes to (Host::SetSoundSampleCap).
    size_t sampleCap = kMaxSoundSampleBytes / sizeof(int16_t);
    // The files refused for what they are or hold, by device and inode, as
    // they were when looked at: such a file would be refused again, and a
    // title that plays it every frame must not read it, decode it or name
    // it every frame.
    std::map<std::pair<uint64_t, uint64_t>, FileIdentity> refused;
    std::map<tAudioID, Playback> playbacks;
    tAudioID nextID = 1;
    uint8_t master = 100;
    bool systemPaused = false;
    uint64_t mixedFrames = 0;  // output frames mixed since the clock's origin
    bool recordStarts = false;
    std::vector<std::string> starts;  // the paths started since the host last took them
};

Mixer& mixer()
{
    static Mixer m;
    return m;
}

uint64_t nowUs() { return CKernelMPI().GetElapsedTimeAsMicroseconds(); }

uint64_t playedUs(const Playback& p, uint64_t now)
{
    return p.playedUs + (p.running ? now - p.stampUs : 0);
}

bool ended(const Playback& p, uint64_t now) { return playedUs(p, now) >= p.totalUs; }

// The play time in milliseconds that messages and GetAudioTime report; it
// stops at the clip's end.
uint32_t playedMs(const Playback& p, uint64_t now)
{
    return static_cast<uint32_t>(std::min(playedUs(p, now), p.totalUs) / 1000);
}

int8_t clampPan(int8_t pan) { return static_cast<int8_t>(std::max(-100, std::min<int>(pan, 100))); }

// Folds the played time up to now before the running state changes.
void setRunning(Playback& p, bool running, uint64_t now)
{
    p.playedUs = playedUs(p, now);
    p.stampUs = now;
    p.running = running;
}

uint64_t framesAt(uint64_t us) { return us * kAudioMixRate / 1000000; }

// The identity of the file path names now; false when it cannot be looked at.
bool identityOf(const char* path, FileIdentity* identity)
{
    struct stat info;
    if (stat(path, &info) != 0)
        return false;
    const int64_t kNsPerS = 1000000000;
    identity->device = uint64_t(info.st_dev);
    identity->inode = uint64_t(info.st_ino);
    identity->size = uint64_t(info.st_size);
    identity->modifiedNs = int64_t(info.st_mtim.tv_sec) * kNsPerS + info.st_mtim.tv_nsec;
    identity->changedNs = int64_t(info.st_ctim.tv_sec) * kNsPerS + info.st_ctim.tv_nsec;
    return true;
}

std::pair<uint64_t, uint64_t> fileKey(const FileIdentity& identity) { return {identity.device, identity.inode}; }

// ---- Decoders ----

constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

uint32_t le16(const unsigned char* p) { return p[0] | (p[1] << 8); }
uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

// The largest sound file the stand-in reads: about six minutes of 16-bit
// stereo at 44.1 kHz as WAV, far more as Ogg Vorbis. Anything larger, or
// anything but a regular file, is refused with one line naming it.
constexpr size_t kMaxSoundFileBytes = 64u << 20;
// A sound decodes to at most the mixer's sample cap, whatever its file's
// size: a few minutes of sound (kMaxSoundSampleBytes, Selk/AudioMPI.h). Ogg
// Vorbis gives thousands of bytes of sound per byte of file, a chained stream
// without end, so the decoder counts what it produces as it goes.

// Samples the decoders made, for tests (Host::DecodedSoundSamples).
std::atomic<uint64_t> decodedSamples{0};

// Why a sound file gives no clip. A refusal for what the file is or holds
// (all but kUnread) is remembered: the same file would be refused again.
struct Refusal {
    enum Kind { kUnread, kNotAFile, kNotASound, kTooLong } kind = kUnread;
    // For kTooLong told before decoding: by what ("its header", "its pages").
    const char* toldBy = nullptr;
};

// The file's bytes go to clip.file (16-bit room, left uncleared: the read
// fills what is used) and their number to size.
bool readSoundFile(const char* path, Clip& clip, size_t& size, Refusal* refusal)
{
    const char* why = nullptr;
    const auto room = [&clip](size_t bytes) {
        clip.file.reset(new (std::nothrow) int16_t[bytes / 2 + 1]);
        return reinterpret_cast<char*>(clip.file.get());
    };
    if (ReadRegularFile(path, kMaxSoundFileBytes, room, &size, &why))
        return true;
    if (why)
        fprintf(stderr, "CAudioMPI: %s: %s\n", path, why);
    // A pipe, a device or a folder in a sound's place, or a file too large
    // for any sound, stays so until it changes; a failed read may not.
    if (why == kNotARegularFile || why == kLargerThanItsReaderTakes)
        refusal->kind = Refusal::kNotAFile;
    return false;
}

// PCM WAV: 8, 16, 24 or 32-bit integer samples, plain or extensible format.
// Channels past the second are dropped.
bool decodeWav(const unsigned char* data, size_t size, size_t maxSamples, Clip& clip, Refusal* refusal)
{
    if (size < 12 || memcmp(&data[0], "RIFF", 4) || memcmp(&data[8], "WAVE", 4))
        return false;
    int format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    const unsigned char* body = nullptr;
    size_t bodySize = 0;
    for (size_t pos = 12; pos + 8 <= size;) {
        uint32_t chunkSize = le32(&data[pos + 4]);
        size_t start = pos + 8;
        size_t avail = std::min<size_t>(chunkSize, size - start);
        if (!memcmp(&data[pos], "fmt ", 4) && avail >= 16) {
            format = le16(&data[start]);
            channels = le16(&data[start + 2]);
            rate = le32(&data[start + 4]);
            bits = le16(&data[start + 14]);
            // The extensible format names its real format in the sub-format GUID.
            if (format == 0xFFFE && avail >= 26)
                format = le16(&data[start + 24]);
        } else if (!memcmp(&data[pos], "data", 4)) {
            body = &data[start];
            bodySize = avail;   // a truncated file plays what it holds
        }
        pos = start + avail + (chunkSize & 1);
    }
    if (format != 1 || !body || channels < 1 || rate < 1000 || rate > 384000 ||
        (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return false;
    const size_t bytes = bits / 8;
    const size_t frameBytes = bytes * channels;
    const size_t frames = bodySize / frameBytes;
    clip.channels = std::min(channels, 2);
    clip.rate = static_cast<int>(rate);
    // 8-bit samples double once decoded.
    if (frames > maxSamples / clip.channels) {
        *refusal = {Refusal::kTooLong, "its header"};
        return false;
    }
    // 16-bit samples of one or two channels are the clip's own layout on a
    // little-endian machine: played where they were read, when they start
    // on a sample's boundary of the file's room.
    const size_t offset = static_cast<size_t>(body - data);
    if (bits == 16 && channels == clip.channels && kLittleEndian && offset % 2 == 0) {
        clip.samples = clip.file.get() + offset / 2;
        clip.count = frames * clip.channels;
        return true;
    }
    clip.decoded.resize(frames * clip.channels);
    decodedSamples += clip.decoded.size();
    for (size_t f = 0; f < frames; ++f) {
        for (int c = 0; c < clip.channels; ++c) {
            const unsigned char* s = body + f * frameBytes + c * bytes;
            int16_t v;
            if (bits == 8)
                v = static_cast<int16_t>((s[0] - 128) * 256);
            else   // the two most significant bytes of a little-endian sample
                v = static_cast<int16_t>(s[bytes - 2] | (s[bytes - 1] << 8));
            clip.decoded[f * clip.channels + c] = v;
        }
    }
    return true;
}

// The file's bytes, handed to the library as a stream without seeking.
struct OggBytes {
    const unsigned char* bytes;
    size_t size;
    size_t at;
};

size_t readOggBytes(void* to, size_t size, size_t count, void* source)
{
    OggBytes& in = *static_cast<OggBytes*>(source);
    if (size == 0)
        return 0;
    const size_t n = std::min(count, (in.size - in.at) / size);
    memcpy(to, in.bytes + in.at, n * size);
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
            if (block <= 0)
                continue;
            if (lastBlock)
                frames += uint64_t(lastBlock / 4 + block / 4);
            lastBlock = block;
        }
        return true;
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

// The fewest samples decodeOgg keeps of an Ogg Vorbis file, told from its
// pages without decoding: the links from the first on as far as the decoder
// goes (to a damaged header, or a link of other channels than the first's),
// links of another rate included. A trim takes no more than the block it is
// met in, so the count may stop once past enough. A file that breaks the
// format may decode to less than its pages claim, and is refused for the
// claim; the decoder still counts what it keeps, whatever the pages say.
uint64_t oggSamplesAtLeast(const unsigned char* bytes, size_t size, uint64_t enough)
{
    // The page reader copies what it is given: a piece at a time.
    const size_t kPiece = 64u << 10;
    uint64_t samples = 0;   // of the links before link
    int channels = 0;       // the first link's
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    std::unique_ptr<OggLink> link;
    const auto linkSamples = [&] {
        return link && link->headers == 3 ? link->framesAtLeast() * uint64_t(std::min(channels, 2)) : 0;
    };
    const auto endLink = [&] {
        samples += linkSamples();
        link.reset();
    };
    size_t at = 0;
    for (;;) {
        ogg_page page;
        const int got = ogg_sync_pageout(&sync, &page);
        if (got < 0)
            continue;   // bytes skipped up to the next page
        if (got == 0) {
            const size_t piece = std::min(size - at, kPiece);
            char* to = piece ? ogg_sync_buffer(&sync, long(piece)) : nullptr;
            if (!to)
                break;
            memcpy(to, bytes + at, piece);
            ogg_sync_wrote(&sync, long(piece));
            at += piece;
            continue;
        }
        const int serial = ogg_page_serialno(&page);
        if (link && serial == link->stream.serialno) {
            const bool setUp = link->headers == 3;
            if (!link->take(&page))
                break;
            if (!setUp && link->headers == 3) {
                if (!channels) {
                    channels = link->info.channels;
                } else if (link->info.channels != channels) {
                    link.reset();
                    break;
                }
            }
            if (samples + linkSamples() > enough)
                break;
            continue;
        }
        // Another stream's page is passed over; between links, only the
        // first page of one goes on.
        if (!ogg_page_bos(&page)) {
            if (!link)
                break;
            continue;
        }
        // The first page of another stream ends a link that is set up; one
        // still taking its headers keeps them.
        if (link && link->headers < 3)
            continue;
        endLink();
        auto next = std::make_unique<OggLink>(serial);
        ogg_packet packet;
        if (ogg_stream_pagein(&next->stream, &page) != 0 || ogg_stream_packetout(&next->stream, &packet) != 1 ||
            !vorbis_synthesis_idheader(&packet))
            continue;   // not Vorbis: the decoder looks on among first pages
        if (vorbis_synthesis_headerin(&next->info, &next->comment, &packet) != 0)
            break;
        next->headers = 1;
        link = std::move(next);
    }
    endLink();
    ogg_sync_clear(&sync);
    return samples;
}

// The file is read as a stream, front to back, as it plays: opened for
// seeking, the library first reads the headers of every chained stream, and
// when a later one is damaged it fails the open and keeps a list of serial
// numbers it never frees. Read as a stream, a damaged later stream ends the
// clip where it begins. A stream whose pages tell a clip past the cap is
// refused before any of it is decoded.
bool decodeOgg(const unsigned char* bytes, size_t size, size_t maxSamples, Clip& clip, Refusal* refusal)
{
    if (oggSamplesAtLeast(bytes, size, maxSamples) > maxSamples) {
        *refusal = {Refusal::kTooLong, "its pages"};
        return false;
    }
    OggBytes in{bytes, size, 0};
    const ov_callbacks stream = {readOggBytes, nullptr, nullptr, nullptr};
    OggVorbis_File vf;
    if (ov_open_callbacks(&in, &vf, nullptr, 0, stream) != 0)
        return false;
    vorbis_info* info = ov_info(&vf, -1);
    if (!info || info->channels < 1 || info->rate < 1000) {
        ov_clear(&vf);
        return false;
    }
    const int channels = info->channels;
    clip.channels = std::min(channels, 2);
    clip.rate = static_cast<int>(info->rate);
    std::vector<int16_t> block(4096 * channels);
    int section = 0;
    bool ok = true;
    for (;;) {
        long got = ov_read(&vf, reinterpret_cast<char*>(block.data()), static_cast<int>(block.size() * 2), 0, 2, 1,
                           &section);
        if (got == 0)
            break;
        if (got == OV_HOLE)
            continue;   // a gap in the stream: keep what follows
        if (got < 0) {
            ok = !clip.decoded.empty();   // a damaged tail plays what came before it
            break;
        }
        // A chained stream may change its layout; only the first one's is kept.
        vorbis_info* now = ov_info(&vf, section);
        if (!now || now->channels != channels)
            break;
        const size_t frames = static_cast<size_t>(got) / 2 / channels;
        const size_t held = clip.decoded.size();
        // Checked before the samples are stored: the clip never grows past
        // the cap, however long the stream goes on.
        if (frames * clip.channels > maxSamples - held) {
            refusal->kind = Refusal::kTooLong;
            ok = false;
            break;
        }
        // Grown by doubling as usual, but never reserved past the cap.
        const size_t needed = held + frames * clip.channels;
        if (needed > clip.decoded.capacity())
            clip.decoded.reserve(std::min(std::max(needed, 2 * clip.decoded.capacity()), maxSamples));
        clip.decoded.resize(needed);
        decodedSamples += frames * clip.channels;
        int16_t* out = clip.decoded.data() + held;
        for (size_t f = 0; f < frames; ++f)
            for (int c = 0; c < clip.channels; ++c)
                *out++ = block[f * channels + c];
    }
    ov_clear(&vf);
    if (!ok)
        std::vector<int16_t>().swap(clip.decoded);
    return ok;
}

// The length a MIDI file plays as silence; the file must at least be one.
bool decodeMidi(const unsigned char* data, size_t size, Clip& clip)
{
    if (size < 14 || memcmp(data, "MThd", 4))
        return false;
    clip.channels = 1;
    clip.rate = kAudioMixRate;
    clip.decoded.assign(size_t(kAudioMixRate) * kMidiPlayMs / 1000, 0);
    return true;
}

// The cap in the refusal's words: whole mebibytes where it is some.
std::string capText(size_t maxSamples)
{
    const size_t bytes = maxSamples * sizeof(int16_t);
    if (bytes % (1u << 20) == 0)
        return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

// The clip of path, or null: *refusal then says why.
std::shared_ptr<const Clip> decode(const char* path, size_t maxSamples, Refusal* refusal)
{
    *refusal = Refusal();
    auto clip = std::make_shared<Clip>();
    size_t size = 0;
    if (!readSoundFile(path, *clip, size, refusal))
        return nullptr;
    const unsigned char* data = reinterpret_cast<const unsigned char*>(clip->file.get());
    bool ok = false;
    if (size >= 4 && !memcmp(data, "OggS", 4))
        ok = decodeOgg(data, size, maxSamples, *clip, refusal);
    else if (size >= 4 && !memcmp(data, "MThd", 4))
        ok = decodeMidi(data, size, *clip);
    else
        ok = decodeWav(data, size, maxSamples, *clip, refusal);
    if (!ok) {
        if (refusal->kind != Refusal::kTooLong)
            refusal->kind = Refusal::kNotASound;
        else
            fprintf(stderr, "CAudioMPI: %s: more than %s of samples once decoded: refused%s%s\n", path,
                    capText(maxSamples).c_str(), refusal->toldBy ? " from " : "",
                    refusal->toldBy ? refusal->toldBy : "");
        return nullptr;
    }
    // A clip decoded into samples of its own no longer needs the file.
    if (!clip->samples) {
        clip->file.reset();
        clip->samples = clip->decoded.data();
        clip->count = clip->decoded.size();
    }
    return clip;
}

// ---- Events ----

struct PendingEvent {
    IEventListener* listener;
    tEventType type;
    tAudioMsgTimeEvent data;
};

// Listeners are called outside the lock: they may call back into the mixer.
void deliver(const std::vector<PendingEvent>& events)
{
    for (const PendingEvent& e : events)
        if (e.listener)
            e.listener->Notify(CAudioEventMessage(e.type, e.data));
}

void collectEvents(tAudioID id, Playback& p, uint64_t now, std::vector<PendingEvent>& out)
{
    if (!p.listener)
        return;
    uint64_t played = std::min(playedUs(p, now), p.totalUs);
    if ((p.flags & kAudioOptionsTimeEvent) && p.payload > 0) {
        const uint64_t period = uint64_t(p.payload) * 1000;
        // Catch up by at most one event per mix: a late host gets no burst.
        if (played >= p.nextEventUs) {
            out.push_back({p.listener, kAudioTimeEventMsg, {id, playedMs(p, now)}});
            p.nextEventUs = (played / period + 1) * period;
        }
    }
    if ((p.flags & kAudioOptionsDoneMsgAfterComplete) && !p.donePosted && ended(p, now)) {
        p.donePosted = true;
        out.push_back({p.listener, kAudioCompletedMsg, {id, playedMs(p, now)}});
    }
}

// ---- Mixing ----

// Adds the output frames [first, first + count) of the playback's own
// timeline to out, resampling the clip linearly.
void mixPlayback(const Playback& p, uint64_t first, size_t count, float* out, uint8_t master)
{
    const Clip& clip = *p.clip;
    const uint64_t clipFrames = clip.frames();
    if (clipFrames == 0)
        return;
    const float gain = p.volume / 100.0f * (master / 100.0f);
    const float left = gain * (p.pan > 0 ? 1.0f - p.pan / 100.0f : 1.0f);
    const float right = gain * (p.pan < 0 ? 1.0f + p.pan / 100.0f : 1.0f);
    const double step = double(clip.rate) / kAudioMixRate;
    const double totalFrames = p.totalUs == UINT64_MAX ? INFINITY : double(p.totalUs) * clip.rate / 1e6;
    for (size_t i = 0; i < count; ++i) {
        double src = double(first + i) * step;
        if (src >= totalFrames)
            break;
        double pos = std::fmod(src, double(clipFrames));
        uint64_t a = static_cast<uint64_t>(pos);
        uint64_t b = a + 1 < clipFrames ? a + 1 : (p.totalUs == UINT64_MAX || src + 1 < totalFrames ? 0 : a);
        float t = static_cast<float>(pos - a);
        float l, r;
        if (clip.channels == 2) {
            l = clip.samples[a * 2] * (1 - t) + clip.samples[b * 2] * t;
            r = clip.samples[a * 2 + 1] * (1 - t) + clip.samples[b * 2 + 1] * t;
        } else {
            l = r = clip.samples[a] * (1 - t) + clip.samples[b] * t;
        }
        out[i * 2] += l * left;
        out[i * 2 + 1] += r * right;
    }
}

Playback* find(Mixer& m, tAudioID id)
{
    auto it = m.playbacks.find(id);
    return it == m.playbacks.end() ? nullptr : &it->second;
}

// Runs change(playback, mixer, now) under the lock.
template <class Change>
tErrType changePlayback(tAudioID id, Change change)
{
    Mixer& m = mixer();
    std::lock_guard<std::recursive_mutex> guard(m.lock);
    Playback* p = find(m, id);
    if (!p)
        return kAudioNoSuchIDErr;
    change(*p, m, nowUs());
    return kNoErr;
}

template <class T>
T readPlayback(tAudioID id, T Playback::*field, T missing)
{
    Mixer& m = mixer();
    std::lock_guard<std::recursive_mutex> guard(m.lock);
    const Playback* p = find(m, id);
    return p ? p->*field : missing;
}

} // namespace

CAudioMPI::CAudioMPI(IEventListener* listener) : mListener(listener) {}
CAudioMPI::~CAudioMPI() {}

tAudioID CAudioMPI::StartAudio(const char* path, uint8_t volume, uint8_t priority, int8_t pan,
                               IEventListener* listener, tAudioPayload payload, tAudioOptionsFlags flags)
{
    if (!path || !*path || strlen(path) >= kMaxAudioPathLength)
        return kNoAudioID;
    Mixer& m = mixer();
    // Looked at before the read: a file that changes while it is read is not
    // the one remembered, and is tried again.
    FileIdentity file;
    const bool known = identityOf(path, &file);
    size_t maxSamples;
    {
        std::lock_guard<std::recursive_mutex> guard(m.lock);
        const auto refused = known ? m.refused.find(fileKey(file)) : m.refused.end();
        if (refused != m.refused.end() && refused->second == file)
            return kNoAudioID;   // refused before, with a line naming it
        maxSamples = m.sampleCap;
    }
    // Decoded outside the lock: a long sound must not hold up the mix.
    Refusal refusal;
    std::shared_ptr<const Clip> clip = decode(path, maxSamples, &refusal);
    std::lock_guard<std::recursive_mutex> guard(m.lock);
    if (known) {
        if (clip)
            m.refused.erase(fileKey(file));
        else if (refusal.kind != Refusal::kUnread)
            m.refused[fileKey(file)] = file;
    }
    if (!clip)
        return kNoAudioID;
    const uint64_t now = nowUs();
    Playback p;
    p.clip = clip;
    p.listener = listener ? listener : mListener;
    p.flags = flags;
    p.payload = payload;
    p.volume = std::min<uint8_t>(volume, 100);
    p.priority = priority;
    p.pan = clampPan(pan);
    p.stampUs = now;
    p.running = !m.systemPaused;
    const uint64_t lengthUs = clip->frames() * 1000000 / clip->rate;
    if (flags & kAudioOptionsLooped) {
        if (payload == kAudioRepeatForever || (flags & kAudioOptionsTimeEvent))
            p.totalUs = lengthUs ? UINT64_MAX : 0;
        else
            p.totalUs = lengthUs * (uint64_t(payload) + 1);
    } else {
        p.totalUs = lengthUs;
    }
    // A playback started mid-frame is heard from the next mix on.
    p.mixedFrames = 0;
    tAudioID id = m.nextID++;
    m.playbacks[id] = std::move(p);
    if (m.recordStarts)
        m.starts.emplace_back(path);
    return id;
}

bool CAudioMPI::IsAudioPlaying(tAudioID id) const
{
    Mixer& m = mixer();
    std::lock_guard<std::recursive_mutex> guard(m.lock);
    const Playback* p = find(m, id);
    return p && !ended(*p, nowUs());
}

bool CAudioMPI::IsAudioPlaying() const
{
    Mixer& m = mixer();
    std::lock_guard<std::recursive_mutex> guard(m.lock);
    const uint64_t now = nowUs();
    for (const auto& entry : m.playbacks)
        if (!ended(entry.second, now))
            return true;
    return false;
}

tErrType CAudioMPI::StopAudio(tAudioID id, bool suppressDoneMessage)
{
    std::vector<PendingEvent> events;
    {
        Mixer& m = mixer();
        std::lock_guard<std::recursive_mutex> guard(m.lock);
        auto it = m.playbacks.find(id);
        if (it == m.playbacks.end())
            return kAudioNoSuchIDErr;
        Playback& p = it->second;
        if (!suppressDoneMessage && (p.flags & kAudioOptionsDoneMsgAfterComplete) && !p.donePosted && p.listener)
            events.push_back({p.listener, kAudioCompletedMsg, {id, playedMs(p, nowUs())}});
        m.playbacks.erase(it);
    }
    deliver(events);
    return kNoErr;
}

void CAudioMPI::StopAllAudio()
{
    Mixer& m = mixer();
    std::lock_guard<std::recursive_mutex> guard(m.lock);
    m.playbacks.clear();
}

tErrType CAudioMPI::PauseAudio(tAudioID id)
{
    return changePlayback(id, [](Playback& p, Mixer&, uint64_t now) {
        p.paused = true;
        setRunning(p, false, now);
    });
}

tErrType CAudioMPI::ResumeAudio(tAudioID id)
{
    return changePlayback(id, [](Playback& p, Mixer& m, uint64_t now) {
        p.paused = false;
        setRunning(p, !m.systemPaused, now);
    });
}

void CAudioMPI::PauseAudioSystem()
{
    Mixer& m = mixer();
    std::lock_guard<std::recursive_mutex> guard(m.lock);
    m.systemPaused = true;
    const uint64_t now = nowUs();
    for (auto& entry : m.playbacks)
        setRunning(entry.second, false, now);
}

void CAudioMPI::ResumeAudioSystem()
{
    Mixer& m = mixer();
    std::lock_guard<std::recursive_mutex> guard(m.lock);
    m.systemPaused = false;
    const uint64_t now = nowUs();
    for (auto& entry : m.playbacks)
        setRunning(entry.second, !entry.second.paused, now);
}

bool CAudioMPI::IsAudioSystemPaused() const
{
    Mixer& m = mixer();
    std::lock_guard<std::recursive_mutex> guard(m.lock);
    return m.systemPaused;
}

tErrType CAudioMPI::SetAudioVolume(tAudioID id, uint8_t volume)
{
    return changePlayback(id, [&](Playback& p, Mixer&, uint64_t) { p.volume = std::min<uint8_t>(volume, 100); });
}

uint8_t CAudioMPI::GetAudioVolume(tAudioID id) const
{
    return readPlayback(id, &Playback::volume, uint8_t(0));
}

tErrType CAudioMPI::SetAudioPriority(tAudioID id, uint8_t priority)
{
    return changePlayback(id, [&](Playback& p, Mixer&, uint64_t) { p.priority = priority; });
}

uint8_t CAudioMPI::GetAudioPriority(tAudioID id) const
{
    return readPlayback(id, &Playback::priority, uint8_t(0));
}

tErrType CAudioMPI::SetAudioPan(tAudioID id, int8_t pan)
{
    return changePlayback(id, [&](Playback& p, Mixer&, uint64_t) { p.pan = clampPan(pan); });
}

int8_t CAudioMPI::GetAudioPan(tAudioID id) const
{
    return readPlayback(id, &Playback::pan, int8_t(0));
}

bool CAudioMPI::IsAudioPaused(tAudioID id) const
{
    return readPlayback(id, &Playback::paused, false);
}

void CAudioMPI::SetMasterVolume(uint8_t volume)
{
    Mixer& m = mixer();
    std::lock_guard<std::recursive_mutex> guard(m.lock);
    m.master = std::min<uint8_t>(volume, 100);
}

uint8_t CAudioMPI::GetMasterVolume() const
{
    Mixer& m = mixer();
    std::lock_guard<std::recursive_mutex> guard(m.lock);
    return m.master;
}

uint32_t CAudioMPI::GetAudioTime(tAudioID id) const
{
    Mixer& m = mixer();
    std::lock_guard<std::recursive_mutex> guard(m.lock);
    const Playback* p = find(m, id);
    return p ? playedMs(*p, nowUs()) : 0;
}

namespace Host {

void MixAudio(std::vector<int16_t>& out)
{
    std::vector<PendingEvent> events;
    {
        Mixer& m = mixer();
        std::lock_guard<std::recursive_mutex> guard(m.lock);
        const uint64_t now = nowUs();
        const uint64_t target = framesAt(now);
        const size_t count = target > m.mixedFrames ? static_cast<size_t>(target - m.mixedFrames) : 0;
        m.mixedFrames = std::max(m.mixedFrames, target);
        std::vector<float> mix(count * 2, 0.0f);
        for (auto& entry : m.playbacks) {
            Playback& p = entry.second;
            // The unmixed part of the playback's timeline ends now, or where
            // the clip ended; a backlog longer than the window (nobody mixed)
            // is skipped.
            const uint64_t reached = framesAt(playedUs(p, now));
            const uint64_t clipEnd = std::min(reached, framesAt(p.totalUs));
            if (reached > p.mixedFrames + count)
                p.mixedFrames = reached - count;
            const size_t offset = static_cast<size_t>(count - (reached - std::min(reached, p.mixedFrames)));
            if (clipEnd > p.mixedFrames) {
                const size_t fresh = static_cast<size_t>(clipEnd - p.mixedFrames);
                mixPlayback(p, p.mixedFrames, fresh, &mix[offset * 2], m.master);
            }
            p.mixedFrames = std::max(p.mixedFrames, reached);
            collectEvents(entry.first, p, now, events);
        }
        // push_back's own growth: reserving the exact size each frame would
        // copy the whole run's mix again every frame.
        for (float v : mix)
            out.push_back(static_cast<int16_t>(std::lround(std::max(-32768.0f, std::min(32767.0f, v)))));
    }
    deliver(events);
}

void ResetAudioMix()
{
    Mixer& m = mixer();
    std::lock_guard<std::recursive_mutex> guard(m.lock);
    const uint64_t now = nowUs();
    m.mixedFrames = framesAt(now);
    for (auto& entry : m.playbacks)
        entry.second.mixedFrames = framesAt(playedUs(entry.second, now));
}

void SetSoundSampleCap(uint32_t bytes)
{
    Mixer& m = mixer();
    std::lock_guard<std::recursive_mutex> guard(m.lock);
    m.sampleCap = std::min(bytes, uint32_t(kMaxSoundSampleBytes)) / sizeof(int16_t);
    // A refusal under one cap says nothing of another.
    m.refused.clear();
}

uint64_t DecodedSoundSamples() { return decodedSamples; }

void ForgetRefusedSounds()
{
    Mixer& m = mixer();
    std::lock_guard<std::recursive_mutex> guard(m.lock);
    m.refused.clear();
}

void RecordAudioStarts(bool on)
{
    Mixer& m = mixer();
    std::lock_guard<std::recursive_mutex> guard(m.lock);
    m.recordStarts = on;
    m.starts.clear();
}

std::vector<std::string> TakeAudioStarts()
{
    Mixer& m = mixer();
    std::lock_guard<std::recursive_mutex> guard(m.lock);
    std::vector<std::string> taken;
    taken.swap(m.starts);
    return taken;
}

bool WriteAudioWav(const std::string& path, const std::vector<int16_t>& samples)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    const uint32_t blockAlign = kAudioMixChannels * 2;
    unsigned char header[44];
    auto put16 = [&](int at, uint32_t v) { header[at] = v & 0xFF; header[at + 1] = (v >> 8) & 0xFF; };
    auto put32 = [&](int at, uint32_t v) { put16(at, v & 0xFFFF); put16(at + 2, v >> 16); };
    memcpy(header, "RIFF", 4);
    put32(4, 36 + dataBytes);
    memcpy(header + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, kAudioMixChannels);
    put32(24, kAudioMixRate);
    put32(28, kAudioMixRate * blockAlign);
    put16(32, blockAlign);
    put16(34, 16);
    memcpy(header + 36, "data", 4);
    put32(40, dataBytes);
    bool ok = fwrite(header, 1, sizeof header, f) == sizeof header;
    for (size_t i = 0; ok && i < samples.size(); ++i) {
        const unsigned char bytes[2] = {static_cast<unsigned char>(samples[i] & 0xFF),
                                        static_cast<unsigned char>((samples[i] >> 8) & 0xFF)};
        ok = fwrite(bytes, 1, 2, f) == 2;
    }
    return fclose(f) == 0 && ok;
}

} // namespace Host

} // namespace Selk
} // namespace Quorvel

// The device mixer. A short sound's playback holds its decoded clip, shared
// with the cache of what short sound files decoded to; a long sound's holds
// its open file and decodes it a window at a time as the mix reaches it, in
// the mixing path, so that the mix is the same however the host runs. How
// far a playback has played is measured on the kernel clock (pauses
// excluded), so that the end of a clip is the same whether or not the host
// mixes. The mix itself is pulled by the host
// one frame at a time and renders, per playback, the time it has played
// since the previous mix.
#include "Selk/AudioMPI.h"
#include "Selk/HostControl.h"
#include "Selk/KernelMPI.h"

#include "SoundCache.h"
#include "SoundDecoder.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>


namespace Quorvel {
namespace Selk {

namespace {

using Host::kAudioMixRate;
using Host::kAudioMixChannels;

// The frames of a long sound a playback holds: a window on the current pass
// over the sound, refilled from its source as the mix goes on.
struct Stream {
    std::unique_ptr<SoundSource> source;
    std::vector<int16_t> window;   // frames [start, start + held) of the pass
    uint64_t start = 0;
    size_t held = 0;
    int16_t first[2] = {0, 0};     // the pass's first frame, which a loop's last frame leans on
    int pass = 0;
    bool ended = false;            // the source gave its last frame of the pass
};

struct Playback {
    std::shared_ptr<const SoundClip> clip;   // a short sound's samples
    std::unique_ptr<Stream> stream;          // or a long sound's
    int channels = 1, rate = kAudioMixRate;
    uint64_t frames = 0;                     // the sound's length: told, until a stream's end is met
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

// A sound of at most Host::kShortSoundBytes of samples (cues and words:
// about six seconds of 44.1 kHz stereo) is decoded whole when it starts and
// kept for its next play; a longer one streams from its file.
using Host::kShortSoundBytes;
// What the short sounds played lately decoded to, at most, and for how long
// of the clock a sound not played since is kept: a page's cues and words, a
// small part of the book's memory.
constexpr size_t kSoundCacheBytes = 4u << 20;
constexpr uint64_t kSoundCacheIdleUs = 30000000;
// What the sounds playing at once may hold together: their clips (each
// counted once) and their streams' windows and decoders. A start past it is
// refused with a line.
constexpr size_t kMostPlayingBytes = 16u << 20;
// The frames of a stream's window: a few mixes' worth.
constexpr size_t kStreamWindowFrames = 4096;

struct Mixer {
    std::recursive_mutex lock;
    // The most samples a sound decodes to (Host::SetSoundSampleCap).
    size_t sampleCap = kMaxSoundSampleBytes / sizeof(int16_t);
    // The most samples a sound decoded whole has (Host::SetShortSoundBytes).
    size_t shortSamples = kShortSoundBytes / sizeof(int16_t);
    // The files refused for what they are or hold, by device and inode, as
    // they were when looked at: such a file would be refused again, and a
    // title that plays it every frame must not read it, decode it or name
    // it every frame.
    std::map<std::pair<uint64_t, uint64_t>, FileIdentity> refused;
    SoundCache decoded{kSoundCacheBytes, kSoundCacheIdleUs};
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

std::pair<uint64_t, uint64_t> fileKey(const FileIdentity& identity) { return {identity.device, identity.inode}; }

// Samples the decoders made, for tests (Host::DecodedSoundSamples).
std::atomic<uint64_t> decodedSamples{0};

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

// Sets the playback's play time from the sound's length in frames.
void setLength(Playback& p, uint64_t frames)
{
    p.frames = frames;
    const uint64_t lengthUs = frames * 1000000 / p.rate;
    if (p.flags & kAudioOptionsLooped) {
        if (p.payload == kAudioRepeatForever || (p.flags & kAudioOptionsTimeEvent))
            p.totalUs = lengthUs ? UINT64_MAX : 0;
        else
            p.totalUs = lengthUs * (uint64_t(p.payload) + 1);
    } else {
        p.totalUs = lengthUs;
    }
}

// Frame a of the stream's current pass, a frame at or after the one asked
// before in the pass, or the first of a new pass; null where the source
// gives no such frame. Valid up to the next call.
const int16_t* streamFrame(Stream& s, int channels, uint64_t a)
{
    if (a < s.start) {
        s.start = 0;
        s.held = 0;
        ++s.pass;
        s.ended = !s.source->Rewind();
    }
    const size_t room = s.window.size() / channels;
    while (a >= s.start + s.held) {
        if (s.ended)
            return nullptr;
        // Far ahead (a backlog nobody mixed), the frames between are passed over.
        const uint64_t gap = a - (s.start + s.held);
        if (gap > room && s.start + s.held > 0) {
            const uint64_t passed = s.source->Skip(gap - 1);
            s.start += s.held + passed;
            s.held = 0;
            s.ended = passed < gap - 1;
            continue;
        }
        // The window's last frame is kept: a resampled frame leans on the one before.
        const size_t kept = s.held ? 1 : 0;
        if (kept)
            std::copy_n(&s.window[(s.held - 1) * channels], channels, s.window.begin());
        s.start += s.held - kept;
        s.held = kept;
        const size_t got = s.source->Read(&s.window[kept * channels], room - kept);
        if (s.start == 0 && got)
            std::copy_n(s.window.begin(), channels, s.first);
        s.held += got;
        s.ended = got < room - kept;
    }
    return &s.window[(a - s.start) * channels];
}

// The frames of a stream ran out at output frame `at` of the playback's
// timeline, short of what it was told: on the first pass that is the sound's
// length, and the playback goes on with it (true); on a later one the file
// changed, and the sound ends where it is.
bool streamRanOut(Playback& p, uint64_t at)
{
    const Stream& s = *p.stream;
    const uint64_t met = s.start + s.held;
    if (s.pass == 0 && met < p.frames) {
        setLength(p, met);
        return true;
    }
    p.totalUs = std::min(p.totalUs, at * 1000000 / kAudioMixRate);
    return false;
}

// Adds the output frames [first, first + count) of the playback's own
// timeline to out, resampling the sound linearly.
void mixPlayback(Playback& p, uint64_t first, size_t count, float* out, uint8_t master)
{
    if (!p.clip && !p.stream)
        return;
    const float gain = p.volume / 100.0f * (master / 100.0f);
    const float left = gain * (p.pan > 0 ? 1.0f - p.pan / 100.0f : 1.0f);
    const float right = gain * (p.pan < 0 ? 1.0f + p.pan / 100.0f : 1.0f);
    const double step = double(p.rate) / kAudioMixRate;
    const int channels = p.channels;
    for (size_t i = 0; i < count; ++i) {
        if (p.frames == 0)
            return;
        const double totalFrames = p.totalUs == UINT64_MAX ? INFINITY : double(p.totalUs) * p.rate / 1e6;
        const double src = double(first + i) * step;
        if (src >= totalFrames)
            return;
        const double pos = std::fmod(src, double(p.frames));
        const uint64_t a = static_cast<uint64_t>(pos);
        const bool last = a + 1 >= p.frames;
        const bool wraps = last && (p.totalUs == UINT64_MAX || src + 1 < totalFrames);
        int16_t fa[2] = {0, 0}, fb[2] = {0, 0};
        if (p.clip) {
            const int16_t* at = &p.clip->samples[a * channels];
            const int16_t* next = last ? (wraps ? &p.clip->samples[0] : at) : at + channels;
            std::copy_n(at, channels, fa);
            std::copy_n(next, channels, fb);
        } else {
            const int16_t* at = streamFrame(*p.stream, channels, a);
            if (at)
                std::copy_n(at, channels, fa);
            const int16_t* next = !at ? nullptr : last ? (wraps ? p.stream->first : fa) : streamFrame(*p.stream, channels, a + 1);
            if (!next) {
                // Its length is met: this output frame is mixed again with it.
                if (!streamRanOut(p, first + i))
                    return;
                --i;
                continue;
            }
            std::copy_n(next, channels, fb);
        }
        const float t = static_cast<float>(pos - a);
        const float l = fa[0] * (1 - t) + fb[0] * t;
        const float r = channels == 2 ? fa[1] * (1 - t) + fb[1] * t : l;
        out[i * 2] += l * left;
        out[i * 2 + 1] += r * right;
    }
}

// What the playback holds in memory, a clip counted once among playbacks
// (counted holds the clips counted so far).
size_t heldBytes(const Playback& p, std::set<const SoundClip*>& counted)
{
    if (p.stream)
        return sizeof(Stream) + p.stream->window.capacity() * sizeof(int16_t) + p.stream->source->Bytes();
    return p.clip && counted.insert(p.clip.get()).second ? p.clip->bytes() : 0;
}

// What the playbacks hold together.
size_t playingBytes(const Mixer& m, std::set<const SoundClip*>& counted)
{
    size_t bytes = 0;
    for (const auto& entry : m.playbacks)
        bytes += heldBytes(entry.second, counted);
    return bytes;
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

void CountDecodedSoundSamples(uint64_t samples) { decodedSamples += samples; }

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
    const bool known = IdentityOfPath(path, &file);
    size_t maxSamples, shortSamples;
    std::shared_ptr<const SoundClip> clip;
    uint64_t now = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(m.lock);
        const auto refused = known ? m.refused.find(fileKey(file)) : m.refused.end();
        if (refused != m.refused.end() && refused->second == file)
            return kNoAudioID;   // refused before, with a line naming it
        // One reading of the clock a start, as a start is one moment (on the
        // host each reading moves the virtual clock on).
        now = nowUs();
        m.decoded.Expire(now);
        if (known)
            clip = m.decoded.Find(file, now);
        maxSamples = m.sampleCap;
        shortSamples = m.shortSamples;
    }
    // Measured, and a short sound decoded, outside the lock: the mix goes on.
    DecodedSound sound;
    if (!clip) {
        sound = DecodeSoundFile(path, maxSamples, shortSamples);
        clip = sound.clip;
    }
    std::lock_guard<std::recursive_mutex> guard(m.lock);
    if (known && !clip && !sound.stream && sound.refusal.kind != SoundRefusal::kUnread) {
        m.refused[fileKey(file)] = file;
    } else if (known && (sound.clip || sound.stream)) {
        m.refused.erase(fileKey(file));
        // Kept only when what was read is the file that was looked at, whole:
        // a clip read across a rewrite, or from a file put in the path's
        // place meanwhile, stands for neither. A cap changed meanwhile is
        // not the one the clip was decoded under.
        if (sound.clip && sound.steady && sound.identity == file && maxSamples == m.sampleCap &&
            shortSamples == m.shortSamples)
            m.decoded.Keep(file, sound.clip, now);
    }
    if (!clip && !sound.stream)
        return kNoAudioID;
    Playback p;
    p.clip = clip;
    if (sound.stream) {
        p.stream.reset(new Stream);
        p.channels = sound.stream->Channels();
        p.rate = sound.stream->Rate();
        p.stream->window.resize(kStreamWindowFrames * p.channels);
        p.stream->source = std::move(sound.stream);
    } else {
        p.channels = clip->channels;
        p.rate = clip->rate;
    }
    std::set<const SoundClip*> counted;
    const size_t held = playingBytes(m, counted), adds = heldBytes(p, counted);
    if (held + adds > kMostPlayingBytes) {
        fprintf(stderr, "CAudioMPI: %s: the sounds playing hold %zu KiB, with it more than %zu: refused\n", path,
                held >> 10, kMostPlayingBytes >> 10);
        return kNoAudioID;
    }
    p.listener = listener ? listener : mListener;
    p.flags = flags;
    p.payload = payload;
    p.volume = std::min<uint8_t>(volume, 100);
    p.priority = priority;
    p.pan = clampPan(pan);
    p.stampUs = now;
    p.running = !m.systemPaused;
    setLength(p, p.stream ? p.stream->source->Frames() : clip->frames());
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
        m.decoded.Expire(now);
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
            // A stream played to its end lets go of its file and decoder.
            if (p.stream && ended(p, now))
                p.stream.reset();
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
    // A refusal or a clip under one cap says nothing of another.
    m.refused.clear();
    m.decoded.Clear();
}

void SetShortSoundBytes(uint32_t bytes)
{
    Mixer& m = mixer();
    std::lock_guard<std::recursive_mutex> guard(m.lock);
    m.shortSamples = bytes / sizeof(int16_t);
    m.decoded.Clear();
}

uint64_t DecodedSoundSamples() { return decodedSamples; }

size_t PlayingSoundBytes()
{
    Mixer& m = mixer();
    std::lock_guard<std::recursive_mutex> guard(m.lock);
    std::set<const SoundClip*> counted;
    return playingBytes(m, counted);
}

void ForgetSoundFiles()
{
    Mixer& m = mixer();
    std::lock_guard<std::recursive_mutex> guard(m.lock);
    m.refused.clear();
    m.decoded.Clear();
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

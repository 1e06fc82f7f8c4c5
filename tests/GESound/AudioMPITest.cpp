// The platform audio stand-in: decoding, the end of clips on the virtual
// clock, pauses, parameters, listener messages and the software mix.
#include "Selk/AudioMPI.h"
#include "Selk/HostControl.h"
#include "Selk/KernelMPI.h"

#include <gtest/gtest.h>

#include "ScratchDir.h"
#include "SpecialFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Quorvel::Selk;

namespace {

std::string fixture(const char* name) { return std::string(SB_TEST_DIR) + "/Data/" + name; }

// The bytes of a fixture; empty when it cannot be read.
std::string fixtureBytes(const char* name)
{
    std::string bytes;
    std::FILE* f = std::fopen(fixture(name).c_str(), "rb");
    if (!f)
        return bytes;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        bytes.append(buffer, got);
    std::fclose(f);
    return bytes;
}

bool writeBytes(const std::string& path, const std::string& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

class AudioMPITest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Host::UseVirtualClock(true);
        Host::ResetAudioMix();
    }
    void TearDown() override
    {
        // The title's own cap and short sounds; what was refused is
        // forgotten with them.
        Host::SetSoundSampleCap(kMaxSoundSampleBytes);
        Host::SetShortSoundBytes(Host::kShortSoundBytes);
        Host::SetClockReadCost(0);
        audio.StopAllAudio();
        audio.ResumeAudioSystem();
        audio.SetMasterVolume(100);
        Host::ResetAudioMix();
    }
    tAudioID start(const char* name, tAudioPayload payload = 0, tAudioOptionsFlags flags = 0, uint8_t volume = 100,
                   int8_t pan = 0, IEventListener* listener = nullptr)
    {
        return audio.StartAudio(fixture(name).c_str(), volume, 128, pan, listener, payload, flags);
    }
    static void advanceMs(uint64_t ms) { Host::AdvanceClock(ms * 1000); }

    CAudioMPI audio;
};

// Root mean square of one channel of an interleaved stereo mix.
double rms(const std::vector<int16_t>& mix, int channel)
{
    double sum = 0;
    size_t n = 0;
    for (size_t i = channel; i < mix.size(); i += 2, ++n)
        sum += double(mix[i]) * mix[i];
    return n ? std::sqrt(sum / n) : 0;
}

TEST_F(AudioMPITest, RefusesWhatItCannotPlay)
{
    EXPECT_EQ(kNoAudioID, start("missing.wav"));
    EXPECT_EQ(kNoAudioID, start("broken.wav"));
    EXPECT_EQ(kNoAudioID, audio.StartAudio(nullptr, 100, 0, 0, nullptr, 0, 0));
    EXPECT_EQ(kNoAudioID, audio.StartAudio("", 100, 0, 0, nullptr, 0, 0));
    std::string tooLong = fixture("tone16m.wav");
    tooLong.insert(0, kMaxAudioPathLength, '/');
    EXPECT_EQ(kNoAudioID, audio.StartAudio(tooLong.c_str(), 100, 0, 0, nullptr, 0, 0));
}

// A chained Ogg Vorbis file whose second stream has damaged headers: the
// first stream plays and the clip ends where the damage begins. Opened for
// seeking, the library refused the file and kept 8 bytes for good, which the
// leak check at the end of the run reports.
// Expects the playback to play for at least playsMs and to have ended by
// endsByMs (by default the same), and stops it.
void expectPlaysFor(CAudioMPI& audio, tAudioID id, uint64_t playsMs, uint64_t endsByMs = 0)
{
    Host::AdvanceClock((playsMs - 1) * 1000);
    EXPECT_TRUE(audio.IsAudioPlaying(id));
    Host::AdvanceClock((std::max(endsByMs, playsMs) - playsMs + 1) * 1000);
    EXPECT_FALSE(audio.IsAudioPlaying(id));
    audio.StopAudio(id, true);
}

// A 44.1 kHz WAV of size bytes (16-bit stereo, or 8-bit mono), silent after
// its header; sparse on disk.
bool writeLargeWav(const std::string& path, uint32_t size, bool eightBitMono = false)
{
    unsigned char header[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                                1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 0x02, 0, 4, 0, 16, 0, 'd', 'a', 't', 'a'};
    const uint32_t riff = size - 8, data = size - 44;
    memcpy(header + 4, &riff, 4);
    memcpy(header + 40, &data, 4);
    if (eightBitMono) {
        const uint32_t byteRate = 44100;
        header[22] = 1;
        memcpy(header + 28, &byteRate, 4);
        header[32] = 1;
        header[34] = 8;
    }
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = fwrite(header, 1, sizeof header, f) == sizeof header;
    return fclose(f) == 0 && ok && truncate(path.c_str(), size) == 0;
}

// What is not a regular file is refused before any read, with one line that
// names it: a named pipe would block the title in the open for good, the zero
// device would be read without end. A sound file reads up to 64 MiB. Such a
// path is remembered as a refused sound file is: a title that plays it every
// frame had a line every frame. A sound put in its place plays.
TEST_F(AudioMPITest, SoundsThatNeverEndOrAreTooLargeAreRefused)
{
    scratch::ScratchDir dir("sbaudio");
    const std::string playable = fixtureBytes("tone16m.wav");
    ASSERT_FALSE(playable.empty());
    for (const special::Kind& kind : special::kKinds) {
        SCOPED_TRACE(kind.name);
        const std::string path = dir.path() + "/page1_narration.wav";
        ASSERT_TRUE(kind.make(path));
        for (int play = 0; play < 3; ++play) {
            testing::internal::CaptureStderr();
            bool blocked = false;
            const tAudioID id = special::runBounded(
                path, [&] { return audio.StartAudio(path.c_str(), 100, 128, 0, nullptr, 0, 0); }, &blocked);
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_FALSE(blocked) << "play " << play + 1;
            EXPECT_EQ(kNoAudioID, id) << "play " << play + 1;
            if (play == 0)
                EXPECT_NE(said.find("CAudioMPI: " + path + ": not a regular file"), std::string::npos) << said;
            else
                EXPECT_EQ("", said) << "named again at play " << play + 1;
        }
        ASSERT_EQ(0, std::remove(path.c_str()));
        ASSERT_TRUE(writeBytes(path, playable));
        const tAudioID id = audio.StartAudio(path.c_str(), 100, 128, 0, nullptr, 0, 0);
        EXPECT_NE(kNoAudioID, id);
        audio.StopAudio(id, true);
        std::remove(path.c_str());
    }

    const uint32_t cap = 64u << 20;
    const std::string large = dir.path() + "/large.wav";
    ASSERT_TRUE(writeLargeWav(large, cap + 1));
    for (int play = 0; play < 2; ++play) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(kNoAudioID, audio.StartAudio(large.c_str(), 100, 128, 0, nullptr, 0, 0));
        const std::string said = testing::internal::GetCapturedStderr();
        if (play == 0)
            EXPECT_NE(said.find("CAudioMPI: " + large + ": larger than"), std::string::npos) << said;
        else
            EXPECT_EQ("", said) << "named again";
    }
    ASSERT_TRUE(writeLargeWav(large, cap));
    EXPECT_NE(kNoAudioID, audio.StartAudio(large.c_str(), 100, 128, 0, nullptr, 0, 0)) << "the cap itself plays";
}

uint32_t oggCrc(const unsigned char* data, size_t size)
{
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
        crc ^= uint32_t(data[i]) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// The Ogg pages of bytes, each changed by change(page, its length) and its
// checksum made again; empty when the bytes are not whole pages.
std::string rewritePages(std::string bytes, const std::function<void(unsigned char*, size_t)>& change)
{
    unsigned char* data = reinterpret_cast<unsigned char*>(&bytes[0]);
    for (size_t at = 0; at + 27 <= bytes.size();) {
        if (memcmp(data + at, "OggS", 4))
            return std::string();
        const size_t segments = data[at + 26];
        size_t length = 27 + segments;
        for (size_t s = 0; s < segments && at + 27 + s < bytes.size(); ++s)
            length += data[at + 27 + s];
        if (length > bytes.size() - at)
            return std::string();
        change(data + at, length);
        const uint32_t zero = 0;
        memcpy(data + at + 22, &zero, 4);
        const uint32_t crc = oggCrc(data + at, length);
        memcpy(data + at + 22, &crc, 4);
        at += length;
    }
    return bytes;
}

// Ogg Vorbis streams one after another as one chained stream: each link's
// pages get a serial number of their own, as an encoder writes the links of
// a chain. Empty when a stream is empty or not whole pages.
std::string chain(const std::vector<std::string>& streams)
{
    std::string all;
    for (size_t link = 0; link < streams.size(); ++link) {
        const std::string pages = rewritePages(streams[link], [link](unsigned char* page, size_t) {
            const uint32_t serial = 1000u + uint32_t(link);
            memcpy(page + 14, &serial, 4);
        });
        if (pages.empty())
            return pages;
        all += pages;
    }
    return all;
}

// An Ogg Vorbis fixture n times over as one chained stream.
std::string chained(const char* name, int n)
{
    return chain(std::vector<std::string>(size_t(n), fixtureBytes(name)));
}

// The granule position of every page of an Ogg stream, changed by change.
std::string withPositions(const std::string& bytes, const std::function<int64_t(int64_t)>& change)
{
    return rewritePages(bytes, [&](unsigned char* page, size_t) {
        int64_t position;
        memcpy(&position, page + 6, 8);
        position = change(position);
        memcpy(page + 6, &position, 8);
    });
}

// An Ogg Vorbis stream whose identification header (the first packet of its
// first page: 1, "vorbis", the version, the channels, then the rate) tells
// another sample rate. The decoder takes any rate from 1 to 2^32 - 1.
std::string withRate(const std::string& bytes, uint32_t rate)
{
    bool first = true;
    return rewritePages(bytes, [&](unsigned char* page, size_t) {
        if (first)
            memcpy(page + 27 + page[26] + 12, &rate, 4);
        first = false;
    });
}

// A sample rate is taken from 1,000 to 384,000 Hz, from an Ogg Vorbis header
// as from a WAV's, whether the sound is decoded whole or streamed. Past it
// the rate no longer fit the mix's int: 3e9 Hz came out negative.
TEST_F(AudioMPITest, AnOggRateOutsideWhatASoundMayHaveIsRefused)
{
    scratch::ScratchDir dir("sbrate");
    const std::string tone = fixtureBytes("tone.ogg");
    const struct {
        uint32_t rate;
        bool plays;
    } cases[] = {{999, false}, {1000, true}, {384000, true}, {384001, false}, {3000000000u, false}};
    for (const auto& c : cases) {
        for (const uint32_t shortBytes : {UINT32_MAX, 0u}) {
            SCOPED_TRACE(std::to_string(c.rate) + (shortBytes ? " Hz, decoded whole" : " Hz, streamed"));
            Host::SetShortSoundBytes(shortBytes);
            const std::string path = dir.path() + "/rate" + std::to_string(c.rate) + ".ogg";
            ASSERT_TRUE(writeBytes(path, withRate(tone, c.rate)));
            const tAudioID id = audio.StartAudio(path.c_str(), 100, 128, 0, nullptr, 0, 0);
            EXPECT_EQ(c.plays, id != kNoAudioID);
            if (id != kNoAudioID) {
                EXPECT_TRUE(audio.IsAudioPlaying(id));
                audio.StopAudio(id, true);
            }
            Host::ForgetSoundFiles();
        }
    }
}

// A sound decodes to at most kMaxSoundSampleBytes of 16-bit samples, however
// small its file: 33 KB of Ogg Vorbis hold 600 s of 48 kHz stereo silence
// (110 MiB), ten of them in a chained stream 1.1 GB. Where the file tells
// its length before decoding (a WAV's data chunk, the audio packets on an
// Ogg stream's pages) a sound past the cap is refused from that, undecoded:
// judged by decoding, each such file cost a second of decoding. The decoder
// still counts what it makes, and what the pages cannot tell it refuses
// while decoding. A chain of short streams below the cap plays whole, one
// stream after the other, and so does a link of another rate; a link of
// other channels ends the clip. Granule positions say nothing here: they
// may lie either way.
TEST_F(AudioMPITest, ASoundThatDecodesPastTheSampleCapIsRefused)
{
    ASSERT_EQ(kMaxSoundSampleBytes, 64u << 20);
    scratch::ScratchDir dir("sbaudio");
    const std::string silence = fixtureBytes("ogg-silence-600s.ogg"), tone = fixtureBytes("tone.ogg");
    const std::string tone8k = fixtureBytes("tone8k.ogg"), wav = fixtureBytes("tone16m.wav");
    ASSERT_FALSE(silence.empty() || tone.empty() || tone8k.empty() || wav.size() < 44);
    const std::string tenLinks = chained("ogg-silence-600s.ogg", 10);
    std::string tenCopies, wavClaimingMore = wav, floatWav = wav;
    for (int copy = 0; copy < 10; ++copy)
        tenCopies += silence;   // one serial number: one link to the decoder
    const uint32_t fourGiB = UINT32_MAX, floatFormat = 3;
    memcpy(&wavClaimingMore[40], &fourGiB, 4);
    memcpy(&floatWav[20], &floatFormat, 2);
    memcpy(&floatWav[40], &fourGiB, 4);
    // tone.ogg's pages tell 10,240 samples and it decodes to 11,025: a cap
    // between the two is met only while decoding.
    const uint32_t betweenToldAndDecoded = 21u << 10;
    enum Outcome { kPlays, kRefusedUndecoded, kRefusedDecoding, kNotASound };
    struct Case {
        const char* name;
        std::string bytes;      // written to the file, unless empty
        uint32_t eightBitSize;  // else an 8-bit mono WAV of this size, whose samples double
        uint32_t cap;           // the sample cap in bytes; 0: the title's
        Outcome outcome;
        uint64_t playsMs;       // for kPlays, rounded up
    };
    const Case cases[] = {
        {"ten chained 600 s streams", tenLinks, 0, 0, kRefusedUndecoded, 0},
        {"ten copies of a 600 s stream one after another", tenCopies, 0, 0, kRefusedUndecoded, 0},
        {"ten chained 600 s streams cut within the sixth", tenLinks.substr(0, tenLinks.size() * 11 / 20), 0, 0,
         kRefusedUndecoded, 0},
        {"a 600 s stream whose positions say 1 s", withPositions(silence, [](int64_t at) {
             return std::min<int64_t>(at, 48000);
         }),
         0, 0, kRefusedUndecoded, 0},
        {"8-bit WAV one sample past the cap", "", (kMaxSoundSampleBytes / 2) + 44 + 1, 0, kRefusedUndecoded, 0},
        {"a 0.5 s stream and a 2 s one of another rate, past a 32 KiB cap", chain({tone, tone8k}), 0, 32u << 10,
         kRefusedUndecoded, 0},
        {"a stream within a block of the cap", tone, 0, betweenToldAndDecoded, kRefusedDecoding, 0},
        {"three chained 0.5 s streams", chained("tone.ogg", 3), 0, 0, kPlays, 1500},
        {"a 0.5 s stream whose last position says ten hours", withPositions(tone, [](int64_t at) {
             return at > 0 ? int64_t(22050) * 36000 : at;
         }),
         0, 0, kPlays, 511},   // its last block untrimmed: 11,264 samples
        {"a 0.5 s mono stream chained before 600 s stereo ones", chain({tone, silence, silence}), 0, 0, kPlays, 500},
        {"a 0.5 s WAV whose data chunk says 4 GiB", wavClaimingMore, 0, 0, kPlays, 500},
        {"a WAV of float samples whose data chunk says 4 GiB", floatWav, 0, 0, kNotASound, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.path() + "/page1_narration.wav";
        if (c.eightBitSize)
            ASSERT_TRUE(writeLargeWav(path, c.eightBitSize, true));
        else
            ASSERT_TRUE(!c.bytes.empty() && writeBytes(path, c.bytes));
        Host::SetSoundSampleCap(c.cap ? c.cap : kMaxSoundSampleBytes);
        const std::string refused = "CAudioMPI: " + path + ": more than " +
                                    (c.cap ? std::to_string(c.cap) + " bytes" : std::string("64 MiB")) +
                                    " of samples once decoded: refused";
        const uint64_t decodedBefore = Host::DecodedSoundSamples();
        testing::internal::CaptureStderr();
        const tAudioID id = audio.StartAudio(path.c_str(), 100, 128, 0, nullptr, 0, 0);
        const std::string said = testing::internal::GetCapturedStderr();
        const uint64_t decoded = Host::DecodedSoundSamples() - decodedBefore;
        switch (c.outcome) {
        case kRefusedUndecoded:
            EXPECT_EQ(kNoAudioID, id);
            EXPECT_EQ(0u, decoded);
            EXPECT_NE(said.find(refused + " from its "), std::string::npos) << said;
            break;
        case kRefusedDecoding:
            EXPECT_EQ(kNoAudioID, id);
            EXPECT_GT(decoded, 0u);
            EXPECT_LE(decoded, c.cap / sizeof(int16_t));
            EXPECT_NE(said.find(refused + "\n"), std::string::npos) << said;
            break;
        case kNotASound:
            EXPECT_EQ(kNoAudioID, id);
            EXPECT_EQ(0u, decoded);
            EXPECT_EQ("", said);
            break;
        case kPlays:
            ASSERT_NE(kNoAudioID, id) << said;
            expectPlaysFor(audio, id, c.playsMs);
            break;
        }
    }
}

// What a start said on standard error.
std::string startSays(CAudioMPI& audio, const std::string& path, tAudioID* id)
{
    testing::internal::CaptureStderr();
    *id = audio.StartAudio(path.c_str(), 100, 128, 0, nullptr, 0, 0);
    return testing::internal::GetCapturedStderr();
}

// Sets a file's access and modification times by hand: a rewrite within one
// tick of the clock keeps them.
bool setModified(const std::string& file, time_t seconds)
{
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    return utimensat(AT_FDCWD, file.c_str(), times, 0) == 0;
}

// A title that plays a refused sound every frame must not decode it every
// frame: the file is refused at once, unread, as long as it is the same file,
// whatever path reaches it; any change to it (its bytes, its times, another
// file in its place) has it read again, and a sound that plays now plays.
TEST_F(AudioMPITest, ARefusedSoundIsNotReadAgainUntilItsFileChanges)
{
    scratch::ScratchDir dir("sbaudio");
    const std::string path = dir.path() + "/page1_narration.wav";
    const std::string refusedLine = "CAudioMPI: " + path + ": more than ";
    tAudioID id;

    // The stream the title met, at the title's own cap: decoded once.
    ASSERT_TRUE(writeBytes(path, chained("ogg-silence-600s.ogg", 10)));
    std::string said = startSays(audio, path, &id);
    EXPECT_EQ(kNoAudioID, id);
    EXPECT_NE(said.find(refusedLine + "64 MiB"), std::string::npos) << said;
    for (int play = 0; play < 2; ++play) {
        EXPECT_EQ("", startSays(audio, path, &id)) << "read again at play " << play + 2;
        EXPECT_EQ(kNoAudioID, id);
    }

    // Below, a cap of 32 KiB refuses three chained 0.5 s streams (66 KB of
    // samples) cheaply; one of them plays.
    Host::SetSoundSampleCap(32u << 10);
    const std::string tooLong = chained("tone.ogg", 3), playable = fixtureBytes("tone16m.wav");
    ASSERT_FALSE(tooLong.empty());
    ASSERT_FALSE(playable.empty());
    const std::string link = dir.path() + "/narration-link.wav", next = dir.path() + "/next.wav";
    struct Case {
        const char* change;
        std::function<bool()> make;
        const std::string& played;
        bool readAgain, plays;
    };
    const Case cases[] = {
        // The link is made first: a new link changes the file's times.
        {"refused first",
         [&] { return writeBytes(path, tooLong) && ::link(path.c_str(), link.c_str()) == 0 && setModified(path, 1000); },
         path, true, false},
        {"unchanged", [] { return true; }, path, false, false},
        {"the same file by another path", [] { return true; }, link, false, false},
        {"touched", [&] { return setModified(path, 1001); }, path, true, false},
        {"rewritten with the same bytes", [&] { return writeBytes(path, tooLong) && setModified(path, 1002); }, path,
         true, false},
        {"another file put in its place",
         [&] {
             return writeBytes(next, tooLong) && setModified(next, 1002) && std::rename(next.c_str(), path.c_str()) == 0;
         },
         path, true, false},
        {"rewritten as a sound that plays", [&] { return writeBytes(path, playable) && setModified(path, 1003); }, path,
         true, true},
        {"refused again", [&] { return writeBytes(path, tooLong) && setModified(path, 1004); }, path, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        ASSERT_TRUE(c.make());
        said = startSays(audio, c.played, &id);
        if (c.plays) {
            EXPECT_NE(kNoAudioID, id) << said;
            audio.StopAudio(id, true);
            continue;
        }
        EXPECT_EQ(kNoAudioID, id);
        EXPECT_EQ(c.readAgain, said.find(": more than 32768 bytes of samples") != std::string::npos) << said;
    }
}

// The cap a fuzz run lowers: it never rises past the title's own, which
// bounds a clip's memory.
TEST_F(AudioMPITest, TheSampleCapLowersButNeverRises)
{
    scratch::ScratchDir dir("sbaudio");
    const std::string eightBit = dir.path() + "/eight.wav";
    ASSERT_TRUE(writeLargeWav(eightBit, (kMaxSoundSampleBytes / 2) + 44 + 1, true));
    struct Case {
        uint32_t cap;
        std::string path;
        const char* refusal;   // null: plays
    };
    const Case cases[] = {
        {UINT32_MAX, eightBit, "more than 64 MiB of samples once decoded"},
        {32u << 10, fixture("tone.ogg"), nullptr},   // 22,050 bytes of samples
        {16u << 10, fixture("tone.ogg"), "more than 16384 bytes of samples once decoded"},
        {16u << 10, fixture("tone16m.wav"), nullptr},   // 8,000 bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " under " + std::to_string(c.cap));
        Host::SetSoundSampleCap(c.cap);
        tAudioID id;
        const std::string said = startSays(audio, c.path, &id);
        if (!c.refusal) {
            EXPECT_NE(kNoAudioID, id) << said;
            audio.StopAudio(id, true);
            continue;
        }
        EXPECT_EQ(kNoAudioID, id);
        EXPECT_NE(said.find(c.refusal), std::string::npos) << said;
    }
}

TEST_F(AudioMPITest, ADamagedLaterOggStreamEndsTheClipAndLeaksNothing)
{
    tAudioID id = start("ogg-header-leak.ogg");
    ASSERT_NE(kNoAudioID, id);
    EXPECT_TRUE(audio.IsAudioPlaying(id));
    advanceMs(2000);
    EXPECT_FALSE(audio.IsAudioPlaying(id));
    EXPECT_EQ(kNoErr, audio.StopAudio(id, true));
}

TEST_F(AudioMPITest, ClipsEndOnTheVirtualClock)
{
    struct Case {
        const char* file;
        tAudioPayload payload;
        tAudioOptionsFlags flags;
        uint64_t lengthMs;
    };
    const Case cases[] = {
        {"tone16m.wav", 0, 0, 500},                      // 16-bit mono
        {"tone8s.wav", 0, 0, 250},                       // 8-bit stereo
        {"tone.ogg", 0, 0, 500},
        {"silent.mid", 0, 0, kMidiPlayMs},               // plays as silence
        {"tone16m.wav", 2, kAudioOptionsLooped, 1500},   // a repeat of 2 plays three times
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " payload " + std::to_string(c.payload));
        tAudioID id = start(c.file, c.payload, c.flags);
        ASSERT_NE(kNoAudioID, id);
        advanceMs(c.lengthMs - 1);
        EXPECT_TRUE(audio.IsAudioPlaying(id));
        advanceMs(1);
        EXPECT_FALSE(audio.IsAudioPlaying(id));
        EXPECT_EQ(kNoErr, audio.StopAudio(id, true));
    }
}

TEST_F(AudioMPITest, EndlessLoopAndPausesHoldTheEnd)
{
    tAudioID loop = start("tone16m.wav", kAudioRepeatForever, kAudioOptionsLooped);
    tAudioID once = start("tone16m.wav");
    advanceMs(100);
    audio.PauseAudio(once);
    EXPECT_TRUE(audio.IsAudioPaused(once));
    advanceMs(10000);
    EXPECT_TRUE(audio.IsAudioPlaying(loop));
    EXPECT_TRUE(audio.IsAudioPlaying(once));   // a paused clip has not ended
    EXPECT_EQ(100u, audio.GetAudioTime(once));

    audio.ResumeAudio(once);
    audio.PauseAudioSystem();
    advanceMs(1000);
    EXPECT_TRUE(audio.IsAudioPlaying(once));
    audio.ResumeAudioSystem();
    advanceMs(399);
    EXPECT_TRUE(audio.IsAudioPlaying(once));
    advanceMs(1);
    EXPECT_FALSE(audio.IsAudioPlaying(once));

    // A playback paused by itself stays paused when the system resumes.
    audio.PauseAudio(loop);
    audio.PauseAudioSystem();
    audio.ResumeAudioSystem();
    uint32_t at = audio.GetAudioTime(loop);
    advanceMs(50);
    EXPECT_EQ(at, audio.GetAudioTime(loop));
}

TEST_F(AudioMPITest, ParametersAreKeptPerPlayback)
{
    tAudioID id = start("tone16m.wav");
    EXPECT_EQ(kNoErr, audio.SetAudioVolume(id, 40));
    EXPECT_EQ(kNoErr, audio.SetAudioPan(id, -100));
    EXPECT_EQ(kNoErr, audio.SetAudioPriority(id, 200));
    EXPECT_EQ(40, audio.GetAudioVolume(id));
    EXPECT_EQ(-100, audio.GetAudioPan(id));
    EXPECT_EQ(200, audio.GetAudioPriority(id));
    EXPECT_EQ(kNoErr, audio.StopAudio(id, false));

    EXPECT_EQ(kAudioNoSuchIDErr, audio.SetAudioVolume(id, 40));
    EXPECT_EQ(kAudioNoSuchIDErr, audio.PauseAudio(id));
    EXPECT_EQ(kAudioNoSuchIDErr, audio.StopAudio(id, false));
    EXPECT_FALSE(audio.IsAudioPlaying(id));
}

TEST_F(AudioMPITest, MixFollowsVolumePanAndMaster)
{
    std::vector<int16_t> mix;
    Host::AdvanceClock(16667);
    Host::MixAudio(mix);
    EXPECT_EQ(735u * 2, mix.size());   // 1/60 s of stereo at 44100 Hz
    EXPECT_EQ(0, rms(mix, 0));

    // The fixture tone has an amplitude of one half (-6 dB).
    struct Case {
        uint8_t volume, master;
        int8_t pan;
        double left, right;   // expected RMS as a fraction of full scale
    };
    const double full = 0.5 / std::sqrt(2.0) * 32768;
    const Case cases[] = {
        {100, 100, 0, 1, 1},
        {50, 100, 0, 0.5, 0.5},
        {100, 50, 0, 0.5, 0.5},
        {100, 100, 100, 0, 1},
        {100, 100, -50, 1, 0.5},
    };
    for (const Case& c : cases) {
        audio.SetMasterVolume(c.master);
        tAudioID id = start("tone16m.wav", 0, 0, c.volume, c.pan);
        mix.clear();
        advanceMs(200);
        Host::MixAudio(mix);
        EXPECT_NEAR(c.left, rms(mix, 0) / full, 0.03) << int(c.volume) << " " << int(c.master) << " " << int(c.pan);
        EXPECT_NEAR(c.right, rms(mix, 1) / full, 0.03) << int(c.volume) << " " << int(c.master) << " " << int(c.pan);
        audio.StopAudio(id, true);
    }
}

TEST_F(AudioMPITest, MixPlacesAStartAndAnEndWithinTheFrame)
{
    std::vector<int16_t> mix;
    tAudioID id = start("tone16m.wav");
    advanceMs(490);
    Host::MixAudio(mix);
    mix.clear();
    advanceMs(20);   // the clip ends 10 ms into this window
    Host::MixAudio(mix);
    ASSERT_EQ(882u * 2, mix.size());
    std::vector<int16_t> head(mix.begin(), mix.begin() + 441 * 2), tail(mix.begin() + 442 * 2, mix.end());
    EXPECT_GT(rms(head, 0), 1000);
    EXPECT_EQ(0, rms(tail, 0));
    audio.StopAudio(id, true);
}

struct EventRecordingListener : IEventListener {
    static constexpr tEventType kTypes[2] = {kAudioCompletedMsg, kAudioTimeEventMsg};
    EventRecordingListener() : IEventListener(kTypes, 2) {}
    bool Notify(const IEventMessage& message) override
    {
        const auto& event = static_cast<const CAudioEventMessage&>(message).GetAudioTimeEvent();
        types.push_back(message.GetEventType());
        times.push_back(event.playTimeMs);
        return true;
    }
    std::vector<tEventType> types;
    std::vector<uint32_t> times;
};

TEST_F(AudioMPITest, ListenerGetsTimeEventsAndTheDoneMessage)
{
    EventRecordingListener listener;
    std::vector<int16_t> mix;
    start("tone16m.wav", 0, kAudioOptionsDoneMsgAfterComplete, 100, 0, &listener);
    for (int frame = 0; frame < 40; ++frame) {
        Host::AdvanceClock(16667);
        Host::MixAudio(mix);
    }
    ASSERT_EQ(1u, listener.types.size());
    EXPECT_EQ(kAudioCompletedMsg, listener.types[0]);
    EXPECT_EQ(500u, listener.times[0]);

    listener.types.clear();
    tAudioID timed = start("tone16m.wav", 100, kAudioOptionsTimeEvent | kAudioOptionsDoneMsgAfterComplete, 100, 0,
                           &listener);
    for (int frame = 0; frame < 40; ++frame) {
        Host::AdvanceClock(16667);
        Host::MixAudio(mix);
    }
    EXPECT_EQ(7u, listener.types.size());   // at 0, 100, ... 500 ms, then done
    EXPECT_EQ(kAudioCompletedMsg, listener.types.back());
    // A stop after the done message posts no second one.
    audio.StopAudio(timed, false);
    EXPECT_EQ(7u, listener.types.size());
}

// A WAV file of `frames` frames at the mix rate; channel c of frame f holds
// the 16-bit value 1000 * (c + 1) + 7 * f, stored in `bits` bits.
std::string writeWav(const std::string& folder, int channels, int bits, int frames, int extraBytes)
{
    std::vector<unsigned char> body;
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) {
            const int v = 1000 * (c + 1) + 7 * f;
            if (bits == 8) {
                body.push_back(static_cast<unsigned char>(v / 256 + 128));
                continue;
            }
            for (int b = 0; b < bits / 8 - 2; ++b)
                body.push_back(0x5A);   // below the two bytes that are kept
            body.push_back(static_cast<unsigned char>(v & 0xFF));
            body.push_back(static_cast<unsigned char>(v >> 8));
        }
    body.insert(body.end(), extraBytes, 0x11);   // a partial frame at the end
    auto put32 = [](std::vector<unsigned char>& out, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    auto put16 = [](std::vector<unsigned char>& out, uint32_t v) {
        out.push_back(static_cast<unsigned char>(v));
        out.push_back(static_cast<unsigned char>(v >> 8));
    };
    std::vector<unsigned char> file = {'R', 'I', 'F', 'F'};
    put32(file, 36 + static_cast<uint32_t>(body.size()));
    file.insert(file.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(file, 16);
    put16(file, 1);
    put16(file, static_cast<uint32_t>(channels));
    put32(file, Host::kAudioMixRate);
    put32(file, Host::kAudioMixRate * channels * bits / 8);
    put16(file, static_cast<uint32_t>(channels * bits / 8));
    put16(file, static_cast<uint32_t>(bits));
    file.insert(file.end(), {'d', 'a', 't', 'a'});
    put32(file, static_cast<uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    const std::string path = folder + "/clip" + std::to_string(channels) + "_" + std::to_string(bits) + ".wav";
    FILE* out = fopen(path.c_str(), "wb");
    if (!out)
        return "";
    fwrite(file.data(), 1, file.size(), out);
    fclose(out);
    return path;
}

// At the mix rate, full volume and centre pan, the mix carries the clip's own
// samples: each layout's samples land in the right channel and frame, a third
// channel is dropped and a partial last frame is not played. The clip holds
// what was read at the start (16-bit samples are played where they were
// read): the file may go at once.
TEST_F(AudioMPITest, WavSamplesReachTheMixAsStored)
{
    scratch::ScratchDir folder("sbwav");
    struct Case {
        int channels, bits, extraBytes;
    };
    const Case cases[] = {
        {1, 16, 0}, {2, 16, 0}, {2, 16, 3}, {1, 16, 1}, {3, 16, 0}, {2, 24, 0}, {1, 32, 2}, {2, 8, 0},
    };
    constexpr int kFrames = 441;   // 10 ms
    for (const Case& c : cases) {
        const std::string path = writeWav(folder.path(), c.channels, c.bits, kFrames, c.extraBytes);
        ASSERT_FALSE(path.empty());
        Host::ResetAudioMix();
        const tAudioID id = audio.StartAudio(path.c_str(), 100, 128, 0, nullptr, 0, 0);
        ASSERT_NE(kNoAudioID, id) << path;
        ASSERT_EQ(0, std::remove(path.c_str())) << path;
        std::vector<int16_t> mix;
        advanceMs(20);
        Host::MixAudio(mix);
        ASSERT_EQ(882u * 2, mix.size());
        for (int f = 0; f < kFrames; ++f) {
            int left = 1000 + 7 * f, right = c.channels == 1 ? left : 2000 + 7 * f;
            if (c.bits == 8) {
                left = left / 256 * 256;
                right = right / 256 * 256;
            }
            ASSERT_EQ(left, mix[f * 2]) << path << " frame " << f;
            ASSERT_EQ(right, mix[f * 2 + 1]) << path << " frame " << f;
        }
        EXPECT_EQ(0, mix[kFrames * 2]) << path;   // nothing of the partial frame
        audio.StopAudio(id, true);
    }
}

// A clip whose data chunk holds no whole frame plays as silence, whatever
// its layout (the samples copied as stored have nothing to copy).
TEST_F(AudioMPITest, AClipWithoutAWholeFramePlaysSilence)
{
    scratch::ScratchDir folder("sbwav");
    for (int bits : {16, 8}) {
        for (int extra : {0, 1}) {
            const std::string path = writeWav(folder.path(), 1, bits, 0, extra);
            ASSERT_FALSE(path.empty());
            Host::ResetAudioMix();
            const tAudioID id = audio.StartAudio(path.c_str(), 100, 128, 0, nullptr, 0, 0);
            std::vector<int16_t> mix;
            advanceMs(20);
            Host::MixAudio(mix);
            for (int16_t sample : mix)
                ASSERT_EQ(0, sample) << path;
            if (id != kNoAudioID)
                audio.StopAudio(id, true);
        }
    }
}

// What one start cost: the bytes it read and the samples it decoded.
struct StartCost {
    uint64_t bytes, samples;
};

// Starts path as a sound and tells what that cost.
tAudioID startCounting(CAudioMPI& audio, const std::string& path, StartCost* cost,
                       tAudioPayload payload = 0, tAudioOptionsFlags flags = 0)
{
    const uint64_t bytes = Host::SoundFileBytesRead(), samples = Host::DecodedSoundSamples();
    const tAudioID id = audio.StartAudio(path.c_str(), 100, 128, 0, nullptr, payload, flags);
    *cost = {Host::SoundFileBytesRead() - bytes, Host::DecodedSoundSamples() - samples};
    return id;
}

// A sound played again plays what it decoded to: neither read nor decoded,
// whatever path reaches the same file. Any change to the file (its bytes
// with its size and modification time kept, its times, its size, another
// file in its place) has it read again, and what it holds now is what plays.
// Two files played in turn are each read once.
TEST_F(AudioMPITest, ASoundPlayedAgainIsNeitherReadNorDecodedUntilItsFileChanges)
{
    scratch::ScratchDir dir("sbaudio");
    const std::string tone = fixtureBytes("tone16m.wav");
    ASSERT_GT(tone.size(), 44u);
    std::string silence = tone;
    std::fill(silence.begin() + 44, silence.end(), '\0');
    const std::string path = dir.path() + "/x.wav", symbolic = dir.path() + "/symbolic.wav",
                      hard = dir.path() + "/hard.wav", next = dir.path() + "/next.wav",
                      other = dir.path() + "/other.wav";
    struct Case {
        const char* change;
        std::function<bool()> make;
        const std::string& played;
        bool read;    // read and decoded at this start
        bool heard;   // the tone, not the silence
    };
    const auto none = [] { return true; };
    const Case cases[] = {
        // The hard link is made first: a new link changes the file's times.
        {"first play",
         [&] {
             return writeBytes(path, tone) && ::link(path.c_str(), hard.c_str()) == 0 &&
                    ::symlink(path.c_str(), symbolic.c_str()) == 0 && setModified(path, 1000);
         },
         path, true, true},
        {"played again", none, path, false, true},
        {"by a symbolic link", none, symbolic, false, true},
        {"by a hard link", none, hard, false, true},
        {"rewritten in place, its size and modification time kept",
         [&] { return writeBytes(path, silence) && setModified(path, 1000); }, path, true, false},
        {"the rewritten file again", none, symbolic, false, false},
        {"touched", [&] { return setModified(path, 1001); }, path, true, false},
        {"grown by a byte", [&] { return writeBytes(path, tone + '\0') && setModified(path, 1001); }, path, true,
         true},
        {"another file put in its place",
         [&] { return writeBytes(next, silence) && std::rename(next.c_str(), path.c_str()) == 0; }, path, true,
         false},
        {"another sound between", [&] { return writeBytes(other, tone); }, other, true, true},
        {"the first again", none, path, false, false},
        {"the other again", none, other, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        ASSERT_TRUE(c.make());
        Host::ResetAudioMix();
        StartCost cost;
        const tAudioID id = startCounting(audio, c.played, &cost);
        ASSERT_NE(kNoAudioID, id);
        EXPECT_EQ(c.read, cost.bytes > 0) << cost.bytes << " bytes read";
        EXPECT_EQ(c.read, cost.samples > 0) << cost.samples << " samples decoded";
        std::vector<int16_t> mix;
        advanceMs(100);
        Host::MixAudio(mix);
        if (c.heard)
            EXPECT_GT(rms(mix, 0), 1000);
        else
            EXPECT_EQ(0, rms(mix, 0));
        advanceMs(400);
        EXPECT_FALSE(audio.IsAudioPlaying(id)) << "the clip is half a second long";
        audio.StopAudio(id, true);
    }
}

// A 44.1 kHz 16-bit stereo WAV of size bytes that holds a tone; sparse after
// its first two seconds.
bool writeLargeToneWav(const std::string& path, uint32_t size)
{
    if (!writeLargeWav(path, size))
        return false;
    std::vector<int16_t> tone(Host::kAudioMixRate * 2 * 2);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<int16_t>(i / 2 % 100 < 50 ? 8000 : -8000);
    FILE* f = fopen(path.c_str(), "r+b");
    if (!f)
        return false;
    const bool ok = fseek(f, 44, SEEK_SET) == 0 &&
                    fwrite(tone.data(), sizeof tone[0], tone.size(), f) == tone.size();
    return fclose(f) == 0 && ok;
}

// What short sound files decoded to is kept within 4 MiB, the least
// recently played going first; the clip of a sound that plays on when it
// goes keeps playing, whole, and is found where it plays. Sounds of 1 MiB of
// samples, the most a short sound has: three fit beside each other, not four.
TEST_F(AudioMPITest, TheClipsKeptAreBoundedAndTheLeastRecentlyPlayedGoFirst)
{
    scratch::ScratchDir dir("sbaudio");
    const uint32_t kShort = Host::kShortSoundBytes + 44;
    const std::string a = dir.path() + "/a.wav", b = dir.path() + "/b.wav", c = dir.path() + "/c.wav",
                      d = dir.path() + "/d.wav", tone = dir.path() + "/tone.wav";
    ASSERT_TRUE(writeLargeWav(a, kShort) && writeLargeWav(b, kShort) && writeLargeWav(c, kShort) &&
                writeLargeWav(d, kShort));
    ASSERT_TRUE(writeLargeToneWav(tone, kShort));
    StartCost cost;
    // Loops for good, its samples wherever the cache has put them.
    const tAudioID looped = startCounting(audio, tone, &cost, kAudioRepeatForever, kAudioOptionsLooped);
    ASSERT_NE(kNoAudioID, looped);
    EXPECT_GT(cost.bytes, kShort / 2);
    struct Case {
        const std::string& played;
        bool read;
    };
    const Case cases[] = {
        {a, true},      // kept: a, the tone
        {a, false},
        {b, true},      // b, a, the tone
        {a, false},     // a, b, the tone
        {c, true},      // the tone goes: c, a, b
        {a, false},     // a, c, b
        {d, true},      // b goes: d, a, c
        {b, true},      // c goes: b, d, a
        {tone, false},  // a goes: the tone, found where it still loops, b, d
        {d, false},
        {a, true},
    };
    std::vector<int16_t> mix;
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SCOPED_TRACE("play " + std::to_string(i + 1) + " of " + cases[i].played);
        const tAudioID id = startCounting(audio, cases[i].played, &cost);
        ASSERT_NE(kNoAudioID, id);
        EXPECT_EQ(cases[i].read, cost.bytes > 0) << cost.bytes << " bytes read";
        audio.StopAudio(id, true);
        // The looped tone plays on through every change of what is kept.
        mix.clear();
        Host::ResetAudioMix();
        advanceMs(100);
        Host::MixAudio(mix);
        EXPECT_NEAR(8000, rms(mix, 0), 100);
    }
    audio.StopAudio(looped, true);
}

// A short sound not played for 30 s of the clock is let go of: the book's
// memory holds the cues of the pages played lately, not of every page.
TEST_F(AudioMPITest, AShortSoundNotPlayedForAWhileIsLetGo)
{
    struct Case {
        uint64_t afterMs;
        bool read;
    };
    scratch::ScratchDir dir("sbaudio");
    const std::string path = dir.path() + "/cue.wav";
    ASSERT_TRUE(writeBytes(path, fixtureBytes("tone16m.wav")));
    const Case cases[] = {{0, true}, {29000, false}, {29999, false}, {30000, true}, {1000, false}};
    StartCost cost;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.afterMs) + " ms after the play before");
        advanceMs(c.afterMs);
        const tAudioID id = startCounting(audio, path, &cost);
        ASSERT_NE(kNoAudioID, id);
        EXPECT_EQ(c.read, cost.bytes > 0) << cost.bytes << " bytes read";
        audio.StopAudio(id, true);
    }
}

// A RIFF WAVE file's chunks, one after another: each its four-letter tag
// and its body; a body of `hole` bytes more is left a hole in the file, as
// one written sparse.
struct WavChunk {
    std::string tag, body;
    uint32_t hole;
};

std::string formatChunkBody(uint16_t channels, uint32_t rate, uint16_t bits)
{
    const uint16_t format = 1, blockAlign = static_cast<uint16_t>(channels * bits / 8);
    const uint32_t byteRate = rate * blockAlign;
    std::string body(16, '\0');
    memcpy(&body[0], &format, 2);
    memcpy(&body[2], &channels, 2);
    memcpy(&body[4], &rate, 4);
    memcpy(&body[8], &byteRate, 4);
    memcpy(&body[12], &blockAlign, 2);
    memcpy(&body[14], &bits, 2);
    return body;
}

bool writeChunks(const std::string& path, const std::vector<WavChunk>& chunks)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite("RIFF\0\0\0\0WAVE", 1, 12, f) == 12;
    for (const WavChunk& chunk : chunks) {
        const uint32_t size = uint32_t(chunk.body.size()) + chunk.hole;
        ok = ok && fwrite(chunk.tag.data(), 1, 4, f) == 4 && fwrite(&size, 4, 1, f) == 1 &&
             fwrite(chunk.body.data(), 1, chunk.body.size(), f) == chunk.body.size() &&
             fseek(f, long(chunk.hole + (size & 1)), SEEK_CUR) == 0;
    }
    const long end = ftell(f);
    const uint32_t riff = uint32_t(end - 8);
    ok = ok && fseek(f, 4, SEEK_SET) == 0 && fwrite(&riff, 4, 1, f) == 1;
    return fclose(f) == 0 && ok && truncate(path.c_str(), end) == 0;
}

// A WAV file is read chunk by chunk: what lies around its data chunk is
// passed over unread, and the clip holds its samples, not its file. Half a
// second of tone after 64 MiB of other chunks cost the whole file a play,
// for as long as it played, and a second a play to read.
TEST_F(AudioMPITest, AWavIsReadByItsChunksAndItsSamplesAloneAreKept)
{
    scratch::ScratchDir dir("sbaudio");
    // The file at the 64 MiB file cap, with its header, format and data chunks.
    const uint32_t kJunk = (64u << 20) - 12 - 8 - 24 - 8008;
    std::string tone(8000, '\0'), stereo24(96, '\0');
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<char>((i * 37) & 0xFF);
    for (size_t i = 0; i < stereo24.size(); ++i)
        stereo24[i] = static_cast<char>(i * 11);
    std::vector<WavChunk> many;
    for (int i = 0; i < 100000; ++i)
        many.push_back({i % 2 ? "junk" : "LIST", std::string(size_t(i % 3), 'z'), 0});
    many.push_back({"fmt ", formatChunkBody(1, 8000, 16), 0});
    many.push_back({"data", tone, 0});
    struct Case {
        const char* name;
        std::vector<WavChunk> chunks;
        uint64_t samples;     // what the clip holds
        uint64_t playsMs;     // rounded up
        uint64_t readAtMost;  // bytes
    };
    const Case cases[] = {
        {"half a second of tone after 64 MiB of junk",
         {{"junk", "", kJunk}, {"fmt ", formatChunkBody(1, 8000, 16), 0}, {"data", tone, 0}}, 4000, 500,
         256u << 10},
        {"the tone before the junk",
         {{"fmt ", formatChunkBody(1, 8000, 16), 0}, {"data", tone, 0}, {"junk", "", kJunk}}, 4000, 500,
         256u << 10},
        {"24-bit stereo before the junk",
         {{"fmt ", formatChunkBody(2, 8000, 24), 0}, {"data", stereo24, 0}, {"junk", "", kJunk}}, 32, 2,
         256u << 10},
        {"the data chunk before the format chunk, the junk between",
         {{"data", tone, 0}, {"junk", "", kJunk}, {"fmt ", formatChunkBody(1, 8000, 16), 0}}, 4000, 500,
         256u << 10},
        {"a hundred thousand small chunks first", many, 4000, 500, 2u << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.path() + "/x.wav";
        ASSERT_TRUE(writeChunks(path, c.chunks));
        StartCost cost;
        const tAudioID id = startCounting(audio, path, &cost);
        ASSERT_NE(kNoAudioID, id);
        EXPECT_LE(cost.bytes, c.readAtMost);
        EXPECT_EQ(c.samples, cost.samples);
        expectPlaysFor(audio, id, c.playsMs);
        ASSERT_EQ(0, std::remove(path.c_str()));
    }
}

// One Ogg page of the given stream, the first of it or not: no granule
// position, its lacing values and body, its checksum made (or, for a damaged
// page, made wrong).
enum PageType : char { kMiddlePage = 0, kFirstPage = 2 };
std::string oggPage(PageType type, uint32_t serial, uint32_t sequence, const std::string& lacing,
                    const std::string& body, bool damaged = false)
{
    std::string page("OggS\0", 5);
    page += type;
    const int64_t noPosition = -1;
    page.append(reinterpret_cast<const char*>(&noPosition), 8);
    page.append(reinterpret_cast<const char*>(&serial), 4);
    page.append(reinterpret_cast<const char*>(&sequence), 4);
    page.append(4, '\0');
    page += static_cast<char>(lacing.size());
    page += lacing + body;
    uint32_t crc = oggCrc(reinterpret_cast<const unsigned char*>(page.data()), page.size());
    if (damaged)
        crc = ~crc;
    memcpy(&page[22], &crc, 4);
    return page;
}

// The pages of an Ogg stream, one a string; empty when it is not whole pages.
std::vector<std::string> pagesOf(const std::string& bytes)
{
    std::vector<std::string> pages;
    if (rewritePages(bytes, [&](unsigned char* page, size_t length) {
            pages.emplace_back(reinterpret_cast<const char*>(page), length);
        }).empty())
        pages.clear();
    return pages;
}

// A page of a stream made again with another serial number and sequence.
std::string renumbered(const std::string& page, uint32_t serial, uint32_t sequence)
{
    return rewritePages(page, [&](unsigned char* bytes, size_t) {
        memcpy(bytes + 14, &serial, 4);
        memcpy(bytes + 18, &sequence, 4);
    });
}

// Each link of a chained Ogg Vorbis stream has the decoder set up again:
// 28,000 links of a few kilobytes fit the file cap and cost seconds to judge
// and decode, every play. A file of more links than a sound may hold is
// refused from its first pages, no link set up or decoded, and once: played
// again, it is not read. One of as many links plays them all; copies of one
// stream under one serial number are one link to the decoder, unless the
// first page of another stream lies between them.
TEST_F(AudioMPITest, AChainOfMoreLinksThanASoundMayHoldIsRefusedFromItsPages)
{
    scratch::ScratchDir dir("sbaudio");
    const std::string tone = fixtureBytes("tone.ogg");
    ASSERT_FALSE(tone.empty());
    std::string copies, alternating;
    for (int copy = 0; copy < 100; ++copy)
        copies += tone;
    // The first page of a stream that is not Vorbis ends the link before it.
    for (int copy = 0; copy < 65; ++copy)
        alternating += tone + oggPage(kFirstPage, 77, 0, std::string(1, '\x09'), "not sound");
    struct Case {
        const char* name;
        std::string bytes;
        uint64_t playsMs;    // at least; 0: refused
        uint64_t endsByMs;
    };
    const Case cases[] = {
        {"64 links of half a second", chained("tone.ogg", 64), 32000, 32000},
        {"65 links", chained("tone.ogg", 65), 0, 0},
        // Each copy's last block is not trimmed: the positions start again.
        {"100 copies under one serial number", copies, 50000, 53000},
        {"65 copies under one serial number, each after another stream's first page", alternating, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.path() + "/x.ogg";
        ASSERT_TRUE(!c.bytes.empty() && writeBytes(path, c.bytes));
        StartCost cost;
        testing::internal::CaptureStderr();
        tAudioID id = startCounting(audio, path, &cost);
        std::string said = testing::internal::GetCapturedStderr();
        if (c.playsMs) {
            ASSERT_NE(kNoAudioID, id) << said;
            expectPlaysFor(audio, id, c.playsMs, c.endsByMs);
            continue;
        }
        EXPECT_EQ(kNoAudioID, id);
        EXPECT_EQ(0u, cost.samples);
        EXPECT_NE(said.find("CAudioMPI: " + path + ": more than 64 chained streams: refused from its pages\n"),
                  std::string::npos)
            << said;
        testing::internal::CaptureStderr();
        id = startCounting(audio, path, &cost);
        said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(kNoAudioID, id);
        EXPECT_EQ(0u, cost.bytes);
        EXPECT_EQ("", said);
        ASSERT_EQ(0, std::remove(path.c_str()));
    }
}

// What an Ogg Vorbis file costs its judge and its decoder grows with its
// bytes but for two things: a page that fails its checksum costs the whole
// length its header claims (64 KiB, with the next such page 282 bytes on),
// and a page may hold 255 packets that give no samples. 64 MiB of either
// cost seconds to read through, once to judge and once to decode. Past 1 MiB
// of damaged pages, or 4,096 packets without samples, the stream ends where
// they are: what came before plays, what follows does not. Within the
// bounds, the decoder goes on past them.
TEST_F(AudioMPITest, DamageAndPacketsWithoutSamplesEndTheStreamPastTheirBounds)
{
    scratch::ScratchDir dir("sbaudio");
    const std::vector<std::string> tone = pagesOf(fixtureBytes("tone.ogg"));
    ASSERT_EQ(3u, tone.size());   // the first header, the other two, the audio
    const std::string first = chained("tone.ogg", 1);
    // A page header that claims 255 segments of 255 bytes, its checksum wrong.
    const std::string damagedHeader = oggPage(kMiddlePage, 7, 9, std::string(255, '\xFF'), "", true);
    const auto damaged = [&](int pages) {
        std::string bytes;
        for (int p = 0; p < pages; ++p)
            bytes += damagedHeader;
        return bytes + std::string(70000, '\0');   // what the last of them claims
    };
    // The second link: its headers, pages of empty packets, its audio.
    const auto emptyPackets = [&](int pages) {
        const uint32_t serial = 2000;
        std::string bytes = renumbered(tone[0], serial, 0) + renumbered(tone[1], serial, 1);
        for (int p = 0; p < pages; ++p)
            bytes += oggPage(kMiddlePage, serial, uint32_t(2 + p), std::string(255, '\0'), "");
        return bytes + renumbered(tone[2], serial, uint32_t(2 + pages));
    };
    ASSERT_FALSE(first.empty() || emptyPackets(0).empty());
    struct Case {
        const char* name;
        std::string bytes;
        uint64_t playsMs;
    };
    const Case cases[] = {
        {"two damaged pages between two links", first + damaged(2) + renumbered(tone[0], 3000, 0) +
                                                    renumbered(tone[1], 3000, 1) + renumbered(tone[2], 3000, 2),
         1000},
        {"twenty damaged pages between two links", first + damaged(20) + renumbered(tone[0], 3000, 0) +
                                                       renumbered(tone[1], 3000, 1) + renumbered(tone[2], 3000, 2),
         500},
        {"a link of 4,080 empty packets after one of half a second", first + emptyPackets(16), 1000},
        {"a link of 4,335 empty packets after one of half a second", first + emptyPackets(17), 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.path() + "/x.ogg";
        ASSERT_TRUE(writeBytes(path, c.bytes));
        const tAudioID id = audio.StartAudio(path.c_str(), 100, 128, 0, nullptr, 0, 0);
        ASSERT_NE(kNoAudioID, id);
        expectPlaysFor(audio, id, c.playsMs);
        ASSERT_EQ(0, std::remove(path.c_str()));
    }
}

// Advances the clock to its next whole second: runs that start there mix in
// the same steps.
void toWholeSecond()
{
    const uint64_t now = CKernelMPI().GetElapsedTimeAsMicroseconds();
    Host::AdvanceClock(1000000 - now % 1000000);
}

// On the host each reading of the virtual clock moves it on a little, as
// time passes on a device while a frame's work runs. A start is one moment
// and reads the clock once, decoded or found kept, whole or streamed: a
// sound of whole frames started on a frame ends that many frames later,
// and the next sound of a page's sequence starts in the frame it did. The
// start read it three times once the cache kept time, and each such sound
// ended a frame late.
TEST_F(AudioMPITest, ASoundOfWholeFramesEndsOnItsLastFrame)
{
    const uint64_t kFrameUs[3] = {16667, 16667, 16666};   // three frames make exactly 1/20 s
    Host::SetClockReadCost(1);
    for (const uint32_t shortBytes : {UINT32_MAX, 0u}) {
        Host::SetShortSoundBytes(shortBytes);
        for (const char* play : {"first", "again"}) {
            SCOPED_TRACE(std::string(shortBytes ? "decoded whole, " : "streamed, ") + play);
            toWholeSecond();
            const tAudioID id = start("tone16m.wav");   // 500 ms: 30 frames
            ASSERT_NE(kNoAudioID, id);
            for (int frame = 0; frame < 29; ++frame)
                Host::AdvanceClock(kFrameUs[frame % 3]);
            EXPECT_TRUE(audio.IsAudioPlaying(id));
            Host::AdvanceClock(kFrameUs[29 % 3]);
            EXPECT_FALSE(audio.IsAudioPlaying(id));
            audio.StopAudio(id, true);
        }
    }
}

// What a sound gave from its start: the mix of each frame (a 60th of a
// second) and whether it still played after it.
struct Heard {
    uint64_t decodedAtStart = 0;
    std::vector<int16_t> mix;
    std::vector<bool> playing;
};

// Starts path and mixes it for `frames` frames; change(frame) runs before
// each frame's mix.
Heard hear(CAudioMPI& audio, const std::string& path, int frames, tAudioPayload payload, tAudioOptionsFlags flags,
           const std::function<void(int)>& change)
{
    Heard heard;
    toWholeSecond();
    Host::ResetAudioMix();
    StartCost cost;
    const tAudioID id = startCounting(audio, path, &cost, payload, flags);
    heard.decodedAtStart = cost.samples;
    if (id == kNoAudioID) {
        ADD_FAILURE() << path << " refused";
        return heard;
    }
    for (int frame = 0; frame < frames; ++frame) {
        if (change)
            change(frame);
        Host::AdvanceClock(1000000 / 60);
        Host::MixAudio(heard.mix);
        heard.playing.push_back(audio.IsAudioPlaying(id));
    }
    audio.StopAudio(id, true);
    return heard;
}

// A long sound streams from its file: nothing of it is decoded when it
// starts, and the mix gets exactly the samples, and the length, that the
// same file decoded whole gives, resampled the same way, through every layout
// and decoder, chained links, a loop (the stream read again from its start) and
// damage the decoder passes over. A file cut while it streams ends the sound
// where its stream had got to: what played is what the whole file gives, and
// silence follows. A stream the host did not mix for a while goes on where
// its play time has got to, as a clip does. Each file is heard decoded
// whole, then streamed (every sound streams under a short-sound bound of 0).
TEST_F(AudioMPITest, ALongSoundStreamsWhatAWholeDecodeGives)
{
    scratch::ScratchDir dir("sbstream");
    const std::string stereo = fixtureBytes("tone10s-stereo.ogg");
    ASSERT_GT(stereo.size(), 10000u);
    // A page midway with a byte damaged: its checksum fails.
    std::string damaged = stereo;
    damaged[damaged.size() / 2] ^= 0x55;
    const auto written = [&](const char* name, const std::string& bytes) {
        const std::string path = dir.path() + "/" + name;
        return writeBytes(path, bytes) ? path : std::string();
    };
    const auto wav = [&](int channels, int bits) { return writeWav(dir.path(), channels, bits, 44100, 0); };
    // Four seconds of 16-bit stereo, in a folder of its own.
    const std::string folder = dir.path() + "/long";
    ASSERT_EQ(0, ::mkdir(folder.c_str(), 0755));
    const auto longWav = [&](const char* name) {
        const std::string path = dir.path() + "/" + name, made = writeWav(folder, 2, 16, 4 * 44100, 0);
        return !made.empty() && std::rename(made.c_str(), path.c_str()) == 0 ? path : std::string();
    };
    struct Case {
        const char* name;
        std::string path;
        int frames;
        tAudioOptionsFlags flags;
        int cutAtFrame;   // the file is cut to a third of its bytes before this frame's mix; 0: never
        int gapAtFrame;   // a second goes by unmixed before this frame's mix; 0: never
    };
    const Case cases[] = {
        {"8-bit mono WAV", wav(1, 8), 70, 0, 0, 0},
        {"8-bit stereo WAV", wav(2, 8), 70, 0, 0, 0},
        {"16-bit mono WAV", wav(1, 16), 70, 0, 0, 0},
        {"16-bit stereo WAV", wav(2, 16), 70, 0, 0, 0},
        {"24-bit stereo WAV", wav(2, 24), 70, 0, 0, 0},
        {"mono Ogg at 22.05 kHz", fixture("tone.ogg"), 40, 0, 0, 0},
        {"mono Ogg played twice", fixture("tone.ogg"), 70, kAudioOptionsLooped, 0, 0},
        {"stereo Ogg", fixture("tone10s-stereo.ogg"), 610, 0, 0, 0},
        {"three chained links", written("chained.ogg", chained("tone.ogg", 3)), 100, 0, 0, 0},
        // The decoder's limits: six and 255 channels (the first two heard),
        // the least and the most rate a sound may have, and a chain whose
        // second link has more channels than the first (the sound ends there).
        {"six-channel Ogg", fixture("tone-6ch.ogg"), 70, 0, 0, 0},
        {"255-channel Ogg", fixture("tone-255ch.ogg"), 10, 0, 0, 0},
        {"mono Ogg told 1,000 Hz", written("slow.ogg", withRate(fixtureBytes("tone.ogg"), 1000)), 900, 0, 0, 0},
        {"mono Ogg told 384 kHz", written("fast.ogg", withRate(fixtureBytes("tone.ogg"), 384000)), 10, 0, 0, 0},
        {"a mono link, then a stereo one", written("widens.ogg", chain({fixtureBytes("tone.ogg"), stereo})), 70, 0,
         0, 0},
        {"stereo Ogg with a damaged page midway", written("damaged.ogg", damaged), 610, 0, 0, 0},
        {"16-bit stereo WAV with a second unmixed", longWav("gap.wav"), 200, 0, 0, 30},
        {"stereo Ogg with a second unmixed", fixture("tone10s-stereo.ogg"), 560, 0, 0, 30},
        {"16-bit stereo WAV cut while it streams", longWav("cut.wav"), 250, 0, 30, 0},
        {"stereo Ogg cut while it streams", written("cut.ogg", stereo), 610, 0, 60, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.path.empty());
        Host::SetShortSoundBytes(UINT32_MAX);
        const auto gap = [&](int frame) {
            if (frame == c.gapAtFrame && c.gapAtFrame) {
                advanceMs(1000);
                Host::ResetAudioMix();
            }
        };
        const Heard whole = hear(audio, c.path, c.frames, 1, c.flags, gap);
        EXPECT_GT(whole.decodedAtStart, 0u);
        Host::SetShortSoundBytes(0);
        testing::internal::CaptureStderr();
        const Heard streamed = hear(audio, c.path, c.frames, 1, c.flags, [&](int frame) {
            gap(frame);
            if (frame == c.cutAtFrame && c.cutAtFrame) {
                struct stat info;
                ASSERT_EQ(0, stat(c.path.c_str(), &info));
                ASSERT_EQ(0, truncate(c.path.c_str(), info.st_size / 3));
            }
        });
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(0u, streamed.decodedAtStart);
        ASSERT_EQ(size_t(c.frames), whole.playing.size());
        ASSERT_EQ(size_t(c.frames), streamed.playing.size());
        ASSERT_EQ(whole.mix.size(), streamed.mix.size());
        EXPECT_FALSE(streamed.playing.back());
        if (!c.cutAtFrame) {
            EXPECT_TRUE(std::any_of(whole.mix.begin(), whole.mix.end(), [](int16_t v) { return v != 0; }));
            EXPECT_TRUE(whole.mix == streamed.mix);
            EXPECT_TRUE(whole.playing == streamed.playing);
            EXPECT_FALSE(whole.playing.back()) << "the run is past the sound's end";
            continue;
        }
        // What played before the cut is the whole file's; at the cut's first
        // read the sound ends, its stream's window played out.
        const size_t mixedBeforeCut = size_t(c.cutAtFrame) * Host::kAudioMixRate / 60 * 2;
        size_t same = 0;
        while (same < whole.mix.size() && whole.mix[same] == streamed.mix[same])
            ++same;
        EXPECT_GT(same, mixedBeforeCut);
        EXPECT_LT(same, whole.mix.size());
        EXPECT_TRUE(std::all_of(streamed.mix.begin() + same, streamed.mix.end(), [](int16_t v) { return v == 0; }));
        EXPECT_TRUE(whole.playing[c.cutAtFrame + 20]);
        EXPECT_FALSE(streamed.playing[c.cutAtFrame + 20]);
        EXPECT_NE(said.find(c.path + ": changed while it played: it ends there"), std::string::npos) << said;
    }
}

// A long sound starts for the cost of its header or its pages, whatever its
// length, and holds its window and decoder, not its samples: a 64 MiB WAV
// (sparse) was read and decoded whole at its start, and 24 of them started
// one a frame held a gigabyte. A sound played again while it plays streams
// again, at the same cost.
TEST_F(AudioMPITest, LongSoundsStartUndecodedAndHoldLittleTogether)
{
    scratch::ScratchDir dir("sbstream");
    const uint32_t cap = 64u << 20;
    const std::string ogg = fixture("tone10s-stereo.ogg");
    std::vector<tAudioID> ids;
    StartCost cost;
    for (int n = 0; n < 24; ++n) {
        SCOPED_TRACE("WAV " + std::to_string(n + 1));
        const std::string path = dir.path() + "/long" + std::to_string(n) + ".wav";
        ASSERT_TRUE(writeLargeWav(path, cap));
        ids.push_back(startCounting(audio, path, &cost));
        ASSERT_NE(kNoAudioID, ids.back());
        EXPECT_EQ(0u, cost.samples);
        EXPECT_LT(cost.bytes, 65u << 10) << "its header and the first piece of its chunks";
    }
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE("Ogg " + std::to_string(n + 1));
        ids.push_back(startCounting(audio, ogg, &cost));
        ASSERT_NE(kNoAudioID, ids.back());
        EXPECT_EQ(0u, cost.samples);
    }
    EXPECT_LT(Host::PlayingSoundBytes(), 4u << 20);
    Host::ResetAudioMix();
    advanceMs(500);
    std::vector<int16_t> mix;
    Host::MixAudio(mix);
    EXPECT_GT(rms(mix, 0), 4000) << "four copies of the tone";
    EXPECT_LT(Host::PlayingSoundBytes(), 4u << 20);
    for (tAudioID id : ids)
        audio.StopAudio(id, true);
    EXPECT_EQ(0u, Host::PlayingSoundBytes());
}

// What the sounds playing hold together is bounded at 16 MiB, far below what
// the sample cap lets each hold: short sounds of 1 MiB of samples, each its
// own file, fill it at the sixteenth, which is refused with a line; once one
// stops, another starts.
TEST_F(AudioMPITest, WhatTheSoundsPlayingHoldTogetherIsBounded)
{
    scratch::ScratchDir dir("sbaudio");
    std::vector<tAudioID> ids;
    std::string said;
    for (int n = 0; n < 16; ++n) {
        const std::string path = dir.path() + "/cue" + std::to_string(n) + ".wav";
        ASSERT_TRUE(writeLargeWav(path, Host::kShortSoundBytes + 44));
        tAudioID id;
        said = startSays(audio, path, &id);
        if (n < 15) {
            ASSERT_NE(kNoAudioID, id) << n << said;
            ids.push_back(id);
            continue;
        }
        EXPECT_EQ(kNoAudioID, id);
        EXPECT_NE(said.find(path + ": the sounds playing hold"), std::string::npos) << said;
        EXPECT_LE(Host::PlayingSoundBytes(), 16u << 20);
        audio.StopAudio(ids.front(), true);
        said = startSays(audio, path, &id);
        EXPECT_NE(kNoAudioID, id) << said;
        ids.front() = id;
    }
    for (tAudioID id : ids)
        audio.StopAudio(id, true);
}

} // namespace

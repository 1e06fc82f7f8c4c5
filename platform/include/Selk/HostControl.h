// What the desktop host uses to play the device around a loaded module: the
// virtual clock and the delivery of device events.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Quorvel {
namespace Selk {
namespace Host {

// The virtual clock moves only when advanced; the real one follows the wall
// clock. Virtual is the default. The thread that last chose or advanced the
// clock drives it: only its readings (below) and its sleeps move it, while
// other threads' sleeps take real time and leave it where it is.
void UseVirtualClock(bool isVirtual);
bool IsVirtualClock();
void AdvanceClock(uint64_t microseconds);
// On a device the clock moves on while a frame's work runs, so what a frame
// stamps late is younger at the next frame's start than what it stamped
// early. With a cost above 0 each reading of the virtual clock moves it on by
// that much, up to 1 ms after the last advance, and the next advance lands
// where it would have without readings. 0 (the default) keeps the clock still
// between advances.
void SetClockReadCost(uint64_t microseconds);

// Device events, delivered at once to the registered listeners.
void SendButtons(uint32_t mask);
void SendTouch(bool down, int x, int y);
void SendOrientation(int orientation);
void SendAccelerometer(int x, int y, int z);
void SendPower(int state);
void SendAudioTrigger();

int RegisteredListenerCount();

// The size screen 0 reports (GetScreenStats); the GL surface stays 480 x 272.
void SetScreenSize(int width, int height);
// The picture last presented through a display handle, placed where it was
// registered on a black screen of width x height (RGBA, top row first);
// false when none was presented since the last ForgetPresentedPicture.
bool PresentedPicture(int width, int height, std::vector<uint8_t>& rgba);
void ForgetPresentedPicture();
// Most of a desktop run's time is the software renderer colouring pixels that
// nobody looks at. With colour off, the draws that follow still go to the
// driver, which takes and checks each as ever, but behind an empty scissor
// box they colour nothing; a clear still clears the whole screen, since a
// later frame may leave part of the screen as a clear left it. A frame drawn
// with colour on after frames without is then the picture of a run that
// colours every frame, but where the title draws nothing for frames on end
// and blended pixels would pile up there. On (the default) draws as the
// device does. Set on the frame thread, for the GL context current there;
// titles never use the scissor test themselves.
void ColourPixels(bool on);

// The audio mix: interleaved 16-bit stereo at kAudioMixRate. MixAudio appends
// the mix of the time from the last mix up to the clock's now; ResetAudioMix
// drops what was not mixed, so that the next mix starts now.
enum { kAudioMixRate = 44100, kAudioMixChannels = 2 };
void MixAudio(std::vector<int16_t>& out);
void ResetAudioMix();
// A sound file refused for what it is or holds (not a regular file, larger
// than a sound file may be, not a sound, more samples once decoded than
// the cap, or more chained streams than a sound may hold) is remembered by
// its device, inode, size and times: StartAudio refuses it again at once,
// without reading it, until the file changes. A short sound (its length
// told by its header or pages, at most 1 MiB of samples) is decoded whole
// when it starts, and what it decoded to is kept the same way, within a
// bound and for a while, so that a sound played again is neither read nor
// decoded; a longer one streams from its open file, decoded a window at a
// time as the mix reaches it. ForgetSoundFiles drops what was remembered of
// both, for a caller that rewrites one file faster than its times tell
// apart. SetSoundSampleCap lowers the most bytes of samples a sound decodes
// to, for a fuzz run that must try many inputs a second;
// kMaxSoundSampleBytes (Selk/AudioMPI.h) is the default and the most it
// takes. It forgets what was remembered too. SetShortSoundBytes sets the
// most bytes of samples of a short sound (0: every sound streams), for
// tests that hear one file both ways; it forgets the clips kept.
void SetSoundSampleCap(uint32_t bytes);
void SetShortSoundBytes(uint32_t bytes);
void ForgetSoundFiles();
// What the sounds playing hold in memory together: their clips, each
// counted once, and their streams' windows and decoders. A start that would
// take it past 16 MiB is refused with a line.
size_t PlayingSoundBytes();
enum : uint32_t { kShortSoundBytes = 1u << 20 };
// The samples decoded from sound files since the program began (Ogg Vorbis
// decoded, WAV samples read or converted to 16 bits), and the bytes read
// from them, for tests: a sound refused by the length its file tells before
// decoding costs no samples, one played again from what it decoded to
// neither.
uint64_t DecodedSoundSamples();
uint64_t SoundFileBytesRead();
// While recording, every sound started (StartAudio) is remembered by the path
// it was started with; TakeAudioStarts hands them over, oldest first, and
// forgets them. Turning the record on or off forgets what it held.
void RecordAudioStarts(bool on);
std::vector<std::string> TakeAudioStarts();
// Writes samples in that format as a 16-bit PCM WAV file; false when the file
// cannot be written.
bool WriteAudioWav(const std::string& path, const std::vector<int16_t>& samples);

} // namespace Host
} // namespace Selk
} // namespace Quorvel

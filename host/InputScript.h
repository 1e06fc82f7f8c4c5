// Scripted device input for the host: one timed event per line.
//
//   <frame> touch down|drag|up <x> <y>
//   <frame> press|release <button>     (up down left right A B L R menu hint pause brightness)
//   <frame> tilt <x> <y> <z>           (one accelerometer sample)
//   <frame> shake                      (still, then swinging hard, over 16 frames)
//   <frame> orientation <n>
//   <frame> power normal|low|shutdown
//   <frame> mic                        (the microphone trigger)
//
// Blank lines and lines starting with '#' are ignored. Frames count from 1.
// Numbers are whole numbers in the range of the device's record: touch x and
// y are 16-bit screen pixels, tilt x, y and z the accelerometer's signed
// 32-bit readings. The accelerometer reads 0 0 0, lying flat, until the
// first tilt line; the book's shake sensor passes over a reading of no
// direction. A tilt is one sudden step, so one that turns the reading's
// direction by more than about 15 degrees also reads as a jolt (a small
// shake). A shake gives back the reading it started from.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace host {

// The last frame a run or a script can name.
const int kMaxFrame = 100000000;

struct InputEvent {
    enum Kind { Touch, Buttons, Tilt, Orientation, Power, Mic };
    int frame = 0;
    Kind kind = Touch;
    bool down = false;     // Touch
    unsigned mask = 0;     // Buttons: the full mask of keys held after the event
    int x = 0, y = 0, z = 0;
    int value = 0;         // Orientation, Power
};

// Parses a script; on failure returns false with "file:line: problem" in
// error. The events come out in frame order.
bool ParseInputScript(const std::string& path, std::vector<InputEvent>& events, std::string& error);
bool ParseInputText(const std::string& name, const std::string& text, std::vector<InputEvent>& events,
                    std::string& error);

// Delivers the events of one frame through the device services, starting at
// events[next]; returns the index of the first event of a later frame. Frames
// are played in order, so a run walks the script once.
size_t DeliverInput(const std::vector<InputEvent>& events, size_t next, int frame);

// Input echoed in an error line: at most 40 characters, with quotes, bytes
// that do not print written as \xNN, and "..." when cut.
std::string Excerpt(const std::string& text);

} // namespace host

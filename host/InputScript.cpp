/*
 * Turns a text script into a frame-ordered list of input events and plays that list into the
 * device services one frame at a time. Parsing goes line by line and carries two pieces of state,
 * the buttons held and the last tilt, because a button event stores the whole mask and a shake is
 * built around the current reading. A shake expands into many tilt samples on later frames, so the
 * list is sorted before it is handed back. Delivery relies on that order: the caller keeps the
 * returned index and passes it in again for the next frame.
 */
#include "InputScript.h"

#include "Selk/EventMPI.h"
#include "Selk/HostControl.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace host {

namespace {
using namespace Quorvel::Selk;

// Names match exactly and by case, so "left" is a direction while "L" is a shoulder button. When
// nothing matches, bit is left untouched.
bool buttonBit(const std::string& name, unsigned& bit)
{
    static const struct { const char* name; unsigned bit; } kButtons[] = {
        {"up", kButtonUp}, {"down", kButtonDown}, {"right", kButtonRight}, {"left", kButtonLeft},
        {"A", kButtonA}, {"B", kButtonB}, {"L", kButtonLeftShoulder}, {"R", kButtonRightShoulder},
        {"menu", kButtonMenu}, {"hint", kButtonHint}, {"pause", kButtonPause},
        {"brightness", kButtonBrightness},
    };
    for (const auto& b : kButtons)
        if (name == b.name) {
            bit = b.bit;
            return true;
        }
    return false;
}

// A shake is what the accelerometer reports when the device, held still, is
// moved hard back and forth: first a still reading, then samples swinging
// well past one g across it, then the reading it had before. The still
// part is the reading's own direction (straight out of the screen when the
// device lies flat, whose reading has none), so that the book's sensor
// sees one steady half and one moving half in its window and reports one
// shake from any reading.
const int kShakeStillFrames = 8;
const int kShakeSwingFrames = 8;
const double kShakeStillLength = 1000.0;
const int kShakeAmplitude = 2000;

// The default of all zeros stands for a device that has had no tilt yet; appendShake treats it as
// having no direction.
struct Reading {
    int x = 0, y = 0, z = 0;
};

// The tilt samples of a shake that starts at frame `frame` from `before`.
void appendShake(int frame, const Reading& before, std::vector<InputEvent>& events)
{
    // The squares are taken in double because readings span the full 32-bit range and would
    // overflow int.
    const double length = std::sqrt(double(before.x) * before.x + double(before.y) * before.y +
                                     double(before.z) * before.z);
    Reading still;
    if (length > 0.0) {
        // Scales the reading to length 1000 and keeps its direction: (0, 300, 400) has length 500
        // and becomes (0, 600, 800).
        still.x = static_cast<int>(before.x * kShakeStillLength / length);
        still.y = static_cast<int>(before.y * kShakeStillLength / length);
        still.z = static_cast<int>(before.z * kShakeStillLength / length);
    } else {
        still.z = static_cast<int>(kShakeStillLength);
    }
    // The swing crosses the still direction: along x, or along z when the
    // still reading lies mostly along x.
    const bool alongX = std::abs(still.x) < 0.7 * kShakeStillLength;
    // The loop includes its upper bound, giving 17 samples. A shake at frame 10 is still on 10 to
    // 17, swings on 18 to 25 and restores the earlier reading on 26.
    for (int i = 0; i <= kShakeStillFrames + kShakeSwingFrames; ++i) {
        InputEvent s;
        s.kind = InputEvent::Tilt;
        s.frame = frame + i;
        Reading r = i == kShakeStillFrames + kShakeSwingFrames ? before : still;
        // The sign alternates by frame, so a still reading of (0, 0, 1000) swings between x = 2000
        // and x = -2000. The offset is added to the scaled reading, not to the raw one, which
        // keeps the sum far from overflow.
        if (i >= kShakeStillFrames && i < kShakeStillFrames + kShakeSwingFrames)
            (alongX ? r.x : r.z) += (i % 2 ? -1 : 1) * kShakeAmplitude;
        s.x = r.x;
        s.y = r.y;
        s.z = r.z;
        events.push_back(s);
    }
}

const size_t kExcerptLength = 40;

// A whole number that fills the whole token; beyond the range of long it
// reads as LONG_MIN or LONG_MAX, which every caller's range refuses.
bool wholeNumber(const std::string& token, long& value)
{
    char* end = nullptr;
    value = strtol(token.c_str(), &end, 10);
    // The end check refuses trailing text such as "12a", where strtol would stop at the letter and
    // still return 12.
    return !token.empty() && end == token.c_str() + token.size();
}

// Both limits are inclusive and must fit in int, since the cast relies on them. On failure value
// keeps what it had.
bool wholeNumber(const std::string& token, long lo, long hi, int& value)
{
    long v = 0;
    if (!wholeNumber(token, v) || v < lo || v > hi)
        return false;
    value = static_cast<int>(v);
    return true;
}
} // namespace

std::string Excerpt(const std::string& text)
{
    std::string shown = "\"";
    for (size_t i = 0; i < text.size() && i < kExcerptLength; ++i) {
        // Without the unsigned cast, a byte above 0x7F could be negative where char is signed, and
        // %02X would print more than two digits.
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') {
            char escaped[8];
            snprintf(escaped, sizeof escaped, "\\x%02X", c);
            shown += escaped;
        } else {
            shown += static_cast<char>(c);
        }
    }
    // The limit counts bytes of the input, not of the result, where an escaped byte takes four
    // characters.
    shown += text.size() > kExcerptLength ? "\"..." : "\"";
    return shown;
}

bool ParseInputText(const std::string& name, const std::string& text, std::vector<InputEvent>& events,
                    std::string& error)
{
    std::istringstream in(text);
    std::string line;
    unsigned held = 0;
    Reading reading; // the accelerometer's reading after the lines so far
    int lineNo = 0;
    int lastFrame = 0;
    // Returns false so that a caller can set the message and leave in one statement. Events from
    // earlier lines stay in the list.
    auto fail = [&](const std::string& what) {
        error = name + ":" + std::to_string(lineNo) + ": " + what;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        // Splitting on whitespace allows indented lines and also drops a carriage return at the
        // end of a line.
        std::istringstream words(line);
        std::string first;
        if (!(words >> first) || first[0] == '#')
            continue;
        InputEvent e;
        long frame = 0;
        if (!wholeNumber(first, frame))
            return fail("expected a frame number, got " + Excerpt(first));
        if (frame < 1)
            return fail("frame numbers start at 1");
        if (frame > kMaxFrame)
            return fail("frame numbers go up to " + std::to_string(kMaxFrame));
        e.frame = static_cast<int>(frame);
        // Equal frames are allowed, so several events can share one frame.
        if (e.frame < lastFrame)
            return fail("events must be in frame order");
        lastFrame = e.frame;

        std::string verb, arg;
        words >> verb;
        if (verb == "touch") {
            words >> arg;
            if (arg != "down" && arg != "drag" && arg != "up")
                return fail("touch needs down, drag or up");
            std::string x, y;
            if (!(words >> x >> y))
                return fail("touch needs x and y");
            // The touch record holds signed 16-bit pixels.
            if (!wholeNumber(x, -32768, 32767, e.x) || !wholeNumber(y, -32768, 32767, e.y))
                return fail("touch takes whole pixels from -32768 to 32767, got " + Excerpt(x) + " " + Excerpt(y));
            e.kind = InputEvent::Touch;
            e.down = arg != "up";
        } else if (verb == "press" || verb == "release") {
            unsigned bit = 0;
            if (!(words >> arg) || !buttonBit(arg, bit))
                return fail("unknown button " + Excerpt(arg));
            // Pressing A and then B gives a mask with both bits; releasing A afterwards leaves B
            // alone.
            held = verb == "press" ? (held | bit) : (held & ~bit);
            e.kind = InputEvent::Buttons;
            e.mask = held;
        } else if (verb == "tilt") {
            std::string xyz[3];
            if (!(words >> xyz[0] >> xyz[1] >> xyz[2]))
                return fail("tilt needs x, y and z");
            int* axes[3] = {&e.x, &e.y, &e.z};
            for (int i = 0; i < 3; ++i) {
                if (!wholeNumber(xyz[i], INT32_MIN, INT32_MAX, *axes[i]))
                    return fail("tilt takes the accelerometer's readings, whole numbers, got " + Excerpt(xyz[i]));
            }
            e.kind = InputEvent::Tilt;
            reading = {e.x, e.y, e.z};
        } else if (verb == "shake") {
            std::string extra;
            if (words >> extra)
                return fail("unexpected " + Excerpt(extra));
            // The shake pushes its own samples, so the line skips the shared push below. The
            // stored reading needs no update because the last sample restores it.
            appendShake(e.frame, reading, events);
            continue;
        } else if (verb == "orientation") {
            if (!(words >> arg))
                return fail("orientation needs a number");
            if (!wholeNumber(arg, INT32_MIN, INT32_MAX, e.value))
                return fail("orientation takes a whole number, got " + Excerpt(arg));
            e.kind = InputEvent::Orientation;
        } else if (verb == "power") {
            words >> arg;
            if (arg == "normal")
                e.value = kPowerNormal;
            else if (arg == "low")
                e.value = kPowerLow;
            else if (arg == "shutdown")
                e.value = kPowerShutdown;
            else
                return fail("power needs normal, low or shutdown");
            e.kind = InputEvent::Power;
        } else if (verb == "mic") {
            e.kind = InputEvent::Mic;
        } else {
            return fail("unknown event " + Excerpt(verb));
        }
        std::string extra;
        if (words >> extra)
            return fail("unexpected " + Excerpt(extra));
        events.push_back(e);
    }
    // A shake at frame 10 followed by a touch at 12 leaves the touch after sample 26; sorting
    // moves it back to 12. The sort must be stable so that events on one frame keep their script
    // order.
    std::stable_sort(events.begin(), events.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; });
    return true;
}

bool ParseInputScript(const std::string& path, std::vector<InputEvent>& events, std::string& error)
{
    struct stat st;
    // A directory can open as a stream on some systems and then read as empty, which would pass
    // for a script without events. A missing path falls through to the open below.
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        error = path + ": cannot read the input script: it is not a file";
        return false;
    }
    std::ifstream file(path);
    if (!file) {
        error = path + ": cannot read the input script";
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    return ParseInputText(path, text.str(), events, error);
}

size_t DeliverInput(const std::vector<InputEvent>& events, size_t next, int frame)
{
    for (; next < events.size() && events[next].frame <= frame; ++next) {
        const InputEvent& e = events[next];
        // Events from frames already past are stepped over without being sent. With events on
        // frames 3, 5, 5 and 9, a call with next 0 and frame 5 sends the two middle ones and
        // returns 3.
        if (e.frame < frame)
            continue;
        switch (e.kind) {
        case InputEvent::Touch: Host::SendTouch(e.down, e.x, e.y); break;
        case InputEvent::Buttons: Host::SendButtons(e.mask); break;
        case InputEvent::Tilt: Host::SendAccelerometer(e.x, e.y, e.z); break;
        case InputEvent::Orientation: Host::SendOrientation(e.value); break;
        case InputEvent::Power: Host::SendPower(e.value); break;
        case InputEvent::Mic: Host::SendAudioTrigger(); break;
        }
    }
    return next;
}

} // namespace host

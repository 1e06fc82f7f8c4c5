#include "InputScript.h"

#include "Selk/EventMPI.h"
#include "Selk/HostControl.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace host {

namespace {
using namespace Quorvel::Selk;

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

// A shake is what the accelerometer reports when the device is moved hard
// back and forth: alternating samples well past one g.
const int kShakeFrames = 6;
const int kShakeAmplitude = 2000;
} // namespace

bool ParseInputText(const std::string& name, const std::string& text, std::vector<InputEvent>& events,
                    std::string& error)
{
    std::istringstream in(text);
    std::string line;
    unsigned held = 0;
    int lineNo = 0;
    int lastFrame = 0;
    auto fail = [&](const std::string& what) {
        error = name + ":" + std::to_string(lineNo) + ": " + what;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        std::istringstream words(line);
        std::string first;
        if (!(words >> first) || first[0] == '#')
            continue;
        InputEvent e;
        try {
            size_t used = 0;
            e.frame = std::stoi(first, &used);
            if (used != first.size())
                throw std::invalid_argument(first);
        } catch (const std::exception&) {
            return fail("expected a frame number, got \"" + first + "\"");
        }
        if (e.frame < 1)
            return fail("frame numbers start at 1");
        if (e.frame < lastFrame)
            return fail("events must be in frame order");
        lastFrame = e.frame;

        std::string verb, arg;
        words >> verb;
        if (verb == "touch") {
            words >> arg;
            if (arg != "down" && arg != "drag" && arg != "up")
                return fail("touch needs down, drag or up");
            if (!(words >> e.x >> e.y))
                return fail("touch needs x and y");
            e.kind = InputEvent::Touch;
            e.down = arg != "up";
        } else if (verb == "press" || verb == "release") {
            unsigned bit = 0;
            if (!(words >> arg) || !buttonBit(arg, bit))
                return fail("unknown button \"" + arg + "\"");
            held = verb == "press" ? (held | bit) : (held & ~bit);
            e.kind = InputEvent::Buttons;
            e.mask = held;
        } else if (verb == "tilt") {
            if (!(words >> e.x >> e.y >> e.z))
                return fail("tilt needs x, y and z");
            e.kind = InputEvent::Tilt;
        } else if (verb == "shake") {
            for (int i = 0; i < kShakeFrames; ++i) {
                InputEvent s;
                s.kind = InputEvent::Tilt;
                s.frame = e.frame + i;
                s.x = (i % 2 ? -1 : 1) * kShakeAmplitude;
                s.y = -s.x / 2;
                s.z = 1000;
                events.push_back(s);
            }
            continue;
        } else if (verb == "orientation") {
            if (!(words >> e.value))
                return fail("orientation needs a number");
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
            return fail("unknown event \"" + verb + "\"");
        }
        std::string extra;
        if (words >> extra)
            return fail("unexpected \"" + extra + "\"");
        events.push_back(e);
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; });
    return true;
}

bool ParseInputScript(const std::string& path, std::vector<InputEvent>& events, std::string& error)
{
    std::ifstream file(path);
    if (!file) {
        error = path + ": cannot read the input script";
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    return ParseInputText(path, text.str(), events, error);
}

void DeliverInput(const std::vector<InputEvent>& events, int frame)
{
    for (const InputEvent& e : events) {
        if (e.frame != frame)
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
}

} // namespace host

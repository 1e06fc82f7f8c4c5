// Shared by the sound tests: fixture files, a listener that records what it
// is told, and a sound system with its effect bank on the virtual clock.
#pragma once
#include "GESound/GESoundAPI.h"
#include "GESound/GESoundFXBank.h"
#include "GESound/GESoundSystem.h"

#include "GEBase/sys.h"

#include "Selk/AudioMPI.h"
#include "Selk/HostControl.h"
#include "Selk/SystemData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace GESound {
// The facade's system, for the checks the snd functions do not offer.
extern GESoundSystem* sndSystem;
}

namespace soundtest {

inline std::string fixture(const std::string& name) { return std::string(SB_TEST_DIR) + "/Data/" + name; }

struct Notification {
    GESound::SFXInstID handle;
    GESound::eSFXCallbackMsgType message;
    bool requested;
};

struct RecordingListener : GESound::GESoundFXListener {
    void Notify(const GESound::GESoundFXInstance* instance, GESound::eSFXCallbackMsgType message,
                GESound::GESoundFXNotifyInfo* info) override
    {
        received.push_back({instance->handle, message, info->requested});
        if (onNotify)
            onNotify(instance, message);
    }
    std::vector<Notification> received;
    std::function<void(const GESound::GESoundFXInstance*, GESound::eSFXCallbackMsgType)> onNotify;
};

// The loudest sample of each millisecond of a mix (16-bit stereo at the
// host's mix rate); the mix of silence is exactly 0.
inline std::vector<int> PeaksPerMillisecond(const std::vector<int16_t>& mix)
{
    const size_t perMs = Quorvel::Selk::Host::kAudioMixRate / 1000 * 2;
    std::vector<int> peaks;
    for (size_t at = 0; at + perMs <= mix.size(); at += perMs) {
        int peak = 0;
        for (size_t i = at; i < at + perMs; ++i)
            peak = std::max(peak, std::abs(int(mix[i])));
        peaks.push_back(peak);
    }
    return peaks;
}

// The "SoundLog" file of a player folder of the build tree: what the sound
// system wrote to it since the watch began.
class SoundLogWatch {
public:
    SoundLogWatch()
    {
        const std::string root = std::string(SB_BINARY_DIR) + "/test-files/sound/";
        if (std::system(("mkdir -p '" + root + "1/storybook/'").c_str()) != 0)
            ADD_FAILURE() << "cannot create " << root;
        Quorvel::Selk::CSystemData::Instance().SetPlayerRoot(root);
        Quorvel::Selk::CSystemData::Instance().SetPlayer(1);
        Quorvel::Selk::CSystemData::Instance().SetPackage("storybook");
        mStart = read().size();
    }
    std::string newText() const
    {
        std::string all = read();
        return all.size() > mStart ? all.substr(mStart) : std::string();
    }

private:
    static std::string read()
    {
        char folder[256];
        if (!sys::getProfilePath(folder, sizeof folder))
            return std::string();
        std::ifstream in(std::string(folder) + "SoundLog", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    size_t mStart = 0;
};

// A system made as sndInit makes it, stepped by hand.
class SoundSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Quorvel::Selk::Host::UseVirtualClock(true);
        ASSERT_EQ(0, GESound::GESoundSystem::create(&system));
        ASSERT_EQ(0, system->initialize(nullptr));
        bank = new GESound::GESoundFXBank();
        bank->initialize(system);
        system->manageSFXBank(bank);
    }
    void TearDown() override { GESound::GESoundSystem::destroy(system); }

    // Advances the clock and runs one frame of the system.
    void step(int ms)
    {
        Quorvel::Selk::Host::AdvanceClock(uint64_t(ms) * 1000);
        system->update(float(ms));
    }

    GESound::SFXInstID playFile(const std::string& name, GESound::PlayParams params = GESound::PlayParams(),
                                GESound::GESoundFXListener* listener = nullptr)
    {
        GESound::SFXInstID handle = -1;
        if (system->playByFileName(fixture(name).c_str(), &handle, &params, listener, 0, 0, 0, 0, -1, nullptr) < 0)
            return -1;
        return handle;
    }

    GESound::GESoundChannel* channelOf(GESound::SFXInstID handle) const
    {
        const GESound::GESoundFXInstance* instance = system->findSFXInstance(handle, GESound::eSoundType_Any);
        return instance ? system->findChannelByUsedID(instance->channelIds[0]) : nullptr;
    }

    SoundLogWatch log;
    Quorvel::Selk::CAudioMPI audio;   // reads what reached the platform
    GESound::GESoundSystem* system = nullptr;
    GESound::GESoundFXBank* bank = nullptr;
};

// The snd functions over a fresh system with the test effect list loaded.
class SndFacadeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        using namespace GESound;
        Quorvel::Selk::Host::UseVirtualClock(true);
        sndMute(false);
        sndEnableAutoFade(true);
        ASSERT_EQ(SND_OK, sndInit());
        const std::string dir = std::string(SB_TEST_DIR) + "/Data/";
        testing::internal::CaptureStdout();
        sndSystem->getSFXBank()->loadSoundFXFile((dir + "effects.xml").c_str(), dir.c_str());
        testing::internal::GetCapturedStdout();
    }
    // The current handles outlive the system; let none reach the next test.
    void TearDown() override
    {
        using namespace GESound;
        sndEnableAutoFade(true);
        sndStopAll(false, nullptr);
        sndUpdate(0.0f);
        sndIsCurrentMusicFinished();
        sndIsCurrentAmbientFinished();
        sndUnInit();
    }

    static void frame(int ms = 16)
    {
        Quorvel::Selk::Host::AdvanceClock(uint64_t(ms) * 1000);
        GESound::sndUpdate(float(ms));
    }

    SoundLogWatch log;
};

} // namespace soundtest

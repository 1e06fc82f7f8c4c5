// Shared by the sound tests: fixture files, a listener that records what it
// is told, and a sound system with its effect bank on the virtual clock.
#pragma once
#include "GESound/GESoundFXBank.h"
#include "GESound/GESoundSystem.h"

#include "Selk/AudioMPI.h"
#include "Selk/HostControl.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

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

    Quorvel::Selk::CAudioMPI audio;   // reads what reached the platform
    GESound::GESoundSystem* system = nullptr;
    GESound::GESoundFXBank* bank = nullptr;
};

} // namespace soundtest

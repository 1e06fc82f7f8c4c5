// A running stage with the sample book's activity pages: the sample's book
// and UI copied into the test folder, package 4 (the activity cues) set up,
// the book engine started on the virtual clock and stopped after the test.
#pragma once

#include "GEBase/Rflx.h"
#include "IStage/ISCore.h"
#include "IStage/ISStageContext.h"
#include "Tomora/ActivityState.h"
#include "Tomora/QzEngine.h"

#include "../IStage/RunningStageTestSupport.h"
#include "IStage/SequencerTestSupport.h"
#include "Selk/HostControl.h"
#include "TomoraTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace tomoratest {

class SampleActivityStage : public stagetest::ISCoreStage {
protected:
    void PrepareFolder() override
    {
        ASSERT_EQ(0, system((std::string("cp -r '") + SB_SOURCE_DIR + "/sample/Data/Sample' '" + SB_SOURCE_DIR +
                             "/sample/Data/UI' Data/")
                                .c_str()));
    }

    std::string BookSection() const override
    {
        return "<g nodeType=\"nodeProperty\">" + stagetest::Prop("BookStructPath", "Data/Sample/Book.xml") +
               "</g><node name=\"LoadingScene\" nodeType=\"childNode\"><g nodeType=\"nodeProperty\">" +
               stagetest::Prop("XuiBasePath", "Data/UI/") + stagetest::Prop("XuiFile", "Loading.xui") +
               stagetest::Prop("XuiSkin", "Skin.xui") +
               "</g></node><node name=\"SequencePkg\" nodeType=\"childNode\"><node name=\"Pkg_4\" nodeType=\"childNode\">"
               "<g nodeType=\"nodeProperty\">" +
               stagetest::Prop("AudioFilePath", "Data/Sample/Sound/") +
               stagetest::Prop("CuesFileFullPath", "Data/Sample/ActivityCues.xml") + "</g></node></node>";
    }

    void SetUp() override
    {
        ASSERT_EQ(rflx::ec_ok, rflx::initialize());
        // The sequences end on the virtual clock.
        seqtest::startSound();
        stagetest::ISCoreStage::SetUp();
        if (HasFatalFailure())
            return;
        tracesOf([] { Tomora::QzEngine::startUp(); });
        mStarted = true;
    }

    void TearDown() override
    {
        if (mStarted) {
            engine().switchTo(Tomora::ESS_Dummy);
            engine().step(0);
        }
        stagetest::ISCoreStage::TearDown();
        if (mStarted)
            tracesOf([] { Tomora::QzEngine::shutDown(); });
        seqtest::stopSequencerAndSound();
    }

    // One 50 ms frame of the stage.
    static void Frame()
    {
        tracesOf([] {
            Quorvel::Selk::Host::AdvanceClock(50000);
            ISCore_RunFrame(50);
            ISCore_Render();
        });
    }

    static bool RunUntil(const std::function<bool()>& done, int frames = 600)
    {
        for (int frame = 0; frame < frames; ++frame) {
            if (done())
                return true;
            Frame();
        }
        return done();
    }

    // The running activity sub-state of type T with the id given; null
    // while another one runs or none.
    template <typename T> static T* RunningActivity(int id)
    {
        if (engine().getCurrentStateId() != Tomora::ESS_Activity)
            return nullptr;
        auto* activity = static_cast<Tomora::ActivityState*>(engine().getState(Tomora::ESS_Activity));
        auto* current = activity->subStates().getCurrentState();
        return current && current->getId() == id ? static_cast<T*>(current) : nullptr;
    }

    bool mStarted = false;
};

} // namespace tomoratest

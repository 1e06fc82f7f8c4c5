// A mini-game for the host tests: it writes what it is asked into a record
// that outlives it, reports over when told to, draws a filled rectangle, and
// can carry a state machine with the tutorial (2), count-down (3) and exit
// (8) states. bindAs() makes the factory create it for a slot.
#pragma once
#include <GLES/gl.h>

#include <functional>
#include <string>
#include <vector>

#include "GEBase/FSMMachine.h"
#include "MiniGames/IMiniGameBase.h"
#include "MiniGames/MiniGameFactory.h"

namespace gametest {

struct GameRecord {
    // "enter", "exit", "destroyed", "pause", "resume", "render" ... in order.
    std::vector<std::string> calls;
    std::vector<float> updates;
    std::vector<int> switches;
    IMiniGameBase::ParamMap params;
    void* outer = nullptr;
    int renders = 0;
    bool over = false;
    // Games made so far; the games numbered below overBefore report over too.
    int created = 0;
    int overBefore = 0;
    bool paused = false;
    bool withMachine = false;
    // The rectangle render() fills, in screen pixels, when set.
    bool draws = false;
    // Called from the next update, as a game's script calls the stage; then
    // cleared.
    std::function<void()> duringUpdate;

    int count(const std::string& call) const
    {
        int n = 0;
        for (const std::string& c : calls)
            n += c == call ? 1 : 0;
        return n;
    }
};

inline GameRecord& record()
{
    static GameRecord r;
    return r;
}

class RecordingGame : public IMiniGameBase {
public:
    explicit RecordingGame(const ParamMap& params) : IMiniGameBase(params), mSerial(record().created++)
    {
        if (!record().withMachine)
            return;
        mStateMachine = new FSMMachine(0);
        for (int id : {2, 3, 8})
            mStateMachine->addState(new FSMState(id));
        mStateMachine->switchState(2);
    }
    ~RecordingGame() override
    {
        delete mStateMachine;
        record().calls.push_back("destroyed");
    }

    int enter() override { return note("enter"); }
    int exit() override { return note("exit"); }
    int render() override
    {
        ++record().renders;
        if (record().draws)
            fillRectangle();
        return 0;
    }
    int update(float seconds) override
    {
        record().updates.push_back(seconds);
        if (record().duringUpdate) {
            std::function<void()> call;
            call.swap(record().duringUpdate);
            call();
        }
        return 0;
    }
    bool isMiniGameOver() override { return record().over || mSerial < record().overBefore; }
    int pause() override
    {
        record().paused = true;
        return note("pause");
    }
    int resume() override
    {
        record().paused = false;
        return note("resume");
    }
    bool isPaused() override { return record().paused; }
    int onTransitionStart(XUIMessageTransition*, int&) override { return note("transition"); }
    bool swichState(int state) override
    {
        record().switches.push_back(state);
        return IMiniGameBase::swichState(state);
    }
    int currentState() const
    {
        return mStateMachine && mStateMachine->getCurrentState() ? mStateMachine->getCurrentState()->getId() : -1;
    }

    static IMiniGameBase* create(const ParamMap& params, void* outer)
    {
        record().params = params;
        record().outer = outer;
        return new RecordingGame(params);
    }

private:
    const int mSerial;

    static int note(const char* call)
    {
        record().calls.push_back(call);
        return 0;
    }

    // A red rectangle of 200 x 100 pixels at (140, 86) of the 480 x 272 screen.
    static void fillRectangle()
    {
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrthof(0.0f, 480.0f, 272.0f, 0.0f, -1.0f, 1.0f);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        const GLfloat corners[] = {140, 86, 340, 86, 140, 186, 340, 186};
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(2, GL_FLOAT, 0, corners);
        glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glDisableClientState(GL_VERTEX_ARRAY);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    }
};

// Binds the recording game to the slot for one scope, with a fresh record.
class BoundRecordingGame {
public:
    explicit BoundRecordingGame(MiniGameFactory::CreatorSlot slot = MiniGameFactory::Creator_GE2D) : mSlot(slot)
    {
        record() = GameRecord();
        mPrevious = MiniGameFactory::bindCreator(slot, &RecordingGame::create);
    }
    ~BoundRecordingGame() { MiniGameFactory::bindCreator(mSlot, mPrevious); }
    BoundRecordingGame(const BoundRecordingGame&) = delete;
    BoundRecordingGame& operator=(const BoundRecordingGame&) = delete;

private:
    MiniGameFactory::CreatorSlot mSlot;
    MiniGameFactory::Creator mPrevious = nullptr;
};

}  // namespace gametest

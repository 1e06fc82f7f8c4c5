/*
 * Runs a plain function on a POSIX thread and tracks whether it is still running. The thread
 * object and the running thread share one State through shared pointers, and its mutex guards the
 * two flags that wrapper, detach and joinable use. The constructor hands wrapper a heap record,
 * which wrapper frees after marking the function finished. An object must be joined or detached
 * before it is destroyed while its function runs. Ids come from a separate process-wide table
 * keyed by handle.
 */
#include "GEBase/tthread.h"

#include <exception>
#include <map>
#include <mutex>
#include <unistd.h>

namespace tthread {

struct thread::State {
    std::mutex dataMutex;
    // True before the start, after the function returns and after detach; it does not tell whether
    // the handle was joined.
    bool notAThread = true;
    bool detached = false;
};

namespace {
struct StartRecord {
    void (*function)(void*);
    void* argument;
    // Keeps State alive for a detached thread whose thread object is already gone.
    std::shared_ptr<thread::State> state;
};

void* wrapper(void* data)
{
    StartRecord* record = static_cast<StartRecord*>(data);
    record->function(record->argument);
    {
        std::lock_guard<std::mutex> guard(record->state->dataMutex);
        record->state->notAThread = true;
    }
    delete record;
    return nullptr;
}
} // namespace

thread::thread(void (*function)(void*), void* argument)
    : mHandle(), mState(std::make_shared<State>()), mStarted(false), mJoined(false)
{
    // The creator holds the mutex until the handle is stored, so the thread
    // cannot mark itself finished before that.
    std::lock_guard<std::mutex> guard(mState->dataMutex);
    StartRecord* record = new StartRecord{function, argument, mState};
    mState->notAThread = false;
    if (pthread_create(&mHandle, nullptr, wrapper, record) != 0) {
        mState->notAThread = true;
        // No thread took the record over, so it is freed here.
        delete record;
        return;
    }
    mStarted = true;
}

thread::~thread()
{
    if (joinable())
        std::terminate();
    bool detached;
    {
        std::lock_guard<std::mutex> guard(mState->dataMutex);
        detached = mState->detached;
    }
    // The function has returned, but an unjoined thread still holds system resources until it is
    // joined.
    if (mStarted && !mJoined && !detached)
        pthread_join(mHandle, nullptr);
}

bool thread::joinable() const
{
    std::lock_guard<std::mutex> guard(mState->dataMutex);
    return !mState->notAThread;
}

void thread::join()
{
    {
        // The lock ends with this block: wrapper needs the same mutex to finish, so waiting in
        // pthread_join while holding it would deadlock.
        std::lock_guard<std::mutex> guard(mState->dataMutex);
        if (!mStarted || mJoined || mState->detached)
            return;
    }
    pthread_join(mHandle, nullptr);
    mJoined = true;
}

void thread::detach()
{
    std::lock_guard<std::mutex> guard(mState->dataMutex);
    if (mState->notAThread)
        return;
    pthread_detach(mHandle);
    mState->notAThread = true;
    mState->detached = true;
}

thread::id thread::get_id() const
{
    if (!joinable())
        return 0;
    return _pthread_t_to_ID(mHandle);
}

unsigned thread::hardware_concurrency()
{
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf gives -1 on failure, which is reported as 0.
    return n > 0 ? static_cast<unsigned>(n) : 0;
}

thread::id _pthread_t_to_ID(const pthread_t& handle)
{
    static std::mutex idMapLock;
    static std::map<pthread_t, thread::id> idMap;
    static thread::id idCount = 1;
    std::lock_guard<std::mutex> guard(idMapLock);
    // Ids follow the order of first sight: the first handle gets 1, the next new one 2, and a
    // known handle keeps its number.
    auto it = idMap.find(handle);
    if (it == idMap.end())
        it = idMap.emplace(handle, idCount++).first;
    return it->second;
}

namespace this_thread {
thread::id get_id() { return _pthread_t_to_ID(pthread_self()); }
} // namespace this_thread

} // namespace tthread

// A thread object over POSIX threads, with small integer thread ids (1 for
// the first thread that asks, never reused; 0 is no thread).
#pragma once
#include <memory>
#include <pthread.h>

namespace tthread {

class thread {
public:
    typedef unsigned long id;

    // Starts a thread that runs function(argument). A thread that cannot be
    // created leaves an object that is not joinable.
    thread(void (*function)(void*), void* argument);
    // Ends the process when the function is still running undetached;
    // otherwise joins a finished thread that was never joined.
    ~thread();
    thread(const thread&) = delete;
    thread& operator=(const thread&) = delete;

    // True while the function runs (and the thread is not detached).
    bool joinable() const;
    // Waits for the thread; each started thread is joined once, also when
    // its function has already returned.
    void join();
    void detach();
    // 0 when not joinable.
    id get_id() const;
    pthread_t native_handle() const { return mHandle; }

    static unsigned hardware_concurrency();

    // The state the running thread shares with this object, so that neither
    // side outlives the mutex it locks.
    struct State;

private:
    pthread_t mHandle;
    std::shared_ptr<State> mState;
    bool mStarted;
    bool mJoined;
};

// The id of a thread handle, given on first sight.
thread::id _pthread_t_to_ID(const pthread_t& handle);

namespace this_thread {
thread::id get_id();
} // namespace this_thread

} // namespace tthread

// Typed state machines of the book engine and its states: states keyed by a
// value of an id enumeration, switches requested at any time and carried out
// at the machine's next step, and one typed value handed to the state that is
// entered next.
#pragma once
#include <cstddef>
#include <map>

template <class TId, class TArg, class TOwner>
class tFSMachine;

// The base of every state. TArg is the update argument (milliseconds, passed
// by const reference); TOwner only tells machines of different owners apart.
template <class TId, class TArg = int, class TOwner = void>
class tFSMState {
public:
    typedef TId IdType;
    typedef tFSMachine<TId, TArg, TOwner> Machine;

    explicit tFSMState(TId id) : mId(id) {}
    virtual ~tFSMState() = default;
    tFSMState(const tFSMState&) = delete;
    tFSMState& operator=(const tFSMState&) = delete;

    virtual void onEnter() {}
    virtual void onExit() {}
    virtual void onUpdate(const TArg&) {}
    virtual void onRender() {}
    virtual bool onInit() { return true; }
    virtual void onDestroy() {}
    // The id of the state to go to next; the own id keeps the state.
    virtual TId checkTrans_impl() const { return mId; }

    TId getId() const { return mId; }
    // Null until the state is added to a machine.
    Machine* getMachine() const { return mMachine; }

private:
    friend Machine;

    TId mId;
    Machine* mMachine = nullptr;
};

// The value handed to the next entered state: a heap copy and the handlers of
// its type. A record whose fields are all null holds no value.
struct StateEnterParam {
    void* value = nullptr;
    size_t (*size)() = nullptr;
    void (*copy)(void* dst, const void* src) = nullptr;
    void (*destroy)(void* value) = nullptr;
    void* (*clone)(const void* src) = nullptr;
    void* (*create)() = nullptr;

    StateEnterParam() = default;
    StateEnterParam(const StateEnterParam&) = delete;
    StateEnterParam& operator=(const StateEnterParam&) = delete;
    // A record that never held a value has no destroy handler to call.
    ~StateEnterParam() { clear(); }

    // Disposes the value when there is one and empties the record.
    void clear()
    {
        if (value && size)
            destroy(value);
        value = nullptr;
        size = nullptr;
        copy = nullptr;
        destroy = nullptr;
        clone = nullptr;
        create = nullptr;
    }

    bool hasValue() const { return value && size; }

    // Replaces the stored value by a copy of v with the handlers of T.
    template <class T>
    void assign(const T& v);

    // Copies the stored value into out; false, out unchanged, when there is
    // no value or it is not of T's size.
    template <class T>
    bool read(T& out) const
    {
        if (!hasValue() || size() != sizeof(T) || !copy)
            return false;
        copy(&out, value);
        return true;
    }
};

// The handlers of one value type for StateEnterParam.
template <class T>
struct tParamHanderGen {
    static size_t _size() { return sizeof(T); }
    static void _copy(void* dst, const void* src) { *static_cast<T*>(dst) = *static_cast<const T*>(src); }
    static void _destroy(void* value) { delete static_cast<T*>(value); }
    static void* _clone(const void* src) { return new T(*static_cast<const T*>(src)); }
    static void* _create() { return new T(); }
};

template <class T>
void StateEnterParam::assign(const T& v)
{
    clear();
    size = &tParamHanderGen<T>::_size;
    copy = &tParamHanderGen<T>::_copy;
    destroy = &tParamHanderGen<T>::_destroy;
    clone = &tParamHanderGen<T>::_clone;
    create = &tParamHanderGen<T>::_create;
    value = clone(&v);
}

// A machine is itself a state; it owns its states. A switch requested with
// switchTo, switchToWithData or a state's checkTrans_impl is carried out at
// the next step, and of several requests before a step the last one wins.
template <class TId, class TArg = int, class TOwner = void>
class tFSMachine : public tFSMState<TId, TArg, TOwner> {
public:
    typedef tFSMState<TId, TArg, TOwner> State;
    typedef std::map<TId, State*> StateMap;

    explicit tFSMachine(TId id = TId()) : State(id) {}

    ~tFSMachine() override
    {
        for (auto& entry : mStates)
            delete entry.second;
        mStates.clear();
        mPrevious = mCurrent = mDefault = mPending = nullptr;
        mEnterParam.clear();
    }

    // Takes the state; a state whose id is taken already is destroyed and
    // false returned.
    bool addState(State* state)
    {
        if (!state)
            return false;
        if (!mStates.emplace(state->getId(), state).second) {
            delete state;
            return false;
        }
        state->mMachine = this;
        return true;
    }

    // Makes the state of that id pending; an unknown id does nothing. The
    // stored enter value is left as it is.
    void switchTo(TId id)
    {
        if (State* state = getState(id))
            mPending = state;
    }

    // As switchTo, and value becomes the enter value of the state; false and
    // nothing changed for an unknown id.
    template <class T>
    bool switchToWithData(const TId& id, T value)
    {
        State* state = getState(id);
        if (!state)
            return false;
        mPending = state;
        mEnterParam.assign(value);
        return true;
    }

    // The machine's own update, then the switch to a pending state (or the
    // first entry of the default state), the update of the current state and
    // its transition check.
    void step(const TArg& ms)
    {
        this->onUpdate(ms);
        if (mStates.empty())
            return;
        if (mPending) {
            if (mCurrent)
                mCurrent->onExit();
            // onExit may have asked for another state: that one is entered.
            mPrevious = mCurrent;
            mCurrent = mPending;
            mPending = nullptr;
            enterCurrent(ms);
        } else if (mCurrent) {
            mCurrent->onUpdate(ms);
        } else if (mDefault) {
            mCurrent = mDefault;
            enterCurrent(ms);
        }
        if (!mCurrent)
            return;
        TId next = mCurrent->checkTrans_impl();
        if (next != mCurrent->getId())
            switchTo(next);
    }

    // Initialises the states in id order and stops at the first that fails;
    // then the lowest id becomes the default unless one was set.
    bool onInit() override
    {
        for (auto& entry : mStates)
            if (!entry.second->onInit())
                return false;
        if (!mDefault && !mStates.empty())
            mDefault = mStates.begin()->second;
        return true;
    }

    void onDestroy() override
    {
        for (auto& entry : mStates)
            entry.second->onDestroy();
    }

    void onRender() override
    {
        if (mCurrent)
            mCurrent->onRender();
    }

    // Forgets the current and the pending state without leaving either: the
    // next step enters the default state afresh.
    void forgetCurrentState() { mCurrent = mPending = nullptr; }

    // False for an unknown id.
    bool setDefaultState(TId id)
    {
        State* state = getState(id);
        if (state)
            mDefault = state;
        return state != nullptr;
    }

    State* getState(TId id) const
    {
        auto it = mStates.find(id);
        return it == mStates.end() ? nullptr : it->second;
    }
    State* getCurrentState() const { return mCurrent; }
    State* getPreviousState() const { return mPrevious; }
    State* getDefaultState() const { return mDefault; }
    State* getPendingState() const { return mPending; }
    const StateMap& getStates() const { return mStates; }

    // States that hand a value on through their checkTrans_impl write it here
    // and read it only inside their onEnter.
    StateEnterParam& getEnterParam() { return mEnterParam; }
    const StateEnterParam& getEnterParam() const { return mEnterParam; }

private:
    // The enter value lives only for the entered state's onEnter.
    void enterCurrent(const TArg& ms)
    {
        mCurrent->onEnter();
        mEnterParam.clear();
        mCurrent->onUpdate(ms);
    }

    State* mPrevious = nullptr;
    State* mCurrent = nullptr;
    State* mDefault = nullptr;
    State* mPending = nullptr;
    StateMap mStates;
    StateEnterParam mEnterParam;
};

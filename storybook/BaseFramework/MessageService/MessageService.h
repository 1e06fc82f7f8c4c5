// Typed, delayed, in-process messages. Each message type has at most one
// publisher, an XMessageDaemon, with fixed pools of pending messages and of
// handlers; the MessageService ticks every registered publisher once a frame.
#pragma once
#include "GEBase/MemoryPool.h"
#include "GEBase/Singleton.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <new>

// Message type ids 1, 2, 3 ... in the order the message types initialise.
unsigned GenMessageTypeID();
const unsigned INVALID_MSG_TYPE_ID = 0xFFFFFFFF;

class MessagePublisherBase {
public:
    virtual ~MessagePublisherBase() {}
    virtual void tick(float dt) = 0;
    virtual unsigned getMessageTypeID() const = 0;

    bool mActive = true;
};

// Identifies a handler by its owner and its member function, at full pointer
// width.
struct MsgHandlerKey {
    uintptr_t owner;
    uintptr_t function;
    bool operator<(const MsgHandlerKey& o) const
    {
        return owner != o.owner ? owner < o.owner : function < o.function;
    }
    bool operator==(const MsgHandlerKey& o) const { return owner == o.owner && function == o.function; }
};
const MsgHandlerKey INVALID_MSG_HANDLER_KEY = {~uintptr_t(0), ~uintptr_t(0)};

template <class T>
struct MessageProxy {
    float delay;
    T msg;
    static unsigned MsgTypeID;
};

template <class T>
unsigned MessageProxy<T>::MsgTypeID = GenMessageTypeID();

template <class T>
class IMsgHandler : public FXMPObject {
public:
    virtual bool handle(const T& message) = 0;
    virtual MsgHandlerKey getHash() const = 0;
};

template <class T, class Owner>
class MsgCallBack_MemberFunction : public IMsgHandler<T> {
public:
    typedef bool (Owner::*Function)(const T&);
    MsgCallBack_MemberFunction(Owner* owner, Function function) : mOwner(owner), mFunction(function) {}

    bool handle(const T& message) override { return (mOwner->*mFunction)(message); }
    MsgHandlerKey getHash() const override
    {
        // The first word of a member-function pointer names the function (or
        // its virtual slot); it tells two functions of one owner apart.
        uintptr_t word = 0;
        memcpy(&word, &mFunction, sizeof word);
        return MsgHandlerKey{reinterpret_cast<uintptr_t>(mOwner), word};
    }

private:
    Owner* mOwner;
    Function mFunction;
};

template <class T>
class MessagePublisher : public MessagePublisherBase {
public:
    unsigned getMessageTypeID() const override { return MessageProxy<T>::MsgTypeID; }
    virtual void freeHandler(IMsgHandler<T>*) {}
    // On success out points to the message to fill.
    virtual bool postMessage(T** out, float delay) = 0;
    virtual void flush() = 0;

    // Hands the message at once to every handler in key order: nothing is
    // reserved and no delay applies, so it also works while a tick delivers.
    void deliverNow(const T& message)
    {
        for (auto& entry : mHandlers)
            entry.second->handle(message);
    }

protected:
    std::map<MsgHandlerKey, IMsgHandler<T>*> mHandlers;
};

template <class T>
class XMessageDaemon : public MessagePublisher<T> {
public:
    XMessageDaemon(unsigned messageCount, unsigned handlerCount);
    ~XMessageDaemon() override;

    void tick(float dt) override { tickMsg(dt); }
    void tickMsg(float dt);
    bool postMessage(T** out, float delay) override;
    void flush() override;
    void freeHandler(IMsgHandler<T>* handler) override;

    template <class Owner>
    bool registerCallback(Owner* owner, bool (Owner::*function)(const T&));
    // Drops every pending message at the next post or at the end of the next
    // tick.
    void clear() { mClearPending = true; }

    unsigned pendingCount() const { return mMessages.getUsedNum(); }
    unsigned freeHandlerCount() const
    {
        return mHandlerPool.getMaxBlockNum() - 1 - mHandlerPool.getInUseNum();
    }

private:
    struct AnyOwner {
        bool f(const T&) { return false; }
    };
    // Every handler object has the size of a member-function callback.
    static const unsigned kHandlerBytes = sizeof(MsgCallBack_MemberFunction<T, AnyOwner>);

    void dispatch(MessageProxy<T>* proxy);
    // Destroys a message and returns its block to the list.
    void release(MessageProxy<T>* proxy)
    {
        proxy->~MessageProxy<T>();
        mMessages.Free(proxy);
    }
    void freeAll();
    // Carries out a clear() asked for since the last one.
    void applyPendingClear()
    {
        if (mClearPending) {
            freeAll();
            mClearPending = false;
        }
    }

    bool mDispatching = false;
    bool mClearPending = false;
    FXMPList<MessageProxy<T>> mMessages;
    FXMemoryPool_Simple mHandlerPool;
};

template <class T>
XMessageDaemon<T>::XMessageDaemon(unsigned messageCount, unsigned handlerCount)
    : mMessages(messageCount), mHandlerPool(kHandlerBytes, handlerCount)
{
}

template <class T>
XMessageDaemon<T>::~XMessageDaemon()
{
    freeAll();
    for (auto& entry : this->mHandlers)
        freeHandler(entry.second);
    this->mHandlers.clear();
}

template <class T>
template <class Owner>
bool XMessageDaemon<T>::registerCallback(Owner* owner, bool (Owner::*function)(const T&))
{
    FXMPObject::sCurrentPool = &mHandlerPool;
    auto* handler = new MsgCallBack_MemberFunction<T, Owner>(owner, function);
    if (!handler)
        return false;
    if (!this->mHandlers.emplace(handler->getHash(), handler).second) {
        freeHandler(handler);
        return false;
    }
    return true;
}

template <class T>
void XMessageDaemon<T>::freeHandler(IMsgHandler<T>* handler)
{
    FXMPObject::sCurrentPool = &mHandlerPool;
    delete handler;
}

template <class T>
bool XMessageDaemon<T>::postMessage(T** out, float delay)
{
    if (mDispatching)
        return false;
    applyPendingClear();
    void* block = mMessages.Malloc();
    if (!block)
        return false;
    MessageProxy<T>* proxy = new (block) MessageProxy<T>();
    proxy->delay = delay;
    *out = &proxy->msg;
    return true;
}

template <class T>
void XMessageDaemon<T>::dispatch(MessageProxy<T>* proxy)
{
    for (auto& entry : this->mHandlers)
        entry.second->handle(proxy->msg);
}

template <class T>
void XMessageDaemon<T>::tickMsg(float dt)
{
    mDispatching = true;
    for (MessageProxy<T>* proxy = mMessages.newest(); proxy;) {
        MessageProxy<T>* older = FXMPList<MessageProxy<T>>::older(proxy);
        proxy->delay -= dt;
        if (proxy->delay <= 0) {
            dispatch(proxy);
            release(proxy);
        }
        proxy = older;
    }
    mDispatching = false;
    applyPendingClear();
}

template <class T>
void XMessageDaemon<T>::flush()
{
    mDispatching = true;
    for (MessageProxy<T>* proxy = mMessages.newest(); proxy;) {
        MessageProxy<T>* older = FXMPList<MessageProxy<T>>::older(proxy);
        dispatch(proxy);
        release(proxy);
        proxy = older;
    }
    mDispatching = false;
}

template <class T>
void XMessageDaemon<T>::freeAll()
{
    for (MessageProxy<T>* proxy = mMessages.newest(); proxy;) {
        MessageProxy<T>* older = FXMPList<MessageProxy<T>>::older(proxy);
        release(proxy);
        proxy = older;
    }
}

class MessageService : public Singleton<MessageService, Tag_Singleton_Manual> {
public:
    bool insertPublisher(MessagePublisherBase* publisher);
    bool removePublisher(unsigned id);
    bool removePublisher(MessagePublisherBase* publisher);
    MessagePublisherBase* getMessagePublisher(unsigned id) const;
    void tick(float dt);

private:
    std::map<unsigned, MessagePublisherBase*> mPublishers;
};

#include "BaseFramework/MessageService/AppMsg.h"

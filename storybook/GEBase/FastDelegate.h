// Stored callbacks: an object pointer and a member-function pointer kept as
// plain words, so that callbacks of any class fit one record.
#pragma once
#include <cstdint>
#include <cstring>

namespace fastdelegate {

class DelegateMemento {
public:
    DelegateMemento() { clear(); }
    // Makes the callback empty.
    void clear()
    {
        m_pthis = nullptr;
        m_pFunction[0] = 0;
        m_pFunction[1] = 0;
    }
    bool empty() const { return !m_pthis && !m_pFunction[0] && !m_pFunction[1]; }

    bool operator==(const DelegateMemento& other) const
    {
        return m_pthis == other.m_pthis && m_pFunction[0] == other.m_pFunction[0] &&
               m_pFunction[1] == other.m_pFunction[1];
    }
    bool operator!=(const DelegateMemento& other) const { return !(*this == other); }

protected:
    void* m_pthis;
    // A member-function pointer is two words (address and this-adjustment).
    uintptr_t m_pFunction[2];
};

// A callback of one argument: a member function bound to its object, or a
// free function. The memento holds the object and the function's words; a
// small call stub, made per bound type, turns them back into a call. An
// empty delegate has no stub and must not be called.
template <class Param1, class RetType = void>
class FastDelegate1 : public DelegateMemento {
public:
    typedef RetType (*FreeFunction)(Param1);

    FastDelegate1() : mStub(nullptr) {}
    FastDelegate1(FreeFunction function) : mStub(nullptr) { bind(function); }
    template <class X, class Y>
    FastDelegate1(Y* object, RetType (X::*method)(Param1)) : mStub(nullptr)
    {
        bind(object, method);
    }
    template <class X, class Y>
    FastDelegate1(const Y* object, RetType (X::*method)(Param1) const) : mStub(nullptr)
    {
        bind(object, method);
    }

    void bind(FreeFunction function)
    {
        DelegateMemento::clear();
        if (!function) {
            mStub = nullptr;
            return;
        }
        m_pFunction[0] = reinterpret_cast<uintptr_t>(function);
        mStub = &callFree;
    }
    template <class X, class Y>
    void bind(Y* object, RetType (X::*method)(Param1))
    {
        store<X>(static_cast<X*>(object), method);
    }
    template <class X, class Y>
    void bind(const Y* object, RetType (X::*method)(Param1) const)
    {
        store<const X>(static_cast<const X*>(object), method);
    }

    void clear()
    {
        DelegateMemento::clear();
        mStub = nullptr;
    }
    bool empty() const { return mStub == nullptr; }
    explicit operator bool() const { return mStub != nullptr; }

    RetType operator()(Param1 p1) const { return mStub(*this, p1); }

    bool operator==(const FastDelegate1& other) const
    {
        return mStub == other.mStub && DelegateMemento::operator==(other);
    }
    bool operator!=(const FastDelegate1& other) const { return !(*this == other); }

private:
    typedef RetType (*Stub)(const FastDelegate1&, Param1);

    template <class X, class Method>
    void store(X* object, Method method)
    {
        static_assert(sizeof(Method) <= sizeof(m_pFunction), "a member-function pointer fits two words");
        DelegateMemento::clear();
        if (!object || !method) {
            mStub = nullptr;
            return;
        }
        m_pthis = const_cast<void*>(static_cast<const void*>(object));
        memcpy(m_pFunction, &method, sizeof method);
        mStub = &callMember<X, Method>;
    }

    static RetType callFree(const FastDelegate1& d, Param1 p1)
    {
        return reinterpret_cast<FreeFunction>(d.m_pFunction[0])(p1);
    }
    template <class X, class Method>
    static RetType callMember(const FastDelegate1& d, Param1 p1)
    {
        Method method;
        memcpy(&method, d.m_pFunction, sizeof method);
        return (static_cast<X*>(d.m_pthis)->*method)(p1);
    }

    Stub mStub;
};

template <class X, class Y, class Param1, class RetType>
FastDelegate1<Param1, RetType> MakeDelegate(Y* object, RetType (X::*method)(Param1))
{
    return FastDelegate1<Param1, RetType>(object, method);
}
template <class X, class Y, class Param1, class RetType>
FastDelegate1<Param1, RetType> MakeDelegate(const Y* object, RetType (X::*method)(Param1) const)
{
    return FastDelegate1<Param1, RetType>(object, method);
}

} // namespace fastdelegate

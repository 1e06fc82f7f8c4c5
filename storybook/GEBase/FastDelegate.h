// Stored callbacks: an object pointer and a member-function pointer kept as
// plain words, so that callbacks of any class fit one record.
#pragma once
#include <cstdint>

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

protected:
    void* m_pthis;
    // A member-function pointer is two words (address and this-adjustment).
    uintptr_t m_pFunction[2];
};

} // namespace fastdelegate

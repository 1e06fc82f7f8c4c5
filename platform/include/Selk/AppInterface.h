// The application base that the application manager drives: one object per
// loaded module, created by the module's exported CreateApp.
#pragma once

namespace Quorvel {
namespace Selk {

class CAppInterface {
public:
    virtual ~CAppInterface() {}
    virtual void Enter() = 0;
    virtual void Update() = 0;
    virtual void Exit() = 0;
    virtual void Suspend() {}
    virtual void Resume() {}
};

} // namespace Selk
} // namespace Quorvel

// Signature of a module's exported entry (C linkage, name "CreateApp").
namespace boost { template <class T> class shared_ptr; }
typedef boost::shared_ptr<Quorvel::Selk::CAppInterface> (*CreateAppFunc)(void* param);

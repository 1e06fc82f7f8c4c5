// The application manager's services to a running application: starting and
// leaving applications and the inactivity power-down.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Quorvel {
namespace Selk {

class CAppManager {
public:
    static CAppManager& Instance();

    void EnableInactivity(bool enable);
    // param: null, or the address of a boost::shared_ptr<PKM::CJSonFile>
    // holding the started application's parameter block.
    bool PushApp(const std::string& path, const void* param);
    bool PopApp();
    bool ReplaceTopApp(const std::string& path, const std::string& param);

    // Why the running application is asked to exit: 0 none, 1 to 6 by the system.
    uint8_t mExitState = 0;

    // What the application asked for, in order, as "push <path>" (followed by
    // the parameter block's text when there is one), "pop",
    // "replace <path> <param>", "inactivity 0|1"; the host reports them.
    std::vector<std::string> requests;
    bool inactivityEnabled = true;
};

} // namespace Selk
} // namespace Quorvel

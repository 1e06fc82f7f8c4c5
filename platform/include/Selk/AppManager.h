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
    // param: as for PushApp. The application on top is exited and the
    // module at path (else the module of that file name in the modules
    // folder) takes its place at the end of the frame.
    bool ReplaceTopApp(const std::string& path, const void* param);

    // Why the running application is asked to exit: 0 none, 1 to 6 by the system.
    uint8_t mExitState = 0;

    // An application that cannot start (its configuration, its first scene
    // or its own start-up failed) tells the application manager why, which
    // then ends it; only the first report is kept. The desktop host ends the
    // run with exit code 3 and this reason.
    void ReportStartFailure(const std::string& reason);
    std::string startFailure;

    // What the application asked for, in order, as "push <path>" (followed by
    // the parameter block's text when there is one), "pop",
    // "replace <path>" (followed by the parameter block's text when there
    // is one), "inactivity 0|1"; the host reports them.
    std::vector<std::string> requests;
    // What the host carries out at the end of the frame: the module that
    // replaces the top application (empty: none), and whether the top
    // application popped itself. The host clears both.
    std::string replacement;
    bool popped = false;
    bool inactivityEnabled = true;
};

} // namespace Selk
} // namespace Quorvel

// The book application: the module's exported entry and the ten callbacks
// that the application framework calls.
#pragma once
#include "Selk/AppInterface.h"

#include <boost/shared_ptr.hpp>

struct InputMessage;

// Registers the book's ten callbacks with the framework; called by the
// application object's constructor.
void appInitHook();

namespace ZuziDor {
long Enter();
long Exit();
long Update(const float& dt);
long Render();
long MsgHandle(const InputMessage& message);
long Error(const char* text, bool fatal);
long Resize(int a, int b, int c, int d);
long PowerLow();
long SuspendApp();
long ResumeApp();
} // namespace ZuziDor

extern "C" boost::shared_ptr<Quorvel::Selk::CAppInterface> CreateApp(void* param);

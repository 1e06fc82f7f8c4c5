#include "Platform/Quorvel/EgApp.h"

#include "Selk/AppManager.h"

#include <string>

namespace {
EgApp* sTheApp = nullptr;
} // namespace

EgApp* GetTheApp() { return sTheApp; }

EgApp::EgApp() { sTheApp = this; }

EgApp::~EgApp()
{
    if (sTheApp == this)
        sTheApp = nullptr;
}

void EgApp::Enter() {}
void EgApp::Update() {}
void EgApp::Exit() {}

void EgApp::pushApp(const char* path)
{
    Quorvel::Selk::CAppManager::Instance().PushApp(std::string(path ? path : ""), nullptr);
}

// The message server's poster over the application's windows, and the registrations.
#include "services/NetworkServices.h"

#include <atomic>
#include <utility>

#include "app/MessageLines.h"
#include "app/zARNWin32App.h"
#include "base/SocketStreamPort.h"
#include "services/MessageServer.h"
#include "services/RepositoryClient.h"
#include "services/SocketStream.h"

namespace zarn {
namespace {

// Outlives the registration: a document whose server still listens when the program ends is
// destroyed after the services are unregistered, and its server's last lines go nowhere.
class WindowsPoster final : public IMessageServerPoster {
 public:
  void SetWindows(IApplicationWindows* windows) { windows_ = windows; }
  void PostCommand(unsigned id) override {
    if (IApplicationWindows* windows = windows_.load()) windows->PostCommand(id);
  }
  void PostMessageLine(std::string line) override {
    IApplicationWindows* windows = windows_.load();
    if (windows == nullptr) return;
    windows->PostCall([line = std::move(line)] {
      if (CMessageLines* lines = MessageWindowLines()) lines->AddMessage(line, nullptr, nullptr);
    });
  }

 private:
  std::atomic<IApplicationWindows*> windows_{nullptr};
};

WindowsPoster g_windowsPoster;

}  // namespace

void RegisterNetworkServices(IApplicationWindows& windows) {
  SetSocketStreamFactory(&MakeSocketStream);
  g_windowsPoster.SetWindows(&windows);
  RegisterMessageServer(&g_windowsPoster);
  SetRepositoryClientFactory(&MakeApplicationRepositoryClient);
}

void UnregisterNetworkServices() {
  SetRepositoryClientFactory(nullptr);
  RegisterMessageServer(nullptr);
  g_windowsPoster.SetWindows(nullptr);
  SetSocketStreamFactory(nullptr);
}

}  // namespace zarn

// The message server's poster over the application's windows, and the registrations.
#include "services/NetworkServices.h"

#include <optional>
#include <utility>

#include "app/MessageLines.h"
#include "app/zARNWin32App.h"
#include "base/SocketStreamPort.h"
#include "services/MessageServer.h"
#include "services/RepositoryClient.h"
#include "services/SocketStream.h"

namespace zarn {
namespace {

class WindowsPoster final : public IMessageServerPoster {
 public:
  explicit WindowsPoster(IApplicationWindows& windows) : windows_(windows) {}
  void PostCommand(unsigned id) override { windows_.PostCommand(id); }
  void PostMessageLine(std::string line) override {
    windows_.PostCall([line = std::move(line)] {
      if (CMessageLines* lines = MessageWindowLines()) lines->AddMessage(line, nullptr, nullptr);
    });
  }

 private:
  IApplicationWindows& windows_;
};

std::optional<WindowsPoster> g_windowsPoster;

}  // namespace

void RegisterNetworkServices(IApplicationWindows& windows) {
  SetSocketStreamFactory(&MakeSocketStream);
  g_windowsPoster.emplace(windows);
  RegisterMessageServer(&*g_windowsPoster);
  SetRepositoryClientFactory(&MakeApplicationRepositoryClient);
}

void UnregisterNetworkServices() {
  SetRepositoryClientFactory(nullptr);
  RegisterMessageServer(nullptr);
  g_windowsPoster.reset();
  SetSocketStreamFactory(nullptr);
}

}  // namespace zarn

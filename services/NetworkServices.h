// The socket layer's part of start-up: the data stream's socket streams and the documents'
// message servers, which post to the user-interface thread through the application's windows.
#pragma once

namespace zarn {

class IApplicationWindows;

// Call before the application makes its first document; windows must outlive the documents.
void RegisterNetworkServices(IApplicationWindows& windows);
// Restores the defaults (no socket streams, servers that never listen).
void UnregisterNetworkServices();

}  // namespace zarn

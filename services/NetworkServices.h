// The socket layer's part of start-up: the data stream's socket streams, the documents'
// message servers, which post to the user-interface thread through the application's windows,
// and the application's repository client.
#pragma once

namespace zarn {

class IApplicationWindows;

// Call before the application is made (its repository client comes from here) and before it
// makes its first document; windows must outlive the documents.
void RegisterNetworkServices(IApplicationWindows& windows);
// Restores the defaults (no socket streams, servers that never listen, a sessionless client).
void UnregisterNetworkServices();

}  // namespace zarn

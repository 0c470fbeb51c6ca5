/*
 * Keeps the process-wide pointer to the current network manager, with a plain default object
 * answering while none is set, and moves a peer from one facilitator to another. The pointer is
 * borrowed: replacing it deletes nothing, so a manager must be unset before it is destroyed.
 */
#include "Runtime/Core/Objects/NetworkManagerInterface.h"

#include "Runtime/Core/Utilities/Log.h"

namespace
{
NetworkManagerInterface g_NoNetworkManager;
NetworkManagerInterface* g_NetworkManager = nullptr;
} // namespace

NetworkManagerInterface& GetNetworkManagerInterface()
{
    return g_NetworkManager ? *g_NetworkManager : g_NoNetworkManager;
}

void SetNetworkManagerInterface(NetworkManagerInterface* manager)
{
    g_NetworkManager = manager;
}

void ChangeFacilitatorConnection(Platform::NetPeer& peer, Platform::SystemAddress& facilitator,
                                 Platform::SystemAddress& previousFacilitator,
                                 const Platform::SystemAddress& newFacilitator)
{
    // Asked before closing: a closed connection no longer counts as connected, even while
    // its notification is on the way.
    const bool wasConnected = peer.IsConnected(facilitator);
    peer.CloseConnection(facilitator, true, 0, Platform::kLowPriority);
    // Both are the caller's variables, so the old address is saved before being overwritten.
    previousFacilitator = facilitator;
    facilitator = newFacilitator;
    if (wasConnected && !peer.Connect(facilitator.ToString(false).c_str(), facilitator.port, 12, 500))
        ErrorString("Internal problem connecting to new facilitator address");
}

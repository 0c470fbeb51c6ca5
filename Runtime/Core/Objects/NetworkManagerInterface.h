#pragma once
// What the master-server client needs of the network manager (the game's networking, global
// manager slot 13): the game's peer and its hosting state, the debug level of the network
// log, and the facilitator the manager connects through. The network manager implements it;
// until one is set there is no game peer and nothing hosts. Main thread only.
#include <cstdint>

#include "Platform/Network/NetPeer.h"

class NetworkManagerInterface
{
  public:
    virtual ~NetworkManagerInterface() = default;
    // The game's peer; null when there is none.
    virtual Platform::NetPeer* GetPeer() { return nullptr; }
    // Network log: errors from 0, information from 1, verbose output from 2.
    virtual int32_t GetDebugLevel() const { return 0; }
    // The peer runs as a server (hosts a game).
    virtual bool IsServer() const { return false; }
    virtual int32_t GetConnectedPlayerCount() const { return 0; }
    virtual int32_t GetConnectionLimit() const { return 0; }
    virtual bool GetUseNat() const { return false; }
    // The port the game's peer listens on; 0 when it does not.
    virtual uint16_t GetPort() const { return 0; }
    virtual bool HasIncomingPassword() const { return false; }
    // The master server moved the facilitator (see ChangeFacilitatorConnection).
    virtual void ChangeFacilitatorAddress(const Platform::SystemAddress& facilitator) {}
    // Where the master server was before it redirected us.
    virtual void SetOldMasterServerAddress(const Platform::SystemAddress& address) {}
};

// Never null: answers the plain default until a network manager sets one.
NetworkManagerInterface& GetNetworkManagerInterface();
// Null restores the default.
void SetNetworkManagerInterface(NetworkManagerInterface* manager);

// How a network manager follows a new facilitator: it closes the connection to the current
// one (with notification), keeps that as the previous facilitator, takes the new address and,
// when its peer was connected to the previous one, connects to the new one.
void ChangeFacilitatorConnection(Platform::NetPeer& peer, Platform::SystemAddress& facilitator,
                                 Platform::SystemAddress& previousFacilitator,
                                 const Platform::SystemAddress& newFacilitator);

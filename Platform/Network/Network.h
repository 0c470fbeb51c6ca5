#pragma once
// The networking layer: what a game needs to talk to other hosts and to a master server over
// UDP. Its whole surface:
//   addresses   SystemAddress (IPv4 address and port), LookupHostAddress (name lookup)
//   messages    BitStream (values in network byte order, bounded reads)
//   identifiers PacketIdentifier (the first byte of every received packet), send priorities
//               and reliabilities
//   peers       NetPeer::Create / Destroy, Startup, Connect, Send, Receive / DeallocatePacket,
//               CloseConnection, Shutdown, connection queries, plugins (NetPlugin)
//   database    LightweightDatabaseClient (table queries and row updates), DataTable and
//               DataCell (a query reply's table), the request records a server reads
// Never includes the engine.
#include "Platform/Network/BitStream.h"
#include "Platform/Network/DataTable.h"
#include "Platform/Network/LightweightDatabaseClient.h"
#include "Platform/Network/NetPeer.h"
#include "Platform/Network/PacketIdentifiers.h"
#include "Platform/Network/SystemAddress.h"

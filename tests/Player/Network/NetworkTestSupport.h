#pragma once
// Loopback helpers for the networking tests: peers bound to 127.0.0.1 on a free port, and a
// bounded wait that keeps the given peers working until a condition holds.
#include <chrono>
#include <functional>
#include <thread>

#include "Platform/Network/NetPeer.h"

inline Platform::NetPeer* StartLoopbackPeer(uint32_t maxConnections, uint32_t maxIncoming)
{
    Platform::NetPeer* peer = Platform::NetPeer::Create();
    peer->Startup(maxConnections, 0, 0, "127.0.0.1");
    peer->SetMaximumIncomingConnections(maxIncoming);
    return peer;
}

inline Platform::SystemAddress LoopbackAddress(uint16_t port)
{
    Platform::SystemAddress address;
    address.SetBinaryAddress("127.0.0.1");
    address.port = port;
    return address;
}

// Runs step until done answers true, at most the given seconds; true when done.
inline bool RunUntil(const std::function<void()>& step, const std::function<bool()>& done, double seconds = 5)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline)
    {
        step();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

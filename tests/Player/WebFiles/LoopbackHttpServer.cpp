/*
 * Serves one canned HTTP response over loopback sockets. The constructor binds and listens before
 * it starts the thread, so the port is known once it returns. The thread then polls, accepts and
 * answers one connection at a time until the stop flag, the request count or the deadline ends the
 * loop. Once that thread runs, the listening socket is closed only in Stop, after the join. The
 * recorded request heads are shared with callers under the mutex.
 */
#include "LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace
{
constexpr size_t kMaxHeadSize = 65536;

// Waits up to the timeout for the socket to become readable.
bool WaitReadable(int socket, int milliseconds)
{
    pollfd waiting = {socket, POLLIN, 0};
    return poll(&waiting, 1, milliseconds) > 0;
}

bool SendAll(int connection, const char* data, size_t length)
{
    while (length > 0)
    {
        // MSG_NOSIGNAL turns a write to a connection the client has dropped into an error return;
        // without it SIGPIPE could end the whole test process.
        const ssize_t sent = send(connection, data, length, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        length -= size_t(sent);
    }
    return true;
}
} // namespace

LoopbackHttpServer::LoopbackHttpServer(Response response, int maxRequests, double lifetimeSeconds)
    : m_Response(std::move(response)), m_MaxRequests(maxRequests), m_Lifetime(lifetimeSeconds)
{
    m_Socket = socket(AF_INET, SOCK_STREAM, 0);
    if (m_Socket < 0)
        return;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname reads back below.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (bind(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(m_Socket, 4) != 0 ||
        getsockname(m_Socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        close(m_Socket);
        m_Socket = -1;
        return;
    }
    m_Port = ntohs(address.sin_port);
    m_Thread = std::thread([this] { Serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    Stop();
}

std::string LoopbackHttpServer::URL(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_Port) + path;
}

std::vector<std::string> LoopbackHttpServer::GetRequestHeads()
{
    std::lock_guard<std::mutex> hold(m_Mutex);
    return m_Heads;
}

void LoopbackHttpServer::Stop()
{
    // The flag is set before the join so that the loops in Serve and Answer end early. A second
    // call finds nothing to join and no socket, so the destructor may follow an explicit Stop.
    m_Stop.store(true);
    if (m_Thread.joinable())
        m_Thread.join();
    if (m_Socket >= 0)
        close(m_Socket);
    m_Socket = -1;
}

void LoopbackHttpServer::Serve()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(m_Lifetime);
    int served = 0;
    while (!m_Stop.load() && served < m_MaxRequests && std::chrono::steady_clock::now() < deadline)
    {
        // The short poll keeps accept from blocking, so the stop flag and the deadline are looked
        // at about every 50 ms while no client connects.
        if (!WaitReadable(m_Socket, 50))
            continue;
        const int connection = accept(m_Socket, nullptr, nullptr);
        if (connection < 0)
            continue;
        Answer(connection);
        close(connection);
        ++served;
    }
}

void LoopbackHttpServer::Answer(int connection)
{
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < kMaxHeadSize && !m_Stop.load())
    {
        if (!WaitReadable(connection, 2000))
            return;
        const ssize_t got = recv(connection, buffer, sizeof(buffer), 0);
        if (got <= 0)
            return;
        head.append(buffer, size_t(got));
    }
    {
        // The head is recorded before the reply goes out, so a client that has its response also
        // finds its request in GetRequestHeads.
        std::lock_guard<std::mutex> hold(m_Mutex);
        m_Heads.push_back(head.substr(0, head.find("\r\n\r\n")));
    }
    const Response& r = m_Response;
    // With a body of 100 bytes, -1 announces 100 and 500 announces 500 although the body stays at
    // 100; kNoLength leaves the header out.
    const int64_t announced = r.announcedLength >= 0 ? r.announcedLength : int64_t(r.body.size());
    const std::string length =
        r.announcedLength == kNoLength ? "" : "Content-Length: " + std::to_string(announced) + "\r\n";
    const std::string reply =
        "HTTP/1.1 " + std::to_string(r.status) + " Test\r\n" + length + "Connection: close\r\n\r\n";
    if (!SendAll(connection, reply.data(), reply.size()))
        return;
    const size_t total = std::min(r.body.size(), r.sendLimit);
    // A 10-byte body with a chunkSize of 4 goes out as 4, 4 and 2 bytes; a sendLimit of 6 makes
    // that 4 and 2.
    const size_t step = r.chunkSize ? r.chunkSize : (total ? total : 1);
    for (size_t offset = 0; offset < total && !m_Stop.load(); offset += step)
    {
        if (!SendAll(connection, r.body.data() + offset, std::min(step, total - offset)))
            return;
        if (r.chunkDelaySeconds > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(r.chunkDelaySeconds));
    }
}

#pragma once
// A loopback server that plays one recorded answer to every connection, byte for byte, as a
// hostile server would: a head of any shape, a body that never ends, one byte at a time, or
// nothing at all. For the web request tests and the response fuzz target.
//
// Bound to 127.0.0.1 on an ephemeral port, one connection at a time on a thread of its own. It
// stops by itself after `lifetimeSeconds`, and at once when destroyed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

class ReplayServer
{
  public:
    struct Answer
    {
        std::string bytes; // sent once the request head has come (or a second has passed)
        // After the bytes: sent again and again until the client goes; empty: nothing more.
        std::string endless;
        // After everything: keep the connection open (instead of closing it) until stopped.
        bool hold = false;
        // Above 0: every byte is sent alone, with this pause after it.
        double dripSeconds = 0;
        // The bytes wait for Release(): a test sees its client in the middle of its exchange.
        bool held = false;
    };

    explicit ReplayServer(Answer answer, double lifetimeSeconds = 20)
        : m_Answer(std::move(answer)), m_End(std::chrono::steady_clock::now() +
                                             std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                 std::chrono::duration<double>(lifetimeSeconds)))
    {
        m_Socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (m_Socket < 0 || bind(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            listen(m_Socket, 8) != 0 ||
            getsockname(m_Socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        {
            if (m_Socket >= 0)
                close(m_Socket);
            m_Socket = -1;
            return;
        }
        m_Port = ntohs(address.sin_port);
        m_Thread = std::thread([this] { Serve(); });
    }

    ~ReplayServer()
    {
        {
            std::lock_guard<std::mutex> hold(m_Mutex);
            m_Stop = true;
        }
        m_Stopped.notify_all();
        if (m_Thread.joinable())
            m_Thread.join();
        if (m_Socket >= 0)
            close(m_Socket);
    }
    ReplayServer(const ReplayServer&) = delete;
    ReplayServer& operator=(const ReplayServer&) = delete;

    bool IsListening() const { return m_Socket >= 0; }
    std::string URL(const std::string& path, const char* scheme = "http") const
    {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(m_Port) + path;
    }
    int GetConnectionCount() const { return m_Connections.load(); }
    // Lets a held answer go (to every connection from now on).
    void Release()
    {
        {
            std::lock_guard<std::mutex> hold(m_Mutex);
            m_Released = true;
        }
        m_Stopped.notify_all();
    }

  private:
    bool Stopping()
    {
        std::lock_guard<std::mutex> hold(m_Mutex);
        return m_Stop || std::chrono::steady_clock::now() >= m_End;
    }

    // Waits for the socket (or the stop) at most `milliseconds`; true when the socket is ready.
    static bool Ready(int socket, short events, int milliseconds)
    {
        pollfd waiting = {socket, events, 0};
        return poll(&waiting, 1, milliseconds) > 0 && (waiting.revents & events);
    }

    bool Send(int connection, const char* data, size_t length)
    {
        while (length > 0)
        {
            if (Stopping())
                return false;
            if (!Ready(connection, POLLOUT, 50))
                continue;
            const ssize_t sent = send(connection, data, length, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            if (sent <= 0)
                return false;
            data += sent;
            length -= size_t(sent);
        }
        return true;
    }

    bool Play(int connection, const std::string& bytes)
    {
        if (m_Answer.dripSeconds <= 0)
            return Send(connection, bytes.data(), bytes.size());
        for (char byte : bytes)
        {
            if (!Send(connection, &byte, 1))
                return false;
            std::unique_lock<std::mutex> hold(m_Mutex);
            if (m_Stopped.wait_for(hold, std::chrono::duration<double>(m_Answer.dripSeconds),
                                   [&] { return m_Stop; }))
                return false;
        }
        return true;
    }

    void Reply(int connection)
    {
        // The request head, as far as it comes within a second (a TLS hello never ends one).
        std::string head;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        char buffer[4096];
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536 &&
               std::chrono::steady_clock::now() < until && !Stopping())
        {
            if (!Ready(connection, POLLIN, 50))
                continue;
            const ssize_t got = recv(connection, buffer, sizeof(buffer), MSG_DONTWAIT);
            if (got <= 0)
                break;
            head.append(buffer, size_t(got));
        }
        if (m_Answer.held)
        {
            std::unique_lock<std::mutex> hold(m_Mutex);
            if (!m_Stopped.wait_until(hold, m_End, [&] { return m_Stop || m_Released; }) || m_Stop)
                return;
        }
        bool open = Play(connection, m_Answer.bytes);
        while (open && !m_Answer.endless.empty())
            open = Play(connection, m_Answer.endless);
        if (open && m_Answer.hold)
        {
            std::unique_lock<std::mutex> hold(m_Mutex);
            m_Stopped.wait_until(hold, m_End, [&] { return m_Stop; });
        }
    }

    void Serve()
    {
        while (!Stopping())
        {
            if (!Ready(m_Socket, POLLIN, 50))
                continue;
            const int connection = accept4(m_Socket, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            ++m_Connections;
            Reply(connection);
            close(connection);
        }
    }

    const Answer m_Answer;
    const std::chrono::steady_clock::time_point m_End;
    int m_Socket = -1;
    uint16_t m_Port = 0;
    std::atomic<int> m_Connections{0};
    std::mutex m_Mutex;
    std::condition_variable m_Stopped;
    bool m_Stop = false;
    bool m_Released = false;
    std::thread m_Thread;
};

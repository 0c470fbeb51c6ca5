#pragma once
// A small HTTP server for tests: bound to 127.0.0.1 on an ephemeral port, it answers every
// request with one configured response, on a thread of its own, one connection at a time.
// It is bounded: it serves at most `maxRequests` requests and stops by itself after
// `lifetimeSeconds`, so a test that goes wrong cannot leave it running.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LoopbackHttpServer
{
  public:
    static constexpr int64_t kNoLength = -2;
    struct Response
    {
        int status = 200;
        std::string body;
        // The Content-Length announced; -1 announces the body's true size, kNoLength none at all
        // (the body then ends with the connection).
        int64_t announcedLength = -1;
        // Body bytes actually sent before the connection is closed (a truncated response).
        size_t sendLimit = SIZE_MAX;
        // Bytes per write (0: all at once) and the pause after each, for progress and abort.
        size_t chunkSize = 0;
        double chunkDelaySeconds = 0;
    };

    explicit LoopbackHttpServer(Response response, int maxRequests = 8, double lifetimeSeconds = 20);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    bool IsListening() const { return m_Socket >= 0; }
    // "http://127.0.0.1:<port>" followed by the path.
    std::string URL(const std::string& path) const;
    // The head (request line and headers) of every request served so far.
    std::vector<std::string> GetRequestHeads();
    void Stop();

  private:
    void Serve();
    void Answer(int connection);

    Response m_Response;
    int m_MaxRequests;
    double m_Lifetime;
    int m_Socket = -1;
    uint16_t m_Port = 0;
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
    std::mutex m_Mutex;
    std::vector<std::string> m_Heads;
};

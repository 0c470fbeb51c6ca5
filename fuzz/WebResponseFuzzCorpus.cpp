// Writes the seed corpus of the web response fuzz target into a folder: recorded answers of
// ordinary and hostile servers (lengths that lie or overflow, chunked bodies, redirects into
// local files and other protocols, interim heads, challenges, heads cut short).
#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: WebResponseFuzzCorpus FOLDER\n");
        return 2;
    }
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    const std::string seeds[] = {
        ok + "Content-Length: 5\r\nContent-Type: text/plain\r\n\r\nhello",
        ok + "\r\nno length, ends with the connection",
        ok + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n",
        ok + "Transfer-Encoding: chunked\r\n\r\nffffffffffffffff\r\nabc",
        ok + "Content-Length: 99999999999999999999\r\n\r\nsix by",
        ok + "Content-Length: 1000\r\n\r\nshort",
        ok + "Content-Length: 6\r\nContent-Length: 7\r\n\r\nsix by",
        ok + "Content-Length: 5000000\r\n\r\nabc",
        "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n",
        "HTTP/1.1 301 Moved\r\nLocation: ftp://127.0.0.1/x\r\n\r\n",
        "HTTP/1.1 302 Found\r\nLocation: /again\r\n\r\nbody of a redirect",
        "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 100 Continue\r\n\r\n" + ok + "Content-Length: 2\r\n\r\nok",
        "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"x\"\r\nContent-Length: 0\r\n\r\n",
        "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone",
        "HTTP/1.1 204 No Content\r\nContent-Length: 10\r\n\r\n",
        "HTTP/1.0 200 OK\r\nSet-Cookie: a=1\r\nset-cookie: b=2\r\n\r\nc",
        ok + "Content-Len",
        "HTTP/1.1 200",
        "\x16\x03\x01\x00\x05hello",
    };
    int index = 0;
    for (const std::string& seed : seeds)
        std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(index++), std::ios::binary) << seed;
    return 0;
}

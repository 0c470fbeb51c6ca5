// Writes the seed corpus of the response head fuzz target into a folder: heads of the kinds
// the connection meets (plain, interim, redirect, challenge, repeated headers).
#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: ResponseHeadFuzzCorpus FOLDER\n");
        return 2;
    }
    const char* seeds[] = {
        "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Type: text/plain\r\n\r\n",
        "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 404 Not Found\r\nSet-Cookie: a=1\r\nset-cookie: b=2\r\n\r\n",
        "HTTP/1.1 302 Found\r\nLocation: /next\r\n\r\n",
        "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"x\"\r\n\r\nHTTP/1.1 200 OK\r\n\r\n",
    };
    int index = 0;
    for (const char* seed : seeds)
        std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(index++), std::ios::binary) << seed;
    return 0;
}

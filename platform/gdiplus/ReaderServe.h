#pragma once

#include "Picture.h"
#include "ReadableFolders.h"
#include "ReaderProtocol.h"

#include <cstdint>
#include <map>
#include <memory>

namespace gdiplus::reader {

// Where the program's own executable, started with kArgument and a socket as its descriptor 3,
// becomes its picture reader: the reader serves the program until the program goes away, and
// this call does not return. Anything else returns at once. Called first thing in main, so that
// the reader starts from a clean process: no display connection, no threads, nothing of Qt's but
// its libraries.
//
// A test's own executable may pass tryFromInside: it runs in the reader once the walls of its
// first picture are up, before that picture is read, with the picture's path.
using FromInside = void (*)(const char* path);
void ServeIfAsked(int argc, char** argv, FromInside tryFromInside = nullptr);

// The reader's answers, one request at a time. It holds each picture described until the program
// releases it. A server of the reader itself confines its process to the folders of its first
// picture (ReadableFolders.h); one that serves in another process leaves it as it is.
enum class Confinement { None, ToItsPicture };

class Server {
public:
    explicit Server(Confinement confinement = Confinement::None, FromInside tryFromInside = nullptr)
        : m_confinement(confinement), m_tryFromInside(tryFromInside) { }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // handOver: the descriptor of memory that goes with the answer, -1 for none; it stays the
    // server's.
    Answer Handle(const Request& request, int& handOver);

private:
    void Describe(const Request& request, Answer& answer, int& handOver);
    void Draw(const Picture& picture, const Request& request, Answer& answer, int& handOver);
    void Sample(const Request& request, Answer& answer);
    void DecodeAt(const Request& request, Answer& answer, int& handOver);
    Status DecodeJpeg(const Picture& picture, const Request& request, Answer& answer, int& handOver);
    void Release(std::uint32_t picture);

    Confinement m_confinement;
    FromInside m_tryFromInside;
    ReadableFolders m_readable;
    std::map<std::uint32_t, std::unique_ptr<Picture>> m_pictures;
    std::uint32_t m_lastPicture { 0 };
    // The last picture decoded at its drawn size, until the next request.
    std::unique_ptr<RowMemory> m_decoded;
    // The last folder watch, until it is handed over.
    int m_watch { -1 };
};

} // namespace gdiplus::reader

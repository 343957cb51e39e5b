#pragma once

#include "Picture.h"
#include "ReadableFolders.h"
#include "ReaderProtocol.h"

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
// It may pass answerInstead too: it is given each answer before it goes, with the descriptor that
// goes with it, and sends what it likes on the channel in its place, as a reader gone wrong would;
// false sends the answer as it is.
using AnswerInstead = bool (*)(const Request& request, const Answer& answer, int handOver);
void ServeIfAsked(int argc, char** argv, FromInside tryFromInside = nullptr, AnswerInstead answerInstead = nullptr);

// A server of the reader itself confines its process to the folders of its first picture
// (ReadableFolders.h); one that serves in another process leaves it as it is.
// Impossible: the reader's walls could not go up, and it reads no picture.
enum class Confinement { None, ToItsPicture, Impossible };

// The reader's answers, one request at a time. Each is answered afresh from the file, which is
// closed again before the answer goes: nothing of a picture is kept from one request to the next.
class Server {
public:
    explicit Server(Confinement confinement = Confinement::None, FromInside tryFromInside = nullptr)
        : m_confinement(confinement), m_tryFromInside(tryFromInside) { }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // handOver: the descriptor of memory that goes with the answer, -1 for none; it stays the
    // server's until the next request.
    Answer Handle(const Request& request, int& handOver);

private:
    void Describe(const Request& request, Answer& answer, int& handOver);
    Status Draw(const Picture& picture, const Request& request, Answer& answer, int& handOver);

    Confinement m_confinement;
    FromInside m_tryFromInside;
    ReadableFolders m_readable;
    // The last drawing, until it is handed over; then kept for the next drawing of its size.
    std::unique_ptr<RowMemory> m_drawn;
    // The last folder watch, until it is handed over.
    int m_watch { -1 };
};

} // namespace gdiplus::reader

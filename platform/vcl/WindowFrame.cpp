#include "WindowFrame.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace {

// How long a window manager gets to answer: a few milliseconds are usual, but a busy machine can
// keep a window manager that is still starting from answering for a good part of a second.
constexpr auto kAnswerTime = std::chrono::milliseconds(1000);

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class Reply>
using ReplyPointer = std::unique_ptr<Reply, FreeReply>;

// The atoms of the frame's request and answer, asked for together: one round trip to the server.
struct FrameAtoms {
    xcb_atom_t supported { XCB_ATOM_NONE };
    xcb_atom_t request { XCB_ATOM_NONE };
    xcb_atom_t extents { XCB_ATOM_NONE };
};

FrameAtoms Atoms(xcb_connection_t* connection)
{
    static constexpr const char* kNames[] = { "_NET_SUPPORTED", "_NET_REQUEST_FRAME_EXTENTS", "_NET_FRAME_EXTENTS" };
    xcb_intern_atom_cookie_t cookies[3];
    for (int i = 0; i < 3; ++i)
        cookies[i] = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(kNames[i])), kNames[i]);
    xcb_atom_t atoms[3];
    for (int i = 0; i < 3; ++i) {
        const ReplyPointer<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookies[i], nullptr));
        atoms[i] = reply ? reply->atom : xcb_atom_t { XCB_ATOM_NONE };
    }
    return { atoms[0], atoms[1], atoms[2] };
}

// A window property of the given type, at most length 32-bit values of it.
ReplyPointer<xcb_get_property_reply_t> Property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
    xcb_atom_t type, std::uint32_t length)
{
    return ReplyPointer<xcb_get_property_reply_t>(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, type, 0, length), nullptr));
}

bool WindowManagerSupports(xcb_connection_t* connection, xcb_window_t root, const FrameAtoms& atoms)
{
    const auto supported = Property(connection, root, atoms.supported, XCB_ATOM_ATOM, 4096);
    if (!supported || supported->format != 32)
        return false;
    const auto* listed = static_cast<const xcb_atom_t*>(xcb_get_property_value(supported.get()));
    const int count = xcb_get_property_value_length(supported.get()) / 4;
    return std::find(listed, listed + count, atoms.request) != listed + count;
}

struct X11Window {
    xcb_connection_t* connection { nullptr };
    xcb_window_t window { 0 };
};

// Interned once a connection: the request is made before the window is shown, the answer read at it.
FrameAtoms AtomsOf(xcb_connection_t* connection)
{
    static xcb_connection_t* known = nullptr;
    static FrameAtoms atoms;
    if (connection != known) {
        atoms = Atoms(connection);
        known = connection;
    }
    return atoms;
}

// The X11 window of a top-level widget that is not shown yet; none elsewhere.
X11Window UnshownX11Window(QWidget* window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection() || window->isVisible())
        return {};
    return { x11->connection(), static_cast<xcb_window_t>(window->winId()) };
}

void AskX11WindowManager(const X11Window& x11)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x11.connection)).data;
    const FrameAtoms atoms = AtomsOf(x11.connection);
    if (!screen || atoms.request == XCB_ATOM_NONE || !WindowManagerSupports(x11.connection, screen->root, atoms))
        return;
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = x11.window;
    message.type = atoms.request;
    xcb_send_event(x11.connection, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&message));
    xcb_flush(x11.connection);
}

// The answer is the property on our window, set by the window manager: left, right, top, bottom.
QMargins AwaitX11Answer(const X11Window& x11)
{
    const xcb_atom_t extents = AtomsOf(x11.connection).extents;
    const auto deadline = std::chrono::steady_clock::now() + kAnswerTime;
    do {
        const auto reply = Property(x11.connection, x11.window, extents, XCB_ATOM_CARDINAL, 4);
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) == 16) {
            const auto* edges = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
            return QMargins(int(edges[0]), int(edges[2]), int(edges[1]), int(edges[3]));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    } while (std::chrono::steady_clock::now() < deadline);
    return {};
}

} // namespace

bool OnWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void AskForFrameMargins(QWidget* window)
{
    if (const X11Window x11 = UnshownX11Window(window); x11.connection)
        AskX11WindowManager(x11);
}

QMargins ExpectedFrameMargins(QWidget* window)
{
    const QMargins known = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    if (!known.isNull())
        return known;
    const X11Window x11 = UnshownX11Window(window);
    return x11.connection ? AwaitX11Answer(x11) : known;
}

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

xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    const ReplyPointer<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t { XCB_ATOM_NONE };
}

// A window property of the given type, at most length 32-bit values of it.
ReplyPointer<xcb_get_property_reply_t> Property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
    xcb_atom_t type, std::uint32_t length)
{
    return ReplyPointer<xcb_get_property_reply_t>(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, type, 0, length), nullptr));
}

bool WindowManagerSupports(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t feature)
{
    const auto supported = Property(connection, root, Atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 4096);
    if (!supported || supported->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(supported.get()));
    const int count = xcb_get_property_value_length(supported.get()) / 4;
    return std::find(atoms, atoms + count, feature) != atoms + count;
}

struct X11Window {
    xcb_connection_t* connection { nullptr };
    xcb_window_t window { 0 };
};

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
    const xcb_atom_t request = Atom(x11.connection, "_NET_REQUEST_FRAME_EXTENTS");
    if (!screen || request == XCB_ATOM_NONE || !WindowManagerSupports(x11.connection, screen->root, request))
        return;
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = x11.window;
    message.type = request;
    xcb_send_event(x11.connection, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&message));
    xcb_flush(x11.connection);
}

// The answer is the property on our window, set by the window manager: left, right, top, bottom.
QMargins AwaitX11Answer(const X11Window& x11)
{
    const xcb_atom_t extents = Atom(x11.connection, "_NET_FRAME_EXTENTS");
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

#include "vcl/Form.h"

#include "rtl/Translation.h"

#include "ClientSideFrame.h"
#include "ControlWidget.h"
#include "Dispatch.h"
#include "FormReader.h"
#include "NamedValues.h"
#include "WindowFrame.h"

#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cctype>

namespace {

Qt::WindowFlags WindowFlagsFor(TBorderIcons icons)
{
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (icons.Contains(biSystemMenu))
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (icons.Contains(biSystemMenu) && icons.Contains(biMinimize))
        flags |= Qt::WindowMinimizeButtonHint;
    if (icons.Contains(biSystemMenu) && icons.Contains(biMaximize))
        flags |= Qt::WindowMaximizeButtonHint;
    // On Wayland the window takes no decoration from the compositor, even where one is offered:
    // its own frame shows the border icons as they are, where a compositor's would add buttons. Qt
    // keeps a window frameless only without the hints that ask for a title bar of the system's.
    if (NeedsClientSideFrames())
        flags = (flags & ~(Qt::CustomizeWindowHint | Qt::WindowTitleHint)) | Qt::FramelessWindowHint;
    return flags;
}

TBorderIcons ReadBorderIcons(const TDescriptionValue& value)
{
    return ReadNamedSet<TBorderIcons, TBorderIcon>(value,
        { { "biSystemMenu", biSystemMenu }, { "biMinimize", biMinimize }, { "biMaximize", biMaximize }, { "biHelp", biHelp } },
        Tr("Layout", "border icon"));
}

TPosition ReadPosition(const TDescriptionValue& value)
{
    return ReadNamed<TPosition>(value,
        { { "poDesigned", poDesigned }, { "poDefault", poDefault }, { "poScreenCenter", poScreenCenter },
            { "poMainFormCenter", poMainFormCenter } },
        Tr("Layout", "position"));
}

} // namespace

namespace {

// Where the client area lies inside the native window: within the form's own frame, if it has one.
QMargins FrameMargins(const std::unique_ptr<ClientSideFrame>& frame)
{
    return frame ? frame->Margins() : QMargins();
}

} // namespace

TForm::TForm(TComponent* AOwner)
    : TForm(AOwner, new ControlWidget(WindowFlagsFor({ biSystemMenu, biMinimize, biMaximize })))
{
}

TForm::TForm(TComponent* AOwner, ControlWidget* widget)
    : TWinControl(AOwner, widget)
{
    widget->setAttribute(Qt::WA_DeleteOnClose, false);
    // The pointer's readout shows while another window is active too, as a learner reads beside it.
    widget->setAttribute(Qt::WA_AlwaysShowToolTips, true);
    widget->onResize = [this] {
        DispatchSafely([this] {
            SyncBoundsFromWindow();
            Resized();
        });
    };
    widget->onClosed = [this] {
        if (OnClosed)
            DispatchSafely(OnClosed);
    };
    // The desktop's key for quitting (Ctrl+Q) closes the window as its close box does. Platforms
    // whose theme binds no key to quitting (Qt's minimal and offscreen ones) get Ctrl+Q too.
    widget->onKeyPress = [this](QKeyEvent* event) {
        const bool quit = event->matches(QKeySequence::Quit)
            || (QKeySequence::keyBindings(QKeySequence::Quit).isEmpty()
                && event->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Q));
        if (!quit)
            return false;
        DispatchSafely([this] { Close(); });
        return true;
    };
    if (NeedsClientSideFrames())
        m_frame = std::make_unique<ClientSideFrame>(widget);
    SetVisible(false);
    SyncBoundsFromWindow();
}

TForm::~TForm() = default;


TPoint TForm::ClientOffset() const
{
    const QMargins frame = FrameMargins(m_frame);
    return Point(frame.left(), frame.top());
}

void TForm::AfterConstruction()
{
    ReadStoredLayout();
    // The window manager tells the frame of a centred window while the rest of it is built.
    if (CentresOnFirstShow())
        AskForFrameMargins(Widget());
    if (OnCreate)
        DispatchSafely([this] { OnCreate(this); });
}

void TForm::ReadStoredLayout()
{
    String resourceName = ClassName();
    std::transform(resourceName.begin(), resourceName.end(), resourceName.begin(),
        [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    QFile resource(QString::fromStdString(":/forms/" + resourceName));
    if (!resource.open(QIODevice::ReadOnly))
        throw EReadError(Args(Tr("Layout", "the stored layout %1 is not found"), { resourceName }));
    ReadComponentDescription(resource.readAll().toStdString(), resourceName, this);
}

void TForm::SetCaption(const String& caption)
{
    m_caption = caption;
    Widget()->setWindowTitle(QString::fromStdString(caption));
    // Said outright: not every Qt names a window by its title to screen readers (6.11 does not).
    Widget()->setAccessibleName(QString::fromStdString(caption));
}

int TForm::ClientWidth() const
{
    const QMargins frame = FrameMargins(m_frame);
    return std::max(0, Widget()->width() - frame.left() - frame.right());
}

int TForm::ClientHeight() const
{
    const QMargins frame = FrameMargins(m_frame);
    return std::max(0, Widget()->height() - frame.top() - frame.bottom());
}

void TForm::SetClientWidth(int width)
{
    const QMargins frame = FrameMargins(m_frame);
    Widget()->resize(std::max(0, width) + frame.left() + frame.right(), Widget()->height());
    SyncBoundsFromWindow();
}

void TForm::SetClientHeight(int height)
{
    const QMargins frame = FrameMargins(m_frame);
    Widget()->resize(Widget()->width(), std::max(0, height) + frame.top() + frame.bottom());
    SyncBoundsFromWindow();
}

void TForm::SetBounds(int left, int top, int width, int height)
{
    Bounds() = Rect(left, top, left + std::max(0, width), top + std::max(0, height));
    UpdateNativeBounds();
}

void TForm::UpdateNativeBounds()
{
    QWidget* widget = Widget();
    // The stored bounds are the outer window's; the native size is the client area's.
    const QSize frameExtra = widget->frameGeometry().size() - widget->geometry().size();
    widget->move(Bounds().Left, Bounds().Top);
    widget->resize(std::max(0, Bounds().Width() - frameExtra.width()), std::max(0, Bounds().Height() - frameExtra.height()));
    SyncBoundsFromWindow();
}

void TForm::SyncBoundsFromWindow()
{
    const QRect frame = Widget()->frameGeometry();
    Bounds() = Rect(frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height());
}

void TForm::SetBorderIcons(TBorderIcons icons)
{
    m_borderIcons = icons;
    QWidget* widget = Widget();
    const bool visible = widget->isVisible();
    widget->setWindowFlags(WindowFlagsFor(icons));
    if (visible)
        widget->show();
}

void TForm::SetVisible(bool visible)
{
    TWinControl::SetVisible(visible);
    QWidget* widget = Widget();
    if (visible) {
        PlaceOnFirstShow();
        widget->show();
    } else {
        widget->hide();
    }
}

// Centring happens once, on the first showing: later the window stays where the user puts it.
void TForm::PlaceOnFirstShow()
{
    if (m_placed)
        return;
    // From then on the window is never narrower than designed, nor so low that a control is cut
    // or a stretching one (the view) shows less than a strip.
    const TPoint smallest = SmallestClientArea(kSmallestStretch);
    const QMargins ownFrame = FrameMargins(m_frame);
    Widget()->setMinimumSize(std::max(smallest.X, ClientWidth()) + ownFrame.left() + ownFrame.right(),
        smallest.Y + ownFrame.top() + ownFrame.bottom());
    m_placed = true;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !CentresOnFirstShow())
        return;
    // The whole screen, not its work area, and the window's outer size, frame included: the native
    // window is made first, so that the window manager can tell its frame before it is shown.
    Widget()->winId();
    // The window manager works out the frame meanwhile: the fonts that the first paint needs are
    // loaded while it does, rather than after it answered.
    (void)QFontMetrics(Widget()->font()).height();
    const QMargins frame = ExpectedFrameMargins(Widget());
    const QRect area = screen->geometry();
    const QSize outer = Widget()->size().grownBy(frame);
    const QPoint desktopOrigin = screen->virtualGeometry().topLeft();
    const int left = std::max(area.left() + (area.width() - outer.width()) / 2, desktopOrigin.x());
    const int top = std::max(area.top() + (area.height() - outer.height()) / 2, desktopOrigin.y());
    // Placed by its client area, which the frame then surrounds: moving a window places its frame
    // only by the frame that Qt knows of, which under X11 is none before the first showing.
    Widget()->setGeometry(QRect(QPoint(left + frame.left(), top + frame.top()), Widget()->size()));
    SyncBoundsFromWindow();
}

bool TForm::CentresOnFirstShow() const
{
    // Wayland leaves the placing of windows to the compositor alone.
    return (m_position == poScreenCenter || m_position == poMainFormCenter)
        && !OnWayland();
}

void TForm::Close()
{
    Widget()->close();
}

bool TForm::SetProperty(const String& name, const TDescriptionValue& value, TDescriptionContext& context)
{
    if (name == "Caption")
        SetCaption(value.AsString());
    else if (name == "ClientWidth")
        SetClientWidth(value.AsInteger());
    else if (name == "ClientHeight")
        SetClientHeight(value.AsInteger());
    else if (name == "BorderIcons")
        SetBorderIcons(ReadBorderIcons(value));
    else if (name == "Position")
        SetPosition(ReadPosition(value));
    else if (name == "OnCreate")
        OnCreate = context.Method(value);
    else
        return TWinControl::SetProperty(name, value, context);
    return true;
}

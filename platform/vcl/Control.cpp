/*
 * Gives controls their place, look, hints and accessibility on top of native widgets, and lets
 * them be set by name from a form description. Each control owns its widget and keeps its bounds
 * in its parent's client coordinates; UpdateNativeBounds adds the parent's offset for Qt. When a
 * parent is resized, Resized tells its children, which move or stretch by the anchor distances
 * they remembered earlier. Ownership and parenthood are separate lists, and a control with
 * children must delete both kinds before its own window goes.
 */
#include "vcl/Control.h"

#include "rtl/Translation.h"

#include "ControlWidget.h"
#include "Dispatch.h"
#include "HintWindow.h"
#include "NamedValues.h"

#include <QAccessible>
#include <QCursor>
#include <QToolTip>
#include <QWidget>

#include <algorithm>

namespace {

// An integer is taken as the colour number itself; an identifier must be one that IdentToColor
// knows, or reading fails.
TColor ReadColor(const TDescriptionValue& value)
{
    if (value.kind == TDescriptionValue::Kind::Integer)
        return static_cast<TColor>(value.AsInteger());
    TColor color = clBlack;
    if (!IdentToColor(value.AsIdentifier().c_str(), color))
        throw EReadError(Args(Tr("Layout", "unknown colour %1"), { value.text }));
    return color;
}

TFontStyles ReadFontStyles(const TDescriptionValue& value)
{
    return ReadNamedSet<TFontStyles, TFontStyle>(value,
        { { "fsBold", fsBold }, { "fsItalic", fsItalic }, { "fsUnderline", fsUnderline }, { "fsStrikeOut", fsStrikeOut } },
        Tr("Layout", "font style"));
}

TAnchors ReadAnchors(const TDescriptionValue& value)
{
    return ReadNamedSet<TAnchors, TAnchorKind>(value,
        { { "akLeft", akLeft }, { "akTop", akTop }, { "akRight", akRight }, { "akBottom", akBottom } }, Tr("Layout", "anchor"));
}

} // namespace

TControl::TControl(TComponent* AOwner, QWidget* widget)
    : TComponent(AOwner)
    , m_widget(widget)
{
    // Controls destroy their children before themselves, so a parent's native window never has
    // a child control's window left to take with it. Should that ever break, it ends here, with
    // the control named, not later in a control whose window has gone.
    QObject::connect(widget, &QObject::destroyed, [this] {
        // Quiet in the normal case, since the reset in ~TControl empties m_widget before the
        // window is deleted.
        if (m_widget)
            qFatal("The native window of %s %s went before its control", ClassName().c_str(), Name().c_str());
    });
}

HWND TControl::Handle() const
{
    return m_widget.get();
}

QWidget* TControl::Widget() const
{
    return m_widget.get();
}

// The parent forgets the control first, so its list never holds one whose window has gone.
TControl::~TControl()
{
    if (m_parent)
        m_parent->RemoveControl(this);
    m_widget.reset();
}

// The index among the parent's controls, in the order they were inserted, or -1 without a parent.
int TControl::PlaceInParent() const
{
    if (!m_parent)
        return -1;
    const auto& siblings = m_parent->m_controls;
    const auto found = std::find(siblings.begin(), siblings.end(), this);
    return found == siblings.end() ? -1 : static_cast<int>(found - siblings.begin());
}

void TControl::SetParent(TWinControl* parent)
{
    if (parent == m_parent)
        return;
    if (m_parent)
        m_parent->RemoveControl(this);
    m_parent = parent;
    // Without a parent the widget would be a top-level window, so it is hidden; m_visible keeps
    // the wish for the next parent.
    if (!parent) {
        Widget()->hide();
        Widget()->setParent(nullptr);
        return;
    }
    parent->InsertControl(this);
    Widget()->setParent(parent->Handle());
    // Needs the new parent, whose client offset enters the position.
    UpdateNativeBounds();
    RememberAnchorDistances();
    // Qt hides a widget when its parent changes, so it must be shown again here if it is meant to
    // be visible.
    Widget()->setVisible(m_visible);
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    // Negative sizes become zero: a left of 10 with a width of -5 gives a right edge of 10.
    m_bounds = Rect(left, top, left + std::max(0, width), top + std::max(0, height));
    RememberAnchorDistances();
    UpdateNativeBounds();
}

void TControl::UpdateNativeBounds()
{
    const TPoint offset = m_parent ? m_parent->ClientOffset() : TPoint {};
    Widget()->setGeometry(m_bounds.Left + offset.X, m_bounds.Top + offset.Y, m_bounds.Width(), m_bounds.Height());
}

void TControl::SetAnchors(TAnchors anchors)
{
    m_anchors = anchors;
    RememberAnchorDistances();
}

void TControl::RememberAnchorDistances()
{
    if (!m_parent)
        return;
    // In a client area 300 wide, a right edge at 280 leaves a distance of 20. Every deliberate
    // change of bounds, anchors or parent must renew it, or the next resize moves the control
    // wrongly.
    m_rightDistance = m_parent->ClientWidth() - m_bounds.Right;
    m_bottomDistance = m_parent->ClientHeight() - m_bounds.Bottom;
}

// Changes m_bounds directly, not through SetBounds, so the remembered distances survive. A control
// squeezed to nothing by a small parent therefore gets its size back when the parent grows.
void TControl::ParentResized()
{
    if (!m_parent)
        return;
    if (m_anchors.Contains(akRight)) {
        const int right = m_parent->ClientWidth() - m_rightDistance;
        // Say the control runs from 10 to 280 at a distance of 20 and the parent grows from 300 to
        // 400: the right edge goes to 380. With akLeft it stretches to 370 wide; without, it keeps
        // its 270 and moves to 110.
        if (m_anchors.Contains(akLeft))
            m_bounds.Right = std::max(m_bounds.Left, right);
        else
            m_bounds = Rect(right - Width(), m_bounds.Top, right, m_bounds.Bottom);
    }
    if (m_anchors.Contains(akBottom)) {
        const int bottom = m_parent->ClientHeight() - m_bottomDistance;
        if (m_anchors.Contains(akTop))
            m_bounds.Bottom = std::max(m_bounds.Top, bottom);
        else
            m_bounds = Rect(m_bounds.Left, bottom - Height(), m_bounds.Right, bottom);
    }
    UpdateNativeBounds();
}

void TControl::SetVisible(bool visible)
{
    m_visible = visible;
    // A child window without a parent would open as a window of its own.
    if (m_parent)
        Widget()->setVisible(visible);
}

void TControl::SetColor(TColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    Invalidate();
}

void TControl::SetFont(const TFont& font)
{
    m_font = font;
    Widget()->setFont(font.ToQFont());
}

void TControl::SetHint(const String& hint)
{
    if (hint == m_hint)
        return;
    m_hint = hint;
    UpdateNativeHint();
}

void TControl::SetShowHint(bool showHint)
{
    if (showHint == m_showHint)
        return;
    m_showHint = showHint;
    UpdateNativeHint();
}

void TControl::UpdateNativeHint()
{
    const QString text = m_showHint ? QString::fromStdString(m_hint) : QString();
    // Compares what is shown, not what is stored: a new hint while ShowHint is off changes nothing
    // on the native side.
    if (text == Widget()->toolTip())
        return;
    Widget()->setToolTip(text);
    // A tooltip already showing for this control follows the new text at once.
    if (m_hintForPointer)
        ShowHintForPointer();
    else if (m_hintBeside)
        ShowHintBeside(*m_hintBeside);
    else if (QToolTip::isVisible() && Widget()->underMouse())
        QToolTip::showText(QCursor::pos(), text, Widget());
    // The hint is the control's description unless it has one of its own: say that it changed.
    if (Widget()->accessibleDescription().isEmpty()) {
        QAccessibleEvent changed(Widget(), QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

void TControl::ShowHintBeside(const TRect& clientArea)
{
    if (Widget()->toolTip().isEmpty())
        return;
    m_hintBeside = clientArea;
    // Marks the hint as the program's own, which PointerLeft leaves alone. ShowHintForPointer sets
    // the mark again after its call.
    m_hintForPointer = false;
    if (!m_hintWindow)
        m_hintWindow = std::make_unique<HintWindow>();
    // The area comes in the widget's coordinates, but the hint window is placed in those of the
    // screen.
    const QRect area(Widget()->mapToGlobal(QPoint(clientArea.Left, clientArea.Top)), QSize(clientArea.Width(), clientArea.Height()));
    m_hintWindow->ShowBeside(area, Widget()->toolTip());
}

void TControl::CancelHint()
{
    m_hintBeside.reset();
    m_hintForPointer = false;
    m_hintWindow.reset();
}

// False means the control has no hint area of its own, and the widget then falls back on Qt's
// usual tooltip.
bool TControl::ShowHintForPointer()
{
    const std::optional<TRect> area = HintArea();
    if (!area)
        return false;
    // A hint the program has put up stays where it is, and the pointer's request counts as
    // answered.
    if (m_hintBeside && !m_hintForPointer)
        return true;
    QToolTip::hideText();
    ShowHintBeside(*area);
    // Stays false when the tooltip was empty and no hint was up, as ShowHintBeside then returns
    // early.
    m_hintForPointer = m_hintBeside.has_value();
    return true;
}

void TControl::PointerLeft()
{
    if (m_hintForPointer)
        CancelHint();
}

void TControl::SetAccessibleName(const String& name)
{
    Widget()->setAccessibleName(QString::fromStdString(name));
}

void TControl::SetAccessibleDescription(const String& description)
{
    Widget()->setAccessibleDescription(QString::fromStdString(description));
}

void TControl::SetAccessibleRole(TAccessibleRole role)
{
    // Only the library's own widgets carry a role that can be set; for a native Qt control the
    // call does nothing.
    auto* widget = dynamic_cast<ControlWidget*>(Widget());
    if (!widget)
        return;
    widget->accessibleRole = role == arGraphic ? QAccessible::Graphic : QAccessible::Client;
}

bool TControl::Focused() const
{
    return Widget()->hasFocus();
}

void TControl::Invalidate()
{
    Widget()->update();
}

void TControl::PostCall(std::function<void()> handler)
{
    // Queued on the native window, which goes with the control, so a call never outlives it.
    QMetaObject::invokeMethod(Widget(), [handler = std::move(handler)] { DispatchSafely(handler); }, Qt::QueuedConnection);
}

// Returns false for a name that no class in the chain knows. A value of the wrong kind throws
// instead, before the property is changed.
bool TControl::SetProperty(const String& name, const TDescriptionValue& value, TDescriptionContext& context)
{
    if (name == "Left")
        SetLeft(value.AsInteger());
    else if (name == "Top")
        SetTop(value.AsInteger());
    else if (name == "Width")
        SetWidth(value.AsInteger());
    else if (name == "Height")
        SetHeight(value.AsInteger());
    else if (name == "Visible")
        SetVisible(value.AsBoolean());
    else if (name == "Color")
        SetColor(ReadColor(value));
    else if (name == "Hint")
        SetHint(value.AsString());
    else if (name == "ShowHint")
        SetShowHint(value.AsBoolean());
    else if (name == "Anchors")
        SetAnchors(ReadAnchors(value));
    else if (name.starts_with("Font.")) {
        // Works on a copy, so an unknown part leaves the font as it was, and the widget gets the
        // changed font in one step.
        TFont font = m_font;
        const String part = name.substr(5);
        if (part == "Height")
            font.Height = value.AsInteger();
        else if (part == "Name")
            font.Name = value.AsString();
        else if (part == "Style")
            font.Style = ReadFontStyles(value);
        else
            return false;
        SetFont(font);
    } else
        return TComponent::SetProperty(name, value, context);
    return true;
}

// Must happen here: ~TControl deletes the native window before ~TComponent would destroy the owned
// components, and their windows would go with it. The loop then deletes children that have another
// owner; each leaves m_controls through ~TControl, which ends it.
TWinControl::~TWinControl()
{
    DestroyComponents();
    while (!m_controls.empty())
        delete m_controls.back();
}

bool TWinControl::TabStop() const
{
    return Widget()->focusPolicy() & Qt::TabFocus;
}

void TWinControl::SetTabStop(bool tabStop)
{
    QWidget* widget = Widget();
    if (!widget || tabStop == TabStop())
        return;
    // Changes only the Tab bit, so a control that takes focus by a click goes on doing so.
    widget->setFocusPolicy(tabStop ? Qt::FocusPolicy(widget->focusPolicy() | Qt::TabFocus)
                                   : Qt::FocusPolicy(widget->focusPolicy() & ~Qt::TabFocus));
}

void TWinControl::SetParentBackground(bool parentBackground)
{
    if (parentBackground == m_parentBackground)
        return;
    m_parentBackground = parentBackground;
    Invalidate();
}

bool TWinControl::SetProperty(const String& name, const TDescriptionValue& value, TDescriptionContext& context)
{
    if (name == "DoubleBuffered")
        SetDoubleBuffered(value.AsBoolean());
    else if (name == "ParentBackground")
        SetParentBackground(value.AsBoolean());
    else
        return TControl::SetProperty(name, value, context);
    return true;
}

// The client area needed to hold every child when those anchored to both sides shrink to a length
// of stretched; the others count at their present place and size.
TPoint TWinControl::SmallestClientArea(int stretched) const
{
    TPoint smallest {};
    for (const TControl* control : m_controls) {
        const TAnchors anchors = control->Anchors();
        // In a client area 300 wide, a child at 10 with a width of 270 leaves 20 on the right.
        // With stretched at 50 it needs 10 + 50 + 20 = 80.
        const int right = anchors.Contains(akLeft) && anchors.Contains(akRight)
            ? control->Left() + stretched + (ClientWidth() - control->Left() - control->Width())
            : control->Left() + control->Width();
        const int bottom = anchors.Contains(akTop) && anchors.Contains(akBottom)
            ? control->Top() + stretched + (ClientHeight() - control->Top() - control->Height())
            : control->Top() + control->Height();
        smallest.X = std::max(smallest.X, right);
        smallest.Y = std::max(smallest.Y, bottom);
    }
    return smallest;
}

void TWinControl::Resized()
{
    for (TControl* control : m_controls)
        control->ParentResized();
}

void TWinControl::InsertControl(TControl* control)
{
    m_controls.push_back(control);
}

void TWinControl::RemoveControl(TControl* control)
{
    // Does nothing if the control is not in the list.
    m_controls.erase(std::remove(m_controls.begin(), m_controls.end(), control), m_controls.end());
}

#pragma once

#include "vcl/Color.h"
#include "vcl/Component.h"
#include "vcl/Font.h"
#include "vcl/Rect.h"
#include "vcl/Set.h"

#include "windows/DeviceContext.h"

#include <functional>
#include <memory>
#include <optional>

enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = Set<TAnchorKind>;

// What assistive technologies are told a control is, where its kind does not say it already.
enum TAccessibleRole { arDefault, arGraphic };

enum TControlStyleKind { csAcceptsControls, csOpaque };
using TControlStyle = Set<TControlStyleKind>;

class HintWindow;
class TWinControl;

// A visible element. It owns its native window; its visual parent is its Parent control.
class TControl : public TComponent {
public:
    // Takes the native window to own.
    TControl(TComponent* AOwner, QWidget* widget);
    ~TControl() override;

    String ClassName() const override { return "TControl"; }

    // The native window, which lives as long as the control.
    HWND Handle() const;

    TWinControl* Parent() const { return m_parent; }
    virtual void SetParent(TWinControl* parent);

    int Left() const { return m_bounds.Left; }
    int Top() const { return m_bounds.Top; }
    int Width() const { return m_bounds.Width(); }
    int Height() const { return m_bounds.Height(); }
    void SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
    void SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
    void SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
    void SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }
    virtual void SetBounds(int left, int top, int width, int height);

    virtual int ClientWidth() const { return Width(); }
    virtual int ClientHeight() const { return Height(); }

    // Anchored edges keep their distances to the parent's client edges when the parent resizes.
    TAnchors Anchors() const { return m_anchors; }
    void SetAnchors(TAnchors anchors);

    bool Visible() const { return m_visible; }
    virtual void SetVisible(bool visible);

    TColor Color() const { return m_color; }
    virtual void SetColor(TColor color);

    const TFont& Font() const { return m_font; }
    void SetFont(const TFont& font);

    TControlStyle ControlStyle() const { return m_controlStyle; }
    virtual void SetControlStyle(TControlStyle style) { m_controlStyle = style; }

    // The text shown in a tooltip while the pointer rests on the control, when ShowHint is on.
    const String& Hint() const { return m_hint; }
    void SetHint(const String& hint);
    bool ShowHint() const { return m_showHint; }
    void SetShowHint(bool showHint);

    // Shows the hint now beside an area of the client area, never over it, until CancelHint: to
    // its right where the screen has room, else below, to its left or above. It follows later
    // changes of the hint; calling again moves it beside another area.
    void ShowHintBeside(const TRect& clientArea);
    // Takes away the hint shown by ShowHintBeside or for the resting pointer.
    void CancelHint();

    // What screen readers and other assistive technologies are told of the control. Without a
    // description of its own, the control's hint describes it.
    void SetAccessibleName(const String& name);
    void SetAccessibleDescription(const String& description);
    void SetAccessibleRole(TAccessibleRole role);

    // Whether the control has the keyboard focus.
    bool Focused() const;

    // Where the control stands among its parent's children, in the order they were added; -1
    // without a parent.
    int PlaceInParent() const;

    // Asks for a repaint of the whole control once the message loop gets to it.
    void Invalidate();

    // Runs handler from the message loop once the message in progress (a paint, say) has been
    // handled; never once the control is gone.
    void PostCall(std::function<void()> handler);

    bool SetProperty(const String& name, const TDescriptionValue& value, TDescriptionContext& context) override;

    // Follows a change of the parent's client size, as the anchors say.
    void ParentResized();

protected:
    // Puts the stored bounds on the native window.
    virtual void UpdateNativeBounds();
    // The part of the client area that the hint stands beside when the pointer rests on the
    // control, never over it; none shows the hint at the pointer, as a tooltip.
    virtual std::optional<TRect> HintArea() const { return std::nullopt; }
    // The pointer rested on the control: true when the hint was shown beside the hint area, where
    // it stays until the pointer leaves. A hint already shown beside an area is left as it is.
    bool ShowHintForPointer();
    void PointerLeft();
    QWidget* Widget() const;
    TRect& Bounds() { return m_bounds; }

private:
    void RememberAnchorDistances();
    void UpdateNativeHint();

    // The native window, the control's alone; its parent window is its Parent's.
    std::unique_ptr<QWidget> m_widget;
    TWinControl* m_parent { nullptr };
    TRect m_bounds;
    TAnchors m_anchors { akLeft, akTop };
    int m_rightDistance { 0 };
    int m_bottomDistance { 0 };
    bool m_visible { true };
    TColor m_color { clBtnFace };
    TFont m_font;
    TControlStyle m_controlStyle;
    String m_hint;
    bool m_showHint { false };
    std::optional<TRect> m_hintBeside;
    // The hint shows for the resting pointer alone, not by ShowHintBeside.
    bool m_hintForPointer { false };
    std::unique_ptr<HintWindow> m_hintWindow;
};

// A control that can hold other controls.
class TWinControl : public TControl {
public:
    using TControl::TControl;
    // Destroys what it owns, then any child controls still left.
    ~TWinControl() override;

    String ClassName() const override { return "TWinControl"; }


    // Where the client area, which holds the child controls, begins inside the native window.
    virtual TPoint ClientOffset() const { return {}; }

    // Whether the user can reach the control with the Tab key.
    bool TabStop() const;
    void SetTabStop(bool tabStop);

    bool DoubleBuffered() const { return m_doubleBuffered; }
    void SetDoubleBuffered(bool doubleBuffered) { m_doubleBuffered = doubleBuffered; }

    // Whether the control lets its parent's background show through instead of painting its own.
    bool ParentBackground() const { return m_parentBackground; }
    virtual void SetParentBackground(bool parentBackground);

    bool SetProperty(const String& name, const TDescriptionValue& value, TDescriptionContext& context) override;

protected:
    // The client area changed size: the anchored children follow.
    void Resized();
    // The smallest client area that keeps every child whole where it is: the children's far
    // edges, and of a child anchored on both sides, its margin to the far side past a stretch of
    // at least stretched pixels.
    TPoint SmallestClientArea(int stretched) const;

private:
    friend class TControl;
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);

    std::vector<TControl*> m_controls;
    bool m_doubleBuffered { false };
    bool m_parentBackground { true };
};

#pragma once

#include "vcl/Control.h"

#include <functional>
#include <memory>

class ClientSideFrame;

enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = Set<TBorderIcon>;

enum TPosition { poDesigned, poDefault, poScreenCenter, poMainFormCenter };

// A top-level window whose layout is stored with the program under the name of its class.
class TForm : public TWinControl {
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;

    String ClassName() const override { return "TForm"; }

    // Completes construction: reads the stored layout of the form's class, binding its fields and
    // handlers, then runs OnCreate. Raises EReadError when the layout cannot be read.
    void AfterConstruction();

    const String& Caption() const { return m_caption; }
    void SetCaption(const String& caption);

    TPoint ClientOffset() const override;
    int ClientWidth() const override;
    int ClientHeight() const override;
    void SetClientWidth(int width);
    void SetClientHeight(int height);
    void SetBounds(int left, int top, int width, int height) override;

    TBorderIcons BorderIcons() const { return m_borderIcons; }
    void SetBorderIcons(TBorderIcons icons);
    TPosition Position() const { return m_position; }
    void SetPosition(TPosition position) { m_position = position; }

    void SetVisible(bool visible) override;
    void Show() { SetVisible(true); }
    void Close();

    TNotifyEvent OnCreate;
    // Called once the window has been closed; the application sets it for its main form.
    std::function<void()> OnClosed;

    bool SetProperty(const String& name, const TDescriptionValue& value, TDescriptionContext& context) override;

protected:
    void UpdateNativeBounds() override;

private:
    // The least that a stretching control keeps of its size when the window is made small.
    static constexpr int kSmallestStretch = 40;

    TForm(TComponent* AOwner, class ControlWidget* widget);
    void ReadStoredLayout();
    void PlaceOnFirstShow();
    bool CentresOnFirstShow() const;
    void SyncBoundsFromWindow();

    String m_caption;
    TBorderIcons m_borderIcons { biSystemMenu, biMinimize, biMaximize };
    TPosition m_position { poDefault };
    bool m_placed { false };
    // Drawn by the form itself where the window system draws no frame.
    std::unique_ptr<ClientSideFrame> m_frame;
};

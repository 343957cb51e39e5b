#pragma once

#include "ConversionHint.h"

#include "gdiplus/Matrix.h"
#include "vcl/ComboBox.h"
#include "vcl/Form.h"
#include "vcl/Panel.h"
#include "vcl/Published.h"
#include "vcl/TrackBar.h"

#include "rtl/Types.h"

// The white view: draws the picture under a world transform of its offsets and scale, and outlines
// it at the corners that the graphics surface converted from world to page coordinates.
class TMyPanel : public TPanel {
public:
    explicit TMyPanel(TComponent* AOwner);

    String ClassName() const override { return "TMyPanel"; }

    Single XLocation() const { return FXLocation; }
    void SetXLocation(Single value);
    Single YLocation() const { return FYLocation; }
    void SetYLocation(Single value);
    Single Scale() const { return FScale; }
    void SetScale(Single value);

protected:
    void Paint() override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseLeave() override;
    // A keyboard user reaches the readout by giving the view the focus.
    void DoEnter() override;
    void DoExit() override;
    // The readout stands beside the picture, for the pointer as for the keyboard.
    std::optional<TRect> HintArea() const override { return ShownPicture(); }

private:
    void SetValue(Single& field, Single value);
    void UpdateHint();
    TRect ShownPicture() const;

    Single FXLocation;
    Single FYLocation;
    Single FScale;

    // What the last paint converted, and the pointer, for the tooltip; nothing of it is drawn.
    std::optional<std::array<TGPPointF, 2>> FLastPageCorners;
    std::optional<Matrix> FLastTransform;
    std::optional<TGPPointF> FPointer;
    std::optional<TPictureReport> FLastPicture;
    bool FReadoutShown { false };
    bool FReadoutPosted { false };
};

// The main window: two trackbars for the offsets, a list for the scale, and the view below them.
class TForm1 : public TForm {
public:
    explicit TForm1(TComponent* Owner);

    String ClassName() const override { return "TForm1"; }

    // Bound by name from the stored layout.
    TTrackBar* TrackBar1 { nullptr };
    TTrackBar* TrackBar2 { nullptr };
    TComboBox* ComboBox1 { nullptr };
    void FormCreate(TObject* Sender);
    void TrackBar1Change(TObject* Sender);
    void TrackBar2Change(TObject* Sender);
    void ComboBox1Change(TObject* Sender);

protected:
    void DeclarePublished(TPublished& published) override;

private:
    void NameControlsForScreenReaders();

    TMyPanel* MyPanel { nullptr };
};

extern TForm1* Form1;

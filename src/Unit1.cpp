#include "Unit1.h"

#include "gdiplus/GdipObj.h"
#include "rtl/FormatSettings.h"
#include "rtl/ProgramPath.h"
#include "rtl/Translation.h"

#include <algorithm>
#include <cmath>
#include <memory>

TForm1* Form1 = nullptr;

namespace {

// The picture's square and its two corners, in world units.
constexpr TGPRectF kImageRect = MakeRect(0.0f, 0.0f, 100.0f, 100.0f);
constexpr TGPPointF kImageTopLeft = MakePoint(kImageRect.X, kImageRect.Y);
constexpr TGPPointF kImageBottomRight = MakePoint(kImageRect.Width, kImageRect.Height);

// The picture's file, beside the executable.
constexpr const char* kPictureName = "503.bmp";

} // namespace

TForm1::TForm1(TComponent* Owner)
    : TForm(Owner)
{
}

void TForm1::DeclarePublished(TPublished& published)
{
    published.Field("TrackBar1", TrackBar1);
    published.Field("TrackBar2", TrackBar2);
    published.Field("ComboBox1", ComboBox1);
    published.Method("FormCreate", this, &TForm1::FormCreate);
    published.Method("TrackBar1Change", this, &TForm1::TrackBar1Change);
    published.Method("TrackBar2Change", this, &TForm1::TrackBar2Change);
    published.Method("ComboBox1Change", this, &TForm1::ComboBox1Change);
}

void TForm1::FormCreate(TObject* /*Sender*/)
{
    SetCaption("GDI+  ワールド座標系の座標値に変換");

    MyPanel = new TMyPanel(this);
    MyPanel->SetParent(this);
    const int panelWidth = ClientWidth() - 10;
    const int panelHeight = ClientHeight() - 75;
    MyPanel->SetBounds(5, 70, panelWidth, panelHeight);
    MyPanel->SetDoubleBuffered(true);
    MyPanel->SetControlStyle(MyPanel->ControlStyle() << csOpaque);
    MyPanel->SetBevelOuter(bvNone);
    MyPanel->SetVisible(true);
    MyPanel->SetColor(clWhite);
    MyPanel->SetParentBackground(false);
    MyPanel->SetAnchors({ akLeft, akTop, akRight, akBottom });

    TrackBar1->SetShowSelRange(false);
    TrackBar1->SetTickStyle(tsNone);
    TrackBar1->SetHeight(26);
    TrackBar1->SetMin(-250);
    TrackBar1->SetMax(250);
    TrackBar1->SetPosition(0);

    TrackBar2->SetShowSelRange(false);
    TrackBar2->SetTickStyle(tsNone);
    TrackBar2->SetHeight(26);
    TrackBar2->SetMin(-150);
    TrackBar2->SetMax(150);
    TrackBar2->SetPosition(0);

    ComboBox1->Items()->Clear();
    ComboBox1->SetStyle(csDropDownList);
    ComboBox1->Items()->SetCommaText("0.2, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0");
    ComboBox1->SetItemIndex(2);

    NameControlsForScreenReaders();
}

// In the user's language; the window itself is named by its title.
void TForm1::NameControlsForScreenReaders()
{
    TrackBar1->SetAccessibleName(Tr("MainWindow", "Horizontal offset X of the picture (pixels)"));
    TrackBar1->SetAccessibleDescription(Tr("MainWindow", "Moves the picture left and right, from -250 to 250 pixels."));
    TrackBar2->SetAccessibleName(Tr("MainWindow", "Vertical offset Y of the picture (pixels)"));
    TrackBar2->SetAccessibleDescription(Tr("MainWindow", "Moves the picture up and down, from -150 to 150 pixels."));
    ComboBox1->SetAccessibleName(Tr("MainWindow", "Scale S of the picture"));
    ComboBox1->SetAccessibleDescription(Tr("MainWindow", "Enlarges or reduces the picture, from 0.2 to 3.0."));
}

void TForm1::TrackBar1Change(TObject* /*Sender*/)
{
    if (!MyPanel)
        return;
    MyPanel->SetXLocation(static_cast<Single>(TrackBar1->Position()));
}

void TForm1::TrackBar2Change(TObject* /*Sender*/)
{
    if (!MyPanel)
        return;
    MyPanel->SetYLocation(static_cast<Single>(TrackBar2->Position()));
}

void TForm1::ComboBox1Change(TObject* /*Sender*/)
{
    if (!MyPanel)
        return;
    const String text = ComboBox1->Items()->Get(ComboBox1->ItemIndex());
    // The items are the program's own texts, written with "." whatever the user's locale.
    MyPanel->SetScale(static_cast<Single>(StrToFloat(text, TFormatSettings::Invariant())));
}

TMyPanel::TMyPanel(TComponent* AOwner)
    : TPanel(AOwner)
{
    FXLocation = 0.0f;
    FYLocation = 0.0f;
    FScale = 1.0f;
    SetShowHint(true);
    UpdateHint();
    // A graphic that screen readers describe with the readout; reached with Tab after the list.
    SetAccessibleRole(arGraphic);
    SetAccessibleName(Tr("MainWindow", "Conversion from world to page coordinates"));
    SetTabStop(true);
}

void TMyPanel::SetXLocation(Single value)
{
    SetValue(FXLocation, value);
}

void TMyPanel::SetYLocation(Single value)
{
    SetValue(FYLocation, value);
}

void TMyPanel::SetScale(Single value)
{
    SetValue(FScale, value);
}

// A value takes effect only once the view has a parent, and only a real change repaints, later;
// the readout follows that paint.
void TMyPanel::SetValue(Single& field, Single value)
{
    if (!Parent())
        return;
    if (field == value)
        return;
    field = value;
    Invalidate();
}

void TMyPanel::MouseMove(TShiftState /*Shift*/, int X, int Y)
{
    FPointer = MakePoint(static_cast<Single>(X), static_cast<Single>(Y));
    UpdateHint();
}

void TMyPanel::MouseLeave()
{
    FPointer.reset();
    UpdateHint();
}

void TMyPanel::DoEnter()
{
    FReadoutShown = true;
    ShowHintBeside(ShownPicture());
}

void TMyPanel::DoExit()
{
    FReadoutShown = false;
    CancelHint();
}

// What the keyboard readout stands beside: the part of the picture that the view shows, or where
// the view comes nearest to the picture when none of it shows.
TRect TMyPanel::ShownPicture() const
{
    if (!FLastPageCorners)
        return Rect(0, 0, 0, 0);
    const auto& [topLeft, bottomRight] = *FLastPageCorners;
    const auto clamp = [](float value, int high) {
        return std::clamp(static_cast<int>(std::lround(value)), 0, std::max(0, high));
    };
    return Rect(clamp(topLeft.X, ClientWidth()), clamp(topLeft.Y, ClientHeight()), clamp(bottomRight.X, ClientWidth()),
        clamp(bottomRight.Y, ClientHeight()));
}

void TMyPanel::UpdateHint()
{
    TConversionHint hint;
    hint.Scale = FScale;
    hint.XLocation = FXLocation;
    hint.YLocation = FYLocation;
    hint.PageCorners = FLastPageCorners;
    hint.PointerPage = FPointer;
    hint.Picture = FLastPicture;
    // The pointer's world point comes back through the inverse of the transform that drew.
    if (FPointer && FLastTransform && FLastTransform->IsInvertible())
        hint.PointerWorld = FLastTransform->Inverted().Map(*FPointer);
    SetHint(ConversionHintText(hint));
    if (FReadoutShown)
        ShowHintBeside(ShownPicture());
}

void TMyPanel::Paint()
{
    TPanel::Paint();

    // Without a known folder there is no picture: never one that happens to lie in the working folder.
    const String folder = ExtractFilePath(ParamStr0());
    const String imagePath = folder.empty() ? String() : folder + kPictureName;
    // A picture that cannot be read is only recorded in the image; drawing it then does nothing.
    auto image = std::make_unique<TGPImage>(imagePath);
    auto graphics = std::make_unique<TGPGraphics>(Canvas()->Handle());

    // Scaling prepended after the translation: world (x, y) lands on page (x * S + X, y * S + Y).
    graphics->ResetTransform();
    graphics->TranslateTransform(FXLocation, FYLocation, MatrixOrderPrepend);
    graphics->ScaleTransform(FScale, FScale, MatrixOrderPrepend);

    const Status drawn = graphics->DrawImage(image.get(), kImageRect);
    // Only for the readout: what the learner's picture came to. Its file is read as it is drawn,
    // so whether it loaded is known once it is drawn.
    TPictureReport picture;
    picture.FileName = kPictureName;
    picture.Result = image->GetLastStatus();
    if (picture.Result == Ok && drawn != Ok)
        picture.Result = drawn;
    if (picture.Result != Ok)
        picture.Refusal = image->GetRefusal();
    if (picture.Result == Ok) {
        picture.Width = image->GetWidth();
        picture.Height = image->GetHeight();
        picture.Format = image->GetFormatName();
    }
    FLastPicture = picture;

    TGPPointF corners[2] = { kImageTopLeft, kImageBottomRight };
    const Status converted = graphics->TransformPoints(CoordinateSpacePage, CoordinateSpaceWorld, corners, 2);
    Matrix transform;
    if (converted == Ok && graphics->GetTransform(&transform) == Ok) {
        FLastPageCorners = std::array<TGPPointF, 2> { corners[0], corners[1] };
        FLastTransform = transform;
    }

    // With the identity transform the outline is one pixel wide and evenly dashed at every scale.
    graphics->ResetTransform();
    auto pen = std::make_unique<TGPPen>(aclBlack, 1.0f);
    pen->SetDashStyle(DashStyleDash);
    graphics->DrawRectangle(pen.get(), corners[0].X, corners[0].Y, corners[1].X - corners[0].X,
        corners[1].Y - corners[0].Y);

    pen.reset();
    image.reset();
    graphics.reset();
    // The readout tells what this paint converted, once the paint is over: showing it moves
    // windows and tells screen readers, which has no place inside a paint.
    if (!FReadoutPosted) {
        FReadoutPosted = true;
        PostCall([this] {
            FReadoutPosted = false;
            UpdateHint();
        });
    }
}

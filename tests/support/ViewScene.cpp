#include "ViewScene.h"

#include "Unit1.h"
#include "vcl/Application.h"

#include <QCoreApplication>
#include <QPainter>
#include <QWidget>

namespace scene {

TMyPanel* FindView(TForm1* form)
{
    for (int i = 0; i < form->ComponentCount(); ++i)
        if (auto* view = dynamic_cast<TMyPanel*>(form->Components(i)))
            return view;
    return nullptr;
}

TMyPanel* OpenMainWindow()
{
    Application->CreateForm(Form1);
    return FindView(Form1);
}

void CloseMainWindow()
{
    Application->DestroyComponents();
    Form1 = nullptr;
}

QImage RenderView(TMyPanel* view)
{
    QImage image;
    RenderViewInto(view, image);
    return image;
}

void RenderViewInto(TMyPanel* view, QImage& image)
{
    QWidget* widget = view->Handle();
    const qreal ratio = widget->devicePixelRatioF();
    const QPoint origin = widget->pos();
    // The view's own device pixels in its window.
    const QRect device = DeviceRect(widget->geometry(), ratio);
    const QPoint first = device.topLeft();
    const QSize size = device.size();
    if (image.size() != size || image.format() != QImage::Format_ARGB32_Premultiplied || image.devicePixelRatio() != ratio) {
        image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
    }
    SetDeviceOrigin(image, origin);
    // Magenta is never drawn: any pixel the view leaves unpainted shows.
    image.fill(Qt::magenta);
    QPainter painter(&image);
    // Where the window would put the view: its origin may fall inside a device pixel.
    painter.translate((origin.x() * ratio - first.x()) / ratio, (origin.y() * ratio - first.y()) / ratio);
    widget->render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    painter.end();
    // What the loop does next after a paint: the readout of what it converted.
    QCoreApplication::sendPostedEvents(widget, QEvent::MetaCall);
}

} // namespace scene

// The same window written straight on Qt Widgets, as a plain Qt program would build it: two
// trackbars, the scale list, and the white view drawing the picture and its dashed outline.
// Timed by the start-up probe beside worldpage's own start-up.

#include "StartupProbe.h"

#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QSlider>

namespace {

class View : public QWidget {
public:
    explicit View(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(0, 0, 100, 100), QImage(QCoreApplication::applicationDirPath() + "/503.bmp"));
        QPen pen(Qt::black, 1.0);
        pen.setDashPattern({ 3, 1 });
        painter.setPen(pen);
        painter.drawRect(QRectF(0, 0, 100, 100));
    }
};

QSlider* Slider(QWidget* parent, int top, int range)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setGeometry(7, top, 232, 26);
    slider->setRange(-range, range);
    return slider;
}

} // namespace

int main(int argc, char* argv[])
{
    const double atMain = startup::MillisecondsSinceStart();
    QApplication application(argc, argv);
    const startup::Probe probe(atMain, startup::MillisecondsSinceStart());

    QWidget window(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    window.setWindowTitle(QString::fromUtf8("GDI+  ワールド座標系の座標値に変換"));
    window.setWindowIcon(QIcon(WORLDPAGE_ICON));
    QFont font("IPAPGothic");
    font.setPixelSize(12);
    window.setFont(font);
    window.resize(354, 326);
    Slider(&window, 8, 250);
    Slider(&window, 37, 150);
    auto* list = new QComboBox(&window);
    list->setGeometry(250, 8, 93, 20);
    list->addItems({ "0.2", "0.5", "1.0", "1.5", "2.0", "2.5", "3.0" });
    list->setCurrentIndex(2);
    auto* view = new View(&window);
    view->setGeometry(5, 70, 344, 251);
    window.show();
    return application.exec();
}

#include "Accessibility.h"

#include "ControlWidget.h"

#include <QAccessibleWidget>
#include <QAbstractItemView>
#include <QComboBox>

namespace {

// Interfaces are made once a widget is first asked about, often before its set-up is done, and
// then kept: so they read what they report from the widget each time.

// A library control or form: a form is a window, a control what it was declared to be.
class ControlAccessible : public QAccessibleWidget {
public:
    explicit ControlAccessible(ControlWidget* widget)
        : QAccessibleWidget(widget)
    {
    }

    QAccessible::Role role() const override
    {
        const auto* widget = static_cast<const ControlWidget*>(object());
        return widget->isWindow() ? QAccessible::Window : widget->accessibleRole;
    }
};

// A drop-down list named for what it chooses, with the chosen item as its value. Qt's own list
// reports the chosen item as its name on Linux, which leaves a screen reader nothing to call the
// list by.
class NamedComboBoxAccessible : public QAccessibleWidget {
public:
    explicit NamedComboBoxAccessible(QComboBox* comboBox)
        : QAccessibleWidget(comboBox, QAccessible::ComboBox)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value || (t == QAccessible::Name && ComboBox()->accessibleName().isEmpty()))
            return ComboBox()->currentText();
        return QAccessibleWidget::text(t);
    }

    // The list of items that drops down.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(ComboBox()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && child->object() == ComboBox()->view() ? 0 : -1;
    }

    QStringList actionNames() const override { return QStringList { showMenuAction() } + QAccessibleWidget::actionNames(); }
    void doAction(const QString& action) override
    {
        if (action == showMenuAction() || action == pressAction())
            ComboBox()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QComboBox* ComboBox() const { return static_cast<QComboBox*>(object()); }
};

QAccessibleInterface* ControlAccessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("QComboBox"))
        return new NamedComboBoxAccessible(static_cast<QComboBox*>(object));
    if (className == QLatin1String("QWidget")) {
        if (auto* widget = dynamic_cast<ControlWidget*>(object))
            return new ControlAccessible(widget);
    }
    return nullptr;
}

} // namespace

void InstallControlAccessibility()
{
    QAccessible::installFactory(ControlAccessibleFactory);
}

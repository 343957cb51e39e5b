/*
 * Wraps a native combo box as a control whose items, selection and text can be set by a program or
 * read from a form description. The items live in the native list alone. The style is wanted at
 * once but takes effect in two steps: a list that can be typed into stays closed until an event
 * filter sees its first show, and the text set meanwhile waits in m_editText.
 */
#include "vcl/ComboBox.h"

#include "Dispatch.h"
#include "NamedValues.h"

#include "rtl/Translation.h"

#include <QComboBox>
#include <QEvent>

#include <functional>
#include <utility>

namespace {

// The list's items, kept in the native list itself.
class TComboBoxStrings : public TStrings {
public:
    explicit TComboBoxStrings(QComboBox* comboBox)
        : m_comboBox(comboBox)
    {
    }

    int Count() const override { return m_comboBox->count(); }
    String Get(int index) const override
    {
        // An index outside 0 to Count() - 1 raises an exception, so an empty list refuses every
        // index.
        if (index < 0 || index >= Count())
            throw Exception(Args(Tr("List", "List index out of bounds (%1)"), { std::to_string(index) }));
        return m_comboBox->itemText(index).toStdString();
    }
    void Add(const String& text) override
    {
        m_comboBox->addItem(QString::fromStdString(text));
    }
    void Clear() override
    {
        m_comboBox->clear();
    }

private:
    QComboBox* m_comboBox; // the list's own, which outlives its items
};

// Calls back once, when the watched widget is first shown.
class FirstShowWatcher : public QObject {
public:
    FirstShowWatcher(QWidget* widget, std::function<void()> shown)
        : m_shown(std::move(shown))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && m_shown) {
            // The filter removes itself and empties m_shown before the call, so a show event
            // caused by the callback cannot run it a second time.
            watched->removeEventFilter(this);
            std::exchange(m_shown, nullptr)();
        }
        // False passes the event on, so the widget still handles its own show.
        return false;
    }

private:
    std::function<void()> m_shown;
};

} // namespace

TComboBox::TComboBox(TComponent* AOwner)
    : TComboBox(AOwner, new QComboBox)
{
}

TComboBox::TComboBox(TComponent* AOwner, QComboBox* comboBox)
    : TWinControl(AOwner, comboBox)
    , m_items(std::make_unique<TComboBoxStrings>(comboBox))
    , m_firstShow(std::make_unique<FirstShowWatcher>(comboBox, [this] {
        m_shown = true;
        ApplyStyle();
    }))
{
    comboBox->setInsertPolicy(QComboBox::NoInsert);
    comboBox->setMaxVisibleItems(8);
    // Qt emits activated for a choice made by the user, not for setCurrentIndex, so OnChange stays
    // silent when SetItemIndex or SetText changes the selection.
    QObject::connect(comboBox, &QComboBox::activated, comboBox, [this](int) {
        if (OnChange)
            DispatchSafely([this] { OnChange(this); });
    });
    SetColor(clWhite);
    SetBounds(0, 0, 145, 20);
}

TComboBox::~TComboBox() = default;

QComboBox* TComboBox::ComboBox() const
{
    return static_cast<QComboBox*>(Handle());
}

void TComboBox::SetStyle(TComboBoxStyle style)
{
    m_style = style;
    ApplyStyle();
}

// The edit field of a list that can be typed into is made only once the list is first shown: the
// first one a program makes starts the input method, which costs a window tens of milliseconds of
// its start-up, and most lists are closed ones by then.
void TComboBox::ApplyStyle()
{
    QComboBox* comboBox = ComboBox();
    const bool editable = m_style == csDropDown;
    if (editable == comboBox->isEditable() || (editable && !m_shown))
        return;
    comboBox->setEditable(editable);
    // The edit field exists only after setEditable(true), so text that was set earlier can be put
    // into it only now.
    if (editable)
        comboBox->setEditText(QString::fromStdString(m_editText));
}

int TComboBox::ItemIndex() const
{
    return ComboBox()->currentIndex();
}

void TComboBox::SetItemIndex(int index)
{
    // An index out of range clears the selection: with three items, 3 becomes -1, as does -5.
    ComboBox()->setCurrentIndex(index >= 0 && index < ComboBox()->count() ? index : -1);
}

void TComboBox::SetText(const String& text)
{
    QComboBox* comboBox = ComboBox();
    // A list that can be typed into takes any text and keeps it for ApplyStyle. A closed one can
    // only select a matching item; findText gives -1 when there is none, which clears the
    // selection.
    if (m_style == csDropDown) {
        m_editText = text;
        if (comboBox->isEditable())
            comboBox->setEditText(QString::fromStdString(text));
    } else {
        comboBox->setCurrentIndex(comboBox->findText(QString::fromStdString(text)));
    }
}

bool TComboBox::SetProperty(const String& name, const TDescriptionValue& value, TDescriptionContext& context)
{
    if (name == "Text")
        SetText(value.AsString());
    else if (name == "ItemIndex")
        SetItemIndex(value.AsInteger());
    else if (name == "Items.Strings") {
        // The described items replace those already there.
        m_items->Clear();
        for (const String& item : value.AsList())
            m_items->Add(item);
    } else if (name == "Style")
        SetStyle(ReadNamed<TComboBoxStyle>(value, { { "csDropDown", csDropDown }, { "csDropDownList", csDropDownList } }, Tr("Layout", "combo box style")));
    else if (name == "OnChange")
        OnChange = context.Method(value);
    else
        return TWinControl::SetProperty(name, value, context);
    return true;
}

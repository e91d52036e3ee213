#include "RadioGroup.h"

#include <algorithm>

#include <QButtonGroup>
#include <QRadioButton>

RadioGroup::RadioGroup(const QString& caption, const QStringList& itemTexts, QWidget* parent)
    : QGroupBox(caption, parent), items(new QButtonGroup(this))
{
    for (int i = 0; i < itemTexts.size(); ++i)
        items->addButton(new QRadioButton(itemTexts[i], this), i);
    updateTabStops();
    // idToggled fires for the item that loses the selection too; only the
    // one that gains it is a change of selection.
    connect(items, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        updateTabStops();
        if (checked)
            emit clicked();
    });
}

int RadioGroup::ItemIndex() const { return items->checkedId(); }

void RadioGroup::setItemIndex(int index)
{
    if (QRadioButton* item = button(index))
        item->setChecked(true);
}

QRadioButton* RadioGroup::button(int index) const { return qobject_cast<QRadioButton*>(items->button(index)); }

int RadioGroup::count() const { return int(items->buttons().size()); }

// Only the selected item is a tab stop; Tab enters the group there and the
// arrow keys move within it. With no item selected the first one is.
void RadioGroup::updateTabStops()
{
    const int selected = std::max(ItemIndex(), 0);
    for (int i = 0; i < count(); ++i)
        button(i)->setFocusPolicy(i == selected ? Qt::StrongFocus : Qt::ClickFocus);
}

void RadioGroup::resizeEvent(QResizeEvent* event)
{
    QGroupBox::resizeEvent(event);
    arrangeButtons();
}

// The items share the height below the caption line equally, 8 pixels in from
// the left edge, the remainder of the division split above and below.
void RadioGroup::arrangeButtons()
{
    const int n = count();
    if (n == 0)
        return;
    const int textHeight = fontMetrics().height();
    const int space = height() - textHeight - 5;
    const int itemHeight = space / n;
    const int topMargin = textHeight + 1 + (space % n) / 2;
    for (int i = 0; i < n; ++i)
        button(i)->setGeometry(8, topMargin + i * itemHeight, width() - 10, itemHeight);
}

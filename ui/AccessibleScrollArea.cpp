/*
 * Answers child queries from a list that children() rebuilds at each call, so count, index and
 * child follow the widgets present at that moment.
 */
#include "AccessibleScrollArea.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

AccessibleScrollArea::AccessibleScrollArea(QAbstractScrollArea* area, QAccessible::Role role)
    : QAccessibleWidget(area, role)
{
}

QWidgetList AccessibleScrollArea::children() const
{
    QWidgetList list;
    auto* area = qobject_cast<QAbstractScrollArea*>(widget());
    if (!area)
        return list;
    if (QWidget* viewport = area->viewport())
        list.append(viewport);
    for (QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()})
        if (bar && bar->isVisible() && bar->parentWidget())
            list.append(bar->parentWidget());
    if (QWidget* corner = area->cornerWidget(); corner && corner->isVisible())
        list.append(corner);
    return list;
}

int AccessibleScrollArea::childCount() const { return int(children().size()); }

QAccessibleInterface* AccessibleScrollArea::child(int index) const
{
    // If three children were counted and one scroll bar then hid, index 2 meets a list of two and
    // gives null.
    const QWidgetList list = children();
    if (index < 0 || index >= list.size())
        return nullptr;
    return QAccessible::queryAccessibleInterface(list.at(index));
}

int AccessibleScrollArea::indexOfChild(const QAccessibleInterface* child) const
{
    if (!child)
        return -1;
    // An object that is no widget casts to null, which the list never holds, so the result is -1.
    return int(children().indexOf(qobject_cast<QWidget*>(child->object())));
}

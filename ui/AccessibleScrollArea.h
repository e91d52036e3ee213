#pragma once

#include <QAccessibleWidget>
#include <QWidgetList>

class QAbstractScrollArea;

// A scroll area as Qt presents it (a client with its viewport and the scroll
// bars that show as children), but one that answers a child index it does
// not have with no child. Qt's own interface reads past its list there, and
// a screen reader asks for such indexes: it counted the children before a
// resize hid a scroll bar.
class AccessibleScrollArea : public QAccessibleWidget {
public:
    explicit AccessibleScrollArea(QAbstractScrollArea* area, QAccessible::Role role = QAccessible::Client);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

protected:
    // The viewport, the container of each scroll bar that shows, and a
    // corner widget that shows.
    virtual QWidgetList children() const;
};

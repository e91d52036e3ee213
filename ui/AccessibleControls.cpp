#include "AccessibleControls.h"

#include <QAbstractScrollArea>
#include <QAccessibleWidget>

#include "AccessibleLogView.h"
#include "AccessibleScrollArea.h"
#include "LogView.h"
#include "PaintBox.h"
#include "StaticText.h"
#include "TForm1.h"

namespace {

// The links take no keyboard focus; the press action is how a screen reader
// user follows them.
class AccessibleLink : public QAccessibleWidget {
public:
    explicit AccessibleLink(StaticText* link) : QAccessibleWidget(link, QAccessible::Link) { }

    QStringList actionNames() const override { return QAccessibleWidget::actionNames() << pressAction(); }

    void doAction(const QString& actionName) override
    {
        if (actionName == pressAction())
            static_cast<StaticText*>(widget())->activate();
        else
            QAccessibleWidget::doAction(actionName);
    }
};

}  // namespace

QAccessibleInterface* accessibleControl(const QString& className, QObject* object)
{
    if (className == QLatin1String("StaticText"))
        if (auto* link = qobject_cast<StaticText*>(object))
            return new AccessibleLink(link);
    if (className == QLatin1String("LogView"))
        if (auto* log = qobject_cast<LogView*>(object))
            return new AccessibleLogView(log);
    if (className == QLatin1String("PaintBox"))
        if (auto* drawing = qobject_cast<PaintBox*>(object))
            return new QAccessibleWidget(drawing, QAccessible::Graphic);
    // The classes that Qt gives its scroll area's interface (the text edits
    // and item views have their own, asked for first).
    if (className == QLatin1String("QScrollArea") || className == QLatin1String("QAbstractScrollArea"))
        if (auto* area = qobject_cast<QAbstractScrollArea*>(object))
            return new AccessibleScrollArea(area);
    // A plain top-level QWidget would be a client area, not a window.
    if (className == QLatin1String("TForm1"))
        if (auto* form = qobject_cast<TForm1*>(object))
            return new QAccessibleWidget(form, QAccessible::Window);
    return nullptr;
}

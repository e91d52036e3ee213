#pragma once

#include <QString>

class QAccessibleInterface;
class QObject;

// The accessible interfaces of the window's own control classes, for
// QAccessible::installFactory: TForm1 is a window, a StaticText is a link
// that a screen reader can press, the PaintBox is a picture, the LogView an
// editable text, and a scroll area answers an index it has no child at.
// Other classes get Qt's interfaces.
QAccessibleInterface* accessibleControl(const QString& className, QObject* object);

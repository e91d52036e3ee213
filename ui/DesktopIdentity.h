#pragma once

#include <QIcon>
#include <QList>
#include <QString>

// The program as a desktop knows it.
class DesktopIdentity {
public:
    // The name under which the menu entry, the icon and the AppStream
    // description are installed.
    static QString id();

    // The icon built into the program, rendered from its SVG at each of
    // iconSizes(), so that no image plugin is needed at run time.
    static QIcon icon();
    static QList<int> iconSizes();
};

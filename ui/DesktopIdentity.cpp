/*
 * Gives the program's desktop id and draws its icon from the built-in SVG at several sizes.
 */
#include "DesktopIdentity.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

QString DesktopIdentity::id() { return QStringLiteral(TOVANEL_APP_ID); }

QList<int> DesktopIdentity::iconSizes() { return {16, 22, 24, 32, 48, 64, 128, 256}; }

QIcon DesktopIdentity::icon()
{
    // The resource lives in a static library: nothing else would pull it in.
    Q_INIT_RESOURCE(icon);
    QSvgRenderer renderer(QStringLiteral(":/icon.svg"));
    QIcon icon;
    for (const int side : iconSizes()) {
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, and the drawing need not cover them all.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

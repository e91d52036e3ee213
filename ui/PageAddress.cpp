/*
 * Turns a page's file name into a file URL, looking on the disk at each call.
 */
#include "PageAddress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QUrl pageAddress(const QString& programDir, const QString& buildPagesDir, const QString& page)
{
    const QString installed = QDir::cleanPath(programDir + QStringLiteral("/../share/doc/tovanel/") + page);
    // An empty buildPagesDir skips the fallback; joined all the same, it would look for
    // "/home.html" at the file system's root.
    if (!QFileInfo::exists(installed) && !buildPagesDir.isEmpty()) {
        const QString built = QDir::cleanPath(buildPagesDir + u'/' + page);
        if (QFileInfo::exists(built))
            return QUrl::fromLocalFile(built);
    }
    return QUrl::fromLocalFile(installed);
}

QUrl pageAddress(const QString& page)
{
    return pageAddress(QCoreApplication::applicationDirPath(), QStringLiteral(TOVANEL_BUILD_PAGES_DIR), page);
}

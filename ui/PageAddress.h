#pragma once

#include <QString>
#include <QUrl>

// The address of one of the program's own pages (home.html,
// description.html): the installed copy beside the program,
// <prefix>/share/doc/tovanel/ for <prefix>/bin/tovanel, where it exists;
// else the build tree's copy, where that exists (a program run from its
// build tree); else the installed address all the same, which the desktop
// then fails to open like any other link.
QUrl pageAddress(const QString& programDir, const QString& buildPagesDir, const QString& page);

// The same for this program: its own folder and the build tree it was built in.
QUrl pageAddress(const QString& page);

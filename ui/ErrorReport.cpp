/*
 * Shows an error in a modal box or writes it to standard error, and forms a title from the
 * executable's path.
 */
#include "ErrorReport.h"

#include <QFileInfo>
#include <QMessageBox>
#include <cstdio>

QString ErrorReport::applicationTitle(const QString& executablePath)
{
    QString name = QFileInfo(executablePath).fileName();
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    // "/opt/ABC.bin" is cut to "ABC" and returned as "Abc".
    return name.left(1) + name.mid(1).toLower();
}

void ErrorReport::show(QWidget* parent, const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

void ErrorReport::toStandardError(std::string_view text) noexcept
{
    std::fputs("tovanel: ", stderr);
    // fwrite takes the length, as a string_view need not end in a null byte.
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

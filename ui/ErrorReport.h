#pragma once

#include <QString>
#include <string_view>

class QWidget;

// The report of an error that ended an event handler.
class ErrorReport {
public:
    // The program's title: the executable's file name without its directory,
    // cut at its first ".", the first character as it is, the rest lower case.
    static QString applicationTitle(const QString& executablePath);

    // A modal box with a stop icon and one OK button.
    static void show(QWidget* parent, const QString& caption, const QString& text);

    // The report where no box can be had: "tovanel: <text>" on standard
    // error. Needs no memory.
    static void toStandardError(std::string_view text) noexcept;
};

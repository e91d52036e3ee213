#pragma once

#include <QFont>
#include <QString>
#include <array>
#include <string_view>

#include "FormLayout.h"

class QWidget;

namespace mirror {
class TextLog;
}

// Builds the window's controls from the form's table (FormLayout.h) on the
// client area: each at its place with its texts, initial state, font and
// fixed colours, the footer docked, the tab order, and what a screen reader
// says for each. What a kind of control is (a memo that wraps, a log with
// its scroll bar) is the kind's; the table holds the rest.
class FormBuilder {
public:
    using Controls = std::array<QWidget*, form::count>;

    // In the table's order, which is the stacking order: a later control lies
    // above an earlier one.
    static Controls build(QWidget* clientArea, const mirror::TextLog& log);

    // The window's font; a link's is the same, underlined.
    static QFont windowFont();

    static QString text(std::string_view utf8);
};

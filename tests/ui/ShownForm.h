#pragma once

#include <QCursor>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QTest>

#include "PaintBox.h"
#include "TForm1.h"

// An error report the window would have shown.
struct Report {
    QString caption;
    QString text;
};

// The window, shown by show(), with its paints and error reports counted.
class ShownForm {
public:
    ShownForm()
    {
        form.setErrorReporter([this](const QString& caption, const QString& text) { reports.append({caption, text}); });
        QObject::connect(form.PaintBox1, &PaintBox::paint, [this] { ++paints; });
    }

    bool show()
    {
        form.show();
        return QTest::qWaitForWindowExposed(&form) && QTest::qWaitFor([this] { return paints > 0; });
    }

    // Runs the event loop until a paint has followed the given count. Qt
    // may paint already while it delivers the input (a button flushes its
    // own repaint), so the count is taken before the input.
    bool paintAfter(int before)
    {
        return QTest::qWaitFor([this, before] { return paints > before; }, 2000);
    }

    // A click on the drawing with the cursor on the given row; the button
    // events themselves happen at eventPos.
    void clickRow(int row, QPoint eventPos = QPoint(300, 20))
    {
        QCursor::setPos(form.PaintBox1->mapToGlobal(QPoint(300, row)));
        QTest::mouseClick(form.PaintBox1, Qt::LeftButton, {}, eventPos);
    }

    TForm1 form;
    int paints = 0;
    QList<Report> reports;
};

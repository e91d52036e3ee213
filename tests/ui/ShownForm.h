#pragma once

#include <QCursor>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTest>

#include "Color.h"
#include "LogView.h"
#include "PaintBox.h"
#include "SpinEdit.h"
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

    void setFocalLength(const QString& text) { form.SpinEdit1->setText(text); }
    QStringList logLines() const { return form.Memo1->toPlainText().split(u'\n'); }
    mirror::Color pixel(int x, int y) const { return form.PaintBox1->canvas().pixel(x, y); }
    int rayCount() const { return form.scene().rays().count(); }

    // The mirror's lines for the default drawing (601 x 409) and focal length 100.
    static QStringList defaultMirrorLines()
    {
        return {
            "Parabola opening left (with Y increasing downward)",
            "     Vertex at (h=591,k=204)",
            "     Focal length = focus = 100",
            "     X = (-1/(4*focus)Y^2 + (k/(2*focus)Y+ (h-k*k/(4*f)",
            "     X = (-1/400)Y^2 + (204/200)Y + 486.96",
        };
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

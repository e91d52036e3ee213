#pragma once

#include <QAbstractScrollArea>
#include <QFont>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTextCursor>
#include <QWidget>
#include <initializer_list>
#include <utility>

#include "DrawOptions.h"
#include "LogView.h"
#include "Memo.h"
#include "MirrorScene.h"
#include "RasterCanvas.h"
#include "TextLog.h"

// The log view against a Memo (the QPlainTextEdit the log had before) with
// the same text, side by side in one window as the form has them: what each
// draws, where the mouse and the keys put the caret and the selection, what
// goes to the clipboard; and what the view alone must do: follow the log,
// hand typing to its Memo, tell a screen reader the log's text.
namespace {

const QString degree = QString(QChar(0xB0));

inline QFont arial13()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    return font;
}

// The log of n rays with every option on, as the paint pass writes it.
inline QStringList rayLog(int rays)
{
    mirror::RasterCanvas canvas(601, 409);
    mirror::TextLog log;
    mirror::MirrorScene scene(canvas, log);
    scene.resetRays();
    scene.DrawParabola(100, true);
    for (int i = 0; i < rays; ++i)
        scene.addRay(20 + (i * 37) % 370);
    scene.paint(100, mirror::DrawOptions{});
    return QString::fromUtf8(log.text()).split(u'\n');
}

// Lines that wrap at the view's width: at spaces, and one without any.
inline QStringList wrappingLines()
{
    return {QStringLiteral("Ray at y=154 intersects parabola at (585,154) and is reflected to the focus at "
                           "(491,204) with slope -1.88, angle -61.9")
                + degree,
            QString(), QString(90, u'7'), QStringLiteral("short"),
            QStringLiteral("     Crosses X axis at (491,204), 100 pixels from the vertex, after a long way")};
}

// The view and a Memo with the same text, in one window.
class SideBySide {
public:
    explicit SideBySide(const QStringList& lines)
    {
        window.setFont(arial13());
        window.resize(700, 300);
        view = new LogView(log, &window);
        view->setGeometry(10, 10, 337, 257);
        memo = new Memo(&window);
        memo->setGeometry(355, 10, 337, 257);
        memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        memo->setTabChangesFocus(true);
        for (QAbstractScrollArea* area : std::initializer_list<QAbstractScrollArea*>{view, memo}) {
            area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        }
        // Where the focus is unless a test moves it: neither draws a caret.
        elsewhere = new QLineEdit(&window);
        elsewhere->setGeometry(10, 270, 100, 20);
        for (const QString& line : lines)
            log.append(line.toStdString());
        window.show();
        shown = QTest::qWaitForWindowExposed(&window);
        elsewhere->setFocus();
        view->showLog(true);
        memo->setPlainText(QString::fromUtf8(log.text()));
        memoToEnd();
    }

    // What the window did with the Memo after each change of the log.
    void memoToEnd()
    {
        QTextCursor cursor = memo->textCursor();
        cursor.movePosition(QTextCursor::End);
        memo->setTextCursor(cursor);
        memo->ensureCursorVisible();
        memo->verticalScrollBar()->setValue(memo->verticalScrollBar()->maximum());
    }

    // The caret's place and the other end of the selection, in each.
    std::pair<int, int> viewSelection() const { return {int(view->anchorOffset()), int(view->caretOffset())}; }
    std::pair<int, int> memoSelection() const { return {memo->textCursor().anchor(), memo->textCursor().position()}; }

    void toTop()
    {
        view->verticalScrollBar()->setValue(0);
        memo->verticalScrollBar()->setValue(0);
    }

    // The same selection in both, by UTF-16 offsets.
    void select(int anchor, int caret)
    {
        view->select(anchor, caret);
        QTextCursor cursor(memo->document());
        cursor.setPosition(anchor);
        cursor.setPosition(caret, QTextCursor::KeepAnchor);
        memo->setTextCursor(cursor);
    }

    static QImage pixels(QAbstractScrollArea* area) { return area->viewport()->grab().toImage(); }

    mirror::TextLog log;
    QWidget window;
    LogView* view = nullptr;
    Memo* memo = nullptr;
    QLineEdit* elsewhere = nullptr;
    bool shown = false;
};

}  // namespace

/*
 * Shows one log in a LogView and in a Memo through SideBySide, gives both the same input and
 * compares caret, selection, copied text and pixels, so the Memo's behaviour is the expected
 * result. The slots ending in _data supply the rows for those comparisons. Other tests change the
 * TextLog and call showLog, then check what the view reports of the change and where it has
 * scrolled. The replaced allocation operators share failingSize, which is nonzero only around one
 * showLog call in the last test.
 */
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "AccessibleControls.h"
#include "DrawOptions.h"
#include "LogView.h"
#include "Memo.h"
#include "MirrorScene.h"
#include "RasterCanvas.h"
#include "TextLog.h"

// While not zero, allocations of at least this many bytes fail. In a
// showLog only the line index grows by that much at once. Every plain form
// of new and delete is replaced, so that all of them pair malloc with free.
static std::size_t failingSize = 0;

// Leaves the answer to a failure to its callers: the throwing forms turn null into bad_alloc, the
// nothrow forms hand it on.
static void* allocate(std::size_t size)
{
    if (failingSize != 0 && size >= failingSize)
        return nullptr;
    // malloc(0) may return null, which operator new would take for a failure and throw, so a size
    // of 0 asks for one byte.
    return std::malloc(size ? size : 1);
}

void* operator new(std::size_t size)
{
    if (void* block = allocate(size))
        return block;
    throw std::bad_alloc();
}

// Goes through the throwing form above, so arrays obey failingSize and throw in the same way.
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
// The sized forms ignore the size, as free needs only the pointer.
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

#include "SideBySide.h"

// Qt Test runs the private slots in the order declared here. A slot ending in _data runs once
// before the slot it is named after, which then runs once for each row, with a new SideBySide
// every time.
class LogViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void drawsLikeAMemo_data();
    void drawsLikeAMemo();
    void keysMoveLikeAMemo_data();
    void keysMoveLikeAMemo();
    void mouseSelectsLikeAMemo_data();
    void mouseSelectsLikeAMemo();
    void wheelScrollsLikeAMemo();
    void followsTheLog();
    void copyPutsTheLogsText();
    void outOfMemoryKeepsWhatWasIndexed();
};

// The window's interfaces, the view's among them.
void LogViewTest::initTestCase() { QAccessible::installFactory(accessibleControl); }

void LogViewTest::drawsLikeAMemo_data()
{
    // The values streamed into a row must come in the order of these columns, and QFETCH finds
    // them by the same names and types. A selection of 0 to 0 stands for no selection.
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("atEnd");
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionEnd");

    const QStringList rays = rayLog(6);
    QTest::newRow("empty log") << QStringList() << true << 0 << 0;
    QTest::newRow("one line") << QStringList({"Parabola opening left (with Y increasing downward)"}) << true << 0 << 0;
    QTest::newRow("rays, end") << rays << true << 0 << 0;
    QTest::newRow("rays, top") << rays << false << 0 << 0;
    QTest::newRow("rays, top, selection over lines") << rays << false << 30 << 400;
    // Joining with one line break between lines gives the length of the whole text, so this
    // selection ends behind the last character.
    QTest::newRow("rays, end, selection to the end") << rays << true << 2500 << int(rays.join(u'\n').size());
    QTest::newRow("wrapping lines, top") << wrappingLines() << false << 0 << 0;
    QTest::newRow("wrapping lines, selection across wraps") << wrappingLines() << false << 40 << 200;
    QTest::newRow("wrapping lines, end") << wrappingLines() + rays << true << 0 << 0;
}

void LogViewTest::drawsLikeAMemo()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, atEnd);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionEnd);

    SideBySide both(lines);
    QVERIFY(both.shown);
    // The pair starts out showing the end of the log, so only the rows for the top have to move
    // it.
    if (!atEnd)
        both.toTop();
    if (selectionEnd > selectionStart) {
        both.select(selectionStart, selectionEnd);
        if (atEnd)
            both.memoToEnd(), both.select(selectionStart, selectionEnd);
    }
    const QImage view = SideBySide::pixels(both.view);
    const QImage memo = SideBySide::pixels(both.memo);
    // The pictures are saved before the checks, because a failed check returns from the test at
    // once and would leave nothing to look at.
    if (view != memo) {
        view.save(QStringLiteral("/tmp/logview-view.png"));
        memo.save(QStringLiteral("/tmp/logview-memo.png"));
    }
    // Pictures of different sizes are unequal too; checking the size first reports the two sizes
    // instead of a bare false.
    QCOMPARE(view.size(), memo.size());
    QVERIFY(view == memo);
}

void LogViewTest::keysMoveLikeAMemo_data()
{
    // The keys are written as QKeySequence reads them. With round brackets the list repeats one
    // key, so QStringList(8, "Down") is eight presses, while braces list the keys one by one.
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("start");
    QTest::addColumn<QStringList>("keys");

    const QStringList wrapping = wrappingLines() + rayLog(3);
    const QStringList rays = rayLog(8);
    QTest::newRow("right") << wrapping << 0 << QStringList({"Right", "Right", "Right"});
    QTest::newRow("left over a line end") << wrapping << 128 << QStringList({"Left", "Left"});
    QTest::newRow("right over a line end") << wrapping << 125 << QStringList({"Right", "Right", "Right"});
    QTest::newRow("down through wrapped rows") << wrapping << 10 << QStringList(8, "Down");
    QTest::newRow("up through wrapped rows") << wrapping << 330 << QStringList(7, "Up");
    QTest::newRow("up in the first row") << wrapping << 20 << QStringList({"Up"});
    QTest::newRow("down in the last row") << rays << 20 << QStringList({"Ctrl+End", "Up", "Left", "Down", "Down"});
    QTest::newRow("end and home of a wrapped row") << wrapping << 60 << QStringList({"End", "Down", "Home", "End"});
    QTest::newRow("row end in the string of digits") << wrapping << 150 << QStringList({"End", "Down", "End"});
    QTest::newRow("words right") << wrapping << 0 << QStringList(9, "Ctrl+Right");
    QTest::newRow("words left over lines") << rays << 400 << QStringList(12, "Ctrl+Left");
    QTest::newRow("shift selects, left collapses")
        << wrapping << 30 << QStringList({"Shift+Down", "Shift+Right", "Shift+Right", "Left"});
    QTest::newRow("shift selects, right collapses")
        << wrapping << 30 << QStringList({"Shift+Up", "Shift+Left", "Right"});
    QTest::newRow("start and end of the text")
        << rays << 300 << QStringList({"Ctrl+End", "Ctrl+Home", "Shift+Ctrl+End"});
    QTest::newRow("selection to the start") << rays << 300 << QStringList({"Shift+Ctrl+Home", "Shift+Down"});
    QTest::newRow("page down") << rayLog(20) << 10 << QStringList({"PgDown"});
    QTest::newRow("page down twice, page up") << rayLog(20) << 10 << QStringList({"PgDown", "PgDown", "PgUp"});
    QTest::newRow("page up at the top") << rayLog(20) << 10 << QStringList({"PgUp"});
    QTest::newRow("shift page down over wrapped lines")
        << wrapping + rayLog(10) << 30 << QStringList({"Shift+PgDown", "Shift+PgDown", "Shift+PgUp"});
    QTest::newRow("down past the bottom") << rayLog(6) << 0 << QStringList(24, "Down");
    QTest::newRow("up past the top") << rayLog(6) << 0 << QStringList({"Ctrl+End", "PgUp", "PgUp", "Up", "Up"});
    QTest::newRow("page down at the end") << rayLog(2) << 10 << QStringList({"Ctrl+End", "Up", "PgDown"});
    QTest::newRow("unicode") << rays << 0
                             << QStringList({"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "End",
                                             "Shift+Left", "Shift+Left", "Shift+Left"});
}

// Both start with the caret at the same place and get the same keys.
void LogViewTest::keysMoveLikeAMemo()
{
    QFETCH(QStringList, lines);
    QFETCH(int, start);
    QFETCH(QStringList, keys);

    SideBySide both(lines);
    QVERIFY(both.shown);
    both.toTop();
    both.select(start, start);
    for (const QString& name : keys) {
        // A name holds one key with its modifiers: "Shift+Ctrl+End" gives the key End with Shift
        // and Control.
        const QKeyCombination key = QKeySequence::fromString(name)[0];
        // A misspelt name in a row fails here, instead of sending both widgets a key they ignore
        // and passing for nothing.
        QVERIFY2(key.key() != Qt::Key_unknown && key.key() != Qt::Key(0), qPrintable(name));
        for (QAbstractScrollArea* area : std::initializer_list<QAbstractScrollArea*>{both.view, both.memo}) {
            area->setFocus();
            QTest::keyClick(area, key.key(), key.keyboardModifiers());
        }
        // Compared after every key, so the test stops at the first key the two take differently
        // and later keys cannot hide it.
        QCOMPARE(both.viewSelection(), both.memoSelection());
    }
    // Every key in the rows only moves the caret or the selection, so none of them may count as an
    // edit.
    QVERIFY(!both.view->edited());
    // Each scrolled to show the caret, to the same place, and draws it there
    // while it has the focus.
    both.view->setFocus();
    QVERIFY(both.view->hasFocus());
    // Only one widget has the focus at a time, so the view's picture is taken and kept before the
    // memo gets the focus for its own.
    const QImage view = SideBySide::pixels(both.view);
    both.memo->setFocus();
    QVERIFY(view == SideBySide::pixels(both.memo));
}

void LogViewTest::mouseSelectsLikeAMemo_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("atEnd");
    // Clicks at the first point, the last held; then each point a drag (or,
    // with Shift, a click) goes to.
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QList<QPoint>>("points");
    QTest::addColumn<bool>("shift");
    // Whether text should be selected at the end. Without it, a row would pass as well if both
    // widgets ignored the mouse and selected nothing.
    QTest::addColumn<bool>("selects");

    const QStringList wrapping = wrappingLines() + rayLog(3);
    const QStringList rays = rayLog(8);
    QTest::newRow("click") << wrapping << false << 1 << QList<QPoint>({{40, 10}}) << false << false;
    QTest::newRow("click right of a line") << wrapping << false << 1 << QList<QPoint>({{300, 40}}) << false << false;
    QTest::newRow("click below the text")
        << QStringList({"one", "two"}) << false << 1 << QList<QPoint>({{50, 200}}) << false << false;
    QTest::newRow("drag within a row") << wrapping << false << 1 << QList<QPoint>({{20, 10}, {150, 12}}) << false
                                       << true;
    QTest::newRow("drag across wrapped rows")
        << wrapping << false << 1 << QList<QPoint>({{100, 12}, {120, 30}, {60, 45}}) << false << true;
    QTest::newRow("drag over several lines")
        << rays << false << 1 << QList<QPoint>({{10, 5}, {200, 120}, {90, 180}}) << false << true;
    QTest::newRow("drag upwards at the end")
        << rays << true << 1 << QList<QPoint>({{200, 230}, {30, 60}}) << false << true;
    // The first point is clicked without Shift and sets the anchor; the two Shift clicks then move
    // the other end of the selection, the second one to above the first.
    QTest::newRow("shift click extends") << rays << false << 1 << QList<QPoint>({{30, 20}, {200, 100}, {10, 60}})
                                         << true << true;
    QTest::newRow("double click a word") << rays << false << 2 << QList<QPoint>({{70, 40}}) << false << true;
    QTest::newRow("double click in a coordinate pair")
        << rays << false << 2 << QList<QPoint>({{120, 25}}) << false << true;
    QTest::newRow("double click beyond a line end")
        << rays << false << 2 << QList<QPoint>({{320, 60}}) << false << false;
    QTest::newRow("double click an empty line") << rays << false << 2 << QList<QPoint>({{40, 90}}) << false << false;
    QTest::newRow("double click, drag by words")
        << rays << false << 2 << QList<QPoint>({{70, 40}, {200, 60}}) << false << true;
    QTest::newRow("double click, drag back by words")
        << rays << false << 2 << QList<QPoint>({{150, 60}, {100, 60}, {20, 25}}) << false << true;
    QTest::newRow("triple click selects the line")
        << wrapping << false << 3 << QList<QPoint>({{70, 25}}) << false << true;
    QTest::newRow("triple click, drag by lines")
        << rays << false << 3 << QList<QPoint>({{70, 40}, {100, 140}, {30, 10}}) << false << true;
}

// Mouse events as the window system delivers them, sent straight to a
// viewport: the same sequence for both.
void sendMouse(QWidget* viewport, QEvent::Type type, QPoint point, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers)
{
    // The button is the one that changed and the buttons are those held after the event: left and
    // left for a press, left and none for a release, none and left for a drag. The global position
    // is derived from the local one, so the two agree.
    QMouseEvent event(type, QPointF(point), viewport->mapToGlobal(QPointF(point)), button, buttons, modifiers);
    QApplication::sendEvent(viewport, &event);
}

// The same mouse input at the same viewport points: the caret, the
// selection and what Ctrl+C copies come out the same.
void LogViewTest::mouseSelectsLikeAMemo()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, atEnd);
    QFETCH(int, clicks);
    QFETCH(QList<QPoint>, points);
    QFETCH(bool, shift);
    QFETCH(bool, selects);

    SideBySide both(lines);
    QVERIFY(both.shown);
    if (!atEnd)
        both.toTop();
    const Qt::MouseButton left = Qt::LeftButton;
    for (QAbstractScrollArea* area : std::initializer_list<QAbstractScrollArea*>{both.view, both.memo}) {
        QWidget* viewport = area->viewport();
        // Qt delivers the second press of a double click as its own event type and has none for a
        // third. Three clicks are therefore sent as press, release, double click, release, press,
        // and the widget has to recognise the third itself.
        for (int i = 1; i <= clicks; ++i) {
            sendMouse(viewport, i == 2 ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, points[0], left, left,
                      {});
            // The last click is not released here: the button must be down for the moves below to
            // be a drag.
            if (i < clicks)
                sendMouse(viewport, QEvent::MouseButtonRelease, points[0], left, {}, {});
        }
        // Starts at 1, as the clicks already used point 0. With a single point nothing happens
        // here and the release below completes the click.
        for (qsizetype i = 1; i < points.size(); ++i) {
            if (shift) {
                // A Shift click first lets go of the button still held at the previous point. Its
                // own release comes in the next round or, for the last point, after the loop.
                sendMouse(viewport, QEvent::MouseButtonRelease, points[i - 1], left, {}, {});
                sendMouse(viewport, QEvent::MouseButtonPress, points[i], left, left, Qt::ShiftModifier);
            } else {
                sendMouse(viewport, QEvent::MouseMove, points[i], Qt::NoButton, left, {});
            }
        }
        sendMouse(viewport, QEvent::MouseButtonRelease, points.last(), left, {}, {});
    }
    QCOMPARE(both.viewSelection(), both.memoSelection());
    QCOMPARE(!both.view->selectedText().isEmpty(), selects);
    // The clipboard is emptied before each copy. Otherwise a widget that copies nothing would
    // leave the other's text there and seem to agree with it.
    QApplication::clipboard()->clear();
    QTest::keyClick(both.view, Qt::Key_C, Qt::ControlModifier);
    const QString viewCopy = QApplication::clipboard()->text();
    QApplication::clipboard()->clear();
    QTest::keyClick(both.memo, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(viewCopy, QApplication::clipboard()->text());
}

void LogViewTest::wheelScrollsLikeAMemo()
{
    SideBySide both(rayLog(10));
    QVERIFY(both.shown);
    both.toTop();
    for (QAbstractScrollArea* area : std::initializer_list<QAbstractScrollArea*>{both.view, both.memo}) {
        const QPointF point(100, 100);
        // Qt counts 120 units to a notch of an ordinary wheel, and negative values scroll down:
        // -240 is two notches, which makes the 6 lines expected below.
        QWheelEvent wheel(point, area->viewport()->mapToGlobal(point), QPoint(), QPoint(0, -240), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(area->viewport(), &wheel);
    }
    // Three lines a notch.
    QCOMPARE(both.view->verticalScrollBar()->value(), 6);
    QVERIFY(SideBySide::pixels(both.view) == SideBySide::pixels(both.memo));
}

// A log that grows costs its new lines and shows its end; one that is the
// same stays where the user scrolled, unless a paint rebuilt it.
void LogViewTest::followsTheLog()
{
    SideBySide both(rayLog(4));
    QVERIFY(both.shown);
    LogView& view = *both.view;
    QScrollBar* bar = view.verticalScrollBar();
    QCOMPARE(bar->value(), bar->maximum());
    // The log must be taller than the view. If it fitted, top and end would be the same bar value
    // and the checks on scrolling below would prove nothing.
    QVERIFY(bar->maximum() > 0);

    bar->setValue(0);
    view.showLog(false);
    // None means the view found no new lines, and the bar stays at the top, where the user is
    // taken to have put it.
    QCOMPARE(view.lastChange(), mirror::LogLineIndex::Change::None);
    QCOMPARE(bar->value(), 0);

    // Only the lines beyond the count of rayLog(4) are appended, without a clear, so the view must
    // report an extension and end up with as many lines as rayLog(6).
    const QStringList more = rayLog(6).mid(rayLog(4).size());
    for (const QString& line : more)
        both.log.append(line.toStdString());
    view.showLog(false);
    QCOMPARE(view.lastChange(), mirror::LogLineIndex::Change::Extended);
    QCOMPARE(view.toPlainText(), QString::fromUtf8(both.log.text()));
    QCOMPARE(view.lineCount(), std::size_t(rayLog(6).size()));
    QCOMPARE(bar->value(), bar->maximum());
    QCOMPARE(view.caretOffset(), view.characterCount());
    // Offsets run from 0 to characterCount(), and the last of them is the caret's place behind the
    // text. The last character itself is one before it.
    const QRect last = view.characterRect(view.characterCount() - 1);
    QVERIFY(view.viewport()->rect().contains(last));

    // A paint rebuilds the same text: the end comes back into view.
    bar->setValue(3);
    // The text is copied into a string of its own, since the log is cleared before the lines are
    // appended again.
    const std::string text(both.log.text());
    both.log.clear();
    for (const QString& line : QString::fromStdString(text).split(u'\n'))
        both.log.append(line.toStdString());
    view.showLog(true);
    // Rebuilt is expected although the text is the same as before, and it is this that brings the
    // end back into view.
    QCOMPARE(view.lastChange(), mirror::LogLineIndex::Change::Rebuilt);
    QCOMPARE(bar->value(), bar->maximum());
    // The memo does not follow the log, so it is given the new text and moved to its end by hand
    // before the pictures are compared.
    both.memo->setPlainText(QString::fromUtf8(both.log.text()));
    both.memoToEnd();
    QVERIFY(SideBySide::pixels(both.view) == SideBySide::pixels(both.memo));

    // A shorter log after a clear.
    both.log.clear();
    both.log.append("Parabola opening left (with Y increasing downward)");
    view.showLog(true);
    QCOMPARE(view.toPlainText(), QStringLiteral("Parabola opening left (with Y increasing downward)"));
    // One line fits the view, so nothing may remain of the longer log's scroll range.
    QCOMPARE(bar->maximum(), 0);
    QCOMPARE(view.lineCount(), std::size_t(1));
}

// The exact text, "°" and all, as plain text only.
void LogViewTest::copyPutsTheLogsText()
{
    SideBySide both(rayLog(3));
    QVERIFY(both.shown);
    QApplication::clipboard()->clear();
    QTest::keyClick(both.view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(both.view, Qt::Key_C, Qt::ControlModifier);
    const QString log = QString::fromUtf8(both.log.text());
    // Makes sure the log holds a character outside ASCII; otherwise the comparison could not show
    // whether the copy keeps it.
    QVERIFY(log.contains(degree));
    QCOMPARE(QApplication::clipboard()->text(), log);
    QVERIFY(!QApplication::clipboard()->mimeData()->hasHtml());

    // The context menu's Copy and Select All do the same.
    both.view->select(0, 0);
    // Without this the text from Ctrl+C would still be there, and the check at the end would pass
    // even if the menu's Copy did nothing.
    QApplication::clipboard()->clear();
    // The caller owns the menu, so the pointer deletes it at the end of the test.
    std::unique_ptr<QMenu> menu(both.view->createStandardContextMenu());
    const QList<QAction*> actions = menu->actions();
    // Finds an action by its object name, not its visible label, and gives null if the menu has
    // none.
    const auto named = [&](const char* name) {
        const auto found = std::find_if(actions.begin(), actions.end(), [name](QAction* action) {
            return action->objectName() == QLatin1String(name);
        });
        return found == actions.end() ? nullptr : *found;
    };
    QVERIFY(named("select-all") && named("edit-copy"));
    // Nothing is selected at this point, so there is nothing to copy.
    QVERIFY(!named("edit-copy")->isEnabled());
    named("select-all")->trigger();
    // The state of Copy is read from a menu made after the selection, as the first one was made
    // while nothing was selected.
    std::unique_ptr<QMenu> second(both.view->createStandardContextMenu());
    for (QAction* action : second->actions())
        if (action->objectName() == QLatin1String("edit-copy")) {
            QVERIFY(action->isEnabled());
            action->trigger();
        }
    QCOMPARE(QApplication::clipboard()->text(), log);
    QVERIFY(!both.view->edited());
}

// A line index that cannot grow leaves the view on the lines indexed so far,
// consistent; the exception reaches the caller, and the next showLog goes
// on from there.
void LogViewTest::outOfMemoryKeepsWhatWasIndexed()
{
    SideBySide both({});
    QVERIFY(both.shown);
    QStringList lines;
    // At 32 lines a mark, 100,000 lines need 3,125 marks, well beyond the 2,048 at which the index
    // has to grow.
    for (int i = 0; i < 100000; ++i)
        lines << QStringLiteral("line %1 ").arg(i) + degree;
    for (const QString& line : lines)
        both.log.append(line.toStdString());

    // 32 lines a mark, 8 bytes a mark in the line index and 8 in the
    // UTF-16 offsets: the index's growth beyond 2,048 marks asks for 32 KiB.
    failingSize = 32 * 1024;
    bool thrown = false;
    try {
        both.view->showLog(false);
    } catch (const std::bad_alloc&) {
        thrown = true;
    }
    // Reset before the first check, so that neither a failure message nor the drawing and
    // comparing below runs into the limit.
    failingSize = 0;
    QVERIFY(thrown);
    // The full marks cover 2,048 * 32 = 65,536 lines.
    const qsizetype indexed = 2048 * 32;
    QCOMPARE(both.view->lineCount(), std::size_t(indexed));
    QCOMPARE(both.view->toPlainText(), lines.mid(0, indexed).join(u'\n'));
    // Although showLog threw, the bar and the caret must stand at the end of the lines that were
    // indexed, as after a call that succeeds.
    QCOMPARE(both.view->verticalScrollBar()->value(), both.view->verticalScrollBar()->maximum());
    QCOMPARE(both.view->caretOffset(), both.view->characterCount());
    QVERIFY(!SideBySide::pixels(both.view).isNull());

    both.view->showLog(false);
    // Extended, not Rebuilt: the second call keeps the 65,536 lines and adds the other 34,464.
    QCOMPARE(both.view->lastChange(), mirror::LogLineIndex::Change::Extended);
    QCOMPARE(both.view->lineCount(), std::size_t(lines.size()));
    QCOMPARE(both.view->toPlainText(), lines.join(u'\n'));
}

QTEST_MAIN(LogViewTest)
#include "LogViewTest.moc"

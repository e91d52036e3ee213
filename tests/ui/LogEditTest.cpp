#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>

#include "AccessibleControls.h"
#include "SideBySide.h"

// Editing the log view, side by side with a Memo that takes the same keys,
// and its text as a screen reader reads and edits it.
class LogEditTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void typingEditsLikeAMemoUntilTheLogChanges();
    void keysAfterTypingEndWithTheView();
    void editingKeepsTheTabOrder();
    void dropGoesIn();
    void accessibleTextIsTheLog();
};

void LogEditTest::initTestCase() { QAccessible::installFactory(accessibleControl); }

// The view takes typing, deletions and pastes itself, as the Memo beside it
// takes them; the next change of the log replaces them.
void LogEditTest::typingEditsLikeAMemoUntilTheLogChanges()
{
    SideBySide both(rayLog(3));
    QVERIFY(both.shown);
    const int topLine = 5;
    both.view->verticalScrollBar()->setValue(topLine);
    QTest::mouseClick(both.view->viewport(), Qt::LeftButton, {}, QPoint(60, 40));
    QTextCursor cursor = both.memo->textCursor();
    cursor.setPosition(int(both.view->caretOffset()));
    both.memo->setTextCursor(cursor);
    QApplication::clipboard()->setText(QStringLiteral("pasted\r\nacross\rlines"));
    const std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys = {
        {Qt::Key_X, {}},
        {Qt::Key_Y, Qt::ShiftModifier},
        {Qt::Key_Backspace, {}},
        {Qt::Key_Return, {}},
        {Qt::Key_Left, Qt::ShiftModifier},
        {Qt::Key_Left, Qt::ShiftModifier},
        {Qt::Key_Q, {}},
        {Qt::Key_Delete, {}},
        {Qt::Key_Backspace, Qt::ControlModifier},
        {Qt::Key_Delete, Qt::ControlModifier},
        {Qt::Key_V, Qt::ControlModifier},
        {Qt::Key_Up, Qt::ShiftModifier},
        {Qt::Key_X, Qt::ControlModifier},
        {Qt::Key_Backspace, {}},
        {Qt::Key_Home, {}},
        {Qt::Key_Backspace, {}},
        {Qt::Key_End, Qt::ShiftModifier},
        {Qt::Key_Delete, {}},
    };
    for (const auto& [key, modifiers] : keys) {
        QTest::keyClick(both.view, key, modifiers);
        QTest::keyClick(both.memo, key, modifiers);
        QCOMPARE(both.view->toPlainText(), both.memo->toPlainText());
        QCOMPARE(both.view->caretOffset(), both.memo->textCursor().position());
        QCOMPARE(both.view->anchorOffset(), both.memo->textCursor().anchor());
    }
    QTest::keyClicks(both.view, QStringLiteral("xy") + degree);
    QTest::keyClicks(both.memo, QStringLiteral("xy") + degree);
    QCOMPARE(both.view->toPlainText(), both.memo->toPlainText());
    QVERIFY(both.view->edited());
    QVERIFY(both.view->hasFocus());
    QVERIFY(both.view->toPlainText() != QString::fromUtf8(both.log.text()));
    QCOMPARE(both.view->lineCount(), std::size_t(both.memo->document()->blockCount()));

    // Nothing changed in the log: the typing stays.
    both.view->showLog(false);
    QCOMPARE(both.view->toPlainText(), both.memo->toPlainText());

    both.log.append("     100 pixels from the vertex");
    both.view->showLog(false);
    QVERIFY(!both.view->edited());
    QCOMPARE(both.view->toPlainText(), QString::fromUtf8(both.log.text()));
    QVERIFY(both.view->hasFocus());
    QCOMPARE(both.view->caretOffset(), both.view->characterCount());

    // Typed again, then the same log rebuilt by a paint.
    QTest::keyClick(both.view, Qt::Key_Z);
    QVERIFY(both.view->edited());
    both.view->showLog(true);
    QVERIFY(!both.view->edited());
    QCOMPARE(both.view->toPlainText(), QString::fromUtf8(both.log.text()));

    // Keys that do not edit leave the view as it is.
    for (const auto& [key, modifiers] :
         std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>>{{Qt::Key_Z, Qt::ControlModifier},
                                                                          {Qt::Key_Y, Qt::ControlModifier},
                                                                          {Qt::Key_F1, {}},
                                                                          {Qt::Key_A, Qt::AltModifier},
                                                                          {Qt::Key_X, Qt::ControlModifier},
                                                                          {Qt::Key_Shift, {}}}) {
        QTest::keyClick(both.view, key, modifiers);
        QVERIFY(!both.view->edited());
    }
}

// The keys that once sent the window into an endless round of one key event
// between the log and its editor: each after typing, and Select All after a
// paste, through the application's own delivery, which hands a key that a
// widget ignores on to its parent.
void LogEditTest::keysAfterTypingEndWithTheView()
{
    const std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>> shortcuts = {
        {Qt::Key_C, Qt::ControlModifier},  {Qt::Key_A, Qt::ControlModifier},
        {Qt::Key_Z, Qt::ControlModifier},  {Qt::Key_V, Qt::ControlModifier},
        {Qt::Key_End, Qt::ShiftModifier},  {Qt::Key_A, Qt::ShiftModifier},
        {Qt::Key_F5, Qt::ControlModifier}, {Qt::Key_Escape, {}}};
    for (const auto& [key, modifiers] : shortcuts) {
        SideBySide both(rayLog(2));
        QVERIFY(both.shown);
        QApplication::clipboard()->setText(QStringLiteral("clip"));
        QTest::mouseClick(both.view->viewport(), Qt::LeftButton, {}, QPoint(60, 40));
        QTest::mouseClick(both.memo->viewport(), Qt::LeftButton, {}, QPoint(60, 40));
        QTextCursor cursor = both.memo->textCursor();
        cursor.setPosition(int(both.view->caretOffset()));
        both.memo->setTextCursor(cursor);
        for (QWidget* target : {static_cast<QWidget*>(both.view), static_cast<QWidget*>(both.memo)}) {
            target->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A);
            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        }
        const QByteArray pressed = QKeySequence(key | modifiers).toString().toUtf8();
        QVERIFY2(both.view->toPlainText() == both.memo->toPlainText(), pressed.constData());
        QCOMPARE(both.view->selectedText(),
                 both.memo->textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n'));
    }
    SideBySide both(rayLog(2));
    QVERIFY(both.shown);
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    both.view->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(both.view->selectedText(), QString::fromUtf8(both.log.text()) + QStringLiteral("pasted"));
}

// Tab leaves the view before and after typing; Backtab comes back.
void LogEditTest::editingKeepsTheTabOrder()
{
    SideBySide both(rayLog(1));
    QVERIFY(both.shown);
    auto* after = new QLineEdit(&both.window);
    after->setGeometry(200, 270, 100, 20);
    after->show();
    QWidget::setTabOrder(both.elsewhere, both.view);
    QWidget::setTabOrder(both.view, after);
    QWidget::setTabOrder(after, both.memo);

    both.elsewhere->setFocus();
    QTest::keyClick(both.elsewhere, Qt::Key_Tab);
    QVERIFY(both.view->hasFocus());
    QTest::keyClick(both.view, Qt::Key_Tab);
    QVERIFY(after->hasFocus());
    QTest::keyClick(after, Qt::Key_Backtab);
    QVERIFY(both.view->hasFocus());

    QTest::keyClick(both.view, Qt::Key_Q);
    QVERIFY(both.view->edited() && both.view->hasFocus());
    QTest::keyClick(both.view, Qt::Key_Tab);
    QVERIFY(after->hasFocus());
    QTest::keyClick(after, Qt::Key_Backtab);
    QVERIFY(both.view->hasFocus());
    QTest::keyClick(both.view, Qt::Key_Backtab);
    QVERIFY(both.elsewhere->hasFocus());
    QTest::keyClick(both.elsewhere, Qt::Key_Tab);
    QVERIFY(both.view->hasFocus());
    QVERIFY(both.view->toPlainText().endsWith(u'q'));
}

// A drag that enters the widget and drops there, as Qt delivers one: the
// drop only after an accepted entry. Whether it was dropped.
bool dropOn(QWidget* viewport, QPoint point, const QMimeData& data)
{
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &move);
    QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &drop);
    return drop.isAccepted();
}

// A drop is an edit at the place dropped on, with the paste's rules.
void LogEditTest::dropGoesIn()
{
    SideBySide both(rayLog(2));
    QVERIFY(both.shown);
    both.toTop();
    const QPoint point(90, 25);
    const qsizetype at = both.view->offsetAt(point);
    const QString log = QString::fromUtf8(both.log.text());

    QMimeData html;
    html.setHtml(QStringLiteral("<b>bold</b>"));
    QVERIFY(!dropOn(both.view->viewport(), point, html));
    QVERIFY(!both.view->edited());
    QCOMPARE(both.view->toPlainText(), log);

    QMimeData text;
    text.setText(QStringLiteral("dropped ") + degree);
    QVERIFY(dropOn(both.view->viewport(), point, text));
    QVERIFY(both.view->edited());
    QCOMPARE(both.view->toPlainText(), log.left(at) + QStringLiteral("dropped ") + degree + log.mid(at));
}

void LogEditTest::accessibleTextIsTheLog()
{
    SideBySide both(rayLog(3));
    QVERIFY(both.shown);
    both.toTop();
    both.view->setAccessibleName(QStringLiteral("Calculation log"));
    const QString log = QString::fromUtf8(both.log.text());
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(both.view);
    QVERIFY(node);
    QCOMPARE(node->role(), QAccessible::EditableText);
    QCOMPARE(node->text(QAccessible::Name), QStringLiteral("Calculation log"));
    QVERIFY(node->state().editable && node->state().multiLine && node->state().focusable);
    QAccessibleTextInterface* text = node->textInterface();
    QVERIFY(text && node->editableTextInterface());
    QCOMPARE(text->characterCount(), int(log.size()));
    QCOMPARE(text->text(0, -1), log);
    QCOMPARE(text->text(5, 31), log.mid(5, 26));
    QCOMPARE(text->cursorPosition(), int(log.size()));

    // A word and a line around an offset, the degree sign inside.
    const int slope = int(log.indexOf(QStringLiteral("Slope is")));
    int start = -1;
    int end = -1;
    QCOMPARE(text->textAtOffset(slope + 2, QAccessible::WordBoundary, &start, &end), QStringLiteral("Slope"));
    QCOMPARE(std::pair(start, end), std::pair(slope, slope + 5));
    const int lineStart = int(log.lastIndexOf(u'\n', slope)) + 1;
    const int lineEnd = int(log.indexOf(u'\n', slope));
    QCOMPARE(text->textAtOffset(slope, QAccessible::LineBoundary, &start, &end),
             log.mid(lineStart, lineEnd + 1 - lineStart));
    QVERIFY(text->textAtOffset(slope, QAccessible::LineBoundary, &start, &end).contains(degree));
    QCOMPARE(std::pair(start, end), std::pair(lineStart, lineEnd + 1));

    text->setSelection(0, 10, 60);
    QCOMPARE(text->selectionCount(), 1);
    QCOMPARE(both.view->selectedText(), log.mid(10, 50));
    text->setCursorPosition(20);
    QCOMPARE(both.view->caretOffset(), 20);
    QCOMPARE(text->selectionCount(), 0);

    const QRect character = text->characterRect(3);
    QVERIFY(!character.isEmpty());
    QCOMPARE(text->offsetAtPoint(character.center() - QPoint(character.width() / 4, 0)), 3);

    // Text a screen reader inserts is an edit, read back through the view.
    const int children = node->childCount();
    node->editableTextInterface()->insertText(0, QStringLiteral("ab"));
    QVERIFY(both.view->edited());
    QCOMPARE(text->text(0, -1), QStringLiteral("ab") + log);
    QCOMPARE(text->characterCount(), int(log.size()) + 2);
    QCOMPARE(node->childCount(), children);
    both.view->showLog(true);
    QCOMPARE(text->text(0, -1), log);
}

QTEST_MAIN(LogEditTest)
#include "LogEditTest.moc"

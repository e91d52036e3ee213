/*
 * Pastes every clipboard content of one table by every route into every control, and checks that
 * exactly the expected text is added at the end. The table from offers() is shared: paste_data()
 * stores an index into it, and paste() makes the clipboard data from that entry and reads the
 * expected text there. Both tests build a new window per row and choose their steps by the
 * control's type, as a memo, the log or the spin edit. The second test sends single keys with and
 * without Alt, where only those without may add text.
 */
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <memory>

#include "LogView.h"
#include "Memo.h"
#include "ShownForm.h"
#include "SpinEdit.h"
#include "TForm1.h"

// What the user pastes and types into the window's three text controls: the
// two memos and the spin edit. The log (Memo1) holds the window's log, so
// the window is shown first and the caret is at the log's end.
namespace {

// The largest text the spin edit's line edit holds.
constexpr int lineEditLimit = 32767;

// The length is passed because the bytes contain zeros: without it the array would end before the
// first one, after a single byte. Bytes such as 0xFF never occur in UTF-8, so decoding has to cope
// with invalid input.
const QByteArray binary("\x01\x00\xff\xfe\x80zip\x00\x7f\xc3(\x9b", 13);

// The line edit holds control characters as blanks.
QString withBlanksForControls(QString text)
{
    // Works on the by-value copy, so the caller's string is unchanged. Only codes below 0x20 are
    // replaced; 0x7F stays.
    for (QChar& c : text)
        if (c.unicode() < 0x20)
            c = u' ';
    return text;
}

// A clipboard content and what a paste of it inserts into a memo and into
// the spin edit (which already holds one character).
struct Offer {
    const char* name;
    // A function rather than an object, because the clipboard takes ownership of the data it is
    // given and each row therefore needs a new one.
    QMimeData* (*make)();
    // An empty string also means that the menu's Paste action must be disabled.
    QString memoInserts;
    // Limited by the room beside the character already there: of 40,000 characters 32767 - 1 =
    // 32766 go in.
    QString spinInserts;
};

QMimeData* textOffer(const QString& text)
{
    auto* data = new QMimeData;
    data->setText(text);
    return data;
}

// Stores the bytes undecoded under the given format. Under text/plain they become text only when
// read, which is why the expected text is made with QString::fromUtf8().
QMimeData* dataOffer(const char* format, const QByteArray& bytes)
{
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(format), bytes);
    return data;
}

// The list is built on the first call and then kept, so references to its entries stay valid. The
// pair row is one UTF-16 unit too long: pasteLimit - 1 plus the two units of the pair, where a
// plain cut would leave half a character. The spin edit's expected texts need a pasteLimit of at
// least 32767, or the clipboard text would be too short to fill the line edit.
const QList<Offer>& offers()
{
    static const QList<Offer> list = {
        // What the X11 clipboard hands out while nobody owns it.
        {"no formats", [] { return new QMimeData; }, QString(), QString()},
        {"empty text", [] { return textOffer(QString()); }, QString(), QString()},
        {"plain text", [] { return textOffer(QStringLiteral("-37 rays")); }, QStringLiteral("-37 rays"),
         QStringLiteral("-37 rays")},
        {"40,000 characters", [] { return textOffer(QString(40000, u'7')); }, QString(40000, u'7'),
         QString(lineEditLimit - 1, u'7')},
        {"beyond the paste limit", [] { return textOffer(QString(Memo::pasteLimit + 10, u'w')); },
         QString(Memo::pasteLimit, u'w'), QString(lineEditLimit - 1, u'w')},
        // A character outside the BMP across the limit is left out whole.
        {"surrogate pair at the paste limit",
         [] { return textOffer(QString(Memo::pasteLimit - 1, u'w') + QString::fromUtf8("\xF0\x9F\x94\xAD")); },
         QString(Memo::pasteLimit - 1, u'w'), QString(lineEditLimit - 1, u'w')},
        {"binary as text", [] { return dataOffer("text/plain", binary); }, QString::fromUtf8(binary),
         withBlanksForControls(QString::fromUtf8(binary))},
        {"binary only", [] { return dataOffer("application/octet-stream", binary); }, QString(), QString()},
        {"rich text only",
         [] {
             // Only HTML is offered and no plain text, so neither control may insert anything, not
             // even the text without its markup.
             auto* data = new QMimeData;
             data->setHtml(QStringLiteral("<b>bold</b>"));
             return data;
         },
         QString(), QString()},
        // Qt's own insertion would parse the first format as Markdown.
        {"Markdown first",
         [] {
             // The order matters: the Markdown format is set first so that it comes first among
             // the formats. The asterisks must then arrive as they are.
             auto* data = dataOffer("text/markdown", "**bold**");
             data->setText(QStringLiteral("**bold**"));
             return data;
         },
         QStringLiteral("**bold**"), QStringLiteral("**bold**")},
    };
    return list;
}

// Travels through the table as an int and is cast back in paste().
enum class Route { CtrlV, ShiftInsert, ContextMenu };

// The Paste action of a control's context menu (the line edit's has no
// object name).
QAction* pasteAction(QMenu* menu)
{
    // The text may carry its shortcut after a tab, as in "&Paste\tCtrl+V", so only the part before
    // the tab is compared. That comparison needs Qt's untranslated menu texts.
    for (QAction* action : menu->actions())
        if (action->objectName() == QStringLiteral("edit-paste")
            || action->text().section(u'\t', 0, 0) == QStringLiteral("&Paste"))
            return action;
    return nullptr;
}

}  // namespace

class TextInputTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void paste_data();
    void paste();
    void altKeysTypeNothing_data();
    void altKeysTypeNothing();
};

void TextInputTest::paste_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("route");
    QTest::addColumn<int>("offer");

    const QList<std::pair<const char*, Route>> routes = {
        {"Ctrl+V", Route::CtrlV}, {"Shift+Insert", Route::ShiftInsert}, {"context menu", Route::ContextMenu}};
    // Three controls, three routes and ten offers make 90 rows, named like "Memo1, Ctrl+V, plain
    // text".
    for (const char* control : {"Memo1", "Memo2", "SpinEdit1"})
        for (const auto& [routeName, route] : routes)
            for (int i = 0; i < offers().size(); ++i)
                QTest::addRow("%s, %s, %s", control, routeName, offers()[i].name) << control << int(route) << i;
}

void TextInputTest::paste()
{
    QFETCH(QString, control);
    QFETCH(int, route);
    QFETCH(int, offer);
    const Offer& content = offers()[offer];

    ShownForm session;
    TForm1& form = session.form;
    QWidget* target = form.findChild<QWidget*>(control);
    // The two casts sort the control: a memo, the log, or the spin edit if both give null.
    auto* memo = qobject_cast<QPlainTextEdit*>(target);
    auto* log = qobject_cast<LogView*>(target);
    QLineEdit* line = form.SpinEdit1->findChild<QLineEdit*>();
    QVERIFY(target);
    QString before;
    if (memo) {
        // setPlainText() leaves the caret at the start; unless it is moved, the paste would land
        // before "log ".
        memo->setPlainText(QStringLiteral("log "));
        memo->moveCursor(QTextCursor::End);
        before = memo->toPlainText();
    } else if (log) {
        QVERIFY(session.show());
        before = log->toPlainText();
        QVERIFY(!before.isEmpty());
    } else {
        // Exactly one character, because the spinInserts texts are calculated for that.
        form.SpinEdit1->setText(QStringLiteral("1"));
        before = form.SpinEdit1->text();
    }
    // Has to come before the menu is created, since the menu decides then whether Paste is
    // enabled.
    QApplication::clipboard()->setMimeData(content.make());

    const QString& inserts = memo || log ? content.memoInserts : content.spinInserts;
    switch (Route(route)) {
    case Route::CtrlV:
        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
        break;
    case Route::ShiftInsert:
        QTest::keyClick(target, Qt::Key_Insert, Qt::ShiftModifier);
        break;
    case Route::ContextMenu: {
        // The spin edit's menu is its line edit's, with the steps added.
        std::unique_ptr<QMenu> menu(memo      ? memo->createStandardContextMenu()
                                        : log ? log->createStandardContextMenu()
                                              : line->createStandardContextMenu());
        // The caller owns the menu and with it the action, so the action must be triggered before
        // the menu goes out of scope.
        QAction* paste = pasteAction(menu.get());
        QVERIFY(paste);
        QCOMPARE(paste->isEnabled(), !inserts.isEmpty());
        // Triggering a disabled action does nothing, so the comparison below also holds for offers
        // that insert nothing.
        paste->trigger();
        break;
    }
    }

    if (memo)
        QCOMPARE(memo->toPlainText(), before + inserts);
    else if (log)
        QCOMPARE(log->toPlainText(), before + inserts);
    else
        QCOMPARE(form.SpinEdit1->text(), before + inserts);
}

void TextInputTest::altKeysTypeNothing_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("typed");

    for (const char* control : {"Memo1", "Memo2", "SpinEdit1"}) {
        // A single modifier is wrapped because its enum type differs from the column's flags type;
        // two joined by | already have that type.
        QTest::addRow("%s, Alt+A", control)
            << control << int(Qt::Key_A) << Qt::KeyboardModifiers(Qt::AltModifier) << "";
        QTest::addRow("%s, Alt+Shift+A", control)
            << control << int(Qt::Key_A) << (Qt::AltModifier | Qt::ShiftModifier) << "";
        QTest::addRow("%s, Alt+7", control)
            << control << int(Qt::Key_7) << Qt::KeyboardModifiers(Qt::AltModifier) << "";
        QTest::addRow("%s, Alt+keypad 7", control)
            << control << int(Qt::Key_7) << (Qt::AltModifier | Qt::KeypadModifier) << "";
        QTest::addRow("%s, Alt+minus", control)
            << control << int(Qt::Key_Minus) << Qt::KeyboardModifiers(Qt::AltModifier) << "";
        // Without Alt the same keys type.
        QTest::addRow("%s, 7", control) << control << int(Qt::Key_7) << Qt::KeyboardModifiers() << "7";
        QTest::addRow("%s, minus", control) << control << int(Qt::Key_Minus) << Qt::KeyboardModifiers() << "-";
    }
}

// The plain 7 and minus rows show that keys do reach the control, so an unchanged text in the
// other rows is due to Alt.
void TextInputTest::altKeysTypeNothing()
{
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, typed);

    ShownForm session;
    TForm1& form = session.form;
    if (auto* memo = form.findChild<QPlainTextEdit*>(control)) {
        memo->setPlainText(QStringLiteral("100"));
        memo->moveCursor(QTextCursor::End);
        QTest::keyClick(memo, Qt::Key(key), modifiers);
        QCOMPARE(memo->toPlainText(), QStringLiteral("100") + typed);
    } else if (auto* log = form.findChild<LogView*>(control)) {
        QVERIFY(session.show());
        const QString before = log->toPlainText();
        QTest::keyClick(log, Qt::Key(key), modifiers);
        // The first key that types goes to the editing Memo.
        QCOMPARE(log->toPlainText(), before + typed);
    } else {
        // The window itself starts with 100 here; the comparison after the key relies on it, so it
        // is checked first.
        QCOMPARE(form.SpinEdit1->text(), QStringLiteral("100"));
        QTest::keyClick(form.SpinEdit1, Qt::Key(key), modifiers);
        QCOMPARE(form.SpinEdit1->text(), QStringLiteral("100") + typed);
    }
}

QTEST_MAIN(TextInputTest)
#include "TextInputTest.moc"

/*
 * Drives the spin edit with text, keys, mouse clicks, wheel turns and pastes, then compares its
 * text and value with what a table or the test itself expects. The text is the state that counts:
 * a value is read out of it, text that is no number reads as 0, and a step writes the new value
 * back in decimal. Typing goes through a character filter, while setText() and pasting do not, so
 * the tests can bring in text that the keyboard could not. Most tests get a spin edit of their own
 * for each row, so rows do not depend on each other.
 */
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>

#include "SpinEdit.h"

// Qt Test runs each private slot as a test, except that a slot named like a test plus _data fills
// the table for it. The test then runs once per row and fetches the columns by name and type.
class SpinEditTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void textToValue_data();
    void textToValue();
    void stepping_data();
    void stepping();
    void arrowButtonsStep();
    void wheelSteps_data();
    void wheelSteps();
    void typedCharacters_data();
    void typedCharacters();
    void pastedTextIsNotFiltered();
    void textIsNeverCorrected();
};

// The accepted form is leading blanks, one optional sign, an optional hex mark, then digits up to
// the end of the text. One character outside this form makes the whole text 0, not just the part
// after it.
void SpinEditTest::textToValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");

    QTest::newRow("decimal") << "100" << 100;
    QTest::newRow("leading blanks") << "  12" << 12;
    QTest::newRow("leading zeros") << "007" << 7;
    QTest::newRow("plus") << "+7" << 7;
    QTest::newRow("minus") << "-25" << -25;
    QTest::newRow("minus zero") << "-0" << 0;
    QTest::newRow("blanks then sign") << "   -3" << -3;
    QTest::newRow("dollar hex") << "$1F" << 31;
    QTest::newRow("0x hex") << "0x1f" << 31;
    QTest::newRow("0X hex") << "0X1F" << 31;
    // The sign stands before the hex mark and applies to the finished number: $10 is 16, so the
    // result is -16.
    QTest::newRow("signed hex") << "-$10" << -16;
    QTest::newRow("largest") << "2147483647" << 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int: a plain -2147483648 would
    // have a wider type than the column's int.
    QTest::newRow("smallest") << "-2147483648" << -2147483647 - 1;
    QTest::newRow("smallest in hex") << "-$80000000" << -2147483647 - 1;
    QTest::newRow("largest in hex") << "$7FFFFFFF" << 2147483647;
    // Out of range gives 0, neither the nearest limit nor a wrapped number. The limit depends on
    // the sign: 2147483648 is accepted after a minus only.
    QTest::newRow("one above") << "2147483648" << 0;
    QTest::newRow("one below") << "-2147483649" << 0;
    QTest::newRow("hex above") << "$80000000" << 0;
    // Twenty digits exceed 64 bits too, so a sum that overflows on the way must not come out as a
    // valid number.
    QTest::newRow("many digits") << "99999999999999999999" << 0;
    QTest::newRow("fraction") << "1.5" << 0;
    QTest::newRow("trailing blank") << "12 " << 0;
    QTest::newRow("blank after sign") << "- 5" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("blanks only") << "   " << 0;
    QTest::newRow("lone minus") << "-" << 0;
    QTest::newRow("lone plus") << "+" << 0;
    QTest::newRow("two signs") << "--5" << 0;
    QTest::newRow("lone dollar") << "$" << 0;
    QTest::newRow("lone 0x") << "0x" << 0;
    QTest::newRow("hex digit in decimal") << "1F" << 0;
    QTest::newRow("bad hex digit") << "$1G" << 0;
    // Spaces are skipped at the front but a tab is not, so a general whitespace trim would break
    // this row.
    QTest::newRow("tab is no blank") << "\t12" << 0;
    QTest::newRow("letters") << "abc" << 0;
    QTest::newRow("exponent") << "1e3" << 0;
    // Unicode counts these as the digits 1 and 2; a test with QChar::isDigit() would let them
    // through and could give 12.
    QTest::newRow("arabic-indic digits") << QString::fromUtf8("\u0661\u0662") << 0;
}

void SpinEditTest::textToValue()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(SpinEdit::textToValue(text), value);

    SpinEdit spin;
    spin.setText(text);
    QCOMPARE(spin.Value(), value);
    // Reading the value must leave the text alone: "007" gives 7 and still stands as "007".
    QCOMPARE(spin.text(), text);
}

void SpinEditTest::stepping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("result");

    QTest::newRow("up") << "100" << int(Qt::Key_Up) << "101";
    QTest::newRow("down") << "100" << int(Qt::Key_Down) << "99";
    QTest::newRow("down through zero") << "0" << int(Qt::Key_Down) << "-1";
    // A step starts from the value and not from the notation: $1F is 31, and 32 is written in
    // decimal.
    QTest::newRow("up from hex") << "$1F" << int(Qt::Key_Up) << "32";
    QTest::newRow("up from blanks") << "  5" << int(Qt::Key_Up) << "6";
    QTest::newRow("up from non-number") << "abc" << int(Qt::Key_Up) << "1";
    QTest::newRow("down from empty") << "" << int(Qt::Key_Down) << "-1";
    // Stepping wraps at both ends of int. Signed overflow is undefined in C++, so a plain int
    // addition would not be enough for this.
    QTest::newRow("up wraps") << "2147483647" << int(Qt::Key_Up) << "-2147483648";
    QTest::newRow("down wraps") << "-2147483648" << int(Qt::Key_Down) << "2147483647";
    // Qt's spin boxes normally take the page keys as ten steps; here the text must stay at 100.
    QTest::newRow("page up does not step") << "100" << int(Qt::Key_PageUp) << "100";
    QTest::newRow("page down does not step") << "100" << int(Qt::Key_PageDown) << "100";
}

void SpinEditTest::stepping()
{
    QFETCH(QString, text);
    QFETCH(int, key);
    QFETCH(QString, result);

    SpinEdit spin;
    spin.setText(text);
    QTest::keyClick(&spin, Qt::Key(key));
    QCOMPARE(spin.text(), result);
}

void SpinEditTest::arrowButtonsStep()
{
    SpinEdit spin;
    spin.setGeometry(0, 0, 57, 26);
    spin.setValue(100);
    spin.show();
    QVERIFY(QTest::qWaitForWindowExposed(&spin));

    // The arrow buttons are stacked at the right edge.
    const QPoint up(spin.width() - 5, 5);
    // Taken from the actual size after showing: at 57 x 26 the two points are (52, 5) and (52,
    // 21).
    const QPoint down(spin.width() - 5, spin.height() - 5);
    QTest::mouseClick(&spin, Qt::LeftButton, {}, up);
    QCOMPARE(spin.Value(), 101);
    QTest::mouseClick(&spin, Qt::LeftButton, {}, down);
    QTest::mouseClick(&spin, Qt::LeftButton, {}, down);
    QCOMPARE(spin.Value(), 99);
    QCOMPARE(spin.text(), QStringLiteral("99"));
}

// One step takes 120 units of wheel angle. Smaller turns add up: 90, 90, 60 gives no step, then
// one with 60 left over, then a second, so 100 becomes 102.
void SpinEditTest::wheelSteps_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("deltas");
    QTest::addColumn<QString>("result");

    QTest::newRow("notch up") << "100" << QList<int>{120} << "101";
    QTest::newRow("notch down") << "100" << QList<int>{-120} << "99";
    QTest::newRow("three notches") << "100" << QList<int>{120, 120, 120} << "103";
    QTest::newRow("two notches at once") << "100" << QList<int>{-240} << "98";
    QTest::newRow("fine wheel, one notch in thirds") << "100" << QList<int>{40, 40, 40} << "101";
    QTest::newRow("fine wheel, short of a notch") << "100" << QList<int>{40, 40, 39} << "100";
    QTest::newRow("fine wheel, remainder kept") << "100" << QList<int>{90, 90, 60} << "102";
    // The 90 is dropped when the direction changes. If it were kept, the sum would be -30 and the
    // text would stay at 100.
    QTest::newRow("turning back starts afresh") << "100" << QList<int>{90, -120} << "99";
    QTest::newRow("from a non-number") << "abc" << QList<int>{120} << "1";
    QTest::newRow("up wraps") << "2147483647" << QList<int>{120} << "-2147483648";
    QTest::newRow("down wraps") << "-2147483648" << QList<int>{-120} << "2147483647";
    // A delta of 0 makes wheelSteps() send 120 on the horizontal axis instead.
    QTest::newRow("horizontal wheel does not step") << "100" << QList<int>{0} << "100";
}

// The window system's wheel event reaches the line edit under the pointer
// and goes on to the spin edit; a synthetic one does not travel, so it is
// sent to the spin edit itself.
void SpinEditTest::wheelSteps()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, deltas);
    QFETCH(QString, result);

    SpinEdit spin;
    spin.setText(text);
    const QPointF at(10, 10);
    for (const int delta : deltas) {
        QWheelEvent wheel(at, spin.mapToGlobal(at), QPoint(), QPoint(delta == 0 ? 120 : 0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&spin, &wheel);
        // A turn short of a notch is accepted as well, though it does not step yet; only the
        // horizontal one is left for others to handle.
        QCOMPARE(wheel.isAccepted(), delta != 0);
    }
    QCOMPARE(spin.text(), result);
}

void SpinEditTest::typedCharacters_data()
{
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");

    QTest::newRow("digits and signs") << "."
                                      << "+-0123456789"
                                      << "+-0123456789";
    QTest::newRow("letters refused") << "."
                                     << "1a2Bx3"
                                     << "123";
    QTest::newRow("separator passes") << "."
                                      << "1.5"
                                      << "1.5";
    QTest::newRow("other separator refused") << "."
                                             << "1,5"
                                             << "15";
    // The filter follows the separator that is set: the comma stays and the point is dropped, so
    // "1,5.2" becomes "1,52".
    QTest::newRow("comma locale") << ","
                                  << "1,5.2"
                                  << "1,52";
    // The keyboard cannot enter blanks or hex although textToValue() reads them; of this input
    // only the 1 and the 0 remain.
    QTest::newRow("blanks and hex marks refused") << "."
                                                  << " $1F 0x"
                                                  << "10";
}

void SpinEditTest::typedCharacters()
{
    QFETCH(QString, separator);
    QFETCH(QString, typed);
    QFETCH(QString, text);

    SpinEdit spin;
    spin.setDecimalSeparator(separator);
    spin.setText(QString());
    QTest::keyClicks(&spin, typed);
    QCOMPARE(spin.text(), text);

    // Control keys pass: Backspace deletes the last character.
    QTest::keyClick(&spin, Qt::Key_Backspace);
    QCOMPARE(spin.text(), text.chopped(1));
}

// The blank, the dollar and the F would be refused as typed keys, yet they arrive by paste and are
// read as 0x1F = 31.
void SpinEditTest::pastedTextIsNotFiltered()
{
    SpinEdit spin;
    spin.setText(QString());
    QApplication::clipboard()->setText(QStringLiteral(" $1F"));
    QTest::keyClick(&spin, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(spin.text(), QStringLiteral(" $1F"));
    QCOMPARE(spin.Value(), 31);
}

// Return, losing the focus and being hidden are moments when Qt's spin boxes may interpret and
// rewrite their text. The second edit exists only to take the focus, and the window must be
// active, or hasFocus() would stay false.
void SpinEditTest::textIsNeverCorrected()
{
    QWidget window;
    auto* spin = new SpinEdit(&window);
    auto* other = new QLineEdit(&window);
    other->move(0, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    spin->setFocus();
    QTRY_VERIFY(spin->hasFocus());
    spin->setText(QStringLiteral("12 abc"));
    QTest::keyClick(spin, Qt::Key_Return);
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    spin->hide();
    spin->show();
    QCOMPARE(spin->text(), QStringLiteral("12 abc"));
    QCOMPARE(spin->Value(), 0);
}

QTEST_MAIN(SpinEditTest)
#include "SpinEditTest.moc"

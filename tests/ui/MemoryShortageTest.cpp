#include <QAccessible>
#include <QFile>
#include <QTest>

#include <sys/resource.h>

#include "Failure.h"
#include "ShownForm.h"

namespace {

// The address space the process has mapped (VmSize), in bytes.
rlim_t mappedBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            return rlim_t(line.mid(7).trimmed().split(' ').first().toULongLong()) * 1024;
    return 0;
}

// The calculation log as it is shown, as a screen reader reads it.
QString shownLog(TForm1& form)
{
    QWidget* log = form.findChild<QWidget*>(QStringLiteral("Memo1"));
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(log)->textInterface();
    return text->text(0, text->characterCount());
}

// While it lives, the soft limit on the address space (ulimit -v) lies the
// given bytes above what is mapped.
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(rlim_t above)
    {
        getrlimit(RLIMIT_AS, &saved);
        rlimit limited = saved;
        limited.rlim_cur = mappedBytes() + above;
        setrlimit(RLIMIT_AS, &limited);
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &saved); }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

private:
    rlimit saved{};
};

}  // namespace

class MemoryShortageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void clickRefusedUntilTheMemoryIsBack();
};

// Less free address space than the window keeps for Qt: a click adds no ray
// and is reported, once for each click, with the program's caption; a paint
// meanwhile reports nothing. With the memory back the next click adds its
// ray.
void MemoryShortageTest::clickRefusedUntilTheMemoryIsBack()
{
#ifdef __SANITIZE_ADDRESS__
    QSKIP("AddressSanitizer's shadow memory does not fit under a limit on the address space");
#endif
    ShownForm w;
    QVERIFY(w.show());
    int paints = w.paints;
    w.clickRow(100);
    QVERIFY(w.paintAfter(paints));
    QCOMPARE(w.form.scene().rays().count(), 1);
    const QString logBefore = shownLog(w.form);
    const QString outOfMemory = QString::fromUtf8(mirror::Failure::outOfMemoryText.data());
    {
        AddressSpaceLimit limit(16 << 20);
        for (const int row : {150, 200}) {
            const qsizetype reports = w.reports.size();
            w.clickRow(row);
            QVERIFY(QTest::qWaitFor([&] { return w.reports.size() > reports; }, 2000));
            QCOMPARE(w.reports.size(), reports + 1);
            QCOMPARE(w.reports.last().text, outOfMemory);
            QCOMPARE(w.reports.last().caption, QStringLiteral("tovanel_memory_shortage_test"));
            QCOMPARE(w.form.scene().rays().count(), 1);
        }
        paints = w.paints;
        w.form.PaintBox1->update();
        QVERIFY(w.paintAfter(paints));
        QTest::qWait(0);
        QCOMPARE(w.reports.size(), 2);
        QCOMPARE(shownLog(w.form), logBefore);
    }
    paints = w.paints;
    w.clickRow(250);
    QVERIFY(w.paintAfter(paints));
    QCOMPARE(w.form.scene().rays().count(), 2);
    QCOMPARE(w.reports.size(), 2);
    QVERIFY(shownLog(w.form).startsWith(logBefore));
    QVERIFY(shownLog(w.form).contains(QStringLiteral("Ray at y=250 intersects parabola")));
}

QTEST_MAIN(MemoryShortageTest)
#include "MemoryShortageTest.moc"

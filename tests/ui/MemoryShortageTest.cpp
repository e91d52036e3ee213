#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <pthread.h>
#include <sys/resource.h>

#include "Failure.h"
#include "MemoryHeadroom.h"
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

// The threads of Qt's pools now running.
int pooledThreads()
{
    int count = 0;
    const QString tasks = QStringLiteral("/proc/self/task");
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks + u'/' + task + QStringLiteral("/comm"));
        if (name.open(QIODevice::ReadOnly) && name.readAll().startsWith("Thread (pooled)"))
            ++count;
    }
    return count;
}

// The address space of a thread's stack and guard, as Qt's threads get them.
rlim_t threadBytes()
{
    pthread_attr_t defaults;
    std::size_t stack = 0;
    std::size_t guard = 0;
    pthread_getattr_default_np(&defaults);
    pthread_attr_getstacksize(&defaults, &stack);
    pthread_attr_getguardsize(&defaults, &guard);
    pthread_attr_destroy(&defaults);
    return stack + guard;
}

// Short of the window's headroom, but with room for Qt to start every
// thread of its drawing pool: a click is refused, and no paint waits for a
// thread that cannot start.
constexpr rlim_t belowHeadroom = 8 << 20;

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
    void qtsDrawingThreadsFitInTheHeadroom();
    void clickRefusedUntilTheMemoryIsBack();
};

// Qt splits a large blended fill among the threads of its pool and waits for
// each part: the headroom must hold a stack for every thread the pool can
// start, less the margin by which the click test below stays short of it.
void MemoryShortageTest::qtsDrawingThreadsFitInTheHeadroom()
{
    QImage image(1600, 1200, QImage::Format_ARGB32_Premultiplied);
    QLinearGradient gradient(0, 0, image.width(), 0);
    gradient.setColorAt(0, Qt::red);
    gradient.setColorAt(1, Qt::blue);
    int peak = 0;
    for (int i = 0; i < 20; ++i) {
        QPainter painter(&image);
        painter.fillRect(image.rect(), gradient);
        peak = std::max(peak, pooledThreads());
    }
    QVERIFY2(peak > 0, "no fill was split among threads");
    const rlim_t needed = rlim_t(peak) * threadBytes();
    QVERIFY2(needed <= MemoryHeadroom::bytes() - belowHeadroom,
             qPrintable(QStringLiteral("%1 pool threads need %2 MB, the headroom leaves %3 MB")
                            .arg(peak)
                            .arg(needed >> 20)
                            .arg((MemoryHeadroom::bytes() - belowHeadroom) >> 20)));
}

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
        AddressSpaceLimit limit(MemoryHeadroom::bytes() - belowHeadroom);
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

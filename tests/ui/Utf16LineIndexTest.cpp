#include <QTest>
#include <string>
#include <vector>

#include "TextLog.h"
#include "Utf16LineIndex.h"

// The line index against the plain reading of the same text: its lines split
// at '\n' and each decoded by QString::fromUtf8, offsets counted over the
// decoded lines with one unit for each '\n'.
namespace {

using Lines = std::vector<std::string>;

// n lines "line i" with a degree sign, a telescope (a surrogate pair) on
// every seventh, an empty one on every eleventh.
Lines numbered(int n)
{
    Lines lines;
    for (int i = 0; i < n; ++i) {
        std::string line = i % 11 == 10 ? std::string() : "line " + std::to_string(i) + " 14.0\xC2\xB0";
        if (i % 7 == 3)
            line += " \xF0\x9F\x94\xAD";
        lines.push_back(line);
    }
    return lines;
}

void compareWithPlainReading(const Utf16LineIndex& index, const Lines& lines)
{
    const std::size_t count = lines.empty() ? 1 : lines.size();
    QCOMPARE(index.lineCount(), count);
    QVERIFY(index.current());
    std::size_t offset = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string expected = lines.empty() ? std::string() : lines[i];
        QCOMPARE(std::string(index.line(i)), expected);
        QCOMPARE(index.utf16Start(i), offset);
        const auto length = std::size_t(QString::fromStdString(expected).size());
        QCOMPARE(Utf16LineIndex::utf16Length(expected), length);
        // Every offset in the line and its end belongs to it.
        for (std::size_t at = offset; at <= offset + length; ++at)
            QCOMPARE(index.lineAtUtf16(at), i);
        offset += length + 1;
    }
    QCOMPARE(index.utf16Size(), offset - 1);
}

}  // namespace

class Utf16LineIndexTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void matchesThePlainReading_data();
    void matchesThePlainReading();
    void badUtf8CountsAsQtDecodesIt_data();
    void badUtf8CountsAsQtDecodesIt();
    void clearSeenByTheNextUpdate();
};

void Utf16LineIndexTest::matchesThePlainReading_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("step");

    // Around the marks every 32 lines, built at once and a few lines at a
    // time, as clicks extend the log.
    for (const int n : {0, 1, 2, 31, 32, 33, 64, 65, 200}) {
        QTest::addRow("%d lines at once", n) << n << std::max(n, 1);
        QTest::addRow("%d lines, one at a time", n) << n << 1;
        QTest::addRow("%d lines, 19 at a time", n) << n << 19;
    }
}

void Utf16LineIndexTest::matchesThePlainReading()
{
    QFETCH(int, lines);
    QFETCH(int, step);

    const Lines text = numbered(lines);
    mirror::TextLog log;
    Utf16LineIndex index(log);
    QCOMPARE(index.update(), Utf16LineIndex::Change::None);
    for (int i = 0; i < lines; i += step) {
        for (int j = i; j < std::min(i + step, lines); ++j)
            log.append(text[std::size_t(j)]);
        const auto change = index.update();
        const bool grew = !text[std::size_t(i)].empty() || i > 0;
        QCOMPARE(change, grew ? Utf16LineIndex::Change::Extended : Utf16LineIndex::Change::None);
        QCOMPARE(index.update(), Utf16LineIndex::Change::None);
    }
    compareWithPlainReading(index, text);
}

void Utf16LineIndexTest::badUtf8CountsAsQtDecodesIt_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("stray continuation") << QByteArray("a\x80z");
    QTest::newRow("cut two-byte character") << QByteArray("14.0\xC2");
    QTest::newRow("overlong") << QByteArray("\xC0\x80x");
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80!");
    QTest::newRow("cut four-byte character, then ASCII") << QByteArray("\xF0\x9F\x94 and more text");
    QTest::newRow("good, bad, good") << QByteArray("\xC2\xB0\xFF\xC2\xB0 long enough for words");
}

void Utf16LineIndexTest::badUtf8CountsAsQtDecodesIt()
{
    QFETCH(QByteArray, bytes);
    const std::string line = bytes.toStdString();
    QCOMPARE(Utf16LineIndex::utf16Length(line), std::size_t(QString::fromUtf8(bytes).size()));
    mirror::TextLog log;
    log.append("before");
    log.append(line);
    log.append("after");
    Utf16LineIndex index(log);
    index.update();
    compareWithPlainReading(index, {"before", line, "after"});
}

// A clear between two updates makes the next one start again, even when the
// new text is longer than the old.
void Utf16LineIndexTest::clearSeenByTheNextUpdate()
{
    mirror::TextLog log;
    Utf16LineIndex index(log);
    for (const std::string& line : numbered(40))
        log.append(line);
    QCOMPARE(index.update(), Utf16LineIndex::Change::Extended);
    log.clear();
    QVERIFY(!index.current());
    const Lines again = numbered(70);
    for (const std::string& line : again)
        log.append(line);
    QVERIFY(!index.current());
    QCOMPARE(index.update(), Utf16LineIndex::Change::Rebuilt);
    compareWithPlainReading(index, again);

    log.clear();
    QCOMPARE(index.update(), Utf16LineIndex::Change::Rebuilt);
    compareWithPlainReading(index, {});
}

QTEST_MAIN(Utf16LineIndexTest)
#include "Utf16LineIndexTest.moc"

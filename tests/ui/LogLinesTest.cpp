/*
 * Fills a TextLog, lays LogLines over it and replays each edit on an ordinary QString.
 * compareWithPlain walks the whole text line by line, while the excerpt test reads ranges that
 * start and end inside lines. The tests call update() after a change of the log and before they
 * edit, and its result tells whether the log was the same, had grown or was built anew.
 */
#include <QTest>
#include <cstdint>
#include <string>

#include "LogLines.h"
#include "TextLog.h"

// The log box's text with edits laid over the log's lines, against the same
// edits made to one plain QString: after every edit the lines, offsets,
// positions and excerpts must read as the plain text reads.
namespace {

// xorshift64: the same edits on every run.
class Random {
public:
    explicit Random(std::uint64_t seed) : state(seed) { }
    std::uint64_t next()
    {
        // A state of zero would stay zero, since shifts and xors of it give zero. The seeds in use
        // are nonzero and are multiplied by an odd constant, which keeps them nonzero in 64 bits.
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    // Gives 0 to n - 1, and 0 for an n of 0, where the modulo would divide by zero.
    qsizetype below(qsizetype n) { return n <= 0 ? 0 : qsizetype(next() % std::uint64_t(n)); }

private:
    std::uint64_t state;
};

void fill(mirror::TextLog& log, int lines)
{
    for (int i = 0; i < lines; ++i)
        log.append(i % 9 == 4 ? std::string() : "line " + std::to_string(i) + " 14.0\xC2\xB0 \xF0\x9F\x94\xAD");
}

void compareWithPlain(const LogLines& lines, const QString& plain)
{
    // Splitting an empty text gives one empty entry, so an empty log must count as one line, not
    // none.
    const QStringList expected = plain.split(u'\n');
    QCOMPARE(lines.lineCount(), std::size_t(expected.size()));
    QCOMPARE(lines.size(), plain.size());
    QCOMPARE(lines.toPlainText(), plain);
    qsizetype offset = 0;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const auto line = std::size_t(i);
        QCOMPARE(lines.line(line), expected.at(i));
        QCOMPARE(lines.lineLength(line), expected.at(i).size());
        QCOMPARE(lines.offsetOf({line, 0}), offset);
        QCOMPARE(lines.positionOf(offset), (LogPosition{line, 0}));
        // The offset of a line break belongs to the line it ends: in "ab\nc", offset 2 is {0, 2}
        // and offset 3 is {1, 0}.
        QCOMPARE(lines.positionOf(offset + expected.at(i).size()), (LogPosition{line, expected.at(i).size()}));
        offset += expected.at(i).size() + 1;
    }
}

const QString insertions[] = {
    QString(),
    QStringLiteral("x"),
    QStringLiteral("two\nlines"),
    QStringLiteral("\n"),
    QStringLiteral("crlf\r\nand cr\rand\u2029paragraph"),
    QStringLiteral("\n\n\n"),
    QStringLiteral("\U0001F52D degree \u00B0"),
};

}  // namespace

class LogLinesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsAsTheLogUntilEdited();
    void editsReadAsAPlainText_data();
    void editsReadAsAPlainText();
    void excerptsAcrossPieces();
    void aChangeOfTheLogDropsTheEdits();
};

void LogLinesTest::readsAsTheLogUntilEdited()
{
    mirror::TextLog log;
    LogLines lines(log);
    compareWithPlain(lines, QString());
    QVERIFY(!lines.edited());
    fill(log, 40);
    QCOMPARE(lines.update(), mirror::LogLineIndex::Change::Extended);
    compareWithPlain(lines, QString::fromUtf8(log.text()));
    log.append("more");
    QCOMPARE(lines.update(), mirror::LogLineIndex::Change::Extended);
    compareWithPlain(lines, QString::fromUtf8(log.text()));
    QVERIFY(!lines.edited());
}

void LogLinesTest::editsReadAsAPlainText_data()
{
    QTest::addColumn<int>("logLines");
    QTest::addColumn<int>("seed");
    for (const int logLines : {0, 1, 3, 70})
        for (const int seed : {1, 2, 3})
            QTest::addRow("%d lines, seed %d", logLines, seed) << logLines << seed;
}

// Replacements anywhere: inside one line, across many, at both ends, with
// text that breaks lines in each of the ways a paste can.
void LogLinesTest::editsReadAsAPlainText()
{
    QFETCH(int, logLines);
    QFETCH(int, seed);
    mirror::TextLog log;
    fill(log, logLines);
    LogLines lines(log);
    lines.update();
    QString plain = QString::fromUtf8(log.text());
    Random random(std::uint64_t(seed) * 0x9E3779B97F4A7C15u);
    for (int edit = 0; edit < 60; ++edit) {
        qsizetype from = random.below(plain.size() + 1);
        qsizetype to = random.next() % 4 == 0 ? from + random.below(plain.size() - from + 1) : from + random.below(3);
        // Near the end the short range can run over: with 10 characters, from 10 plus 2 gives 12,
        // which is cut to 10.
        to = std::min(to, plain.size());
        const QString& inserted = insertions[random.below(std::size(insertions))];
        const LogPosition end = lines.replace(lines.positionOf(from), lines.positionOf(to), inserted);
        QString unified = inserted;
        // The pair goes first; replacing single carriage returns before it would turn "\r\n" into
        // two line breaks.
        unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        unified.replace(QChar::ParagraphSeparator, u'\n');
        plain.replace(from, to - from, unified);
        compareWithPlain(lines, plain);
        QCOMPARE(lines.offsetOf(end), from + unified.size());
        QVERIFY(lines.edited());
    }
}

void LogLinesTest::excerptsAcrossPieces()
{
    mirror::TextLog log;
    fill(log, 30);
    LogLines lines(log);
    lines.update();
    QString plain = QString::fromUtf8(log.text());
    // The three places are worked out before the first edit. Each edit takes 2 characters and puts
    // in 3, so the text only grows and the later places stay inside it.
    for (const qsizetype at : {qsizetype(5), plain.size() / 2, plain.size() - 3}) {
        lines.replace(lines.positionOf(at), lines.positionOf(at + 2), QStringLiteral("a\nb"));
        plain.replace(at, 2, QStringLiteral("a\nb"));
    }
    for (qsizetype from = 0; from < plain.size(); from += 37)
        for (qsizetype to = from; to <= plain.size(); to += 53)
            QCOMPARE(lines.text(lines.positionOf(from), lines.positionOf(to)), plain.mid(from, to - from));
}

void LogLinesTest::aChangeOfTheLogDropsTheEdits()
{
    mirror::TextLog log;
    fill(log, 10);
    LogLines lines(log);
    lines.update();
    lines.replace({2, 1}, {4, 0}, QStringLiteral("typed"));
    QCOMPARE(lines.update(), mirror::LogLineIndex::Change::None);
    QVERIFY(lines.edited());
    log.append("a new line");
    QCOMPARE(lines.update(), mirror::LogLineIndex::Change::Extended);
    QVERIFY(!lines.edited());
    compareWithPlain(lines, QString::fromUtf8(log.text()));
    lines.replace({0, 0}, {0, 0}, QStringLiteral("again"));
    log.clear();
    fill(log, 3);
    QCOMPARE(lines.update(), mirror::LogLineIndex::Change::Rebuilt);
    QVERIFY(!lines.edited());
    compareWithPlain(lines, QString::fromUtf8(log.text()));
}

QTEST_GUILESS_MAIN(LogLinesTest)
#include "LogLinesTest.moc"

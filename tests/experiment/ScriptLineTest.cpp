/*
 * Checks how script text is read and split. TScriptLineReader turns the bytes of a device into
 * lines, whatever line ends are used, and stops at a line over its limit. ParseScriptLine splits
 * one line into a command and its arguments, or reports an error. EscapeControls makes control
 * characters visible in messages. Each check is driven by data rows of input and expected result.
 */
#include <QtTest>

#include <QBuffer>

#include "ScriptLine.h"

using tavrel::EscapeControls;
using tavrel::ParseScriptLine;
using tavrel::TScriptLineReader;

namespace {

// Every line a reader gives for `bytes`, then how it stopped.
QStringList ReadLines(const QByteArray& bytes, TScriptLineReader::Status* last = nullptr) {
    // QBuffer needs a non-const array to point at, so the bytes are copied. The copy lives as long
    // as the reader does.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    TScriptLineReader reader(buffer);
    QStringList lines;
    QString line;
    TScriptLineReader::Status s;
    // Next is called until it returns something other than Line, either End or TooLong. That last
    // status is handed back through last.
    while ((s = reader.Next(line)) == TScriptLineReader::Status::Line)
        lines.append(line);
    if (last)
        *last = s;
    return lines;
}

} // namespace

class ScriptLineTest : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void lineEnds_data();
    void lineEnds();
    void overlongLineStopsTheReader();
    void escapeControls_data();
    void escapeControls();
};

void ScriptLineTest::parse_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("words"); // command first
    QTest::addColumn<QString>("error");
    QTest::newRow("plain") << "record  10 ms" << QStringList{"record", "10", "ms"} << "";
    // The command is matched in lower case, whatever case it was typed in.
    QTest::newRow("command case") << "ReCord 1 ms" << QStringList{"record", "1", "ms"} << "";
    QTest::newRow("comment") << "stimulate # go" << QStringList{"stimulate"} << "";
    QTest::newRow("only comment") << "   # note" << QStringList{} << "";
    // Inside quotes the spaces and the # are kept, so # starts a comment only outside them.
    QTest::newRow("quoted") << "save \"my run #1.tvl\"" << QStringList{"save", "my run #1.tvl"}
                            << "";
    QTest::newRow("empty quotes") << "save \"\"" << QStringList{"save", ""} << "";
    QTest::newRow("tabs") << "\tsalt\t145\t20" << QStringList{"salt", "145", "20"} << "";
    // An unclosed quote gives an error and no words at all.
    QTest::newRow("unclosed quote") << "save \"a.tvl" << QStringList{} << "unclosed quote";
}

void ScriptLineTest::parse() {
    QFETCH(QString, line);
    QFETCH(QStringList, words);
    QFETCH(QString, error);
    const tavrel::TScriptLine parsed = ParseScriptLine(line);
    QCOMPARE(parsed.Error, error);
    QStringList got = parsed.Args;
    if (!parsed.Command.isEmpty())
        got.prepend(parsed.Command);
    QCOMPARE(got, words);
}

void ScriptLineTest::lineEnds_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    const QStringList abc{"a", "b", "c"};
    QTest::newRow("LF") << QByteArray("a\nb\nc\n") << abc;
    QTest::newRow("CR") << QByteArray("a\rb\rc\r") << abc;
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\nc\r\n") << abc;
    QTest::newRow("mixed, no end") << QByteArray("a\r\nb\rc") << abc;
    QTest::newRow("blank lines kept") << QByteArray("a\n\r\n\rb") << QStringList{"a", "", "", "b"};
    // LF followed by CR counts as two ends, with an empty line between them; only CR LF is one
    // end.
    QTest::newRow("LF CR is two ends") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF"
                                                   "a\n")
                                     << QStringList{"a"};
    QTest::newRow("empty") << QByteArray() << QStringList{};
    // A CR LF split across two reads of the device is still one line end.
    QByteArray split(16 * 1024 - 1, 'x');
    split += "\r\nb";
    QTest::newRow("CR LF across reads") << split << QStringList{QString(16 * 1024 - 1, 'x'), "b"};
    QTest::newRow("UTF-8") << QByteArray("\xC2\xB5M\n")
                           << QStringList{QString::fromUtf8("\u00B5M")};
}

void ScriptLineTest::lineEnds() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    TScriptLineReader::Status last;
    QCOMPARE(ReadLines(bytes, &last), lines);
    // Every row must finish with End, the empty input included.
    QCOMPARE(last, TScriptLineReader::Status::End);
}

void ScriptLineTest::overlongLineStopsTheReader() {
    const qsizetype max = TScriptLineReader::MaxLineBytes;
    TScriptLineReader::Status last;
    // The longest line allowed is read; one byte more is refused, with or without an end, and
    // the reader stops there instead of gathering the rest.
    QCOMPARE(ReadLines("ok\n" + QByteArray(max, 'a') + "\n", &last).size(), 2);
    QCOMPARE(last, TScriptLineReader::Status::End);
    // One byte more returns only "ok", and "next" is never read.
    QCOMPARE(ReadLines("ok\n" + QByteArray(max + 1, 'a') + "\nnext\n", &last), QStringList{"ok"});
    QCOMPARE(last, TScriptLineReader::Status::TooLong);
    // 8 * max NUL bytes with no line end still stop at the limit instead of being gathered whole.
    QCOMPARE(ReadLines(QByteArray(8 * max, '\0'), &last), QStringList{});
    QCOMPARE(last, TScriptLineReader::Status::TooLong);
}

void ScriptLineTest::escapeControls_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << "unknown command 'x'"
                           << "unknown command 'x'";
    // ESC, NUL, DEL and the C1 control 0x9b are written as \x and two hex digits. Printable
    // non-ASCII letters are kept as they are.
    QTest::newRow("escape sequence") << QString("a\x1b[2Jb") << "a\\x1b[2Jb";
    QTest::newRow("NUL and DEL") << QString::fromLatin1("a\0b\x7f", 4) << "a\\x00b\\x7f";
    QTest::newRow("C1") << QString(QChar(0x9b)) << "\\x9b";
    QTest::newRow("letters stay") << QString::fromUtf8("\u00B5M \u00E9")
                                  << QString::fromUtf8("\u00B5M \u00E9");
}

void ScriptLineTest::escapeControls() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(EscapeControls(text), shown);
}

QTEST_GUILESS_MAIN(ScriptLineTest)
#include "ScriptLineTest.moc"

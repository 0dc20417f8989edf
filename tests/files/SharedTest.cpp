/*
 * Tests the helpers that build and read keyword header text in a fixed-size char array. Each test
 * fills a NUL-padded buffer, calls a helper, and checks the resulting bytes and how many times the
 * warning callback ran. The helpers covered are the size-bounded copy and append, keyword lookup,
 * int and string reads that can keep an earlier value, strict int parsing, and the Latin-1 round
 * trip.
 */
#include <QtTest>

#include <string>
#include <vector>

#include "Shared.h"

using namespace tavrel::files;

namespace {
// A header array of `size` bytes, NUL-filled, with `text` at its start.
std::vector<char> Header(const std::string& text, size_t size = 64) {
    // `text` must be no longer than `size`, because the copy does no bounds check; every row here
    // is well under 64.
    std::vector<char> b(size, '\0');
    std::copy(text.begin(), text.end(), b.begin());
    return b;
}
} // namespace

class SharedTest : public QObject {
    Q_OBJECT
private slots:
    void copyStringStrictSize_data();
    void copyStringStrictSize();
    void appendCutsLineWhenFull();
    void findKeyword_data();
    void findKeyword();
    void readKeepsValueWhenNothingFound();
    void extractInt_data();
    void extractInt();
    void latin1LosesHighBits();
};

void SharedTest::copyStringStrictSize_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("filled");
    QTest::addColumn<int>("piece");
    QTest::addColumn<bool>("written");
    // A piece is written only if the last byte it writes has an index below Size - 1, which keeps
    // the final byte for the NUL. With 8185 filled, a 5-byte piece fits; a 6-byte piece is refused
    // with one warning. With no NUL in the first Size bytes, even an empty piece is refused.
    QTest::newRow("8185+5 ends at 8189") << 8191 << 8185 << 5 << true;
    QTest::newRow("8185+6 would end at 8190") << 8191 << 8185 << 6 << false;
    QTest::newRow("empty piece into full text") << 8191 << 8190 << 0 << true;
    QTest::newRow("no NUL before Size") << 10 << 10 << 0 << false;
    QTest::newRow("small exact") << 10 << 0 << 9 << true;
    QTest::newRow("small refused") << 10 << 0 << 10 << false;
}

void SharedTest::copyStringStrictSize() {
    QFETCH(int, size);
    QFETCH(int, filled);
    QFETCH(int, piece);
    QFETCH(bool, written);
    // The extra byte at index `size` is a guard: if it is still NUL at the end, nothing was
    // written past Size.
    std::vector<char> buf(static_cast<size_t>(size) + 1, '\0');
    std::fill_n(buf.begin(), filled, 'a');
    int warnings = 0;
    CopyStringToArray(buf.data(), size, std::string(static_cast<size_t>(piece), 'b'),
                      [&] { ++warnings; });
    QCOMPARE(warnings, written ? 0 : 1);
    // Counting 'b's shows the piece is copied whole or not at all, never in part.
    const auto bs = std::count(buf.begin(), buf.end(), 'b');
    QCOMPARE(static_cast<int>(bs), written ? piece : 0);
    QCOMPARE(buf[static_cast<size_t>(size)], '\0'); // nothing past Size
}

void SharedTest::appendCutsLineWhenFull() {
    // Room for "NPOINTS=" and CR LF but not for the value: the line is cut, one warning.
    std::vector<char> buf(16, '\0');
    int warnings = 0;
    const auto warn = [&] { ++warnings; };
    AppendInt(buf.data(), 12, "NPOINTS=", 123456, warn);
    QCOMPARE(warnings, 1);
    QCOMPARE(std::string(buf.data()), std::string("NPOINTS=\r\n"));

    // Each piece is tested on its own: the keyword and CR LF are refused, the short value fits.
    AppendStr(buf.data(), 12, "MKTEXT0=", "x", warn);
    QCOMPARE(warnings, 3);
    QCOMPARE(std::string(buf.data()), std::string("NPOINTS=\r\nx"));

    std::vector<char> ok(64, '\0');
    AppendInt(ok.data(), 63, "A=", -42, warn);
    AppendStr(ok.data(), 63, "B=", "text with spaces", warn);
    QCOMPARE(std::string(ok.data()), std::string("A=-42\r\nB=text with spaces\r\n"));
    QCOMPARE(warnings, 3);
}

void SharedTest::findKeyword_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("keyword");
    QTest::addColumn<QByteArray>("value");
    // The lookup returns the text after the first match, up to CR or Size. "NNPOINTS=" does not
    // yield a match, which shows a failed partial match is not retried one byte later. A match is
    // also found inside an earlier line's value, and a keyword that would end past Size is not
    // found at all.
    QTest::newRow("plain") << QByteArray("NPOINTS=1500\r\nNMARKERS=1\r\n") << 63
                           << QByteArray("NMARKERS=") << QByteArray("1");
    QTest::newRow("MKPOINT10 before MKPOINT1") << QByteArray("MKPOINT10=7\r\nMKPOINT1=3\r\n") << 63
                                               << QByteArray("MKPOINT1=") << QByteArray("3");
    QTest::newRow("no back-up in NNPOINTS")
        << QByteArray("NNPOINTS=5\r\n") << 63 << QByteArray("NPOINTS=") << QByteArray();
    QTest::newRow("inside an earlier value") << QByteArray("MKTEXT0=see NPOINTS=9\r\nNPOINTS=4\r\n")
                                             << 63 << QByteArray("NPOINTS=") << QByteArray("9");
    QTest::newRow("keeps leading spaces") << QByteArray("MKTEXT0= TTX= 1E-6 M\r\n") << 63
                                          << QByteArray("MKTEXT0=") << QByteArray(" TTX= 1E-6 M");
    QTest::newRow("case-sensitive")
        << QByteArray("npoints=5\r\n") << 63 << QByteArray("NPOINTS=") << QByteArray();
    QTest::newRow("no CR runs to Size")
        << QByteArray("K=ab") << 6 << QByteArray("K=") << QByteArray("ab\0\0", 4);
    QTest::newRow("keyword past Size")
        << QByteArray("ABCDEFGH=1\r\n") << 8 << QByteArray("GH=") << QByteArray();
}

void SharedTest::findKeyword() {
    QFETCH(QByteArray, text);
    QFETCH(int, size);
    QFETCH(QByteArray, keyword);
    QFETCH(QByteArray, value);
    const auto buf = Header(text.toStdString());
    // "stale" must turn into an empty value on a miss, which shows that FindKeyword clears its
    // output rather than keeping it.
    std::string got = "stale";
    FindKeyword(buf.data(), size, keyword.toStdString(), got);
    QCOMPARE(QByteArray(got.data(), static_cast<int>(got.size())), value);
}

void SharedTest::readKeepsValueWhenNothingFound() {
    const auto buf = Header("NPOINTS=abc\r\nNMARKERS=\r\nMKTEXT0=\r\nMKTEXT1=hello\r\n");
    int32_t v = 42;
    ReadInt(buf.data(), 63, "NPOINTS=", v);
    // A value that cannot be parsed as a number comes back as 1, the parser's fallback. An empty
    // or missing value instead leaves the variable untouched.
    QCOMPARE(v, 1); // unreadable number
    v = 42;
    ReadInt(buf.data(), 63, "NMARKERS=", v);
    QCOMPARE(v, 42); // empty value
    ReadInt(buf.data(), 63, "MISSING=", v);
    QCOMPARE(v, 42);
    std::string s = "previous";
    ReadStr(buf.data(), 63, "MKTEXT0=", s);
    QCOMPARE(s, std::string("previous"));
    ReadStr(buf.data(), 63, "MKTEXT1=", s);
    QCOMPARE(s, std::string("hello"));
}

void SharedTest::extractInt_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("1234") << QByteArray("1234") << 1234;
    QTest::newRow(" 57 mV") << QByteArray(" 57 mV") << 57;
    QTest::newRow("-3") << QByteArray("-3") << -3;
    QTest::newRow("+5") << QByteArray("+5") << 5;
    // Leading spaces and one sign are accepted, and a digit run may end at a space or comma. A
    // '.', 'E' or '-' after the digits, or a value outside int32, gives 1.
    QTest::newRow("1.5") << QByteArray("1.5") << 1;
    QTest::newRow("2E3") << QByteArray("2E3") << 1;
    QTest::newRow("12-3") << QByteArray("12-3") << 1;
    QTest::newRow("abc") << QByteArray("abc") << 1;
    QTest::newRow("above 32 bits") << QByteArray("2147483648") << 1;
    QTest::newRow("int32 max") << QByteArray("2147483647") << 2147483647;
    QTest::newRow("int32 min") << QByteArray("-2147483648") << int(INT32_MIN);
    QTest::newRow("comma ends run") << QByteArray("12,5") << 12;
    QTest::newRow("sign only") << QByteArray("-") << 1;
    QTest::newRow("two signs") << QByteArray("+-5") << 1;
    QTest::newRow("long digits") << QByteArray("99999999999999999999") << 1;
}

void SharedTest::extractInt() {
    QFETCH(QByteArray, text);
    QFETCH(int, value);
    QCOMPARE(ExtractInt(text.toStdString()), value);
}

void SharedTest::latin1LosesHighBits() {
    std::vector<char> buf(64, '\0');
    // The text is µ, M, space, Δ (4 characters). µ (U+00B5) fits in Latin-1 unchanged, while Δ
    // (U+0394) keeps only its low byte 0x94.
    AppendStr(buf.data(), 63, "MKTEXT0=", Latin1FromUtf16(u"\u00B5M \u0394"), {});
    std::string s;
    ReadStr(buf.data(), 63, "MKTEXT0=", s);
    const std::u16string back = Utf16FromLatin1(s);
    QCOMPARE(back.size(), size_t(4));
    QCOMPARE(back[0], u'\u00B5');      // within Latin-1: unchanged
    QCOMPARE(back[3], char16_t(0x94)); // U+0394 keeps only its low byte
}

QTEST_APPLESS_MAIN(SharedTest)
#include "SharedTest.moc"

// The class pack's UTF-8 helpers hold to what the Qt side did with the same bytes before they
// were plain C++: which bytes are text (a round trip through QString), which characters are
// blanks, and lengths counted in QString's units.
#include <QtTest>

#include <random>
#include <string>

#include "Utf8.h"

using namespace tavrel::student;

namespace {

// Whether Qt reads the bytes as text that writes back as the same bytes; its reader drops a
// byte order mark at the start, which the class pack's readers deal with on their own.
bool QtRoundTrips(const std::string& bytes) {
    const QByteArray b = QByteArray::fromStdString(bytes);
    return QString::fromUtf8(b).toUtf8() == b;
}

} // namespace

class Utf8Test : public QObject {
    Q_OBJECT
private slots:
    void wellFormedAsQtReadsIt();
    void blanksAsQtTrimsThem();
    void trimmed_data();
    void trimmed();
    void utf16Units();
};

void Utf8Test::wellFormedAsQtReadsIt() {
    // Every sequence of one and two bytes, behind a letter so that no byte order mark is first.
    for (int a = 0; a < 256; a++) {
        const std::string one = std::string("a") + char(a);
        QCOMPARE(ValidUtf8(one), QtRoundTrips(one));
        for (int b = 0; b < 256; b++) {
            const std::string two = one + char(b);
            QVERIFY2(ValidUtf8(two) == QtRoundTrips(two), QByteArray::fromStdString(two).toHex());
        }
    }
    // Every three-byte sequence that starts a longer character (overlong forms, surrogates, the
    // last plane and past it), and random runs of the bytes that make or break them.
    for (int a = 0xE0; a < 0x100; a++)
        for (int b = 0x70; b < 0xD0; b++)
            for (int c : {0x00, 0x41, 0x7F, 0x80, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF}) {
                const std::string three = std::string("a") + char(a) + char(b) + char(c);
                QVERIFY2(ValidUtf8(three) == QtRoundTrips(three) &&
                             ValidUtf8(three + "\x80\x80") == QtRoundTrips(three + "\x80\x80"),
                         QByteArray::fromStdString(three).toHex());
            }
    std::mt19937 random(7);
    const unsigned char pool[] = {'a',  0x80, 0x8F, 0x90, 0xBF, 0xC2, 0xDF, 0xE0,
                                  0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF, 0xA0, 0x9F};
    for (int n = 0; n < 20000; n++) {
        std::string s = "a";
        for (int k = int(random() % 8); k > 0; k--)
            s += char(pool[random() % sizeof pool]);
        QVERIFY2(ValidUtf8(s) == QtRoundTrips(s), QByteArray::fromStdString(s).toHex());
    }
    QVERIFY(ValidUtf8(std::string("a\0b", 3)));
    QVERIFY(ValidUtf8("\xEF\xBF\xBF")); // a noncharacter is text
    QVERIFY(ValidUtf8(""));
}

void Utf8Test::blanksAsQtTrimsThem() {
    for (char32_t c = 0; c <= 0x10FFFF; c++) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        QVERIFY2(IsUnicodeSpace(c) == QChar::isSpace(c), qPrintable(QString::number(c, 16)));
    }
}

void Utf8Test::trimmed_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << "S001";
    QTest::newRow("blanks") << " \t S001 \r\n";
    QTest::newRow("inside kept") << "  no  effect ";
    QTest::newRow("no-break and ideographic spaces") << QString::fromUtf8("\u00a0\u3000x\u2009");
    QTest::newRow("line separators") << QString::fromUtf8("\u2028\u0085x y\u2029");
    QTest::newRow("zero width is no blank") << QString::fromUtf8("\u200bx\ufeff");
    QTest::newRow("only blanks") << QString::fromUtf8(" \u00a0 ");
    QTest::newRow("empty") << "";
    QTest::newRow("beyond the first plane") << QString::fromUtf8(" \U0001F600 ");
}

void Utf8Test::trimmed() {
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(std::string(TrimmedUtf8(text.toStdString()))), text.trimmed());
}

void Utf8Test::utf16Units() {
    const QString text = QString::fromUtf8("a\u00e4\u20ac\U0001F600b");
    const std::string utf8 = text.toStdString();
    QCOMPARE(Utf16Length(utf8), size_t(text.size()));
    // A cut ends with a whole character: where QString::left would split the pair, the
    // character is left out.
    for (size_t units = 0; units <= 7; units++) {
        const std::string_view cut = Utf16Prefix(utf8, units);
        QVERIFY(ValidUtf8(cut));
        const QString expected = units == 4 ? text.left(3) : text.left(qsizetype(units));
        QCOMPARE(QString::fromStdString(std::string(cut)), expected);
    }
}

QTEST_GUILESS_MAIN(Utf8Test)
#include "Utf8Test.moc"

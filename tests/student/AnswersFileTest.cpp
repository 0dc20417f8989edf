// A student's answers file: what reads, a clean error naming the line for what does not, and
// numbers read as the marking always read them.
#include <QtTest>

#include "AnswersFile.h"
#include "ClassRules.h"

using namespace tavrel::student;

// Registers std::string with Qt's meta-type system so it can serve as a QTest data column, keeping
// the raw bytes of each file exactly as written.
Q_DECLARE_METATYPE(std::string)

class AnswersFileTest : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the raw file, the exact error text expected (empty when it should read) and
    // how many answers a good file yields.
    void answers_data();
    void answers();
    void rowsAsWritten();
    void numbers_data();
    void numbers();
};

void AnswersFileTest::answers_data() {
    QTest::addColumn<std::string>("csv");
    QTest::addColumn<QString>("error"); // empty: reads
    QTest::addColumn<int>("count");
    QTest::newRow("plain") << std::string("S1,threshold_nA,5.2\nS1,X.identity,no effect\n") << ""
                           << 2;
    QTest::newRow("header, CRLF, BOM, quotes")
        << std::string("\xEF\xBB\xBFstudent_id,quantity,value\r\nS1,\"X.identity\",\"sodium "
                       "channel blocker\"\r\nS1,chronaxie_ms,\"0,8\"\r\n\r\n")
        << "" << 2;
    // As a spreadsheet saves it where the comma is the decimal separator.
    QTest::newRow("semicolons, decimal commas")
        << std::string("student_id;quantity;value\r\nS1;chronaxie_ms;0,8\r\nS1;X.identity;\"no "
                       "effect\"\r\n")
        << "" << 2;
    // Even without a header row, the first row's separator fixes how every later row is split.
    QTest::newRow("semicolons without a header") << std::string("S1;chronaxie_ms;0,8\n") << "" << 1;
    // The first row decides: a later row in the other form is not three columns.
    QTest::newRow("semicolons, then commas")
        << std::string("S1;a;1\nS1,b,2\n")
        << "line 2: expected three columns: student_id,quantity,value" << 0;
    // Unquoted, the decimal comma splits the value, so the row has four fields and is refused
    // rather than read as 0.8.
    QTest::newRow("a decimal comma unquoted among commas")
        << std::string("S1,chronaxie_ms,0,8\n")
        << "line 1: expected three columns: student_id,quantity,value" << 0;
    // Two byte order marks in a row still leave one readable row.
    QTest::newRow("two marks") << std::string("\xEF\xBB\xBF\xEF\xBB\xBFS1,a,1\n") << "" << 1;
    // The expected ID is "S1", yet a row naming "s1" is accepted, and answers() still checks that
    // StudentId comes back as "S1".
    QTest::newRow("the ID in another case")
        << std::string("s1,threshold_nA,5.2\nS1,X.identity,no effect\n") << "" << 2;
    // Lines holding only blanks, including blanks beyond ASCII, are skipped and do not count as
    // rows.
    QTest::newRow("blank lines of any blank")
        << std::string("\n \t\r\n\xC2\xA0\nS1,a,1\n\xE3\x80\x80\n") << "" << 1;
    QTest::newRow("empty") << std::string() << "the answers file holds no answers" << 0;
    QTest::newRow("header only") << std::string("student_id,quantity,value\n")
                                 << "the answers file holds no answers" << 0;
    QTest::newRow("two columns") << std::string("S1,threshold_nA\n")
                                 << "line 1: expected three columns: student_id,quantity,value"
                                 << 0;
    QTest::newRow("open quote") << std::string("S1,rheobase_nA,\"2.5\n")
                                << "line 1: a quote is not closed" << 0;
    QTest::newRow("another student")
        << std::string("S1,a,1\nS2,b,2\n") << "line 2: the row names student S2, not S1" << 0;
    QTest::newRow("twice") << std::string("S1,a,1\nS1,b,1\nS1,a,2\n")
                           << "line 3: a is given twice (first on line 1)" << 0;
    // The error text keeps "%2" literally, so a quantity is never treated as a format placeholder.
    QTest::newRow("a quantity naming a place holder")
        << std::string("S1,a%2,1\nS1,a%2,2\n") << "line 2: a%2 is given twice (first on line 1)"
        << 0;
    QTest::newRow("no quantity") << std::string("S1,,1\n")
                                 << "line 1: the quantity is missing or too long" << 0;
    QTest::newRow("a quantity too long") << "S1," + std::string(65, 'q') + ",1\n"
                                         << "line 1: the quantity is missing or too long" << 0;
    // The length is given explicitly so the embedded NUL stays in the string.
    QTest::newRow("binary") << std::string("S1,a,\0\x01", 7) << "the answers file is not text" << 0;
    QTest::newRow("not UTF-8") << std::string("S1,a,\xFF\xFE\n")
                               << "the answers file is not UTF-8 text" << 0;
    // A byte order mark makes no other bytes text.
    QTest::newRow("not UTF-8 after a mark")
        << std::string("\xEF\xBB\xBFS1,a,\xFF\n") << "the answers file is not UTF-8 text" << 0;
    // One byte past MaxAnswersBytes.
    QTest::newRow("too large") << std::string(MaxAnswersBytes + 1, 'a')
                               << "the answers file is too large" << 0;
    std::string many;
    for (int i = 0; i <= MaxAnswerRows; i++)
        many += "S1,q" + std::to_string(i) + ",1\n";
    QTest::newRow("too many rows") << many << "line 501: too many rows" << 0;
}

// Parses against the expected ID "S1"; a failing row must give exactly its error text, and a good
// row its count and values.
void AnswersFileTest::answers() {
    QFETCH(std::string, csv);
    QFETCH(QString, error);
    QFETCH(int, count);
    TAnswersError why;
    const auto a = ParseAnswers(csv, "S1", &why);
    if (!error.isEmpty()) {
        QVERIFY(!a);
        QCOMPARE(QString::fromStdString(AnswersErrorText(why)), error);
        return;
    }
    // On an unexpected failure, the error text is shown as the failure message.
    QVERIFY2(a, AnswersErrorText(why).c_str());
    QCOMPARE(int(a->Values.size()), count);
    QCOMPARE(a->StudentId, std::string("S1"));
    // Rows carrying chronaxie_ms write it as "0,8", quoted or semicolon-separated, and each must
    // read as 0.8.
    if (a->Values.count("chronaxie_ms"))
        QCOMPARE(*a->Values.at("chronaxie_ms").Number, 0.8);
    if (a->Values.count("X.identity")) {
        const TAnswer& id = a->Values.at("X.identity");
        // A text answer has no number, and the text must name a profile that ProfileFromName
        // accepts.
        QVERIFY(!id.Number);
        QVERIFY(ProfileFromName(id.Text));
    }
}

void AnswersFileTest::rowsAsWritten() {
    // Without an ID to hold to, the first row's counts; texts come unquoted and trimmed, with
    // their lines, and a long text is cut to 200 characters, never inside one.
    const std::string csv = "s7 , a ,\" x \"\"quoted\"\", y \"\n\nS7,b,\xE2\x80\x83" +
                            std::string(199, 'v') + "\xF0\x9F\x98\x80\n";
    TAnswersError why;
    // An empty expected ID lets the first row set it: "s7 " is trimmed to "s7", and the later "S7"
    // is accepted.
    const auto a = ParseAnswers(csv, "", &why);
    QVERIFY2(a, AnswersErrorText(why).c_str());
    QCOMPARE(a->StudentId, std::string("s7"));
    QCOMPARE(a->Values.at("a").Text, std::string("x \"quoted\", y"));
    QCOMPARE(a->Values.at("a").Line, 1);
    QCOMPARE(a->Values.at("b").Text, std::string(199, 'v'));
    QCOMPARE(a->Values.at("b").Line, 3);
    // The ID a wrong row names is cut to 64 characters in the error.
    QVERIFY(!ParseAnswers("S1,a,1\n" + std::string(80, 'z') + ",b,2\n", "", &why));
    QCOMPARE(why.Fault, TAnswersFault::OtherStudent);
    QCOMPARE(why.Given, std::string(64, 'z'));
    QCOMPARE(why.Expected, std::string("S1"));
}

// Each text is also its row name and covers forms that must read or be refused: signs, exponents,
// overflow and underflow, words for infinity and NaN, separators, suffixes and digits or blanks
// beyond ASCII.
void AnswersFileTest::numbers_data() {
    QTest::addColumn<QString>("text");
    for (const char* t : {"5.2",
                          "2e-8",
                          "1E+05",
                          "-0.5",
                          "+3",
                          "+.5",
                          ".5",
                          "5.",
                          "00012",
                          "1.e1",
                          "-0",
                          "0,8",
                          " 1.5\t",
                          "1e-310",
                          "4.9e-324",
                          "1e308",
                          "1.7976931348623157e308",
                          "1.8e308",
                          "2e-324",
                          "1e-400",
                          "inf",
                          "-inf",
                          "nan",
                          "Infinity",
                          "1e",
                          "e5",
                          "1.2.3",
                          "1,000.5",
                          "0x10",
                          "1_000",
                          "- 1",
                          "+-1",
                          "-+1",
                          "++1",
                          "+",
                          "-",
                          ".",
                          "",
                          "1d",
                          "1f",
                          "12 kHz",
                          "\xC2\xA0"
                          "7\xE3\x80\x80",
                          "\xEF\xBC\x91",
                          "no effect"})
        QTest::newRow(t) << QString::fromUtf8(t);
}

// As the marking read them before: a comma made a point, then the C locale's reading.
void AnswersFileTest::numbers() {
    QFETCH(QString, text);
    QString pointed = text;
    pointed.replace(u',', u'.');
    bool ok = false;
    const double qt = pointed.toDouble(&ok);
    const bool number = ok && std::isfinite(qt);
    const std::optional<double> read = AnswerNumber(text.toStdString());
    // AnswerNumber must accept exactly the texts the reference accepts.
    QCOMPARE(read.has_value(), number);
    // The value and its sign bit must both match, so "-0" must come back as negative zero; on
    // failure the value is printed with 17 significant digits.
    if (read)
        QVERIFY2(*read == qt && std::signbit(*read) == std::signbit(qt),
                 qPrintable(QString::number(*read, 'g', 17)));
}

// Runs the tests without creating a GUI application.
QTEST_GUILESS_MAIN(AnswersFileTest)
#include "AnswersFileTest.moc"

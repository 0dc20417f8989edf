// Outputs of the chart fed with what a stranger's file may hold: marker texts with control
// characters, channels whose sample lies outside the frame.
#include <QtTest>

#include "ScopeDisplay.h"

#include <QClipboard>
#include <QXmlStreamReader>

#include <cstdint>
#include <vector>

using namespace tavrel::scope;

class ScopeOutputSafetyTest : public QObject {
    Q_OBJECT
private slots:
    void drawableText_data();
    void drawableText();
    void pictureWithControlCharactersIsWellFormed();
    void copyDataKeepsColumnOfChannelOutsideFrame();
};

void ScopeOutputSafetyTest::drawableText_data() {
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    // Each bad code unit becomes one replacement character, so the output keeps the input's
    // length.
    const QString r(QChar::ReplacementCharacter);
    QTest::newRow("plain") << "Na 50 mM"
                           << "Na 50 mM";
    QTest::newRow("accents and Greek")
        << QString::fromUtf8("µ TTX é") << QString::fromUtf8("µ TTX é");
    // Tab and newline count as controls too and are replaced like the rest.
    QTest::newRow("C0") << QString("a\x01"
                                   "b\tc\nd")
                        << "a" + r + "b" + r + "c" + r + "d";
    QTest::newRow("NUL") << QString(QChar(0)) + "x" << r + "x";
    // Both C1 controls and DEL are replaced, and so is the noncharacter in the next row.
    QTest::newRow("C1 and DEL") << QString(QChar(0x85)) + QChar(0x7F) << r + r;
    QTest::newRow("noncharacter") << QString(QChar(0xFFFF)) << r;
    // Surrogates are judged in pairs: a lone one is replaced, while a matched pair passes through
    // unchanged.
    QTest::newRow("lone high surrogate") << QString(QChar(0xD800)) + "a" << r + "a";
    QTest::newRow("lone low surrogate") << "a" + QString(QChar(0xDC00)) << "a" + r;
    QTest::newRow("pair kept") << QString::fromUtf8("\xF0\x9F\x98\x80")
                               << QString::fromUtf8("\xF0\x9F\x98\x80");
}

void ScopeOutputSafetyTest::drawableText() {
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(DrawableText(in), out);
}

void ScopeOutputSafetyTest::pictureWithControlCharactersIsWellFormed() {
    std::vector<std::int16_t> buf(1000, 0);
    TScopeDisplay d;
    d.SetMaxPoints(1000);
    d.SetXMax(999);
    d.SetDataBuf(buf.data(), buf.size() * sizeof(std::int16_t));
    d.SetNumPoints(1000);
    QString nasty = QStringLiteral("bath");
    // The marker text gets every C0 control from 1 to 31 appended. The second marker carries NUL
    // and a noncharacter, and the channel name carries a control.
    for (char16_t c = 1; c < 0x20; ++c)
        nasty += QChar(c);
    d.AddMarker(100, nasty);
    d.AddMarker(600, QString(QChar(0)) + QStringLiteral("drug") + QChar(0xFFFF));
    d.SetChanName(0, QStringLiteral("V\x02m"));
    d.SetMetafileWidth(600);
    d.SetMetafileHeight(400);

    QByteArray svg;
    QImage image;
    // RenderImage fills both the SVG bytes and the image, but only the SVG is checked here.
    d.RenderImage(svg, image);
    QXmlStreamReader xml(svg);
    int texts = 0;
    // Reads the whole document; a control character that XML forbids would make the reader stop
    // with an error. Counting the text nodes that hold the marker's word shows the marker was
    // written once and not dropped.
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::Characters && xml.text().contains(u"bath"))
            ++texts;
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(texts, 1); // the marker is still there, its control characters replaced

    // The clipboard carries the same picture.
    d.CopyImageToClipBoard();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data && data->hasFormat(QStringLiteral("image/svg+xml")));
    QXmlStreamReader clip(data->data(QStringLiteral("image/svg+xml")));
    while (!clip.atEnd())
        clip.readNext();
    QVERIFY2(!clip.hasError(), qPrintable(clip.errorString()));

    // The screen draws it too, without trouble.
    d.resize(409, 393);
    // Paints the screen image after a resize, so the same texts also pass through screen drawing.
    d.Paint();
    QVERIFY(!d.GetScreenImage().isNull());
}

void ScopeOutputSafetyTest::copyDataKeepsColumnOfChannelOutsideFrame() {
    // Two channels per frame; channel 1 claims position 7 of the frame, which does not exist.
    const std::vector<std::int16_t> buf = {10, 20, 11, 21, 12, 22};
    TScopeDisplay d;
    d.SetNumChannels(2);
    d.SetMaxPoints(3);
    d.SetXMax(2);
    d.SetDataBuf(buf.data(), buf.size() * sizeof(std::int16_t));
    d.SetNumPoints(3);
    d.SetChanOffset(1, 7);
    d.SetChanZero(1, 5);
    // Each row holds the sample index and then one column per channel, tab separated and ended by
    // CR LF. Channel 1 keeps its column rather than being dropped.
    d.CopyDataToClipBoard();
    // Time, channel 0, and channel 1 reading raw 0: (0 - 5) x 1.
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("0\t10\t-5\r\n1\t11\t-5\r\n2\t12\t-5\r\n"));
}

QTEST_MAIN(ScopeOutputSafetyTest)
#include "ScopeOutputSafetyTest.moc"

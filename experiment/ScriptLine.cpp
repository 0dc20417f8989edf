/*
 * Splits script lines into a command and its arguments, escapes control characters for display,
 * and reads a device line by line. TScriptLineReader keeps a byte buffer and a read position. Next
 * searches the unread bytes for a line end, and calls Fill to drop consumed bytes and append
 * another chunk whenever the line runs past what is buffered.
 */
#include "ScriptLine.h"

#include <QIODevice>

#include <algorithm>

namespace tavrel {

TScriptLine ParseScriptLine(QStringView line) {
    TScriptLine result;
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    // Quotes group text into one word and may join unquoted text: a"b c"d is the single word "ab
    // cd", and "" gives an empty argument because the quote starts a word. A # inside quotes is
    // kept.
    for (QChar c : line) {
        if (quoted) {
            if (c == u'"')
                quoted = false;
            else
                word += c;
        } else if (c == u'"') {
            quoted = true;
            inWord = true;
        } else if (c == u'#') {
            break;
        } else if (c.isSpace()) {
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted) {
        // The text is only marked for translation under the TScriptRunner context; it is stored
        // untranslated here.
        result.Error = QStringLiteral(QT_TRANSLATE_NOOP("tavrel::TScriptRunner", "unclosed quote"));
        return result;
    }
    if (inWord)
        words.append(word);
    if (!words.isEmpty()) {
        // Only the command is lowercased; the arguments keep their case.
        result.Command = words.takeFirst().toLower();
        result.Args = std::move(words);
    }
    return result;
}

QString EscapeControls(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // C0 controls and 0x7F–0x9F become \xNN, so a tab becomes "\x09".
        if (u < 0x20 || (u >= 0x7F && u < 0xA0))
            out += QStringLiteral("\\x%1").arg(static_cast<unsigned>(u), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

bool TScriptLineReader::Fill() {
    if (FEof)
        return false;
    FBuffer.remove(0, FPos);
    FPos = 0;
    const qsizetype have = FBuffer.size();
    constexpr qsizetype kChunk = 16 * 1024;
    FBuffer.resize(have + kChunk);
    const qint64 got = FDevice.read(FBuffer.data() + have, kChunk);
    FBuffer.resize(have + std::max<qint64>(got, 0));
    if (got <= 0) {
        FEof = true;
        // A read that returns nothing at the device's end is an end of input; a negative result
        // anywhere else is a read error.
        FError = got < 0 && !FDevice.atEnd();
        return false;
    }
    return true;
}

TScriptLineReader::Status TScriptLineReader::Next(QString& line) {
    // Kept across Fill, so bytes already searched are not searched again after more are appended.
    qsizetype scanned = 0; // bytes of the line already searched for its end
    for (;;) {
        // Recomputed on each pass, since Fill moves the buffer and resets FPos.
        const qsizetype avail = FBuffer.size() - FPos;
        const char* const start = FBuffer.constData() + FPos;
        qsizetype end = scanned;
        while (end < avail && start[end] != '\n' && start[end] != '\r')
            ++end;
        // Checked before a line end is found, so an overlong line is refused without reading all
        // of it.
        if (end > MaxLineBytes)
            return Status::TooLong;
        if (end == avail) {
            if (!FEof) {
                scanned = avail;
                Fill();
                continue;
            }
            if (FError)
                return Status::ReadError;
            if (avail == 0)
                return Status::End;
        } else if (start[end] == '\r' && end + 1 == avail && !FEof) {
            // The CR may be the first half of CR LF: look at the next byte first.
            scanned = end;
            Fill();
            continue;
        }
        QByteArrayView bytes(start, end);
        // A UTF-8 byte order mark is dropped from the first line only.
        if (!FStarted && bytes.startsWith("\xEF\xBB\xBF"))
            bytes = bytes.sliced(3);
        FStarted = true;
        line = QString::fromUtf8(bytes);
        qsizetype next = end;
        if (next < avail) {
            const bool cr = start[next] == '\r';
            ++next;
            // LF, CR and CR LF all end a line; a CR LF pair is consumed as one end.
            if (cr && next < avail && start[next] == '\n')
                ++next;
        }
        FPos += next;
        return Status::Line;
    }
}

} // namespace tavrel

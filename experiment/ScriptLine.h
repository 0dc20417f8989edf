// One line of an experiment script taken apart, and the reading of a script's lines from a file
// or from memory. Pure functions and a small reader; Qt Core only.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

class QIODevice;

namespace tavrel {

// A script line as words: the command (lower case) and its arguments. Empty Command: the line
// holds nothing to run (blank or comment). A line that cannot be split has Error set (the
// English source text; the runner translates it).
struct TScriptLine {
    QString Command;
    QStringList Args;
    QString Error;
};

// Splits a line into words: whitespace separates, "double quotes" group (quoted words arrive
// unquoted), '#' outside quotes starts a comment. An unclosed quote is an error. No side effects.
TScriptLine ParseScriptLine(QStringView line);

// Text for a message: control characters (C0, DEL, C1) written as \xNN, so a stray byte of a
// script or file never reaches a terminal raw.
QString EscapeControls(QStringView text);

// Reads a script line by line, never more than one line in memory. Lines end in LF, CR or CR LF;
// the last one needs no end. A UTF-8 byte-order mark at the start is skipped.
class TScriptLineReader {
public:
    static constexpr qsizetype MaxLineBytes = 64 * 1024;
    enum class Status { Line, End, TooLong, ReadError };

    explicit TScriptLineReader(QIODevice& device) : FDevice(device) {}
    // The next line (without its end) as UTF-8 text in `line`.
    Status Next(QString& line);

private:
    // Reads more bytes behind the ones kept; false at the end or on an error.
    bool Fill();

    QIODevice& FDevice;
    QByteArray FBuffer;
    qsizetype FPos = 0;
    bool FEof = false;
    bool FError = false;
    bool FStarted = false;
};

} // namespace tavrel

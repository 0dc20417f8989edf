// Fuzz entry for reading scripts: the input is a whole script file. It is read line by line as a
// run reads it, and every line is taken apart and escaped for a message. Nothing is executed, so
// no input can make the fuzzer write files.
#include <QBuffer>
#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "ScriptLine.h"

namespace {

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

bool HasControl(const QString& s) {
    for (const QChar c : s)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0))
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    tavrel::TScriptLineReader reader(device);
    QString line;
    int lines = 0;
    for (;;) {
        const auto status = reader.Next(line);
        if (status != tavrel::TScriptLineReader::Status::Line)
            break;
        ++lines;
        // Each byte read decodes to at most one UTF-16 unit (a bad byte becomes U+FFFD).
        Require(line.size() <= tavrel::TScriptLineReader::MaxLineBytes, "line too long");
        Require(!line.contains(u'\n') && !line.contains(u'\r'), "line end inside a line");
        const tavrel::TScriptLine parsed = tavrel::ParseScriptLine(line);
        for (const QString& word : parsed.Args)
            Require(!HasControl(tavrel::EscapeControls(word)), "control character in a message");
        Require(!HasControl(tavrel::EscapeControls(line)), "control character in a message");
    }
    Require(lines <= static_cast<int>(size) + 1, "more lines than bytes");
    return 0;
}

// A user text marked for translation and translated where it is shown. Only TR_MARK makes one,
// so a place that takes a TMarkedText (a script command's summary) cannot be given a bare
// literal that lupdate never sees. Qt Core only.
#pragma once

#include <QCoreApplication>
#include <QString>

namespace tavrel {

class TMarkedText {
public:
    // The tag only TR_MARK passes. Spelling it out by hand defeats the point.
    struct ByMacro {
        explicit ByMacro() = default;
    };
    consteval TMarkedText(ByMacro, const char* context, const char* source)
        : FContext(context), FSource(source) {}

    // A text already marked for translation where it is defined (a protocol's title, marked in
    // its registry with QT_TRANSLATE_NOOP); `source` must live as long as the program.
    static TMarkedText MarkedElsewhere(const char* context, const char* source) {
        return TMarkedText(context, source, 0);
    }

    const char* Context() const { return FContext; }
    const char* Source() const { return FSource; } // English, as written in the code
    // In the user's language (the installed translators), the source when there is none.
    QString Translated() const { return QCoreApplication::translate(FContext, FSource); }

private:
    TMarkedText(const char* context, const char* source, int) : FContext(context), FSource(source) {}
    const char* FContext;
    const char* FSource;
};

} // namespace tavrel

// Marks `text` for translation in `context`, as QT_TRANSLATE_NOOP does, and makes it a
// TMarkedText. lupdate reads TR_MARK as QT_TRANSLATE_NOOP (LUPDATE_OPTIONS in window/), so the
// text reaches the .ts file; both arguments must be string literals.
#define TR_MARK(context, text)                                                                     \
    ::tavrel::TMarkedText(::tavrel::TMarkedText::ByMacro{}, context, text)

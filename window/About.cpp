/*
 * Supplies the About box's icon and rich text, and finds the installed documentation beside the
 * program. AboutText fills a fixed HTML template with the version and translated sentences. It
 * adds the documentation sentence only when it is given a non-empty folder, as DocumentationFolder
 * returns when it finds one.
 */
#include "About.h"

#include <QDir>
#include <QFileInfo>

#include "MarkedText.h"
#include "TavrelVersion.h"

namespace tavrel {

QIcon ProgramIcon() {
    return QIcon(QStringLiteral(":/tavrel.svg"));
}

QString DocumentationFolder(const QString& programFolder) {
    const QString folder = QDir::cleanPath(programFolder + QStringLiteral("/../share/doc/tavrel"));
    return QFileInfo::exists(folder + QStringLiteral("/copyright")) ? folder : QString();
}

QString AboutText(const QString& docFolder) {
    QString text =
        QStringLiteral("<h3>Tavrel %1</h3><p>%2</p><p>%3</p><p>%4</p>")
            .arg(QStringLiteral(TAVREL_VERSION),
                 TR_MARK("tavrel::About", "A simulated isolated-nerve experiment for "
                                          "physiology and pharmacology classes.")
                     .Translated(),
                 TR_MARK("tavrel::About", "Free software under the MIT licence.").Translated(),
                 TR_MARK("tavrel::About", "Help &gt; Contents (F1) explains the "
                                          "experiment; <code>man tavrel</code> explains "
                                          "scripts.")
                     .Translated());
    // The folder path is shown with native separators and HTML-escaped, because it is inserted
    // into rich text.
    if (!docFolder.isEmpty())
        text += QStringLiteral("<p>%1</p>")
                    .arg(TR_MARK("tavrel::About", "The licence, the changes and an example script "
                                                  "(examples/demo.tvs) are in %1.")
                             .Translated()
                             .arg(QStringLiteral("<code>%1</code>")
                                      .arg(QDir::toNativeSeparators(docFolder).toHtmlEscaped())));
    return text;
}

} // namespace tavrel

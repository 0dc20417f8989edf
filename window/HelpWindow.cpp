#include "HelpWindow.h"

#include "WindowPlacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace tavrel {

QStringList HelpSearchFolders() {
    // Compiled into the program, so a build, an installed program and a moved one all find it.
    return {QStringLiteral(":/")};
}

QString FindHelpFile(const QStringList& folders, const QString& language) {
    QStringList names;
    if (!language.isEmpty())
        names << QStringLiteral("tavrel.") + language + QStringLiteral(".html");
    names << QLatin1String(HelpFileName);
    for (const QString& name : names) {
        for (const QString& folder : folders) {
            const QFileInfo f(QDir(folder).filePath(name));
            if (f.isFile() && f.isReadable())
                return f.absoluteFilePath();
        }
    }
    return {};
}

HelpWindow::HelpWindow(QWidget* owner) : QWidget(owner, Qt::Window), browser_(new QTextBrowser) {
    setWindowTitle(tr("Tavrel Help"));
    setObjectName(QStringLiteral("HelpWindow"));
    browser_->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    resize(720, 640);
}

bool HelpWindow::ShowFile(const QString& path) {
    const QFileInfo f(path);
    if (!path.isEmpty() && f.isFile() && f.isReadable()) {
        // A resource is read as a qrc: URL, so its own links resolve within the resources.
        const QString absolute = f.absoluteFilePath();
        browser_->setSource(absolute.startsWith(QLatin1Char(':'))
                                ? QUrl(QLatin1String("qrc") + absolute)
                                : QUrl::fromLocalFile(absolute));
        if (!browser_->document()->isEmpty())
            return true;
    }
    browser_->setPlainText(
        tr("The help file %1 could not be found.")
            .arg(QDir::toNativeSeparators(path.isEmpty() ? QLatin1String(HelpFileName) : path)));
    return false;
}

HelpWindow* ShowHelpContents(QWidget* owner, const QString& helpFile, const QRect& keepClear,
                             const QRect& newest) {
    HelpWindow* w =
        owner ? owner->findChild<HelpWindow*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!w) {
        w = new HelpWindow(owner);
        if (!owner)
            w->setAttribute(Qt::WA_DeleteOnClose);
        // Beside the experiment window, so the help and the controls can be used together.
        if (owner && owner->screen()) {
            const QMargins frame = ExpectedWindowFrame();
            const QRect r = PlaceBeside(owner->frameGeometry(), w->size().grownBy(frame),
                                        owner->screen()->availableGeometry(), keepClear,
                                        newest);
            w->resize(r.size().shrunkBy(frame));
            w->move(r.topLeft()); // a window's position is its frame's
        }
    }
    w->ShowFile(helpFile);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

} // namespace tavrel

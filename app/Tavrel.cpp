// The program's entry: `tavrel [FILE.tvl]` starts the window; `tavrel --run SCRIPT [--seed N]`
// runs an experiment script without a display; --help and --version print and exit.
#include <QApplication>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

#include "ExperimentCore.h"
#include "ScriptRunner.h"
#include "TavrelMain.h"

namespace {

const char* const kVersion = "Tavrel V1.2.1 (8/10/14)";

const char* const kUsage =
    "Usage: tavrel [FILE.tvl]\n"
    "       tavrel --run SCRIPT [--seed N]\n"
    "       tavrel --help | --version\n"
    "\n"
    "Without options the experiment window opens; a .tvl file named first is loaded.\n"
    "  --run SCRIPT  run an experiment script without a window and exit (0 on success)\n"
    "  --seed N      seed the random source, so a run can be repeated exactly\n"
    "  --help        show this text\n"
    "  --version     show the program's version\n"
    "\n"
    "Script commands, one a line ('#' starts a comment):\n"
    "  seed N | noise on|off | new-experiment | load FILE | save FILE\n"
    "  record DURATION ms|s|points\n"
    "  amplitude V nA | duration V ms | single | repeated | rate V Hz | stimulate\n"
    "  stop-stimulus | salt NA K | standard-salt | drug TTX|DAP|LID CONC | remove-drugs\n"
    "  export-csv FILE [FROM TO] | print-pdf FILE.pdf [FROM TO]\n"
    "  export-image FILE.svg|FILE.png [FROM TO] | screenshot FILE.png   (FROM, TO in ms)\n";

struct Options {
    bool Help = false;
    bool Version = false;
    QString Script;
    bool HaveSeed = false;
    uint64_t Seed = 0;
    QString Error;
};

Options ParseOptions(const QStringList& args) {
    Options o;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == "--help" || a == "-h") {
            o.Help = true;
        } else if (a == "--version") {
            o.Version = true;
        } else if (a == "--run") {
            if (i + 1 >= args.size()) {
                o.Error = "--run needs a script file";
                return o;
            }
            o.Script = args.at(++i);
        } else if (a == "--seed") {
            bool ok = false;
            if (i + 1 < args.size())
                o.Seed = args.at(++i).toULongLong(&ok);
            if (!ok) {
                o.Error = "--seed needs a whole number";
                return o;
            }
            o.HaveSeed = true;
        } else if (a.startsWith("--")) {
            o.Error = "unknown option " + a;
            return o;
        }
    }
    if (o.HaveSeed && o.Script.isEmpty())
        o.Error = "--seed is only used with --run";
    return o;
}

// On X11/Wayland systems, whether the window has nowhere to go (Qt would abort).
bool NoDisplay() {
#if defined(__linux__) || defined(__FreeBSD__)
    return qEnvironmentVariableIsEmpty("DISPLAY") &&
           qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
           qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
#else
    return false;
#endif
}

// Qt's note that it made its own runtime folder says nothing about the script; everything
// else goes through.
QtMessageHandler gPreviousHandler = nullptr;
void ScriptMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Notes of the off-screen platform that say nothing about the script.
    if (type == QtWarningMsg &&
        (message.startsWith("QStandardPaths: XDG_RUNTIME_DIR not set") ||
         message.contains("does not support propagateSizeHints")))
        return;
    if (gPreviousHandler)
        gPreviousHandler(type, context, message);
}

int RunScript(const Options& o) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    tavrel::TExperimentCore core(o.HaveSeed ? o.Seed : 0);
    tavrel::TScriptRunner runner(core, out, err);
    return runner.RunFile(o.Script);
}

} // namespace

// Starts the experiment window and runs the event loop until it closes.
int StartWindow(QApplication& app, const QStringList& args) {
    // The first argument, if any, may name an experiment file to open.
    tavrel::TMainFrm window(args.size() > 1 ? args.at(1) : QString());
    window.show();
    return app.exec();
}

int main(int argc, char** argv) {
    // Options are read before the application object exists: --help, --version and --run
    // must work without a display.
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    const Options o = ParseOptions(args);
    if (!o.Error.isEmpty()) {
        std::fprintf(stderr, "tavrel: %s\n%s", qPrintable(o.Error), kUsage);
        return 2;
    }
    if (o.Help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (o.Version) {
        std::printf("%s\n", kVersion);
        return 0;
    }
    // Scripts never need a display; later script commands render charts off screen.
    if (!o.Script.isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        gPreviousHandler = qInstallMessageHandler(ScriptMessages);
    } else if (NoDisplay()) {
        std::fputs("tavrel: no display found; run an experiment script without a window with "
                   "--run SCRIPT (see --help)\n",
                   stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("Tavrel");
    QApplication::setApplicationVersion("1.2.1");
    if (!o.Script.isEmpty())
        return RunScript(o);
    return StartWindow(app, QCoreApplication::arguments());
}

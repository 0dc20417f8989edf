// The program's entry: `tavrel [FILE.tvl]` starts the window; `tavrel --run SCRIPT [--seed N]`
// runs an experiment script without a display (in a class with --class and --student);
// --make-class and --mark make and mark a class; `tavrel --replay FILE.tvl [--key NAME.tvkey]`
// checks that a saved recording replays exactly; --help and --version print and exit.
#include <QApplication>
#include <QCommandLineParser>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <optional>

#include "About.h"
#include "ClassCommands.h"
#include "ClassReplay.h"
#include "ClassSession.h"
#include "ExperimentCore.h"
#include "OutcomeText.h"
#include "Replay.h"
#include "ScriptRunner.h"
#include "TavrelMain.h"
#include "TavrelVersion.h"
#include "Translations.h"
#include "WindowScriptCommands.h"

namespace {

// Holds the parsed command line. Empty strings and unset optionals mean "not given". A non-empty
// Error makes main print it and exit with 2 before any mode runs.
struct Options {
    bool Help = false;
    bool Version = false;
    QString Script;
    QString Replay;
    QString ReplayKey; // the teacher's class the recording is checked against
    std::optional<uint64_t> Seed;
    QString File; // an experiment file to open in the window
    // The class pack.
    QString MakeClass; // the class's name
    QString Students;  // a file of student IDs
    // Four unknowns when --unknowns is absent, as the help text says; a given value must lie in 0
    // to 20.
    int Unknowns = 4;
    // The present folder is the default output folder for --make-class.
    QString Out = QStringLiteral(".");
    bool Force = false; // a class of the same name may be replaced
    QString ClassFile; // a class to work in
    QString Student;
    QString MarkKey; // the key to mark with; File is the submissions folder then
    // Set directly by the --run, --replay and --seed checks, where a later one overwrites an
    // earlier one. The class-pack checks go through fail, which never overwrites.
    QString Error;
};

// Every description goes through translate, so the help text comes out in the user's language only
// when this runs after InstallTranslations. That is why main builds a second parser for help and
// errors.
void AddOptions(QCommandLineParser& parser) {
    parser.setApplicationDescription(QCoreApplication::translate(
        "tavrel", "The nerve experiment. Without options the experiment window opens; a .tvl "
                  "file named is loaded.\nWithout a window: tavrel --run SCRIPT [--seed N]"));
    // "-h" and "--help" are one option, so isSet("help") answers for both.
    parser.addOption({{"h", "help"}, QCoreApplication::translate("tavrel", "Show this text.")});
    parser.addOption(
        {"version", QCoreApplication::translate("tavrel", "Show the program's version.")});
    // The third argument, a value name, makes the option take a value. Options given without one
    // (--version, --force) are plain flags.
    parser.addOption({"run",
                      QCoreApplication::translate(
                          "tavrel", "Run an experiment script without a window and exit (0 on "
                                    "success)."),
                      QStringLiteral("SCRIPT")});
    parser.addOption({"replay",
                      QCoreApplication::translate(
                          "tavrel", "Replay a saved recording from its journal and check that "
                                    "every sample comes out as stored (0 when it does)."),
                      QStringLiteral("FILE.tvl")});
    parser.addOption({"seed",
                      QCoreApplication::translate(
                          "tavrel", "Seed the random source, so a run can be repeated exactly. "
                                    "Without it the clock seeds the run; the run's summary "
                                    "names the seed."),
                      QStringLiteral("N")});
    parser.addOption({"make-class",
                      QCoreApplication::translate(
                          "tavrel", "Make a class: NAME.tvclass for the students and NAME.tvkey "
                                    "(readable JSON, for the teacher only) with the unknowns and "
                                    "each listed student's true answers."),
                      QStringLiteral("NAME")});
    parser.addOption({"students",
                      QCoreApplication::translate(
                          "tavrel", "With --make-class: a file of student IDs, one a line."),
                      QStringLiteral("IDS.txt")});
    parser.addOption({"unknowns",
                      QCoreApplication::translate(
                          "tavrel", "With --make-class: how many unknown compounds (0 to 20, "
                                    "4 without it)."),
                      QStringLiteral("N")});
    parser.addOption({"out",
                      QCoreApplication::translate(
                          "tavrel", "With --make-class: the folder for the two files, made "
                                    "if it does not exist (the present folder without it)."),
                      QStringLiteral("DIR")});
    parser.addOption({"force",
                      QCoreApplication::translate(
                          "tavrel", "With --make-class: replace a class of the same name in the "
                                    "folder. Its class files already handed out can then no "
                                    "longer be marked.")});
    parser.addOption({"key",
                      QCoreApplication::translate(
                          "tavrel", "With --replay: check the recording against the teacher's "
                                    "class in this key, not the class stored in the recording."),
                      QStringLiteral("NAME.tvkey")});
    parser.addOption({"class",
                      QCoreApplication::translate(
                          "tavrel", "Work in a class: every new experiment is the student's own "
                                    "nerve (with --student; also with --run)."),
                      QStringLiteral("NAME.tvclass")});
    parser.addOption({"student",
                      QCoreApplication::translate("tavrel", "With --class: the student's ID."),
                      QStringLiteral("ID")});
    parser.addOption({"mark",
                      QCoreApplication::translate(
                          "tavrel", "Mark a class: each student's ID.csv answers and replays of "
                                    "their ID*.tvl recordings in the folder named; writes "
                                    "marks.csv there and a line a student."),
                      QStringLiteral("NAME.tvkey")});
    // Registered so the help shows the argument. With --mark, the same positional argument names
    // the submissions folder instead.
    parser.addPositionalArgument(
        QStringLiteral("FILE.tvl"),
        QCoreApplication::translate("tavrel", "An experiment file to open in the window."),
        QStringLiteral("[FILE.tvl]"));
}

// Adds the options to the parser it is given, so main passes a new parser on each call. A failed
// parse returns at once with only Error set.
Options ParseOptions(QCommandLineParser& parser, const QStringList& args) {
    Options o;
    AddOptions(parser);
    if (!parser.parse(args)) {
        o.Error = parser.errorText();
        return o;
    }
    o.Help = parser.isSet("help");
    o.Version = parser.isSet("version");
    o.Script = parser.value("run");
    // A script named as an empty string passes the parser's own check but is rejected here.
    if (parser.isSet("run") && o.Script.isEmpty())
        o.Error = QCoreApplication::translate("tavrel", "--run needs a script file");
    o.Replay = parser.value("replay");
    if (parser.isSet("replay") && o.Replay.isEmpty())
        o.Error = QCoreApplication::translate("tavrel", "--replay needs a recording file");
    else if (parser.isSet("replay") && parser.isSet("run"))
        o.Error = QCoreApplication::translate("tavrel", "--replay and --run cannot be combined");
    // For example "--seed 42" gives Seed 42. The seed is accepted only with --run or --make-class,
    // which pass it to the experiment core or the class request.
    if (parser.isSet("seed")) {
        bool ok = false;
        const qulonglong seed = parser.value("seed").toULongLong(&ok);
        if (!ok)
            o.Error = QCoreApplication::translate("tavrel", "--seed needs a whole number");
        else if (!parser.isSet("run") && !parser.isSet("make-class"))
            o.Error = QCoreApplication::translate("tavrel",
                                                  "--seed is only used with --run or --make-class");
        o.Seed = seed;
    }
    // Only the first positional argument is kept. In window mode it is the file to open; with
    // --mark it is the folder.
    const QStringList files = parser.positionalArguments();
    if (!files.isEmpty())
        o.File = files.first();

    // The class pack's options, each only where it means something.
    auto fail = [&o](const char* text) {
        // Keeps only the first class-pack reason, so with several conflicts the earliest check in
        // the order below is the one reported.
        if (o.Error.isEmpty())
            o.Error = QCoreApplication::translate("tavrel", text);
    };
    o.MakeClass = parser.value("make-class");
    o.Students = parser.value("students");
    o.ClassFile = parser.value("class");
    o.Student = parser.value("student");
    o.MarkKey = parser.value("mark");
    // Counts the modes that exclude one another. For example, --class with --replay gives 2 and is
    // rejected. --run is not counted because it combines with --class.
    const int modes = int(parser.isSet("make-class")) + int(parser.isSet("mark")) +
                      int(parser.isSet("class")) + int(parser.isSet("replay"));
    if (modes > 1)
        fail(QT_TRANSLATE_NOOP("tavrel",
                               "--make-class, --class, --mark and --replay cannot be combined"));
    if (parser.isSet("make-class") && parser.isSet("run"))
        fail(QT_TRANSLATE_NOOP("tavrel", "--make-class and --run cannot be combined"));
    if (parser.isSet("mark") && parser.isSet("run"))
        fail(QT_TRANSLATE_NOOP("tavrel", "--mark and --run cannot be combined"));
    if ((parser.isSet("students") || parser.isSet("unknowns") || parser.isSet("out")) &&
        !parser.isSet("make-class"))
        fail(QT_TRANSLATE_NOOP("tavrel",
                               "--students, --unknowns and --out are only used with --make-class"));
    // The name is trimmed first, so a name of only spaces is rejected.
    if (parser.isSet("make-class") && o.MakeClass.trimmed().isEmpty())
        fail(QT_TRANSLATE_NOOP("tavrel", "--make-class needs the class's name"));
    if (parser.isSet("force") && !parser.isSet("make-class"))
        fail(QT_TRANSLATE_NOOP("tavrel", "--force is only used with --make-class"));
    // Read whether or not --make-class is set. Without it, the check just above has already
    // recorded an error.
    o.Force = parser.isSet("force");
    o.ReplayKey = parser.value("key");
    if (parser.isSet("key") && !parser.isSet("replay"))
        fail(QT_TRANSLATE_NOOP("tavrel", "--key is only used with --replay"));
    else if (parser.isSet("key") && o.ReplayKey.isEmpty())
        fail(QT_TRANSLATE_NOOP("tavrel", "--key needs a key file"));
    if (parser.isSet("student") && !parser.isSet("class"))
        fail(QT_TRANSLATE_NOOP("tavrel", "--student is only used with --class"));
    // In the window, --class may come without --student because OpenClass receives the possibly
    // empty ID. A script run needs the ID before the session starts.
    if (parser.isSet("class") && parser.isSet("run") && o.Student.isEmpty())
        fail(QT_TRANSLATE_NOOP("tavrel", "--class with --run needs --student ID"));
    if (parser.isSet("unknowns")) {
        bool ok = false;
        // A value that is not a number sets ok to false and is rejected below together with values
        // out of range.
        o.Unknowns = parser.value("unknowns").toInt(&ok);
        if (!ok || o.Unknowns < 0 || o.Unknowns > 20)
            fail(QT_TRANSLATE_NOOP("tavrel", "--unknowns needs a whole number from 0 to 20"));
    }
    if (parser.isSet("out"))
        o.Out = parser.value("out");
    // --mark needs exactly one folder: none, or two or more positional arguments, is an error.
    if (parser.isSet("mark") && files.size() != 1)
        fail(QT_TRANSLATE_NOOP("tavrel", "--mark needs the key and one folder of submissions"));
    return o;
}

// The options, then the script commands as the runner knows them.
QString HelpText(const QCommandLineParser& parser) {
    // Builds a throwaway core and runner only to list the script commands. Their output goes into
    // strings that are never shown.
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    // Seeded with 0 so that listing the help involves no clock seed.
    tavrel::TExperimentCore core(0);
    tavrel::TScriptRunner runner(core, outStream, errStream);
    // The window commands are added just as RunScript adds them, so the help lists the same
    // commands a script can use.
    tavrel::AddWindowCommands(runner);
    return parser.helpText() +
           QCoreApplication::translate(
               "tavrel", "\nScript commands, one a line ('#' starts a comment; FROM and TO are "
                         "times in ms):\n") +
           runner.CommandHelp();
}

// On X11/Wayland systems, whether the window has nowhere to go (Qt would abort).
bool NoDisplay() {
#if defined(__linux__) || defined(__FreeBSD__)
    // A display exists when any of the three variables is set. A user-set QT_QPA_PLATFORM such as
    // offscreen counts as a choice of platform.
    return qEnvironmentVariableIsEmpty("DISPLAY") &&
           qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
           qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
#else
    // On other systems the window is always attempted.
    return false;
#endif
}

// The handler that was active before ScriptMessages; messages that are not filtered out are passed
// on to it. It is set only in script mode.
QtMessageHandler gPreviousHandler = nullptr;
void ScriptMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Notes of the off-screen platform that say nothing about the script.
    if (type == QtWarningMsg && (message.startsWith("QStandardPaths: XDG_RUNTIME_DIR not set") ||
                                 message.contains("does not support propagateSizeHints")))
        return;
    // When no earlier handler was recorded, the message is dropped.
    if (gPreviousHandler)
        gPreviousHandler(type, context, message);
}

// Reads the class of --class; prints why not.
std::optional<tavrel::student::TClassInfo> ReadClass(const QString& file) {
    // On failure the reason is printed here, so callers only need to return 1.
    QString error;
    auto info = tavrel::classroom::ReadClassFile(file, &error);
    if (!info)
        std::fputs(qPrintable(QCoreApplication::translate("tavrel", "tavrel: %1\n").arg(error)),
                   stderr);
    return info;
}

int RunScript(const Options& o) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Without --seed the clock seeds the run; the summary names the seed used.
    tavrel::TExperimentCore core(o.Seed);
    // The student session starts before the runner exists, so every experiment the script begins
    // is already the student's own nerve.
    if (!o.ClassFile.isEmpty()) {
        const auto info = ReadClass(o.ClassFile);
        QString error;
        if (!info)
            return 1;
        if (!tavrel::classroom::StartStudentSession(core, *info, o.Student, &error)) {
            err << QCoreApplication::translate("tavrel", "tavrel: %1").arg(error) << Qt::endl;
            return 1;
        }
    }
    tavrel::TScriptRunner runner(core, out, err);
    tavrel::AddWindowCommands(runner);
    // RunFile's result becomes the process exit code.
    return runner.RunFile(o.Script);
}

// Replays the file: a sentence on stdout and 0 when every sample comes out as stored, a sentence
// naming the first differing sample (or why it cannot be replayed) on stderr and 1 otherwise.
// With a key, a class session's recording is checked against the teacher's class.
int ReplayRecording(const QString& file, const QString& keyFile) {
    using Verdict = tavrel::TReplayResult::Verdict;
    // Shows a sample's value, or the word "missing" when one side has no sample at the differing
    // index.
    auto Value = [](std::optional<int16_t> v) {
        return v ? QString::number(*v) : QCoreApplication::translate("tavrel", "missing");
    };
    // A class session's recording carries its class: the student's nerve is rebuilt from it, or
    // from the teacher's class when the key is given.
    tavrel::TReplayNerve nerve = tavrel::classroom::NerveOfRecordedClass();
    // A key file replaces the nerve taken from the recording's own class. An unreadable key stops
    // the check with 1 before any replay.
    if (!keyFile.isEmpty()) {
        QString error;
        const auto key = tavrel::classroom::ReadKeyFile(keyFile, &error);
        if (!key) {
            std::fputs(
                qPrintable(QCoreApplication::translate("tavrel", "tavrel: %1\n").arg(error)),
                stderr);
            return 1;
        }
        nerve = tavrel::classroom::NerveOfClass(key->Class);
    }
    // The verdict decides both the stream and the exit code: only Exact writes to stdout and
    // returns 0.
    const tavrel::TReplayResult r = tavrel::ReplayFile(tavrel::NativePath(file), nerve);
    switch (r.Result) {
    case Verdict::Exact:
        std::fputs(qPrintable(QCoreApplication::translate(
                                  "tavrel", "%1: replays exactly (%2 of its %3 samples recorded "
                                            "again, every one as stored)\n")
                                  .arg(file)
                                  .arg(r.Replayed)
                                  .arg(r.Stored)),
                   stdout);
        return 0;
    case Verdict::Differs:
        // The time shown is FirstDifference times SampleIntervalMs, with two decimals.
        std::fputs(qPrintable(QCoreApplication::translate(
                                  "tavrel", "%1: does not replay exactly: sample %2 (at %3 ms) "
                                            "is %4 in the file but %5 in the replay\n")
                                  .arg(file)
                                  .arg(r.FirstDifference)
                                  .arg(QString::number(r.FirstDifference *
                                                           tavrel::TExperimentCore::SampleIntervalMs,
                                                       'f', 2))
                                  .arg(Value(r.StoredValue), Value(r.ReplayedValue))),
                   stderr);
        return 1;
    // Leaves the switch, so the reason is worked out and printed below.
    case Verdict::NotReplayable:
        break;
    }
    // The reason starts as the replay's Problem text and is replaced by a file-outcome message or
    // by the no-journal sentence, depending on the branches that follow.
    QString why = QString::fromStdString(r.Problem);
    if (!r.FileProblem)
        why = tavrel::OutcomeMessage(r.FileProblem, file);
    else if (r.NoJournal)
        why = QCoreApplication::translate(
            "tavrel", "the file keeps no journal to replay (it was saved by an older version)");
    std::fputs(qPrintable(QCoreApplication::translate("tavrel", "%1: cannot be replayed: %2\n")
                              .arg(file, why)),
               stderr);
    return 1;
}

} // namespace

// The modes are tried in a fixed order: option errors, help or version, replay, class making or
// marking, script, window. Each mode before the script runs under a QCoreApplication and so needs
// no display.
int main(int argc, char** argv) {
    // Options are read before the application object exists: --help, --version and --run
    // must work without a display.
    QStringList args;
    // Arguments are decoded with the local 8-bit encoding, since no application object exists yet
    // to do it.
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    QCommandLineParser parser;
    // This first parse is untranslated because translations need an application object.
    const Options o = ParseOptions(parser, args);
    if (!o.Error.isEmpty()) {
        // Parsed again with the translation installed, so the reason is in the user's language.
        QCoreApplication app(argc, argv);
        tavrel::InstallTranslations();
        QCommandLineParser translated;
        const Options again = ParseOptions(translated, args);
        // Falls back to the untranslated reason if the second parse yields none.
        const QString error = again.Error.isEmpty() ? o.Error : again.Error;
        std::fputs(
            qPrintable(QCoreApplication::translate("tavrel", "tavrel: %1\nTry 'tavrel --help'.\n")
                           .arg(error)),
            stderr);
        // Exit code 2 marks a command-line error, apart from 1, which marks a failed run, replay
        // or class file.
        return 2;
    }
    if (o.Help || o.Version) {
        QCoreApplication app(argc, argv);
        // The name is set before the help text is built from the translated parser.
        QCoreApplication::setApplicationName("tavrel");
        tavrel::InstallTranslations();
        QCommandLineParser translated;
        // Parsed only so the translated parser holds the options for its help text; the Help and
        // Version choice still comes from o.
        ParseOptions(translated, args);
        if (o.Help)
            std::fputs(qPrintable(HelpText(translated)), stdout);
        else
            std::printf("%s\n", TAVREL_VERSION_LINE);
        return 0;
    }
    if (!o.Replay.isEmpty()) {
        QCoreApplication app(argc, argv);
        tavrel::InstallTranslations();
        return ReplayRecording(o.Replay, o.ReplayKey);
    }
    // ParseOptions rejects --make-class together with --mark, so at most one of the two branches
    // below is taken.
    if (!o.MakeClass.isEmpty() || !o.MarkKey.isEmpty()) {
        QCoreApplication app(argc, argv);
        tavrel::InstallTranslations();
        QTextStream out(stdout);
        QTextStream err(stderr);
        // Here File is the folder of submissions, not an experiment file.
        if (!o.MarkKey.isEmpty())
            return tavrel::classroom::RunMark(o.MarkKey, o.File, out, err);
        tavrel::classroom::TMakeClassRequest request;
        request.Name = o.MakeClass;
        request.Unknowns = o.Unknowns;
        request.OutDir = o.Out;
        request.Seed = o.Seed;
        request.Replace = o.Force;
        return tavrel::classroom::RunMakeClass(request, o.Students, out, err);
    }
    // Scripts never need a display; later script commands render charts off screen.
    if (!o.Script.isEmpty()) {
        // The platform must be set before the QApplication below is constructed, because the
        // platform is chosen at construction.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // The returned handler is kept so ScriptMessages can forward everything it does not filter
        // out.
        gPreviousHandler = qInstallMessageHandler(ScriptMessages);
    } else if (NoDisplay()) {
        QCoreApplication app(argc, argv);
        tavrel::InstallTranslations();
        std::fputs(qPrintable(QCoreApplication::translate(
                       "tavrel", "tavrel: no display found; run an experiment script without a "
                                 "window with --run SCRIPT (see --help)\n")),
                   stderr);
        return 1;
    }
    // A full QApplication serves both the script and the window, because script commands may
    // render charts.
    QApplication app(argc, argv);
    // The name is the class of the windows (WM_CLASS) that the desktop entry's StartupWMClass
    // names; the desktop file name links the windows to the menu entry under Wayland too.
    QApplication::setApplicationName(TAVREL_APP_NAME);
    // The version set here is the compile-time TAVREL_VERSION.
    QApplication::setApplicationVersion(TAVREL_VERSION);
    QGuiApplication::setDesktopFileName(TAVREL_APP_ID);
    QApplication::setWindowIcon(tavrel::ProgramIcon());
    // The user's language for the window, its dialogs and the script's messages.
    tavrel::InstallTranslations();
    // The script runs after InstallTranslations, so its messages are in the user's language.
    if (!o.Script.isEmpty())
        return RunScript(o);
    // The window opens the named file; File may be empty.
    tavrel::TMainFrm window(o.File);
    // An unreadable class ends the program with 1 before the window is shown.
    if (!o.ClassFile.isEmpty()) {
        const auto info = ReadClass(o.ClassFile);
        if (!info)
            return 1;
        window.OpenClass(*info, o.Student);
    }
    window.show();
    // The event loop's result is the exit code.
    return app.exec();
}

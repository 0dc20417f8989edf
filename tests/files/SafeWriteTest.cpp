#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <climits>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ExperimentFile.h"
#include "FullDisk.h"
#include "SafeWrite.h"
#include "TestFiles.h"

using namespace tavrel::files;
using tavrel::Outcome;

namespace {

using testing::ReadAll;
using testing::WriteAll;

std::filesystem::path Path(const QString& s) {
    return QFile::encodeName(s).toStdString();
}

QStringList Entries(const QString& dir) {
    return QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

constexpr uid_t kNobody = 65534;

// Runs `body` in a child process and hands back the outcome it reports. The child may lower
// its file-size limit (writes past it fail with EFBIG; SIGXFSZ is ignored so they fail rather
// than kill) and, when run by the superuser, give up its rights to `dropTo` first, so that
// folder permissions bind as they do for a user.
struct ChildOptions {
    rlim_t FileSizeLimit = RLIM_INFINITY;
    bool DropRights = false;
    QStringList ChownFirst; // given to the unprivileged user before dropping rights
};
ChildOptions FileSizeLimit(rlim_t bytes) {
    ChildOptions o;
    o.FileSizeLimit = bytes;
    return o;
}
Outcome InChild(const ChildOptions& opt, const std::function<Outcome()>& body) {
    int fds[2];
    if (::pipe(fds) != 0)
        return Outcome::Failure("pipe failed");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        if (opt.DropRights && ::geteuid() == 0) {
            for (const QString& p : opt.ChownFirst)
                if (::chown(QFile::encodeName(p).constData(), kNobody, kNobody) != 0)
                    ::_exit(3);
            if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                ::_exit(3);
        }
        if (opt.FileSizeLimit != RLIM_INFINITY && !testing::MakeDiskFullBeyond(opt.FileSizeLimit))
            ::_exit(3);
        const Outcome o = body();
        const std::string msg = (o.Ok ? "1" : "0") + o.Reason + '\n' + o.Detail;
        (void)!::write(fds[1], msg.data(), msg.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string msg;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        msg.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || msg.empty())
        return Outcome::Failure("the child process failed", std::to_string(status));
    Outcome o;
    o.Ok = msg[0] == '1';
    const size_t nl = msg.find('\n');
    o.Reason = msg.substr(1, nl - 1);
    o.Detail = msg.substr(nl + 1);
    return o;
}

std::vector<int16_t> Ramp(int n) {
    std::vector<int16_t> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<size_t>(i)] = static_cast<int16_t>(i * 37);
    return v;
}

} // namespace

class SafeWriteTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }
    void fullDiskKeepsEarlierFile_data();
    void fullDiskKeepsEarlierFile();
    void smallWritesAllReachTheFile();
    void refusesTargetsThatAreNotFiles_data();
    void refusesTargetsThatAreNotFiles();
    void readerRefusesSourcesThatAreNotFiles_data();
    void readerRefusesSourcesThatAreNotFiles();
    void smallFilesReadWholeWithinTheirLimit();
    void longNamesFit();
    void producerWritesByName();
    void keepsModeAndOwner();
    void givenModeWins_data();
    void givenModeWins();
    void readOnlyFolderWritesInPlace();
    void savesThroughLink_data();
    void savesThroughLink();

private:
    QString File(const QString& name) const { return dir_->filePath(name); }
    std::unique_ptr<QTemporaryDir> dir_; // fresh for every test
};

void SafeWriteTest::fullDiskKeepsEarlierFile_data() {
    QTest::addColumn<int>("limit");
    // In the header, and in the middle of the samples: there the first write is cut short with
    // no error at all, and only the next one says why.
    QTest::newRow("in the header") << 4000;
    QTest::newRow("in the samples") << 8192 + 50'001;
    QTest::newRow("one byte short") << 8192 + 2 * 100'000 - 1;
}

void SafeWriteTest::fullDiskKeepsEarlierFile() {
    QFETCH(int, limit);
    const QString name = File("full.tvl");
    const auto samples = Ramp(100'000);
    QVERIFY(WriteExperimentFile(Path(name), samples.data(), 10, {{"old", 1}}, {}).Ok);
    const QByteArray before = ReadAll(name);

    const Outcome o = InChild(FileSizeLimit(rlim_t(limit)), [&] {
        return WriteExperimentFile(Path(name), samples.data(), 100'000, {{"new", 2}}, {});
    });
    QVERIFY(!o.Ok);
    QVERIFY2(o.Reason.find(std::strerror(EFBIG)) != std::string::npos, o.Reason.c_str());
    QVERIFY2(o.Reason.find("full.tvl") != std::string::npos, o.Reason.c_str());
    QCOMPARE(ReadAll(name), before);
    QCOMPARE(Entries(dir_->path()), QStringList{"full.tvl"});
}

// Many small writes (a CSV line at a time) gather in the writer; none may be lost, and a full
// disk during them is still reported.
void SafeWriteTest::smallWritesAllReachTheFile() {
    const QString name = File("lines.csv");
    QByteArray expected;
    SafeWriter w(Path(name));
    QVERIFY(w.Open());
    for (int i = 0; i < 20'000; ++i) {
        const QByteArray line = QByteArray::number(i) + "\t" + QByteArray::number(i * 0.5) + "\r\n";
        expected += line;
        QVERIFY(w.Write(line.constData(), size_t(line.size())));
    }
    QVERIFY(!QFile::exists(name)); // nothing shows before the commit
    QVERIFY(w.Commit());
    QCOMPARE(ReadAll(name), expected);

    const Outcome o = InChild(FileSizeLimit(rlim_t(expected.size() / 2)), [&] {
        SafeWriter w2(Path(name));
        if (Outcome r = w2.Open(); !r)
            return r;
        for (int i = 0; i < 100'000; ++i)
            if (Outcome r = w2.Write("0123456789\r\n", 12); !r)
                return r;
        return w2.Commit();
    });
    QVERIFY(!o.Ok);
    QVERIFY2(o.Reason.find(std::strerror(EFBIG)) != std::string::npos, o.Reason.c_str());
    QCOMPARE(ReadAll(name), expected);
    QCOMPARE(Entries(dir_->path()), QStringList{"lines.csv"});
}

void SafeWriteTest::refusesTargetsThatAreNotFiles_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("pipe") << "fifo"
                          << "it is a pipe, not a file";
    QTest::newRow("folder") << "dir"
                            << "it is a folder";
    QTest::newRow("link to a pipe") << "link"
                                    << "it is a pipe, not a file";
    QTest::newRow("device") << "/dev/null"
                            << "it is a device, not a file";
}

void SafeWriteTest::refusesTargetsThatAreNotFiles() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QString target = kind;
    if (kind == "fifo" || kind == "link") {
        target = File("p.tvl");
        QCOMPARE(::mkfifo(QFile::encodeName(File("pipe")).constData(), 0644), 0);
        QVERIFY(QFile::link("pipe", target));
        if (kind == "fifo")
            target = File("pipe");
    } else if (kind == "dir") {
        target = File("d.tvl");
        QVERIFY(QDir().mkdir(target));
    }
    struct stat before {};
    QCOMPARE(::stat(QFile::encodeName(target).constData(), &before), 0);
    const QStringList entries = Entries(dir_->path());

    const Outcome check = CheckOutputTarget(Path(target));
    QVERIFY(!check.Ok);
    QVERIFY2(check.Reason.find(reason.toStdString()) != std::string::npos, check.Reason.c_str());
    SafeWriter w(Path(target));
    QVERIFY(!w.Open());
    QVERIFY(w.WorkPath().empty());
    QVERIFY(!w.Commit());
    if (kind == "/dev/null")
        return; // the system's device is only ever checked, never written
    const Outcome o = WriteExperimentFile(Path(target), nullptr, 0, {}, {});
    QVERIFY(!o.Ok);
    QCOMPARE(o.Reason, check.Reason);

    struct stat after {};
    QCOMPARE(::stat(QFile::encodeName(target).constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(Entries(dir_->path()), entries);
}

void SafeWriteTest::readerRefusesSourcesThatAreNotFiles_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("pipe") << "fifo"
                          << "it is a pipe, not a file";
    QTest::newRow("link to a pipe") << "link"
                                    << "it is a pipe, not a file";
    QTest::newRow("folder") << "dir"
                            << "it is a folder";
    QTest::newRow("device") << "/dev/zero"
                            << "it is a device, not a file";
}

// A pipe with no writer would block an ordinary open for ever; the reader must answer at once.
void SafeWriteTest::readerRefusesSourcesThatAreNotFiles() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QString source = kind;
    if (kind == "fifo" || kind == "link") {
        QCOMPARE(::mkfifo(QFile::encodeName(File("pipe.tvl")).constData(), 0644), 0);
        source = File("pipe.tvl");
        if (kind == "link") {
            QVERIFY(QFile::link("pipe.tvl", File("l.tvl")));
            source = File("l.tvl");
        }
    } else if (kind == "dir") {
        source = dir_->path();
    }
    QVERIFY(!CheckInputSource(Path(source)).Ok);
    ExperimentFileReader reader;
    QVERIFY(!reader.Open(Path(source)));
    QVERIFY2(QString::fromStdString(reader.Error()).startsWith("cannot open"),
             reader.Error().c_str());
    QVERIFY2(reader.Error().find(reason.toStdString()) != std::string::npos,
             reader.Error().c_str());
    // The small files' reader likewise, at once and with the same reason.
    const TSmallFile small = ReadSmallFile(Path(source), 1000);
    QVERIFY(!small.Ok() && !small.TooLarge && small.Bytes.empty());
    QCOMPARE(small.Read.Kind, tavrel::OutcomeKind::NotRegularFile);
    QVERIFY2(small.Read.Reason.find(reason.toStdString()) != std::string::npos,
             small.Read.Reason.c_str());
}

void SafeWriteTest::smallFilesReadWholeWithinTheirLimit() {
    // Bytes of every value, NUL included, come back as they are, up to the limit exactly.
    QByteArray bytes;
    for (int i = 0; i < 3 * 256; i++)
        bytes += char(i);
    WriteAll(File("small"), bytes);
    TSmallFile read = ReadSmallFile(Path(File("small")), std::size_t(bytes.size()));
    QVERIFY2(read.Ok(), read.Read.Reason.c_str());
    QCOMPARE(QByteArray::fromStdString(read.Bytes), bytes);
    // One byte more than the limit is too large, and nothing of it is kept.
    read = ReadSmallFile(Path(File("small")), std::size_t(bytes.size() - 1));
    QVERIFY(!read.Ok() && read.TooLarge && read.Read.Ok && read.Bytes.empty());
    // An empty file is read as nothing.
    WriteAll(File("empty"), {});
    read = ReadSmallFile(Path(File("empty")), 0);
    QVERIFY(read.Ok() && read.Bytes.empty());
    // A file that is not there says so, naming it.
    read = ReadSmallFile(Path(File("missing")), 10);
    QVERIFY(!read.Ok() && !read.TooLarge);
    QCOMPARE(read.Read.Kind, tavrel::OutcomeKind::NotFound);
    QVERIFY2(read.Read.Reason.find("missing") != std::string::npos, read.Read.Reason.c_str());
}

// Every legal name up to NAME_MAX saves, whatever the temporary name's length would be.
void SafeWriteTest::longNamesFit() {
    const auto samples = Ramp(100);
    for (int len = 236; len <= NAME_MAX; ++len) {
        const QString name = File(QString(len - 4, QChar('n')) + ".tvl");
        const Outcome o = WriteExperimentFile(Path(name), samples.data(), 100, {}, {});
        QVERIFY2(o.Ok, (std::to_string(len) + ": " + o.Reason).c_str());
        QVERIFY2(WriteExperimentFile(Path(name), samples.data(), 50, {}, {}).Ok,
                 std::to_string(len).c_str()); // over an existing file too
        QCOMPARE(ReadAll(name).size(), 8192 + 100);
    }
    QCOMPARE(Entries(dir_->path()).size(), NAME_MAX - 236 + 1);
}

// A PDF or image writer opens the file by name itself; only the commit makes it the target.
void SafeWriteTest::producerWritesByName() {
    const QString name = File("page.pdf");
    WriteAll(name, "earlier");
    {
        SafeWriter w(Path(name));
        QVERIFY(w.Open());
        std::ofstream(w.WorkPath(), std::ios::binary | std::ios::trunc) << "half a page";
        // the producer failed: no commit, so the earlier file stays and the work file goes
    }
    QCOMPARE(ReadAll(name), QByteArray("earlier"));
    QCOMPARE(Entries(dir_->path()), QStringList{"page.pdf"});

    SafeWriter w(Path(name));
    QVERIFY(w.Open());
    QVERIFY(QFile::exists(QFile::decodeName(w.WorkPath().c_str())));
    std::ofstream(w.WorkPath(), std::ios::binary | std::ios::trunc) << "the whole page";
    QVERIFY(w.Commit());
    QCOMPARE(ReadAll(name), QByteArray("the whole page"));
    QCOMPARE(Entries(dir_->path()), QStringList{"page.pdf"});
}

void SafeWriteTest::keepsModeAndOwner() {
    const QString name = File("kept.tvl");
    WriteAll(name, "old");
    const QByteArray n = QFile::encodeName(name);
    QCOMPARE(::chmod(n.constData(), 0640), 0);
    const bool root = ::geteuid() == 0;
    if (root)
        QCOMPARE(::chown(n.constData(), kNobody, kNobody), 0);
    QVERIFY(WriteFileSafely(Path(name), "new", 3));
    struct stat st {};
    QCOMPARE(::stat(n.constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0640));
    if (root) {
        QCOMPARE(st.st_uid, kNobody);
        QCOMPARE(st.st_gid, gid_t(kNobody));
    }
    QCOMPARE(ReadAll(name), QByteArray("new"));

    // A new file gets the usual mode for new files, not the temporary file's.
    const mode_t mask = ::umask(022);
    QVERIFY(WriteFileSafely(Path(File("fresh.tvl")), "x", 1));
    ::umask(mask);
    QCOMPARE(::stat(QFile::encodeName(File("fresh.tvl")).constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0644));
}

// A private file stays private: the mode given is the file's whatever the earlier file's was
// and whatever the umask, by rename and in place (a file with a second hard link).
void SafeWriteTest::givenModeWins_data() {
    QTest::addColumn<int>("earlier"); // -1: no earlier file
    QTest::addColumn<bool>("linked");
    QTest::newRow("new file") << -1 << false;
    QTest::newRow("replaces a readable file") << 0644 << false;
    QTest::newRow("replaces a file with a second name") << 0666 << true;
}

void SafeWriteTest::givenModeWins() {
    QFETCH(int, earlier);
    QFETCH(bool, linked);
    const QString name = File("private.tvkey");
    const QByteArray n = QFile::encodeName(name);
    if (earlier >= 0) {
        WriteAll(name, "old");
        QCOMPARE(::chmod(n.constData(), mode_t(earlier)), 0);
    }
    if (linked)
        QCOMPARE(::link(n.constData(), QFile::encodeName(File("other")).constData()), 0);
    const mode_t mask = ::umask(0);
    const Outcome o = WriteFileSafely(Path(name), "new", 3, 0600);
    ::umask(mask);
    QVERIFY2(o.Ok, o.Reason.c_str());
    struct stat st {};
    QCOMPARE(::stat(n.constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0600));
    QCOMPARE(ReadAll(name), QByteArray("new"));
}

// A writable file in a folder that takes no new file is written in place; a new file there
// cannot be made; and a failure before the target is touched leaves it as it was.
void SafeWriteTest::readOnlyFolderWritesInPlace() {
    QVERIFY(QDir().mkdir(File("ro")));
    QVERIFY(QDir().mkdir(File("tmp")));
    // The unprivileged child must reach the folders.
    QVERIFY(QFile::setPermissions(dir_->path(), QFile::Permissions(0x7755)));
    const QString name = File("ro/exp.tvl");
    const auto samples = Ramp(20'000);
    QVERIFY(WriteExperimentFile(Path(name), samples.data(), 20'000, {{"old", 1}}, {}).Ok);
    const QByteArray before = ReadAll(name);
    QVERIFY(QFile::setPermissions(File("ro"), QFile::ReadOwner | QFile::ExeOwner |
                                                  QFile::ReadOther | QFile::ExeOther));
    QVERIFY(QFile::setPermissions(File("tmp"), QFile::Permissions(0x7777)));
    const QByteArray tmp = QFile::encodeName(File("tmp"));
    const ChildOptions asUser{RLIM_INFINITY, true, {File("ro"), name}};

    Outcome o = InChild(asUser, [&] {
        ::setenv("TMPDIR", tmp.constData(), 1);
        return WriteExperimentFile(Path(File("ro/new.tvl")), samples.data(), 10, {}, {});
    });
    QVERIFY(!o.Ok);
    QVERIFY2(o.Reason.starts_with("cannot create"), o.Reason.c_str());

    ChildOptions small = asUser;
    small.FileSizeLimit = 8192 + 1000;
    o = InChild(small, [&] {
        ::setenv("TMPDIR", tmp.constData(), 1);
        return WriteExperimentFile(Path(name), samples.data(), 15'000, {{"new", 2}}, {});
    });
    QVERIFY(!o.Ok);
    QVERIFY2(o.Reason.find(std::strerror(EFBIG)) != std::string::npos, o.Reason.c_str());
    QCOMPARE(ReadAll(name), before);
    QCOMPARE(Entries(File("tmp")), QStringList());

    o = InChild(asUser, [&] {
        ::setenv("TMPDIR", tmp.constData(), 1);
        SafeWriter w(Path(name));
        if (Outcome r = w.Open(); !r)
            return r;
        if (!w.InPlace())
            return Outcome::Failure("not in place");
        const std::vector<char> text(5000, 'x');
        if (Outcome r = w.Write(text.data(), text.size()); !r)
            return r;
        return w.Commit();
    });
    QVERIFY2(o.Ok, (o.Reason + " / " + o.Detail).c_str());
    QCOMPARE(ReadAll(name), QByteArray(5000, 'x')); // shorter than before: cut to size
    QCOMPARE(Entries(File("ro")), QStringList{"exp.tvl"});
    QCOMPARE(Entries(File("tmp")), QStringList());
    QVERIFY(QFile::setPermissions(File("ro"), QFile::Permissions(0x7700)));
}

// Saving through a link replaces the file it points to and keeps the link; saving a file with
// several hard links writes it in place, so that every name sees the new content.
void SafeWriteTest::savesThroughLink_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("symbolic link") << "symlink";
    QTest::newRow("link to a link") << "chain";
    QTest::newRow("dangling link") << "dangling";
    QTest::newRow("link into another folder") << "folder";
    QTest::newRow("two hard links") << "hard";
}

void SafeWriteTest::savesThroughLink() {
    QFETCH(QString, kind);
    QVERIFY(QDir(dir_->path()).mkdir("sub"));
    const QString real = kind == "folder" ? File("sub/real.tvl") : File("real.tvl");
    if (kind != "dangling")
        WriteAll(real, "old content");
    if (kind == "hard")
        QCOMPARE(::link(real.toLocal8Bit().constData(), File("link.tvl").toLocal8Bit().constData()),
                 0);
    else if (kind == "chain") {
        QVERIFY(QFile::link("real.tvl", File("middle.tvl")));
        QVERIFY(QFile::link("middle.tvl", File("link.tvl")));
    } else
        QVERIFY(QFile::link(kind == "folder" ? "sub/real.tvl" : "real.tvl", File("link.tvl")));

    const Outcome o = WriteFileSafely(Path(File("link.tvl")), "new", 3);
    QVERIFY2(o.Ok, o.Reason.c_str());
    QCOMPARE(ReadAll(real), QByteArray("new"));
    QCOMPARE(ReadAll(File("link.tvl")), QByteArray("new"));
    if (kind == "hard") {
        struct stat st {};
        QCOMPARE(::stat(File("link.tvl").toLocal8Bit().constData(), &st), 0);
        QCOMPARE(st.st_nlink, nlink_t(2)); // still one file with two names
    } else {
        QVERIFY(QFileInfo(File("link.tvl")).isSymLink());
    }
    if (kind == "chain")
        QVERIFY(QFileInfo(File("middle.tvl")).isSymLink());
    // No temporary file is left behind.
    const QStringList left = QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& f : left)
        QVERIFY2(!f.startsWith(".tv"), qPrintable(f));
}

QTEST_APPLESS_MAIN(SafeWriteTest)
#include "SafeWriteTest.moc"

// The teacher's two long runs, on all cores: making a class (every student's true answers
// measured with the protocols) and marking it (every submitted recording replayed). Beside each,
// its yardstick measured in the same run: the replays' own model time (one replay after another
// on one core) divided by the number of cores, and the protocols' time for one student.
//
//   bench_classroom [STUDENTS [SECONDS]]     (200 students, 120 s recordings by default)
// Files go to a temporary folder in TAVREL_BENCH_DIR (or the system's), removed at the end.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <cstdio>

#include "ClassReplay.h"
#include "ClassSession.h"
#include "MakeClass.h"
#include "ProtocolRunner.h"
#include "TrueAnswers.h"

using namespace tavrel;
using namespace tavrel::classroom;

namespace {

// A student's practical: the recorder runs `seconds`, a pulse every 50 ms, compound X added
// half-way.
void RecordPractical(const student::TClassInfo& info, const QString& id, double seconds,
                     const QString& file) {
    TExperimentCore core(static_cast<uint64_t>(qHash(id)));
    StartStudentSession(core, info, id, nullptr);
    core.StartRecording();
    const int ticks = static_cast<int>(seconds * 1000 / TExperimentCore::SampleIntervalMs);
    for (int i = 0; i < ticks && !core.IsBufferFull(); i++) {
        if (i % 417 == 20)
            core.StimulateNerve(8e-9f, 0.0015f);
        if (i == ticks / 2)
            core.AddDrug(core.DrugIndex("X"), 1e-6f);
        core.RecordTick();
    }
    core.SaveExperimentToFile(file);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int students = argc > 1 ? std::atoi(argv[1]) : 200;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 120.0;
    const int cores = QThread::idealThreadCount();
    // Every core, as the program runs its classes: the pool's threads and the calling one.
    QThreadPool pool;
    pool.setMaxThreadCount(std::max(1, cores - 1));
    protocols::TRun allCores;
    allCores.ParallelFor = PoolParallelFor(pool);
    const QByteArray base = qgetenv("TAVREL_BENCH_DIR");
    QTemporaryDir dir(base.isEmpty() ? QDir::tempPath() + "/tavrel-bench-XXXXXX"
                                     : QString::fromLocal8Bit(base) + "/tavrel-bench-XXXXXX");
    QStringList ids;
    for (int i = 1; i <= students; i++)
        ids.append(QStringLiteral("S%1").arg(i, 3, 10, QChar('0')));
    std::printf("%d students, %.0f s recordings, %d cores\n", students, seconds, cores);

    // 1. Making the class, and the protocols for one student on one core.
    TMakeClassRequest request;
    request.Name = "Bench";
    request.Seed = 2026;
    request.StudentIds = ids;
    request.OutDir = dir.path();
    QElapsedTimer t;
    t.start();
    QString error;
    const auto made = MakeClass(
        request,
        [](const TClassKey& k, const QStringList& s, const protocols::TRun& run) {
            return TrueValuesOfClass(k, s, run);
        },
        &error, allCores);
    const double makeS = t.nsecsElapsed() * 1e-9;
    if (!made) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    t.restart();
    TrueValues(made->Key, ids.first());
    const double oneStudentS = t.nsecsElapsed() * 1e-9;
    std::printf("make-class: %.2f s for %d students; one student's protocols %.3f s on one core, "
                "x %d / %d cores = %.2f s\n",
                makeS, students, oneStudentS, students, cores, oneStudentS * students / cores);

    // 2. The submissions (not timed): answers and one full recording each.
    allCores.ParallelFor(students, [&](int i) {
        const QString id = ids.at(i);
        RecordPractical(made->Key.Class, id, seconds, QDir(dir.path()).filePath(id + "_run.tvl"));
        QFile csv(QDir(dir.path()).filePath(id + ".csv"));
        if (csv.open(QIODevice::WriteOnly)) {
            const TTrueValues v = made->Key.Students.value(id);
            for (auto q = v.cbegin(); q != v.cend(); ++q)
                csv.write(QStringLiteral("%1,%2,%3\n").arg(id, q.key()).arg(q.value()).toUtf8());
        }
    });

    // 3. Marking on all cores, and the yardstick: the same replays one after another.
    t.restart();
    const TMarking marking = MarkSubmissions(made->Key, dir.path(), ReplayAsStudent, allCores);
    const double markS = t.nsecsElapsed() * 1e-9;
    int replayed = 0;
    for (const TMarkRow& r : marking.Rows)
        replayed += r.Quantity == QLatin1String("recording") && r.Ok;
    const int serialCount = std::min(students, std::max(4, students / 10));
    t.restart();
    for (int i = 0; i < serialCount; i++)
        ReplayAsStudent(QDir(dir.path()).filePath(ids.at(i) + "_run.tvl"), made->Key, ids.at(i));
    const double serialS = t.nsecsElapsed() * 1e-9 * students / serialCount;
    std::printf("mark: %.2f s for %d submissions (%d recordings replay exactly); the replays' "
                "own model time %.2f s (one after another, from %d) / %d cores = %.2f s; "
                "ratio %.2f\n",
                markS, students, replayed, serialS, serialCount, cores, serialS / cores,
                markS / (serialS / cores));
    return 0;
}

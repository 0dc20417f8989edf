// The recorder and the protocols for scripts/wasm-check.sh, built natively and with em++ beside
// the computing probe. Writes into the folder given:
//   session.tvl    a seeded session: single pulses, a train, a drug, a salt change, markers
//   reloaded.tvl   session.tvl's bytes loaded by a fresh recorder and saved again
//   protocols.txt  every protocol with its defaults: the summary line and the table as CSV
// and, given a class file and a student's ID,
//   class.tvl      a session of that student: pulses before and after the class's compound X
#include <cstdio>
#include <string>

#include "Protocols.h"
#include "Recorder.h"
#include "StudentSession.h"

using namespace tavrel;

namespace {

bool WriteText(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

void RecordSession(TRecorder& r) {
    r.StartRecording();
    for (int i = 0; i < 2500; ++i) {
        switch (i) {
        case 100:
            r.StimulateNerve(6e-9f, 1.5e-3f);
            break;
        case 300:
            r.SetStimulusRate(150.0f);
            r.SetStimulusRepeated(true);
            r.StimulateNerve(2e-8f, 5e-4f);
            break;
        case 700:
            r.StopStimulus();
            r.SetStimulusRepeated(false);
            r.AddDrug(r.DrugIndex("TTX"), 3e-8f);
            break;
        case 1200:
            r.StimulateNerve(2e-8f, 1e-3f);
            r.NewSaltSolution(110.0f, 15.0f, ',');
            break;
        case 1600:
            r.AddChartMarker("washed \xc2\xb5 out");
            r.RemoveAllDrugs();
            r.StandardSaltSolution();
            break;
        case 2000:
            r.StimulateNerve(1e-8f, 2e-3f);
            break;
        default:
            break;
        }
        r.RecordTick();
    }
}

} // namespace

// A student's session from a class file made by the desktop; false when it does not read.
bool ProbeClassSession(const std::string& folder, const std::string& classFile,
                       const std::string& studentId) {
    student::TClassFileError error;
    const std::optional<student::TClassInfo> info = student::ReadClassFile(classFile, &error);
    TRecorder r(7);
    if (!info || !student::ApplyStudentSession(r, *info, studentId)) {
        std::fprintf(stderr, "the class file %s does not read\n", classFile.c_str());
        return false;
    }
    r.InitialiseExperiment();
    r.StartRecording();
    for (int i = 0; i < 1500; ++i) {
        if (i == 100 || i == 1000)
            r.StimulateNerve(1.5e-8f, 1e-3f);
        if (i == 400)
            r.AddDrug(r.DrugIndex("X"), 1e-6f);
        r.RecordTick();
    }
    return WriteText(folder + "class.tvl", r.RecordingBytes());
}

// The probe's second part; false when a file could not be written.
bool ProbeRecorder(const std::string& folder) {
    TRecorder r(20141008);
    RecordSession(r);
    const std::string bytes = r.RecordingBytes();
    TRecorder again(1);
    if (!again.LoadExperimentFromBytes(bytes, "session.tvl").Ok)
        return false;

    std::string protocols;
    for (const protocols::TProtocolSpec& proto : protocols::Protocols()) {
        const int drug =
            !proto.TakesDrug ? -1 : r.DrugIndex(proto.Name == "clamp-train" ? "LID" : "TTX");
        const protocols::TParams params = protocols::DefaultParams(proto, r.Preparation(), drug);
        const protocols::TResult result =
            protocols::RunProtocol(proto.Name, r.Preparation(), params, drug);
        protocols += protocols::SummaryLine(proto.Name, result) + "\n";
        protocols += protocols::TableCsv(result.Table);
    }
    std::printf("recorder: %d points, %zu pulses logged; %zu protocols\n", r.NumPointsInBuf(),
                r.StimulusLog().size(), protocols::Protocols().size());
    return WriteText(folder + "session.tvl", bytes) &&
           WriteText(folder + "reloaded.tvl", again.RecordingBytes()) &&
           WriteText(folder + "protocols.txt", protocols);
}

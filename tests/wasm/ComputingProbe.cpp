// The golden scenario through the computing layers alone (model, files, analysis, text), for
// scripts/wasm-check.sh: built natively and with em++, both must write the same bytes.
// A seeded preparation with noise is recorded for 3000 points while it is stimulated, its bath
// changed and a drug added and washed out; it writes
//   vm.bin         every recorded Vm as its 32-bit float
//   recording.tvl  the recording as the program saves it
//   texts.txt      the marker texts, the responses table, and numbers formatted and read back
// into the folder given as its argument (default: the current one), and what RecorderProbe.cpp
// writes (with a class file and a student's ID as the next arguments, a class session too).
// Exit status 0 when written.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "Analysis.h"
#include "Samples.h"
#include "ExperimentFile.h"
#include "Format.h"
#include "NumberEntry.h"
#include "Preparation.h"

using namespace tavrel;

// RecorderProbe.cpp
bool ProbeRecorder(const std::string& folder);
bool ProbeClassSession(const std::string& folder, const std::string& classFile,
                       const std::string& studentId);

namespace {

bool WriteAll(const std::string& path, const void* data, std::size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? std::string(argv[1]) + "/" : std::string();

    model::TPreparation prep;
    prep.Seed(20141008);
    prep.InitialiseExperiment();
    prep.SetStimulusAmplitude(6e-9f);
    prep.SetStimulusDuration(0.0015f);
    prep.SetStimulusRate(100.0f);

    std::vector<float> vm;
    std::vector<int16_t> samples;
    std::vector<TMarker> markers;
    std::vector<analysis::TStimulusEvent> events;
    std::string texts;
    auto mark = [&](const std::string& text) {
        markers.push_back({text, static_cast<int32_t>(samples.size())});
        texts += "marker " + std::to_string(samples.size()) + ": " + text + "\n";
    };
    auto stimulate = [&](float nA, float ms) {
        prep.SetStimulusAmplitude(nA * 1e-9f);
        prep.SetStimulusDuration(ms * 1e-3f);
        prep.StimulateNerve();
        events.push_back({static_cast<int32_t>(samples.size()), nA, ms, false});
    };
    for (int i = 0; i < 3000; ++i) {
        switch (i) {
        case 200:
            stimulate(2.0f, 1.5f);
            break; // below threshold
        case 500:
            stimulate(6.0f, 1.5f);
            break; // an action potential
        case 800:
            mark(prep.NewSaltSolution(120.0f, 20.0f));
            break;
        case 1100:
            stimulate(8.0f, 0.5f);
            break;
        case 1400:
            mark(prep.AddDrug(0, 1e-7f).value_or(""));
            break;
        case 1900:
            stimulate(8.0f, 1.5f);
            break;
        case 2200:
            mark(prep.RemoveAllDrugs().value_or(""));
            break;
        case 2300:
            mark(prep.StandardSaltSolution(','));
            break;
        case 2600:
            stimulate(-4.0f, 2.0f);
            break; // hyperpolarising
        default:
            break;
        }
        const float v = prep.RunModel();
        vm.push_back(v);
        samples.push_back(analysis::EncodeSample(v));
    }

    // The trace as the recorder describes its recording.
    const model::TCell& cell = prep.Cell;
    const analysis::TTrace trace{samples,
                                 analysis::SampleMilliVolts,
                                 model::PointIntervalMs,
                                 static_cast<double>(cell.c) * 1e12,
                                 {model::FreshNaConc, model::FreshKConc, {}},
                                 static_cast<double>(model::BathExchangeRate) *
                                     static_cast<double>(cell.dt)};
    const std::vector<analysis::TResponse> rows =
        analysis::AnalyseResponses(trace, markers, std::span(events));
    texts += analysis::ResponsesCsv(rows);
    texts += analysis::ResponsesTabText(rows, ',');
    texts += analysis::ResponsesCsv(analysis::AnalyseResponses(trace, markers, {}));

    // The program's number formats, with both separators, and the entry boxes' reading.
    const double values[] = {0.0,  -0.0,   1.5,    0.12,    1e-6,   6e-9,      12.7f,   1234567.891,
                             1e21, 1e-310, -78.46, 999.995, 2.5e-5, 1.0 / 3.0, vm[510], vm[2999]};
    const char* formats[] = {"%g", "%.3g", "%3g", "%.4g", "%f",    "%.2f",    "%8.3f",
                             "%e", "%.3e", "%G",  "%s",   "%+.1f", "%-9.2f|", "%010.3f"};
    for (double v : values)
        for (const char* f : formats)
            for (char separator : {'.', ','})
                texts += text::Format(f, {v}, separator) + "\n";
    for (float v : vm)
        texts += text::FormatShortest(v) + "\n";
    // The program's number to so many digits, both styles; 123456.5 and 0.5078125 lie half way.
    std::vector<double> significant(std::begin(values), std::end(values));
    significant.insert(significant.end(), {123456.5, 0.5078125, -2.5});
    for (double v : significant)
        for (int digits : {1, 4, 6, 17})
            texts += text::FormatSignificant(v, digits, ',') + " " +
                     text::FormatSignificant(v, digits, '.', text::TNumberStyle::Marks) + "\n";
    for (const char* typed : {" 1,5 ms", "2.25", "-3nA", "1E-6", "5e", "1.2.3", "0,0005 M"}) {
        float value = 0.0f;
        const bool ok = text::ExtractFloat(typed, value, ',');
        texts += std::string(typed) + " -> " + (ok ? text::FormatShortest(value) : "no") + "\n";
    }
    for (const char* typed : {"0,02 0.5; 1E-7", "1 two", "-80\t1e3"}) {
        const auto list = text::ReadNumberList(typed, ',');
        texts += std::string(typed) + " ->";
        for (double v : list.value_or(std::vector<double>{}))
            texts += " " + text::FormatSignificant(v, 17);
        texts += list ? "\n" : " no\n";
    }

    const bool written =
        WriteAll(folder + "vm.bin", vm.data(), vm.size() * sizeof(float)) &&
        WriteAll(folder + "texts.txt", texts.data(), texts.size()) &&
        files::WriteExperimentFile(folder + "recording.tvl", samples.data(),
                                   static_cast<int32_t>(samples.size()), markers, [] {})
            .Ok;
    if (argc > 3 && !ProbeClassSession(folder, argv[2], argv[3]))
        return 1;
    if (!written || !ProbeRecorder(folder)) {
        std::fprintf(stderr, "the probe could not write its files into %s\n", folder.c_str());
        return 1;
    }
    std::printf("%zu points, %zu markers, %zu responses, %zu bytes of text\n", vm.size(),
                markers.size(), rows.size(), texts.size());
    return 0;
}

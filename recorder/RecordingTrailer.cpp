/*
 * Turns what a recording keeps beside its samples (stimulus log, bath changes, markers, journals,
 * class session) into tagged trailer sections of bytes, and reads them back. Writers use TBytesOut
 * and readers use TBytesIn, field for field in the same order, so any change to one side must be
 * made to the other. EncodeRecord writes a section only for the parts the record holds.
 * DecodeRecord looks each tag up at version 1 and leaves out, with an English problem line, any
 * section that fails to read, has bytes left over, or has a negative start sample. Protocol runs
 * are packed the same way into journal entry args.
 */
#include "RecordingTrailer.h"

#include <algorithm>
#include <cmath>

#include "CharConv.h"

namespace tavrel {

using files::TBytesIn;
using files::TBytesOut;
using files::TTrailerSection;

namespace {

// Layout: the first covered sample, the count, then 21 bytes per event (4 + 8 + 8 + 1). That size
// is why the reader passes 21 to Count.
std::string EncodeStimuli(const std::vector<analysis::TStimulusEvent>& events, int32_t from) {
    TBytesOut out;
    out.I32(from);
    out.U32(static_cast<uint32_t>(events.size()));
    for (const analysis::TStimulusEvent& e : events) {
        out.I32(e.StartSample);
        out.F64(e.AmplitudeNA);
        out.F64(e.DurationMs);
        out.U8(e.Cut ? 1 : 0);
    }
    return std::move(out.Bytes);
}

// A change's fixed part is 4 + 8 + 8 + 4 = 24 bytes, and a drug is its name plus 8. These are the
// 24 and 12 the reader passes to Count.
std::string EncodeBath(const std::vector<TBathChange>& changes) {
    TBytesOut out;
    out.U32(static_cast<uint32_t>(changes.size()));
    for (const TBathChange& c : changes) {
        out.I32(c.Sample);
        out.F64(c.NaMM);
        out.F64(c.KMM);
        out.U32(static_cast<uint32_t>(c.Drugs.size()));
        for (const analysis::TDrugConcentration& d : c.Drugs) {
            out.Str(d.Name);
            out.F64(d.Molar);
        }
    }
    return std::move(out.Bytes);
}

// Each marker is its sample index and its text, at least 8 bytes, matching Count(8) on reading.
std::string EncodeMarkers(const std::vector<TMarker>& markers) {
    TBytesOut out;
    out.U32(static_cast<uint32_t>(markers.size()));
    for (const TMarker& m : markers) {
        out.I32(m.Index);
        out.Str(m.Text);
    }
    return std::move(out.Bytes);
}

// The start takes 8 + 8 + 4 + 4 + 4 + 4 + 1 + 1 + 4 + 4 + 4 = 46 bytes, the kEmptyJournalBytes
// used when reading a list of journals. Each entry is sample, kind and args.
void WriteJournal(TBytesOut& out, const TJournal& j) {
    const TJournalStart& s = j.Start;
    out.U64(s.Seed);
    out.U64(s.Draws);
    out.I32(s.From);
    out.F32(s.Amplitude);
    out.F32(s.Duration);
    out.F32(s.Rate);
    out.U8(s.Repeated ? 1 : 0);
    out.U8(s.NoiseEnabled ? 1 : 0);
    out.F32(s.NoiseWidth);
    out.F32(s.SetUpNoise);
    out.U32(static_cast<uint32_t>(j.Entries.size()));
    for (const TJournalEntry& e : j.Entries) {
        out.I32(e.Sample);
        out.U16(e.Kind);
        out.Str(e.Args);
    }
}

// A count, then the journals back to back with no separator, so each one must be read in full
// before the next can start.
std::string EncodeJournals(std::span<const TJournal> journals) {
    TBytesOut out;
    out.U32(static_cast<uint32_t>(journals.size()));
    for (const TJournal& j : journals)
        WriteJournal(out, j);
    return std::move(out.Bytes);
}

// Any byte but 0 or 1 asks Raw for more bytes than any input holds. That fails the whole read, so
// Decode drops the section rather than taking 2 as false.
bool Bool(TBytesIn& in) {
    const uint8_t v = in.U8();
    if (v > 1)
        in.Raw(SIZE_MAX); // no such flag: fails the read
    return v == 1;
}

// The bytes of a journal with no entries.
constexpr size_t kEmptyJournalBytes = 46;

// Must mirror WriteJournal exactly. Count gets 10, the bytes an entry with empty args takes (4 + 2
// + the string's length).
TJournal ReadJournal(TBytesIn& in) {
    TJournal j;
    TJournalStart& st = j.Start;
    st.Seed = in.U64();
    st.Draws = in.U64();
    st.From = in.I32();
    st.Amplitude = in.F32();
    st.Duration = in.F32();
    st.Rate = in.F32();
    st.Repeated = Bool(in);
    st.NoiseEnabled = Bool(in);
    st.NoiseWidth = in.F32();
    st.SetUpNoise = in.F32();
    j.Entries.resize(in.Count(10));
    for (TJournalEntry& e : j.Entries) {
        e.Sample = in.I32();
        e.Kind = in.U16();
        e.Args = in.Str();
    }
    return j;
}

// A section whose bytes do not hold exactly what its tag says is left out.
template <typename T, typename Read> std::optional<T> Decode(const TTrailerSection& s, Read read) {
    // Both tests are needed: a section with trailing bytes is refused too, so a payload longer
    // than its tag's layout is never half-used.
    TBytesIn in(s.Bytes);
    T value = read(in);
    if (in.Failed() || !in.AtEnd())
        return std::nullopt;
    return value;
}

} // namespace

// Order: name, drug, the parameter count, each parameter's name and values, then the summary.
// DecodeProtocolRun reads it back in this order.
std::string EncodeProtocolRun(const TProtocolRun& run) {
    TBytesOut out;
    out.Str(run.Name);
    out.I32(run.Drug);
    out.U32(static_cast<uint32_t>(run.Params.size()));
    for (const auto& [name, values] : run.Params) {
        out.Str(name);
        out.U32(static_cast<uint32_t>(values.size()));
        for (double v : values)
            out.F64(v);
    }
    out.Str(run.Summary);
    return std::move(out.Bytes);
}

std::optional<TProtocolRun> DecodeProtocolRun(std::string_view args) {
    TBytesIn in(args);
    TProtocolRun run;
    run.Name = in.Str();
    run.Drug = in.I32();
    const uint32_t params = in.U32();
    // A parameter takes at least 8 bytes, a value 8: a count beyond what is left cannot be true.
    if (in.Failed() || params > args.size() / 8)
        return std::nullopt;
    // The loops stop at the first failed read. The check after the summary then rejects the whole
    // run.
    for (uint32_t p = 0; p < params && !in.Failed(); ++p) {
        std::string name = in.Str();
        const uint32_t count = in.U32();
        // Each value takes 8 bytes, so args of 80 bytes allow at most 10 values. A larger count is
        // refused before any vector is filled.
        if (in.Failed() || count > args.size() / 8)
            return std::nullopt;
        std::vector<double> values;
        for (uint32_t k = 0; k < count && !in.Failed(); ++k)
            values.push_back(in.F64());
        run.Params.emplace_back(std::move(name), std::move(values));
    }
    run.Summary = in.Str();
    if (in.Failed() || !in.AtEnd())
        return std::nullopt;
    return run;
}

// The key must follow a space, so a key at the very start of the summary is not found. Its value
// runs to the next space. For example, " threshold=1.5 nA" with key "threshold" gives 1.5.
// Unparsable or non-finite text gives nothing.
std::optional<double> SummaryLineValue(std::string_view summary, std::string_view key) {
    const std::string wanted = " " + std::string(key) + "=";
    const size_t at = summary.find(wanted);
    if (at == std::string_view::npos)
        return std::nullopt;
    std::string_view value = summary.substr(at + wanted.size());
    value = value.substr(0, value.find(' '));
    double v = 0;
    if (!text::FloatFromChars(value, v) || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Sections come in the order STIM, BATH, MARK, JRNL, JPRE, CLAS, all version 1. JRNL holds one
// journal with no count in front, and JPRE is written only when there are earlier journals.
std::vector<TTrailerSection> EncodeRecord(const TRecordingRecord& r) {
    std::vector<TTrailerSection> sections;
    if (r.Stimuli)
        sections.push_back({"STIM", 1, EncodeStimuli(*r.Stimuli, r.StimuliFrom)});
    if (r.Bath)
        sections.push_back({"BATH", 1, EncodeBath(*r.Bath)});
    if (r.Markers)
        sections.push_back({"MARK", 1, EncodeMarkers(*r.Markers)});
    if (r.Journal) {
        TBytesOut out;
        WriteJournal(out, *r.Journal);
        sections.push_back({"JRNL", 1, std::move(out.Bytes)});
    }
    if (!r.EarlierJournals.empty())
        sections.push_back({"JPRE", 1, EncodeJournals(r.EarlierJournals)});
    if (r.Class) {
        TBytesOut out;
        out.Str(r.Class->ClassName);
        out.U64(r.Class->ClassSeed);
        out.Str(r.Class->StudentId);
        out.Str(r.Class->ClassFile);
        sections.push_back({"CLAS", 1, std::move(out.Bytes)});
    }
    return sections;
}

// A missing section is simply absent and is not a problem. `problems` may be null, and then
// nothing is reported.
TRecordingRecord DecodeRecord(std::span<const TTrailerSection> sections,
                              std::vector<std::string>* problems) {
    TRecordingRecord r;
    auto problem = [problems](const char* what) {
        if (problems)
            problems->push_back(std::string("the trailer's ") + what +
                                " does not read as it should and is left out");
    };
    if (const TTrailerSection* s = files::FindSection(sections, "STIM", 1)) {
        int32_t from = 0;
        r.Stimuli = Decode<std::vector<analysis::TStimulusEvent>>(*s, [&from](TBytesIn& in) {
            from = in.I32();
            std::vector<analysis::TStimulusEvent> events(in.Count(21));
            for (analysis::TStimulusEvent& e : events) {
                e.StartSample = in.I32();
                e.AmplitudeNA = in.F64();
                e.DurationMs = in.F64();
                e.Cut = Bool(in);
            }
            return events;
        });
        // The start is taken even when decoding failed. The reset below clears the events and the
        // start together, so neither is kept without the other.
        r.StimuliFrom = from;
        if (!r.Stimuli || from < 0) {
            r.Stimuli.reset();
            r.StimuliFrom = 0;
            problem("stimulus log");
        }
    }
    if (const TTrailerSection* s = files::FindSection(sections, "BATH", 1)) {
        r.Bath = Decode<std::vector<TBathChange>>(*s, [](TBytesIn& in) {
            std::vector<TBathChange> changes(in.Count(24));
            for (TBathChange& c : changes) {
                c.Sample = in.I32();
                c.NaMM = in.F64();
                c.KMM = in.F64();
                c.Drugs.resize(in.Count(12));
                for (analysis::TDrugConcentration& d : c.Drugs) {
                    d.Name = in.Str();
                    d.Molar = in.F64();
                }
            }
            return changes;
        });
        if (!r.Bath)
            problem("list of bath changes");
    }
    if (const TTrailerSection* s = files::FindSection(sections, "MARK", 1)) {
        r.Markers = Decode<std::vector<TMarker>>(*s, [](TBytesIn& in) {
            std::vector<TMarker> markers(in.Count(8));
            for (TMarker& m : markers) {
                m.Index = in.I32();
                m.Text = in.Str();
            }
            return markers;
        });
        if (!r.Markers)
            problem("marker list");
    }
    if (const TTrailerSection* s = files::FindSection(sections, "JRNL", 1)) {
        // A journal starting at a negative sample count cannot belong to a recording, so it is
        // dropped like an unreadable one.
        r.Journal = Decode<TJournal>(*s, ReadJournal);
        if (!r.Journal || r.Journal->Start.From < 0) {
            r.Journal.reset();
            problem("journal");
        }
    }
    if (const TTrailerSection* s = files::FindSection(sections, "JPRE", 1)) {
        // The list is all or nothing: one journal with a negative start, or an empty list (which
        // EncodeRecord never writes), discards every earlier journal.
        auto earlier = Decode<std::vector<TJournal>>(*s, [](TBytesIn& in) {
            std::vector<TJournal> journals(in.Count(kEmptyJournalBytes));
            for (TJournal& j : journals)
                j = ReadJournal(in);
            return journals;
        });
        // Never written empty.
        if (earlier && !earlier->empty() &&
            std::all_of(earlier->begin(), earlier->end(),
                        [](const TJournal& j) { return j.Start.From >= 0; }))
            r.EarlierJournals = std::move(*earlier);
        else
            problem("list of the journals of the parts loaded before");
    }
    if (const TTrailerSection* s = files::FindSection(sections, "CLAS", 1)) {
        // Name, seed, student and file are read in the order EncodeRecord wrote them.
        r.Class = Decode<TClassRecord>(*s, [](TBytesIn& in) {
            TClassRecord c;
            c.ClassName = in.Str();
            c.ClassSeed = in.U64();
            c.StudentId = in.Str();
            c.ClassFile = in.Str();
            return c;
        });
        if (!r.Class)
            problem("class session");
    }
    return r;
}

} // namespace tavrel

// A forger's tool for the tests: the trailer's checksum and binding are not secret, so anybody can
// change what a saved recording's trailer keeps and write a trailer that the program trusts.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTest>

#include <functional>
#include <string_view>

#include "ExperimentFile.h"
#include "RecordingTrailer.h"
#include "TestFiles.h"
#include "Trailer.h"

namespace testing {

// Rewrites the recording's trailer with `change` made to what it keeps, bound to its header and
// samples as a save binds it.
inline void ForgeRecord(const QString& file,
                        const std::function<void(tavrel::TRecordingRecord&)>& change) {
    const QByteArray bytes = ReadAll(file);
    const qsizetype at = bytes.indexOf("TVLTRAIL", tavrel::files::kHeaderBytes);
    QVERIFY(at > 0);
    tavrel::files::TBindingHash binding;
    binding.Add(bytes.constData(), static_cast<size_t>(at));
    const tavrel::files::TTrailerRead trailer = tavrel::files::ParseTrailer(
        std::string_view(bytes.constData() + at, static_cast<size_t>(bytes.size() - at)),
        binding.Value());
    QVERIFY(!trailer.Problem);
    tavrel::TRecordingRecord record = tavrel::DecodeRecord(trailer.Sections);
    change(record);
    const std::string rebuilt =
        tavrel::files::BuildTrailer(binding.Value(), tavrel::EncodeRecord(record));
    WriteAll(file, bytes.left(at) + QByteArray::fromStdString(rebuilt));
}

} // namespace testing

// SPDX-License-Identifier: GPL-2.0-or-later
#include "uls_import.h"

#include "callbook_writer.h"
#include "uls_sources.h"

namespace vektnc::samapi {

bool ImportUls(const std::vector<std::string>& inputs, const std::string& dbPath,
               const std::function<void(const std::string&)>& problem, ImportSummary& summary,
               std::size_t licencesPerRound) {
    summary = ImportSummary{};
    std::string error;
    const auto sources = FindUlsSources(inputs, error);
    if (!sources) {
        problem(error);
        return false;
    }
    // Started first, so that a callbook that cannot be written is known before the long read.
    const auto writer = CallbookWriter::begin(dbPath, error, problem);
    if (!writer) {
        problem(error);
        return false;
    }
    LicenceSink sink;
    sink.write = [&](const CallbookRecord& record, std::string& failure) {
        return writer->add(record, failure);
    };
    // A later round's licence is newer than an earlier round's of its callsign.
    sink.laterRound = [&] { writer->mayRepeatCallsigns(); };
    if (!ReadLicences(*sources, licencesPerRound, problem, summary, sink)) return false;
    if (summary.licences == 0) {
        problem(sources->hd.name() + ": no active licences");
        return false;
    }
    if (!writer->finish(sources->date(), error)) {
        problem(error);
        return false;
    }
    summary.licences -= writer->dropped();
    return true;
}

} // namespace vektnc::samapi

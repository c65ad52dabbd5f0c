// The archive reader: unpacks a zip archive into a folder. An entry whose path
// would lead outside the target folder (absolute, "..", or a link out) is not
// written; the archive then answers QF_ArchiveEntryRefused after the others.
#pragma once

#include "file_system.hpp"

host_error QAExtractArchive(const QF::Location& archive, const QF::Location& target_folder);

// The archive reader: unpacks a zip archive into a folder, whole or not at all.
// Each file is written under a temporary name and takes its own name only once
// all of it was read and its checksum holds. On any failure everything written
// is removed again and the reader answers:
//   QF_ArchiveUnreadable      damaged, cut short or a checksum mismatch;
//   QF_ArchiveEntryRefused    a link (symbolic or hard), a path leading
//                             outside the folder, or a path part that is not
//                             a name every platform keeps (":" or another
//                             character Windows refuses, a trailing "." or
//                             " ", a device name such as CON or NUL);
//   QF_ArchiveEntryKind       an entry that is neither file, folder nor link
//                             (a device, a pipe);
//   QF_ArchiveEncrypted       an encrypted entry;
//   QF_ArchiveMethodUnsupported  a file compressed otherwise than stored or
//                             deflate (bzip2, LZMA, ...), refused alike on
//                             every platform;
//   QF_ArchiveNameUnreadable  an entry name that is not UTF-8;
//   QF_ArchiveTooLarge        more bytes than the ceiling: 64 times the
//                             archive's size, at most 16 GiB, and never past
//                             the disk's free space less a margin;
//   QF_CreationError          a file or folder could not be written.
// The target folder must exist and must not itself be a link.
#pragma once

#include "host/file_system.hpp"

host_error QAExtractArchive(const QF::Location& archive, const QF::Location& target_folder);

// Error codes of the host's plug-in interface and of its file-system library.
// 0 is success; every code travels as a signed 32-bit return value.
#pragma once

#include <cstdint>

using host_error = std::int32_t;

// The codes have their top bit set, so as signed 32-bit values they are negative: 0x81060002
// becomes -2130313214. A failure test therefore has to compare with NoError; a test for values
// above zero would miss them all.
constexpr host_error host_code(std::uint32_t bits) { return static_cast<host_error>(bits); }

constexpr host_error NoError = 0;

// Plug-in interface.
constexpr host_error APIERR_GENERAL = host_code(0x81060001);
// The mesh builder passes this code to its error report but returns -108, so its callers can't
// recognise its own allocation failures by this value.
constexpr host_error APIERR_MEMFULL = host_code(0x81060002);
constexpr host_error APIERR_CANCEL = host_code(0x81060003);
constexpr host_error APIERR_BADID = host_code(0x81060065);
constexpr host_error APIERR_BADINDEX = host_code(0x81060066);
constexpr host_error APIERR_BADNAME = host_code(0x81060067);
// create_mesh answers this for an outline of fewer than three points, before it asks for the
// element defaults.
constexpr host_error APIERR_BADPARS = host_code(0x81060068);
constexpr host_error APIERR_BADPOLY = host_code(0x81060069);
constexpr host_error APIERR_BADVALUE = host_code(0x81060070);
constexpr host_error APIERR_BADELEMENTTYPE = host_code(0x81060071);
// This steers control as well as reporting failure: when creating the whole mesh answers it,
// create_mesh goes on to create_pieces. From a piece it ends the loop like any other error.
constexpr host_error APIERR_IRREGULARPOLY = host_code(0x81060072);
constexpr host_error APIERR_NOMORE = host_code(0x810600CA);
constexpr host_error APIERR_NOLIB = host_code(0x810600CC);
constexpr host_error APIERR_NAMEALREADYUSED = host_code(0x810600E4);
constexpr host_error APIERR_ATTREXIST = host_code(0x8106012D);
constexpr host_error APIERR_DELETED = host_code(0x8106012E);
constexpr host_error APIERR_NOTINIT = host_code(0x81060385);
constexpr host_error APIERR_NESTING = host_code(0x81060386);
constexpr host_error APIERR_NOTSUPPORTED = host_code(0x81060387);
constexpr host_error APIERR_REFUSEDCMD = host_code(0x81060388);
constexpr host_error APIERR_REFUSEDPAR = host_code(0x81060389);
constexpr host_error APIERR_READONLY = host_code(0x8106038A);
constexpr host_error APIERR_COMMANDFAILED = host_code(0x8106038C);
constexpr host_error APIERR_NEEDSUNDOSCOPE = host_code(0x8106038D);

// File-system library: ten ranges of 256 codes from 0x81010000.
constexpr host_error QF_ErrorBase = host_code(0x81010000);
constexpr host_error QF_LocationErrors = host_code(0x81010000);
// A range's name is its first code, so this equals QF_FileNotFound, and a switch can't have a case
// for both. Clearing the low eight bits gives the range: 0x81010103 becomes 0x81010100.
constexpr host_error QF_FileErrors = host_code(0x81010100);
constexpr host_error QF_FolderErrors = host_code(0x81010200);
constexpr host_error QF_FileSystemErrors = host_code(0x81010300);
constexpr host_error QF_TreeEnumeratorErrors = host_code(0x81010400);
// The named ranges are not contiguous: this is index 8, from 0x800 / 256, although it follows
// index 4.
constexpr host_error QF_ZipErrors = host_code(0x81010800);

constexpr host_error QF_FileNotFound = host_code(0x81010100);
constexpr host_error QF_NotAFile = host_code(0x81010101);
constexpr host_error QF_AccessDenied = host_code(0x81010102);
// The archive reader also answers this code, so testing for the zip range alone would miss some
// extraction failures.
constexpr host_error QF_CreationError = host_code(0x81010103);
constexpr host_error QF_NoMoreOSFile = host_code(0x81010104);
constexpr host_error QF_IllegalPosition = host_code(0x81010105);
constexpr host_error QF_InvalidTime = host_code(0x81010106);

// Codes of the stand-in library's own: no row of their own, named by their range.
constexpr host_error QF_BadLocation = host_code(0x81010001);
constexpr host_error QF_NameMissing = host_code(0x81010002);
constexpr host_error QF_FolderNotFound = host_code(0x81010200);
constexpr host_error QF_FolderNotEmpty = host_code(0x81010201);
constexpr host_error QF_FolderDeleteFailed = host_code(0x81010202);
constexpr host_error QF_FileNotOpen = host_code(0x81010107);
constexpr host_error QF_FileSystemNotInit = host_code(0x81010300);
constexpr host_error QF_MoveFailed = host_code(0x81010301);
constexpr host_error QF_ArchiveUnreadable = host_code(0x81010800);
constexpr host_error QF_ArchiveEntryRefused = host_code(0x81010801);
constexpr host_error QF_ArchiveNameUnreadable = host_code(0x81010802);
constexpr host_error QF_ArchiveTooLarge = host_code(0x81010803);
constexpr host_error QF_ArchiveEntryKind = host_code(0x81010804);
constexpr host_error QF_ArchiveEncrypted = host_code(0x81010805);
constexpr host_error QF_ArchiveMethodUnsupported = host_code(0x81010806);

// The host's answers while one library part is written. A refused section
// open, write or end, parameter build, details set or section add leaves the
// part broken while its sequence goes on to the save; the first refusal of a
// part is kept, so that the part is reported once.
#pragma once

#include "host/error_codes.hpp"
#include "host/libpart_records.hpp"

class libpart_answers {
public:
    // Keeps the first refusal; `call` names the host call in words ("a
    // section write") and must outlive the part. Answers `answer`.
    host_error note(host_error answer, const char* call) noexcept;
    // A failure of the plug-in's own while writing (out of memory, say).
    void note_failure(const char* reason) noexcept;
    bool failed() const noexcept { return failed_; }
    // Reports the part once when something was noted.
    void report(const host_libpart_record& part) const;

private:
    bool failed_ = false;
    host_error code_ = NoError;
    const char* call_ = "";
    const char* reason_ = "";
};

// "Library part <name> could not be written: <reason>".
void report_unwritten_part(const host_libpart_record& part, const char* reason);

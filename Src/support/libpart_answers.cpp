#include "support/libpart_answers.hpp"

#include "support/errors.hpp"
#include "host/uni_string.hpp"

host_error libpart_answers::note(host_error answer, const char* call) noexcept
{
    if (answer != NoError && !failed_) {
        failed_ = true;
        code_ = answer;
        call_ = call;
    }
    return answer;
}

void libpart_answers::note_failure(const char* reason) noexcept
{
    if (failed_) return;
    failed_ = true;
    reason_ = reason;
}

void libpart_answers::report(const host_libpart_record& part) const
{
    if (!failed_) return;
    if (code_ == NoError) {
        report_unwritten_part(part, reason_);
        return;
    }
    const QZ::UniString name(part.name);
    report_text("Library part %s could not be written: the host refused %s (%s)", name.ToCStr(CC_UTF8).c_str(), call_,
                api_error_name(code_));
}

void report_unwritten_part(const host_libpart_record& part, const char* reason)
{
    const QZ::UniString name(part.name);
    report_text("Library part %s could not be written: %s", name.ToCStr(CC_UTF8).c_str(), reason);
}

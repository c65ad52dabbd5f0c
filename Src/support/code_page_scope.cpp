/*
 * Saves both console code pages before switching to 65001; the destructor sets the saved pages
 * again even when that page was not valid.
 */
#include "support/code_page_scope.hpp"

#include "support/platform.hpp"

namespace {
constexpr std::uint32_t utf8_code_page = 65001;
}

code_page_scope::code_page_scope()
    : input_(platform::console_input_code_page()), output_(platform::console_output_code_page())
{
    if (platform::code_page_is_valid(utf8_code_page)) platform::set_console_code_pages(utf8_code_page, utf8_code_page);
}

code_page_scope::~code_page_scope() { platform::set_console_code_pages(input_, output_); }

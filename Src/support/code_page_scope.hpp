// Switches the console to UTF-8 (65001) for the lifetime of the scope when the
// system knows that code page, and puts back the pages it found on every path.
#pragma once

#include <cstdint>

class code_page_scope {
public:
    code_page_scope();
    ~code_page_scope();
    code_page_scope(const code_page_scope&) = delete;
    code_page_scope& operator=(const code_page_scope&) = delete;

private:
    std::uint32_t input_;
    std::uint32_t output_;
};

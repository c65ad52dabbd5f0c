// The error that a DXF read raises when the drawing's references cannot be
// resolved. It carries one of the fixed texts "unknown reference" and
// "Circular references!"; the reader's caller catches it.
#pragma once

#include <exception>

namespace SimpleDxf {

class ReaderError : public std::exception {
public:
    // `text` must outlive the error (the reader passes literals).
    explicit ReaderError(const char* text) noexcept : message_(text) {}
    const char* what() const noexcept override { return message_; }

private:
    const char* message_;
};

} // namespace SimpleDxf

// Drops what is written to standard output while it lives: the 3DS reader
// traces every chunk there, and a test that runs an import thousands of times
// would otherwise write (and flush, line by line) hundreds of megabytes.
#pragma once

#include <iostream>
#include <streambuf>

class QuietOutput {
public:
    QuietOutput() noexcept : kept_(std::cout.rdbuf(&drop_)) {}
    ~QuietOutput() { std::cout.rdbuf(kept_); }
    QuietOutput(const QuietOutput&) = delete;
    QuietOutput& operator=(const QuietOutput&) = delete;

private:
    class drop_buffer : public std::streambuf {
    protected:
        std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
        int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    };
    drop_buffer drop_;
    std::streambuf* kept_;
};

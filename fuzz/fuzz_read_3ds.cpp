// libFuzzer entry: the 3DS reader on arbitrary bytes. The trace is formatted
// in full but discarded.
#include "readers/3ds/chunk_names_3ds.hpp"
#include "readers/3ds/reader_3ds.hpp"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <streambuf>

namespace {

class discarding_buffer : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    init_chunk_name_table();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QZ::HostVector<std::uint8_t> buffer(data, data + size);
    discarding_buffer discard;
    std::ostream trace(&discard);
    model_3ds model;
    read_3ds_model(model, buffer, trace);
    return 0;
}

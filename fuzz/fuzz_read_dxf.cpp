// libFuzzer entry: the DXF reader on arbitrary bytes. The two reference
// errors and memory exhaustion are answers, not faults.
#include "readers/dxf/reader.hpp"

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SimpleDxf::Reader reader;
    try {
        reader.read(std::span<const std::uint8_t>(data, size));
    } catch (const SimpleDxf::ReaderError&) {
    } catch (const std::bad_alloc&) {
    }
    return 0;
}

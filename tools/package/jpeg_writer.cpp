#include "jpeg_writer.hpp"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include <jpeglib.h>

namespace qpkg {

namespace {

// libjpeg reports a fatal error through error_exit, which must not return;
// it jumps back to the encoder, which then cleans up.
struct JpegError {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
};

[[noreturn]] void jump_back(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Runs libjpeg; answers false when it failed. No object with a destructor
// lives in this frame, so the jump out of libjpeg leaves nothing behind
// except the output buffer, which is freed here.
bool run_encoder(const std::uint8_t* pixels, int width, int height, int quality, unsigned char** out,
                 unsigned long* out_size)
{
    jpeg_compress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jump_back;
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_compress(&info);
        std::free(*out);
        *out = nullptr;
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, out_size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels + info.next_scanline * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

std::vector<std::uint8_t> encode_jpeg(std::span<const std::uint8_t> pixels, int width, int height, int quality)
{
    if (width <= 0 || height <= 0 || width > 65500 || height > 65500)
        throw std::invalid_argument("JPEG size out of range");
    if (pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3)
        throw std::invalid_argument("JPEG pixels do not match the size");
    unsigned char* out = nullptr;
    unsigned long out_size = 0;
    if (!run_encoder(pixels.data(), width, height, quality, &out, &out_size))
        throw std::runtime_error("JPEG encoding failed");
    const std::unique_ptr<unsigned char, decltype(&std::free)> owner(out, &std::free);
    return std::vector<std::uint8_t>(out, out + out_size);
}

} // namespace qpkg

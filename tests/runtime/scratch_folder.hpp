// A fresh empty folder below the system's temporary folder, removed with
// everything in it when the test ends.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "scratch_path.hpp"

class ScratchFolder {
public:
    ScratchFolder()
    {
        path_ = make_scratch_folder("runtime-test-");
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const noexcept { return path_; }
    std::string operator/(const std::string& name) const { return utf8_text(path_ / utf8_path(name)); }

    void write(const std::string& name, const std::string& content) const
    {
        std::ofstream(path_ / utf8_path(name), std::ios::binary) << content;
    }
    std::string read(const std::string& name) const
    {
        std::ifstream in(path_ / utf8_path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path path_;
};

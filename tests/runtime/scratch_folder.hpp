// A fresh empty folder below the system's temporary folder, removed with
// everything in it when the test ends.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "scratch_path.hpp"
#include "sim/control.hpp"

class ScratchFolder {
public:
    ScratchFolder()
    {
        path_ = make_scratch_folder("runtime-test-");
    }
    // A destructor must not throw, so the error_code overload is used and a failed removal goes
    // unreported.
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would remove the same folder a second time, while the other object still uses it.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const noexcept { return path_; }
    std::string operator/(const std::string& name) const { return sim::paths::utf8(path_ / sim::paths::from_utf8(name)); }

    // Folders in the name must already exist, since a stream creates none. Binary mode keeps
    // archive bytes unchanged.
    void write(const std::string& name, const std::string& content) const
    {
        std::ofstream(path_ / sim::paths::from_utf8(name), std::ios::binary) << content;
    }
    // A file that cannot be opened reads as an empty string.
    std::string read(const std::string& name) const
    {
        std::ifstream in(path_ / sim::paths::from_utf8(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path path_;
};

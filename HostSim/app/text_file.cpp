#include "text_file.hpp"
#include "sim/control.hpp"

#include <fstream>
#include <sstream>
#include <system_error>

bool read_text_file(const std::filesystem::path& file, std::string& text, std::string& error)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read " + sim::paths::utf8(file);
        return false;
    }
    std::ostringstream content;
    content << in.rdbuf();
    text = content.str();
    return true;
}

bool read_json_file(const std::filesystem::path& file, nlohmann::json& value, std::string& error)
{
    std::string text;
    if (!read_text_file(file, text, error)) return false;
    // With exceptions turned off, the parser marks bad input as a discarded value, which is tested
    // next.
    value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded()) {
        error = sim::paths::utf8(file) + " is not valid JSON";
        return false;
    }
    return true;
}

bool write_text_file_replacing(const std::filesystem::path& file, std::string_view text, std::string& error)
{
    return write_file_replacing(
        file, [text](std::ostream& out) { out.write(text.data(), static_cast<std::streamsize>(text.size())); }, error);
}

bool write_file_replacing(const std::filesystem::path& file, const std::function<void(std::ostream&)>& write,
                          std::string& error)
{
    std::filesystem::path temporary = file;
    temporary += ".new";
    std::error_code ec;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        write(out);
        out.close();
        if (!out) {
            error = "cannot write " + sim::paths::utf8(temporary);
            std::filesystem::remove(temporary, ec);
            return false;
        }
    }
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        error = "cannot replace " + sim::paths::utf8(file) + ": " + ec.message();
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

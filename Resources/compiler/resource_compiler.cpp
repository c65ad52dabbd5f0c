// Build tool: turns the resource sources of Resources/ into one C++ source
// that embeds them in the plug-in module and hands them over through
// StrucoraModuleResources(), or, for Windows, into a compiled resource file
// (.res) that windres links into the module as its real resources (type by
// its four letters, name by its number).
//
//   resource_compiler <output.cpp | output.res> <source files...>
//
// Sources, by file name:
//   strings.json         {"<id>": ["item 1", "item 2", ...], ...}  -> string lists (STR#)
//   dialogs/<id>.json    dialog description                        -> QDLG, kept as JSON text
//   helplists/<id>.json  {"name": "...", "entries": [[item, "help", "anchor"], ...]} -> QHLP
//   icons/<id>.<ext>     picture bytes                             -> QICN
//   identity.json        the plug-in's identity record             -> QIDN 1
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct resource {
    std::string type;   // four letters
    int id;
    std::vector<unsigned char> bytes;
};

std::string read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<unsigned char> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

void put_u16(std::vector<unsigned char>& out, std::uint32_t value)
{
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

void put_text(std::vector<unsigned char>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

// Help list: u32 byte count of what follows, name, u16 entry count, then per
// entry u16 item, help text and anchor; numbers little-endian.
std::vector<unsigned char> help_list(const nlohmann::json& source)
{
    std::vector<unsigned char> body;
    put_text(body, source.at("name").get<std::string>());
    const auto& entries = source.at("entries");
    put_u16(body, static_cast<std::uint32_t>(entries.size()));
    for (const auto& entry : entries) {
        put_u16(body, entry.at(0).get<std::uint32_t>());
        put_text(body, entry.at(1).get<std::string>());
        put_text(body, entry.at(2).get<std::string>());
    }
    std::vector<unsigned char> out;
    const auto size = static_cast<std::uint32_t>(body.size());
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<unsigned char>((size >> shift) & 0xFF));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

void add_source(const std::filesystem::path& path, std::vector<resource>& out)
{
    const std::string file = path.filename().string();
    const std::string folder = path.parent_path().filename().string();
    const std::string stem = path.stem().string();
    if (file == "strings.json") {
        const auto lists = nlohmann::json::parse(read_file(path));
        for (const auto& [id, items] : lists.items()) {
            std::vector<unsigned char> bytes;
            for (const auto& item : items) put_text(bytes, item.get<std::string>());
            out.push_back({"STR#", std::stoi(id), bytes});
        }
    } else if (folder == "dialogs") {
        const auto dialog = nlohmann::json::parse(read_file(path));
        if (dialog.at("id").get<int>() != std::stoi(stem)) throw std::runtime_error(file + ": id differs from the file name");
        out.push_back({"QDLG", std::stoi(stem), bytes_of(dialog.dump())});
    } else if (folder == "helplists") {
        out.push_back({"QHLP", std::stoi(stem), help_list(nlohmann::json::parse(read_file(path)))});
    } else if (folder == "icons") {
        out.push_back({"QICN", std::stoi(stem), bytes_of(read_file(path))});
    } else if (file == "identity.json") {
        out.push_back({"QIDN", 1, bytes_of(nlohmann::json::parse(read_file(path)).dump())});
    } else {
        throw std::runtime_error("unknown resource source " + path.string());
    }
}

void write_output(const std::filesystem::path& path, const std::vector<resource>& resources)
{
    std::ostringstream cpp;
    cpp << "// Generated from Resources/ by resource_compiler; do not edit.\n"
           "#include \"host/resources.hpp\"\n\nnamespace {\n\n";
    for (std::size_t i = 0; i < resources.size(); ++i) {
        cpp << "const unsigned char data_" << i << "[] = {";
        for (std::size_t b = 0; b < resources[i].bytes.size(); ++b) cpp << (b % 24 == 0 ? "\n" : "") << int(resources[i].bytes[b]) << ',';
        cpp << "0};\n";
    }
    cpp << "\nconst QH::ModuleResource entries[] = {\n";
    for (std::size_t i = 0; i < resources.size(); ++i)
        cpp << "    {QH::resource_type(\"" << resources[i].type << "\"), " << resources[i].id << ", data_" << i << ", "
            << resources[i].bytes.size() << "},\n";
    cpp << "};\n\nconst QH::ModuleResourceTable table{" << resources.size() << ", entries};\n\n} // namespace\n\n"
           "extern \"C\" __attribute__((visibility(\"default\"))) const QH::ModuleResourceTable* StrucoraModuleResources()\n"
           "{\n    return &table;\n}\n";
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << cpp.str();
    if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

void put_u32(std::vector<unsigned char>& out, std::uint32_t value)
{
    put_u16(out, value & 0xFFFF);
    put_u16(out, value >> 16);
}

void pad_to_four(std::vector<unsigned char>& out)
{
    while (out.size() % 4 != 0) out.push_back(0);
}

// One entry of a .res file: its header (sizes, type as a UTF-16 name, name as
// a number, flags, neutral language) and its data, both padded to 4 bytes.
void put_res_entry(std::vector<unsigned char>& out, const std::string& type, std::uint16_t id,
                   const std::vector<unsigned char>& data)
{
    std::vector<unsigned char> names;
    for (const char letter : type) put_u16(names, static_cast<unsigned char>(letter));
    put_u16(names, 0);
    put_u16(names, 0xFFFF);
    put_u16(names, id);
    pad_to_four(names);
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    put_u32(out, static_cast<std::uint32_t>(8 + names.size() + 16));
    out.insert(out.end(), names.begin(), names.end());
    put_u32(out, 0);          // data version
    put_u16(out, 0x1030);     // moveable, pure, discardable
    put_u16(out, 0);          // language neutral
    put_u32(out, 0);          // version
    put_u32(out, 0);          // characteristics
    out.insert(out.end(), data.begin(), data.end());
    pad_to_four(out);
}

void write_res(const std::filesystem::path& path, const std::vector<resource>& resources)
{
    // A .res file starts with an empty entry that marks it as 32-bit.
    std::vector<unsigned char> out = {0, 0, 0, 0, 0x20, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0};
    out.resize(32, 0);
    for (const resource& entry : resources) {
        if (entry.id < 1 || entry.id > 0xFFFF) throw std::runtime_error("resource id " + std::to_string(entry.id) + " is no Windows resource number");
        put_res_entry(out, entry.type, static_cast<std::uint16_t>(entry.id), entry.bytes);
    }
    std::filesystem::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    if (!file.flush()) throw std::runtime_error("cannot write " + path.string());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: resource_compiler <output.cpp | output.res> <sources...>\n";
        return 2;
    }
    try {
        std::vector<resource> resources;
        for (int i = 2; i < argc; ++i) add_source(argv[i], resources);
        for (std::size_t i = 0; i < resources.size(); ++i)
            for (std::size_t j = i + 1; j < resources.size(); ++j)
                if (resources[i].type == resources[j].type && resources[i].id == resources[j].id)
                    throw std::runtime_error("resource " + resources[i].type + " " + std::to_string(resources[i].id) + " defined twice");
        const std::filesystem::path output = argv[1];
        if (output.extension() == ".res") {
            write_res(output, resources);
        } else {
            write_output(output, resources);
        }
    } catch (const std::exception& error) {
        std::cerr << "resource_compiler: " << error.what() << '\n';
        return 1;
    }
    return 0;
}

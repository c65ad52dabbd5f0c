// A fresh folder per test with the plug-in's folder, the common documents
// folder (special location 9) and the import folder's parent (13) inside,
// and small helpers to write and read its files byte for byte.
#pragma once

#include "config/mini_ini.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>
#include <utility>
#include <vector>

class ConfigFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Paths inside the test's folder.
    std::filesystem::path plugin_dir() const { return root_ / "plugin"; }
    std::filesystem::path documents_dir() const { return root_ / "Documents"; }
    std::filesystem::path import_parent_dir() const { return root_ / "Import"; }
    std::filesystem::path root() const { return root_; }

    static void write_file(const std::filesystem::path& path, const std::string& bytes);
    static std::string read_file(const std::filesystem::path& path);

private:
    std::filesystem::path root_;
};

// Entries as (key, value) pairs up to the first free one.
std::vector<std::pair<std::string, std::string>> used_entries(std::span<const MiniIniEntry> entries);
// An entry with the given key and value.
MiniIniEntry make_entry(const std::string& key, const std::string& value);
// The text of a host error as the plug-in writes it: "<prefix> *code:name:description*".
std::string host_error_text(const std::string& prefix, int code);

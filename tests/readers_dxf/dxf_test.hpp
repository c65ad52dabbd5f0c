// Shared fixture of the DXF reader tests: every test must leave no host
// memory live once its readers are gone.
#pragma once

#include "package/dxf_writer.hpp"
#include "readers/dxf/reader.hpp"
#include "sim/control.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quorvik_test {

using qpkg::DxfWriter;

inline std::span<const std::uint8_t> asBytes(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

class DxfTest : public ::testing::Test {
protected:
    void SetUp() override { live_before_ = sim::memory::counts().live_blocks; }
    void TearDown() override
    {
        EXPECT_EQ(sim::memory::counts().live_blocks, live_before_) << "host memory left live";
    }

private:
    std::size_t live_before_ = 0;
};

template <class Case>
class DxfCaseTest : public DxfTest, public ::testing::WithParamInterface<Case> {};

// The entity at `index` of `list` as kind T; fails the test on another kind.
template <class T>
const T& entityAt(const SimpleDxf::EntityList& list, std::size_t index)
{
    const auto* entity = index < list.size() ? dynamic_cast<const T*>(list[index].get()) : nullptr;
    if (entity == nullptr) throw std::runtime_error("no entity of that kind at " + std::to_string(index));
    return *entity;
}

namespace {
// Names a parameterised case by its `name` in test output.
template <class Case>
    requires requires(const Case& c) { c.name; }
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}
} // namespace

inline std::string textOf(const SimpleDxf::OptionalText& text)
{
    return text ? std::string(text->data(), text->size()) : std::string("<none>");
}

// A drawing of one ENTITIES section holding what `fill` writes.
template <class Fill>
DxfWriter entitiesDrawing(Fill fill, std::string_view line_end = "\n")
{
    DxfWriter w(line_end);
    w.begin_section("ENTITIES");
    fill(w);
    w.end_section().end_of_file();
    return w;
}

} // namespace quorvik_test

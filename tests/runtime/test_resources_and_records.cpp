/*
 * Checks string-list resources, the recording of debug prints and beeps, and the simulated
 * platform settings. A resource table is registered under a handle, opened as a module and read by
 * list id and item number until the module is removed. The recorders and platform settings outlive
 * a single test, so the tests that use them clear them first and again at the end.
 */
#include "host/diagnostics.hpp"
#include "host/resources.hpp"
#include "sim/control.hpp"

#include <gtest/gtest.h>

#include <array>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

// "OK", "Avbryt", "Bl\xC3\xA5" and a last item without its NUL.
constexpr unsigned char strings[] = {'O', 'K', 0, 'A', 'v', 'b', 'r', 'y', 't', 0, 'B', 'l', 0xC3, 0xA5, 0, 'e', 'n', 'd'};

// The second entry has an id but no data, and a lookup in it must answer like an unknown id, not
// like a bad index.
const std::array<QH::ModuleResource, 2> entries = {{
    {QH::StringList, 32000, strings, sizeof strings},
    {QH::StringList, 32001, nullptr, 0},
}};
const QH::ModuleResourceTable table{static_cast<std::uint32_t>(entries.size()), entries.data()};

std::string utf8(const QZ::UniString& text) { return text.ToCStr().c_str(); }

TEST(Resources, StringListItemsCountFromOne)
{
    // Only the address of this variable matters: it serves as a unique handle for the module.
    int handle = 0;
    sim::resources::register_module(&handle, &table);
    const QH::Module module = QHInitModuleImageCache(&handle);
    ASSERT_NE(module, QH::NoModule);

    const std::pair<std::int32_t, const char*> items[] = {{1, "OK"}, {2, "Avbryt"}, {3, "Bl\xC3\xA5"}, {4, "end"}};
    for (const auto& [index, text] : items) {
        QZ::UniString out;
        EXPECT_EQ(QHGetIndString_ParamAdapter(&out, 32000, index, module), NoError) << index;
        EXPECT_EQ(utf8(out), text);
    }
    // The old text shows that a failed lookup empties the output. Index 5 is one past the last
    // item and 0 is one before the first, as items count from 1.
    QZ::UniString out("stale", CC_UTF8);
    EXPECT_EQ(QHGetIndString_ParamAdapter(&out, 32000, 5, module), APIERR_BADINDEX);
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_EQ(QHGetIndString_ParamAdapter(&out, 32000, 0, module), APIERR_BADINDEX);
    EXPECT_EQ(QHGetIndString_ParamAdapter(&out, 32001, 1, module), APIERR_BADID);
    EXPECT_EQ(QHGetIndString_ParamAdapter(&out, 31999, 1, module), APIERR_BADID);

    // The raw resource comes back whole, with the separating NULs: 3 + 7 + 5 + 3 = 18 bytes.
    EXPECT_EQ(QH::GetResource(module, QH::StringList, 32000).size(), sizeof strings);
    const std::size_t open = sim::resources::open_modules();
    QHRemoveModuleImageCache(module);
    EXPECT_EQ(sim::resources::open_modules(), open - 1);
    EXPECT_TRUE(QH::GetResource(module, QH::StringList, 32000).empty()) << "a removed cache answers nothing";
    // The handle is the address of a local variable, so its registration is withdrawn before that
    // address goes out of use.
    sim::resources::register_module(&handle, nullptr);
}

TEST(Resources, AModuleWithoutATableGivesNoModule)
{
    sim::record::clear();
    // The test program itself is loaded and carries no resource table.
#ifdef _WIN32
    void* self = GetModuleHandleW(nullptr);
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(QHInitModuleImageCache(self), QH::NoModule);
#else
    void* self = dlopen(nullptr, RTLD_NOW);
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(QHInitModuleImageCache(self), QH::NoModule);
    dlclose(self);
#endif
    // The failed lookup leaves exactly one debug print behind, which is why the record was cleared
    // at the start.
    EXPECT_EQ(sim::record::debug_prints().size(), 1u);
    sim::record::clear();
}

TEST(Diagnostics, PrintsAndBeepsAreRecorded)
{
    sim::record::clear();
    QJPrintf("value %d of %s", 7, "x");
    QZSysBeep();
    QZSysBeep();
    ASSERT_EQ(sim::record::debug_prints().size(), 1u);
    EXPECT_EQ(sim::record::debug_prints()[0], "value 7 of x");
    EXPECT_EQ(sim::record::beeps(), 2u);
    sim::record::clear();
    EXPECT_TRUE(sim::record::debug_prints().empty());
    EXPECT_EQ(sim::record::beeps(), 0u);
}

TEST(Platform, CodePagesAndOpener)
{
    sim::platform::reset();
    EXPECT_EQ(sim::platform::code_pages().input, 850u);
    EXPECT_EQ(sim::platform::code_pages().output, 850u);
    EXPECT_TRUE(sim::platform::code_page_valid(65001));
    sim::platform::set_utf8_code_page_valid(false);
    EXPECT_FALSE(sim::platform::code_page_valid(65001));
    EXPECT_TRUE(sim::platform::code_page_valid(850));

    // Each call is logged as well as applied: the current pair is the latest one, while entry 0 of
    // the log still holds the first.
    sim::platform::set_code_pages({65001, 65001});
    sim::platform::set_code_pages({850, 437});
    EXPECT_EQ(sim::platform::code_pages().output, 437u);
    ASSERT_EQ(sim::platform::code_page_sets().size(), 2u);
    EXPECT_EQ(sim::platform::code_page_sets()[0].input, 65001u);

    sim::platform::record_open("https://example.org/kart");
    ASSERT_EQ(sim::platform::opened().size(), 1u);
    EXPECT_EQ(sim::platform::opened()[0], "https://example.org/kart");
    sim::platform::reset();
    EXPECT_TRUE(sim::platform::opened().empty());
}

} // namespace

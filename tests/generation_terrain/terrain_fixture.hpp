// Shared pieces of the terrain tests: small 3DS models written with the chunk
// writer into a scratch folder, and the fake host set up around each test.
#pragma once

#include "host_bytes.hpp"
#include "package/chunk_writer_3ds.hpp"
#include "fake_host.hpp"
#include "generation/terrain_mesh_builder.hpp"
#include "support/host_calls.hpp"
#include "support/host_table.hpp"
#include "readers/3ds/chunk_ids_3ds.hpp"
#include "readers/3ds/model_3ds.hpp"
#include "sim/control.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace terrain_fixture {

// Face indices count from 0 within the mesh's own vertices, since each mesh becomes an object of
// its own in the file.
struct mesh {
    std::vector<vertex_3ds> vertices;
    std::vector<face_3ds> faces;
};

// The bytes of a 3DS file with one triangle object per mesh.
inline QZ::HostVector<std::uint8_t> model_bytes(const std::vector<mesh>& meshes)
{
    using namespace chunk_id_3ds;
    // Each begin() needs its end(), innermost chunk first: the two opened here are closed after
    // the loop, and each mesh closes its own two. The counts are 16-bit, so a mesh can hold at
    // most 65535 vertices or faces.
    qpkg::ChunkWriter3ds w;
    w.begin(m3d_magic).begin(mdata);
    for (const mesh& m : meshes) {
        w.begin(named_object).name("obj").begin(tri_object);
        w.begin(point_array).u16(static_cast<std::uint16_t>(m.vertices.size()));
        for (const vertex_3ds& v : m.vertices) w.f32(v.x).f32(v.y).f32(v.z);
        w.end();
        // A mesh without faces gets no face chunk at all, instead of one with a count of 0.
        if (!m.faces.empty()) {
            w.begin(face_array).u16(static_cast<std::uint16_t>(m.faces.size()));
            // The fourth word of each face is written as 0, so only the three corners of face_3ds
            // reach the file.
            for (const face_3ds& f : m.faces) w.u16(f.a).u16(f.b).u16(f.c).u16(0);
            w.end();
        }
        w.end().end();
    }
    w.end().end();
    return host_bytes(w.bytes());
}

// The first corner is repeated at the end, so the four corners give five points. For a positive
// size they run counter-clockwise from the origin.
inline std::vector<API_Coord> closed_square(double size)
{
    return {{0, 0}, {size, 0}, {size, size}, {0, size}, {0, 0}};
}

inline API_Coord xy(const host_mesh_level_coord& c) { return {c.x, c.y}; }

// Fake host, scratch folder and a check that nothing is left live.
class TerrainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host_table::set(fake_host::reset_table());
        sim::record::clear();
        sim::clock::set_time(1700000000);
        // The process id and the test name keep tests that run at the same time out of each
        // other's folders.
        folder_ = std::filesystem::temp_directory_path() /
                  ("quorvik-terrain-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
        // The counts are read last, so that whatever the setup itself still holds belongs to the
        // starting level.
        start_ = sim::memory::counts();
    }
    void TearDown() override
    {
        // The locations are released before the counts are read, or those the fixture still holds
        // could show up as live. The checks use EXPECT, so the cleanup after them runs even when
        // they fail.
        locations_.clear();
        const sim::memory::Counts now = sim::memory::counts();
        EXPECT_EQ(now.live_blocks, start_.live_blocks);
        EXPECT_EQ(now.live_handles, start_.live_handles);
        sim::memory::fail_nth_request(0);
        sim::memory::fail_nth_handle(0);
        sim::clock::use_system_time();
        std::filesystem::remove_all(folder_);
    }

    // Runs body as the undoable command in which the mesh is placed.
    template <class Body>
    host_error in_command(Body&& body)
    {
        // The body is passed on as an lvalue, so the caller's object is not moved from, and the
        // error of the command is returned unchanged.
        return QLAPI_CallUndoableCommand(command_title_, body);
    }

    std::string path_of(const std::string& name) const { return (folder_ / name).string(); }

    // A location kept alive for the test (the job points at it).
    const QF::Location* location(const std::string& name)
    {
        // The vector holds pointers, so a location keeps its address when the vector grows and
        // jobs made earlier stay valid. The file itself need not exist.
        locations_.push_back(std::make_unique<QF::Location>(QZ::UniString(path_of(name).c_str(), CC_UTF8)));
        return locations_.back().get();
    }

    const QF::Location* write_file(const std::string& name, const QZ::HostVector<std::uint8_t>& bytes)
    {
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before its location is handed out.
        std::ofstream(folder_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return location(name);
    }

    const QF::Location* write_model(const std::string& name, const std::vector<mesh>& meshes)
    {
        return write_file(name, model_bytes(meshes));
    }

    const QF::Location* empty_location()
    {
        locations_.push_back(std::make_unique<QF::Location>());
        return locations_.back().get();
    }

    // The job points at locations owned by the fixture, so it must not be used after TearDown. The
    // area is copied point by point and not closed here; the caller passes a closed outline where
    // one is needed. The pens, fill, material and layer all have different values, so a mix-up
    // between them shows in the result.
    terrain_job job_with(const std::vector<API_Coord>& area, const QF::Location* terrain)
    {
        terrain_job job;
        job.terrain = terrain;
        job.road = empty_location();
        job.water = empty_location();
        job.fill_pen = 3;
        job.background_pen = 4;
        job.fill = 5;
        job.contour_pen = 61;
        job.material = 77;
        job.layer = 8;
        for (const API_Coord& c : area) job.area.Push(c);
        return job;
    }

    const QZ::UniString command_title_{"Placing QUORVIK mesh elements", CC_UTF8};
    std::filesystem::path folder_;
    std::vector<std::unique_ptr<QF::Location>> locations_;
    sim::memory::Counts start_;
};

} // namespace terrain_fixture

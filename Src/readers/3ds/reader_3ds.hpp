// Reads a 3DS model from the bytes of its file.
//
// The buffer is untrusted: every value is fetched through the bounded byte
// source, and a damaged file makes the read answer false, never read outside
// the buffer. A trace of every chunk header and of the records built is
// written to the given stream (standard output by default), a flush a line.
#pragma once

#include "host/memory.hpp"
#include "readers/3ds/model_3ds.hpp"

#include <cstdint>
#include <iosfwd>

// Appends the materials and meshes of `buffer` to `model` (callers pass an
// empty one); the buffer is not changed.
// True: the model holds everything the walk read, possibly nothing (a buffer
// that does not begin with a main or editor chunk gives nothing). False: the
// data broke off (a value past the end of the buffer, a list whose records do
// not fit in its chunk, a material group naming an unknown material or a face
// out of range, an exception of the standard hierarchy); the model keeps the
// materials and meshes completed before it. Out of memory (std::bad_alloc) is
// traced like the others and then passes on to the caller.
bool read_3ds_model(model_3ds& model, const QZ::HostVector<std::uint8_t>& buffer);
bool read_3ds_model(model_3ds& model, const QZ::HostVector<std::uint8_t>& buffer, std::ostream& trace);

// Puts fuzz input into a one- or two-entry picture archive in the current folder
// and binds the loader's primary archive to it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/data/FileCtrlArc.h"
#include "engine/graphics/GraphicLoader.h"
#include "tools/writers/archive_writer.h"

inline bool BindFuzzArchive(const char* name, const uint8_t* data, size_t size, const char* second_name,
                            const uint8_t* second, size_t second_size) {
  krw::ArchiveWriter arc;
  arc.Add(name, data, size);
  if (second_name) arc.Add(second_name, second, second_size);
  if (!arc.WriteFile("fuzzgfx.arc")) return false;
  return GetGraphicLoader().Archive(0).SetArchive("fuzzgfx") == 1;
}

// krdata table: the "N NAME" list parser, and the table writer on what it accepts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/writers/table_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> names;
  std::string error;
  if (!krw::ParseTableList(text, &names, &error)) {
    if (error.empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  std::vector<uint8_t> table;
  krw::BuildTable(names, table);
  return 0;
}

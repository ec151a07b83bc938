// Scenario listings: a UTF-8 text form of command records, one command a line, that
// the assembler compiles and the disassembler prints back, so that the two round-trip.
//
//   # a comment (to the end of the line, outside quotes)
//   start:                         a label: the offset of the next command
//   SetTitle "第一章"               mnemonic, then operands and strings in any order
//   IfVar a=100 b=0 c=-3 cmp=4 jump=start
//   SelectText a=2 b=101 "はい" "いいえ"
//   op 99 a=1                      a raw opcode (any 16-bit value)
//   End
//
// Operands: a= b= (0..65535), c= (-2147483648..4294967295), jump= (a label or an
// offset), cmp= (the signed byte right after the fixed fields, -128..255), numbers in
// decimal or 0x hex. Each quoted string adds its CP936 bytes and a terminator; rest="..."
// adds bytes without one. Escapes in quotes: \" \\ \n \xNN (a raw byte).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/writers/scenario_writer.h"

namespace krw {

inline constexpr int kScenarioCommandCount = 76;

// The command name of opcodes 0..75 (the handler's name without its prefix), or nullptr.
const char* ScenarioCommandName(int opcode);
// The opcode of a command name (exact spelling), or -1.
int ScenarioOpcodeOf(std::string_view name);

// Compiles a listing; false with "line N: reason" in *error.
bool AssembleScenario(std::string_view listing, std::vector<ScenarioRecord>* out, std::string* error);

// Prints packed records as a listing: a jump onto a record start gets a label "L<index>".
std::string DisassembleScenario(const std::vector<ScenarioRecord>& records);

}  // namespace krw

#pragma once

// "pbc", protocol buffers for scripts, on the run-time descriptors of libprotobuf. No code is
// generated: scripts register the definitions as a serialized descriptor set (what
// `protoc --descriptor_set_out` writes; `--include_imports` for files that import others) and then
// encode tables and decode bytes by message type name:
//
//     local pbc = require "pbc"
//     assert(pbc.register(PBFileManager.Instance:GetPBBytes("login")))
//     local bytes = assert(pbc.encode("game.Login", { account = "a", roles = { { id = 1 } } }))
//     local login = assert(pbc.decode("game.Login", bytes))
//
// Each of the three returns nil and a message for anything wrong with the data: a set that does
// not parse or build, an unknown type or field, a value of the wrong kind or range, missing required
// fields, bytes that are no such message. Wrong argument types raise. Values:
//   - a message is a table by field name; decoding sets only the fields the bytes carry;
//   - repeated fields are sequences from 1, map fields tables by key;
//   - enumerations decode to their value's name (a number the definition lacks stays a number) and
//     encode from a name or a number;
//   - 64-bit integers are exact Lua integers; an unsigned value above 2^63 - 1 decodes to its
//     decimal text, and unsigned fields also encode from such a text;
//   - bytes and strings are Lua strings; floats and doubles numbers; bools booleans.
// Messages nest at most 100 deep. Each machine has its own registry of definitions.

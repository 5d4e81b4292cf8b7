// overlay_json.h: the JSON text in which the state record travels to the host
// page. The form is fixed so that the bridge can tell a changed record by
// comparing texts: members in build order, ", " and ": " as separators, no
// other whitespace, plain ASCII with \u escapes, numbers in shortest form.
#pragma once

#include <string>
#include <string_view>

#include "content_blocks.h"
#include "overlay_records.h"

namespace overlay_json {

// A JSON string literal of UTF-8 text. Every character below U+0020 (short
// escapes where JSON has them) and above U+007E is escaped, characters above
// U+FFFF as UTF-16 surrogate pairs; invalid UTF-8 becomes U+FFFD, one per
// maximal invalid subsequence, as UTF-8 decoders usually do.
void append_string(std::string& out, std::string_view utf8);
std::string quote(std::string_view utf8);

// The shortest decimal that reads back to the same double, written the way
// Python writes floats: 1.25, 2.0, 1e-05, 1e+16; "nan", "inf", "-inf".
std::string shortest_double(double value);
// The same text found without std::to_chars, by testing printf's correctly
// rounded forms of 1 to 17 digits and their neighbours; shortest_double uses
// it where the standard library has no floating-point to_chars.
std::string shortest_double_without_to_chars(double value);

// A JSON number: integers in decimal, doubles by shortest_double. Non-finite
// doubles, which JSON cannot carry, become null.
void append_number(std::string& out, long long value);
void append_number(std::string& out, double value);

}  // namespace overlay_json

// The record's JSON text. A block's bgColor and borderColor appear only when set.
std::string encode_json(const ContentBlock& block);
std::string encode_json(const OverlayPayload& payload);

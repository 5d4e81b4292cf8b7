// The state record's JSON text: the exact menu record, string escaping with
// broken UTF-8, shortest doubles, optional block members, and a real JSON
// parser (Python's json module) reading back what the encoder wrote: same
// values, and the same text when Python writes them again.
#include "overlay_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "overlay_records.h"
#include "test_support.h"

namespace {

using overlay_json::quote;
using overlay_json::shortest_double;

// The menu frame's record exactly as the page receives it.
const std::string kMenuPayload =
    R"({"menuVisible": true, "hudVisible": false, "modalVisible": false, "blockPointer": true, "leftLines": [], "rightLines": [], "centerLine": "", "contentBlocks": [], "toastText": "", "modalKicker": "", "modalTitle": "", "modalBody": "", "modalLines": [], "primaryAction": "", "primaryLabel": "", "secondaryAction": "", "secondaryLabel": ""})";

std::string hex_of(std::string_view bytes) {
  std::string out;
  char buffer[3];
  for (const char c : bytes) {
    std::snprintf(buffer, sizeof buffer, "%02x", static_cast<unsigned char>(c));
    out += buffer;
  }
  return out;
}

// Runs a Python script on an input file; returns what it printed.
std::string run_python(const std::string& name, const std::string& script,
                       const std::string& input) {
  const auto dir = test_output_dir("overlay_json");
  const auto script_path = dir / (name + ".py");
  const auto input_path = dir / (name + ".in");
  std::ofstream(script_path, std::ios::binary) << script;
  std::ofstream(input_path, std::ios::binary) << input;
  const std::string command =
      "python3 '" + script_path.string() + "' '" + input_path.string() + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return "cannot run python3";
  std::string out;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int status = ::pclose(pipe);
  return status == 0 ? out : "python3 failed: " + out;
}

TEST(OverlayJson, MenuRecordIsSentByteForByte) {
  OverlayPayload menu;
  menu.menuVisible = true;
  menu.blockPointer = true;
  EXPECT_EQ(encode_json(menu), kMenuPayload);
}

TEST(OverlayJson, StringsAreAsciiWithEscapes) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"", R"("")"},
      {"plain text ~", R"("plain text ~")"},
      {"say \"hi\" \\ back", R"("say \"hi\" \\ back")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string("\x00\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      {"\x7f", R"("\u007f")"},
      {"단계", R"("\ub2e8\uacc4")"},
      {"\xc3\xa9\xe2\x97\x8f", R"("\u00e9\u25cf")"},
      {"\xef\xbf\xbf", R"("\uffff")"},
      {"\xf0\x9f\x98\x80!", R"("\ud83d\ude00!")"},  // above U+FFFF: a surrogate pair
      {"\xf4\x8f\xbf\xbf", R"("\udbff\udfff")"},    // U+10FFFF
      // Broken UTF-8: each maximal broken piece becomes one U+FFFD.
      {"a\xff"
       "b",
       R"("a\ufffdb")"},
      {"\xe2\x82", R"("\ufffd")"},                            // cut short
      {"\xe2\x82x", R"("\ufffdx")"},                          // cut short before ASCII
      {"\xc0\xaf", R"("\ufffd\ufffd")"},                      // overlong
      {"\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},            // a surrogate
      {"\xf4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},  // above U+10FFFF
      {"\x80", R"("\ufffd")"},                                // a lone continuation byte
  };
  for (const auto& c : cases) EXPECT_EQ(quote(c.in), c.out) << hex_of(c.in);
}

TEST(OverlayJson, DoublesTakeTheirShortestForm) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {1.25, "1.25"},
      {1.15, "1.15"},
      {2.0, "2.0"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {0.1, "0.1"},
      {-2.5, "-2.5"},
      {1.0 / 3.0, "0.3333333333333333"},
      {0.0001, "0.0001"},
      {0.00001, "1e-05"},
      {123456.789, "123456.789"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e+16"},
      {1.5e300, "1.5e+300"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      // Next to a power of two the rounded 16 digits miss; the other neighbour reads back.
      {0x1p-24, "5.960464477539063e-08"},
      {0x1p-1022, "2.2250738585072014e-308"},
      {0x0.fffffffffffffp-1022, "2.225073858507201e-308"},  // the largest subnormal
      {0x1p+53, "9007199254740992.0"},
      {0x1p+53 + 2, "9007199254740994.0"},
      {-0x1p+60, "-1.152921504606847e+18"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shortest_double(c.value), c.text) << c.text;
    EXPECT_EQ(overlay_json::shortest_double_without_to_chars(c.value), c.text) << c.text;
  }

  std::string out;
  overlay_json::append_number(out, std::nan(""));
  EXPECT_EQ(out, "null") << "JSON cannot carry NaN";
}

TEST(OverlayJson, BlockColoursAppearOnlyWhenSet) {
  ContentBlock block;
  block.x = 10;
  block.y = -4;
  block.w = 300;
  block.h = 60;
  block.text = "a\nb";
  block.fontSize = 49;
  block.fontWeight = 700;
  block.color = "#30323e";
  block.paddingX = 16;
  block.paddingY = 10;
  block.lineHeight = 1.25;
  EXPECT_EQ(encode_json(block),
            R"({"x": 10, "y": -4, "w": 300, "h": 60, "text": "a\nb", "fontSize": 49, )"
            R"("fontWeight": 700, "color": "#30323e", "paddingX": 16, "paddingY": 10, )"
            R"("lineHeight": 1.25})");
  block.borderColor = "#c4b494";
  block.lineHeight = 2.0;
  EXPECT_EQ(encode_json(block).substr(encode_json(block).find("\"lineHeight")),
            R"("lineHeight": 2.0, "borderColor": "#c4b494"})");
  block.bgColor = "#ffffff";
  EXPECT_TRUE(encode_json(block).ends_with(
      R"("lineHeight": 2.0, "bgColor": "#ffffff", "borderColor": "#c4b494"})"));
}

// Python decodes every encoded string (json.loads) and must get the input
// decoded with U+FFFD replacement; json.dumps of that must give our text back.
TEST(OverlayJson, ARealParserReadsBackEveryString) {
  std::vector<std::string> samples = {
      "단계",
      "\xf0\x9f\x8e\xb5 \xe2\x97\x8f\xe2\x94\x81",
      "quote \" and \\ and /",
      std::string("\x00\x07\x1b\x7f", 4),
      "tab\tline\ncr\r",
      "\xed\xa0\x80\xed\xb0\x80",
  };
  // Random byte strings over an alphabet rich in UTF-8 lead and trail bytes.
  const unsigned char alphabet[] = {0x00, 0x0a, 0x1f, 0x22, 0x41, 0x5c, 0x7e, 0x7f, 0x80,
                                    0x8f, 0x90, 0x9f, 0xa0, 0xbf, 0xc0, 0xc2, 0xdf, 0xe0,
                                    0xea, 0xed, 0xef, 0xf0, 0xf4, 0xf5, 0xff};
  std::mt19937 rng(20240611);
  for (int i = 0; i < 400; ++i) {
    std::string s(rng() % 12, '\0');
    for (char& c : s) c = static_cast<char>(alphabet[rng() % sizeof alphabet]);
    samples.push_back(s);
  }
  std::string input;
  for (const std::string& s : samples) input += hex_of(s) + "\t" + quote(s) + "\n";

  const std::string script = R"(import json, sys
bad = 0
for n, line in enumerate(open(sys.argv[1], encoding='ascii').read().splitlines()):
    raw, encoded = line.split('\t', 1)
    want = bytes.fromhex(raw).decode('utf-8', 'replace')
    got = json.loads(encoded)
    if got != want or json.dumps(got) != encoded:
        bad += 1
        print('line', n, raw, encoded, json.dumps(want))
print('checked', n + 1, 'bad', bad)
)";
  EXPECT_EQ(run_python("strings", script, input),
            "checked " + std::to_string(samples.size()) + " bad 0\n");
}

// Python's float repr is the shortest round-trip form too: both must agree,
// for random doubles and for the awkward ones: every power of two (where the
// gap below is half the gap above), subnormals, the largest double and the
// integers around 2^53, where doubles stop holding every integer.
TEST(OverlayJson, ARealParserAgreesOnEveryDouble) {
  using limits = std::numeric_limits<double>;
  std::vector<double> values = {1.25, 1.15, 2.0, 1e22, 1e-7, 9007199254740993.0, 0.3};
  values.insert(values.end(), {limits::max(), std::nextafter(limits::max(), 0.0), limits::min(),
                               limits::denorm_min()});
  for (int e = -1074; e <= 1023; ++e) values.push_back(std::ldexp(1.0, e));
  for (int k = -4; k <= 4; ++k) {
    values.push_back(std::ldexp(1.0, 53) + 2.0 * k);
    values.push_back(std::ldexp(1.0, 53) - k);
    values.push_back(-(std::ldexp(1.0, 54) + 4.0 * k));
  }
  std::mt19937_64 rng(7);
  for (int i = 0; i < 1500; ++i) {
    const std::uint64_t bits = rng();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    if (std::isfinite(d)) values.push_back(d);
    values.push_back(static_cast<double>(static_cast<int>(rng() % 200000) - 100000) / 100.0);
    const std::uint64_t subnormal_bits = bits & 0x800FFFFFFFFFFFFFull;
    std::memcpy(&d, &subnormal_bits, sizeof d);
    values.push_back(d);
  }
  std::string input;
  for (const double d : values) {
    char hex[64];
    std::snprintf(hex, sizeof hex, "%a", d);
    std::string text;
    overlay_json::append_number(text, d);
    input += std::string(hex) + "\t" + text + "\t" +
             overlay_json::shortest_double_without_to_chars(d) + "\n";
  }
  const std::string script = R"(import json, sys
bad = 0
for n, line in enumerate(open(sys.argv[1]).read().splitlines()):
    hexed, text, searched = line.split('\t')
    want = float.fromhex(hexed)
    if json.loads(text) != want or repr(want) != text or searched != text:
        bad += 1
        print(hexed, text, searched, repr(want))
print('checked', n + 1, 'bad', bad)
)";
  EXPECT_EQ(run_python("doubles", script, input),
            "checked " + std::to_string(values.size()) + " bad 0\n");
}

// A whole record with awkward texts: key order, values and Python's own
// rendering of the parsed record (same separators, escapes and numbers).
TEST(OverlayJson, ARealParserReadsAWholeRecord) {
  OverlayPayload p;
  p.hudVisible = true;
  p.leftLines = {"단계 1", "\"q\" \\ 1 / 5"};
  p.centerLine = "line\none\ttab";
  p.toastText = "\xf0\x9f\x98\x80 ok";
  ContentBlock block;
  block.text = "\xe2\x97\x8f \xe2\x94\x81     \xe2\x97\x8f";
  block.color = "#30323e";
  block.lineHeight = 1.15;
  block.bgColor = "#ffffff";
  p.contentBlocks = {block, block};
  p.contentBlocks[1].lineHeight = 1.25;
  p.modalLines = {std::string("\x01", 1), ""};
  p.secondaryLabel = "end";
  const std::string text = encode_json(p);

  const std::string script = R"(import json, sys
text = open(sys.argv[1], encoding='ascii').read()
obj = json.loads(text)
print(json.dumps(obj) == text)
print(','.join(obj.keys()))
print(','.join(obj['contentBlocks'][0].keys()))
for v in (obj['leftLines'] + [obj['centerLine'], obj['toastText'],
          obj['contentBlocks'][0]['text']] + obj['modalLines']):
    print(v.encode('utf-8').hex())
print(obj['contentBlocks'][0]['lineHeight'], obj['contentBlocks'][1]['lineHeight'],
      obj['hudVisible'], obj['menuVisible'], obj['secondaryLabel'])
)";
  std::string expected = "True\n";
  expected +=
      "menuVisible,hudVisible,modalVisible,blockPointer,leftLines,rightLines,centerLine,"
      "contentBlocks,toastText,modalKicker,modalTitle,modalBody,modalLines,primaryAction,"
      "primaryLabel,secondaryAction,secondaryLabel\n";
  expected += "x,y,w,h,text,fontSize,fontWeight,color,paddingX,paddingY,lineHeight,bgColor\n";
  for (const std::string& v : {p.leftLines[0], p.leftLines[1], p.centerLine, p.toastText,
                               block.text, p.modalLines[0], p.modalLines[1]}) {
    expected += hex_of(v) + "\n";
  }
  expected += "1.15 1.25 True False end\n";
  EXPECT_EQ(run_python("record", script, text), expected) << text;
}

}  // namespace

// session_logger_test.cpp: the session log as caregivers' tools read it back
// (tests/tools/read_csv.py, Python's csv module), the idle and open states,
// durations, quoting, the fallback folder and faults injected into the writer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "resources.h"
#include "shared_session_logger.h"
#include "utf8.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Rows = std::vector<std::vector<std::string>>;

namespace {

// The key is both the first field of a row and the front of the log's file name, so log_file() and
// fallback_file() below must change together with it.
constexpr const char* kKey = "vorlix_64_rhythm_memory";
// The exact first bytes of a new log: twelve column names in the order the rows use, ended by CR
// LF. Tests that pick fields by index, such as 5 for the language, depend on this order.
const std::string kHeader =
    "game,status,started_at,ended_at,duration_seconds,language,levels_cleared,correct_actions,"
    "wrong_actions,hints_used,restarts,score\r\n";
// The row for 87 right and 13 wrong answers from 09:05:12 to 09:41:40. The 36 minutes 28 seconds
// between them give the 2188, and play() sets the score to the number of right answers, hence the
// second 87.
const std::string kExampleRow =
    "vorlix_64_rhythm_memory,completed,2025-03-14T09:05:12,2025-03-14T09:41:40,2188,ko,0,87,13,0,0,"
    "87\r\n";

// Builds a wall-clock time with no time zone attached, so expected rows read the same on a machine
// in any zone. The fraction is there for the tests of rounding.
SessionLocalTime at(int y, unsigned mo, unsigned d, int h, int mi, int s,
                    std::chrono::milliseconds fraction = 0ms) {
  using namespace std::chrono;
  return local_days{year{y} / mo / d} + hours{h} + minutes{mi} + seconds{s} + fraction;
}

std::string read_bytes(const fs::path& path) {
  // Binary mode keeps CR LF as two bytes on Windows too. A missing file reads as an empty string,
  // so a comparison with expected bytes fails instead of throwing.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path& path, const std::string& bytes) {
  // An existing file is replaced, and the temporary stream closes at the end of the statement, so
  // the bytes are on file before the logger opens the same path.
  std::ofstream(path, std::ios::binary) << bytes;
}

// The parsed fields of a CSV line (no quoting in it), for expectations.
std::vector<std::string> fields_of(std::string line) {
  // The CR LF has to go first, or it would stay glued to the last field: "score\r\n" would never
  // equal the "score" that the CSV reader returns.
  if (line.ends_with("\r\n")) line.resize(line.size() - 2);
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
  return fields;
}

// Just enough JSON for read_csv.py's output: objects, arrays, strings, booleans.
struct Json {
  // There is no type tag: a value fills one of these members and leaves the rest at their
  // defaults. False and null therefore look alike, and asking for the wrong member gives an empty
  // value, not an error.
  bool boolean = false;
  std::string text;
  std::vector<Json> items;
  std::map<std::string, Json> fields;
};

// A recursive-descent reader with a single cursor, pos_, that moves only forward. It keeps a view,
// not a copy, so the text must outlive the reader; read_csv() meets this by reading each line
// within one statement.
class JsonReader {
 public:
  explicit JsonReader(std::string_view in) : in_(in) {}
  Json read() {
    Json value = next();
    skip_space();
    // One line must hold exactly one value. Anything after it but white space, such as a stray
    // message on the same line, is an error and not silently ignored.
    if (pos_ != in_.size()) fail("trailing text");
    return value;
  }

 private:
  [[noreturn]] void fail(const std::string& what) {
    // The whole input goes into the message because it is often a Python error text rather than
    // JSON, and that text is what explains the failure.
    throw std::runtime_error("JSON: " + what + " in " + std::string(in_));
  }
  void skip_space() {
    while (pos_ < in_.size() && std::isspace(static_cast<unsigned char>(in_[pos_]))) ++pos_;
  }
  // Skips white space, then consumes the character only if it matches. On a mismatch just the
  // space is gone, so callers can try one alternative after another.
  bool take(char c) {
    skip_space();
    if (pos_ >= in_.size() || in_[pos_] != c) return false;
    ++pos_;
    return true;
  }
  bool take_word(std::string_view word) {
    skip_space();
    // Near the end of the input substr() gives a shorter view, which cannot equal the word, so no
    // separate length check is needed.
    if (in_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }
  Json next() {
    Json value;
    if (take('{')) {
      while (!take('}')) {
        // A comma is required before every member but the first, and the still empty map tells
        // which one is first. After a comma string() must find a key, so a trailing comma as in
        // {"a":"b",} fails.
        if (!value.fields.empty() && !take(',')) fail("expected ,");
        std::string key = string();
        if (!take(':')) fail("expected :");
        value.fields[key] = next();
      }
    } else if (take('[')) {
      while (!take(']')) {
        // The same rule as for objects: with one item already stored, the next must follow a
        // comma, and next() then insists on a value.
        if (!value.items.empty() && !take(',')) fail("expected ,");
        value.items.push_back(next());
      }
    } else if (take_word("true")) {
      value.boolean = true;
    } else if (!take_word("false") && !take_word("null")) {
      // Whatever is left must be a string. Numbers are not supported and end in "expected a
      // string", so the script has to print each CSV field as text.
      value.text = string();
    }
    return value;
  }
  unsigned hex4() {
    if (pos_ + 4 > in_.size()) fail("short \\u escape");
    const unsigned code = std::stoul(std::string(in_.substr(pos_, 4)), nullptr, 16);
    pos_ += 4;
    return code;
  }
  std::string string() {
    if (!take('"')) fail("expected a string");
    std::string out;
    // Stops at the closing quote without consuming it, or at the end of the text; take('"') after
    // the loop tells the two apart. An escaped quote does not stop it, since the body consumes
    // both characters of an escape.
    while (pos_ < in_.size() && in_[pos_] != '"') {
      char c = in_[pos_++];
      if (c != '\\') {
        out += c;
        continue;
      }
      static const std::map<char, char> kEscapes = {{'"', '"'},  {'\\', '\\'}, {'/', '/'},
                                                    {'b', '\b'}, {'f', '\f'},  {'n', '\n'},
                                                    {'r', '\r'}, {'t', '\t'}};
      // A backslash as the very last character yields '\0', which is neither in the table nor 'u',
      // so it is reported as a bad escape rather than read past the end.
      c = pos_ < in_.size() ? in_[pos_++] : '\0';
      if (const auto escape = kEscapes.find(c); escape != kEscapes.end()) {
        out += escape->second;
        continue;
      }
      if (c != 'u') fail("bad escape");
      unsigned code = hex4();
      if (code >= 0xD800 && code < 0xDC00 && in_.substr(pos_, 2) == "\\u") {
        pos_ += 2;
        code = 0x10000 + ((code - 0xD800) << 10) + (hex4() - 0xDC00);
      }
      append_utf8(out, code);
    }
    if (!take('"')) fail("unterminated string");
    return out;
  }

  std::string_view in_;
  std::size_t pos_ = 0;
};

struct CsvFile {
  // Both defaults are the values read_rows() rejects, so a result that was never filled in cannot
  // pass for a good file.
  bool bom = true;
  bool crlf = false;
  Rows rows;
};

// Inside single quotes the shell treats every character literally except the quote itself. That
// one is written as close, escaped quote, reopen: it's becomes 'it'\''s'. Paths with spaces or
// double quotes need nothing more.
std::string shell_quote(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Reads files with the real CSV reader (one run for all); throws on invalid CSV.
std::vector<CsvFile> read_csv(const std::vector<fs::path>& paths) {
  std::string command =
      "python3 " + shell_quote(std::string(KETTAVO_TEST_TOOLS_DIR) + "/read_csv.py");
  // Each path becomes one argument, and the script's output lines are matched to the paths by
  // position, so the order here is also the order of the result.
  for (const fs::path& path : paths) command += " " + shell_quote(path.string());
  // Standard error joins the same pipe, so a Python traceback ends up in the exception text below.
  // It also means that a mere warning from the script would be parsed as JSON and fail.
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
  std::string out;
  char buffer[4096];
  // The output is drained to its end before pclose(), because a child with more to print than the
  // pipe holds would block and never exit.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  if (::pclose(pipe) != 0) throw std::runtime_error("read_csv.py failed: " + out);
  std::vector<CsvFile> files;
  std::stringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const Json json = JsonReader(line).read();
    CsvFile& file = files.emplace_back();
    // at() throws if the script leaves a key out, whereas operator[] would quietly add a default
    // false, which for the BOM would look like a pass.
    file.bom = json.fields.at("bom").boolean;
    file.crlf = json.fields.at("crlf").boolean;
    for (const Json& row : json.fields.at("rows").items) {
      file.rows.emplace_back();
      for (const Json& field : row.items) file.rows.back().push_back(field.text);
    }
  }
  // One line of JSON per path is expected. Without this check a missing line would pair the
  // remaining results with the wrong paths.
  if (files.size() != paths.size()) throw std::runtime_error("read_csv.py printed: " + out);
  return files;
}

// The rows of files that must be UTF-8 CSV without BOM, every record ended by CR LF.
std::vector<Rows> read_rows(const std::vector<fs::path>& paths) {
  std::vector<Rows> all;
  const std::vector<CsvFile> files = read_csv(paths);
  for (std::size_t i = 0; i < files.size(); ++i) {
    // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot be used in a
    // function that returns one. A bad file is reported and its rows are still handed back.
    EXPECT_FALSE(files[i].bom) << paths[i];
    EXPECT_TRUE(files[i].crlf) << paths[i];
    all.push_back(files[i].rows);
  }
  return all;
}

Rows read_rows(const fs::path& path) { return read_rows(std::vector<fs::path>{path}).at(0); }

// One step of the fake writer: write at most `limit` bytes, or fail with `error`.
struct WriteStep {
  // The defaults describe an ordinary write: no limit and no error. WriteStep{7} is thus a short
  // write of seven bytes, and {0, ENOSPC} a failure that writes nothing.
  std::size_t limit = SIZE_MAX;
  int error = 0;
};

// Gives each test an empty folder of its own, a clock that stands still until moved, and a writer
// that follows a script. Clock, script and call counter are shared with the loggers through
// pointers, so a test can change them after the logger was built.
class SessionLoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(KETTAVO_TEST_OUTPUT_DIR) / "session_logger" / info->name();
    // Files stay behind after a test, so leftovers of an earlier run are cleared here. Otherwise a
    // log would already exist and get no header, and every byte comparison would be off.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }

  fs::path logs() const { return dir_ / "logs"; }
  fs::path fallback() const { return dir_ / "fallback"; }
  fs::path log_file() const { return logs() / "vorlix_64_rhythm_memory_sessions.csv"; }
  fs::path fallback_file() const { return fallback() / "vorlix_64_rhythm_memory_sessions.csv"; }

  // Options writing into this test's folder, with the fake clock and writer.
  SessionLoggerOptions options(const fs::path& log_dir) {
    SessionLoggerOptions o;
    o.log_dir = log_dir;
    o.fallback_dir = fallback();
    // The lambda copies the pointer, not the time: each call sees the value *now_ has at that
    // moment.
    o.clock = [now = now_] { return *now; };
    o.write = [steps = steps_, calls = calls_](int fd, const void* data,
                                               std::size_t size) -> std::ptrdiff_t {
      ++*calls;
      // With no steps left the writer is the plain system call. Tests queue only the faults they
      // need, and later rows go through normally.
      if (steps->empty()) return ::write(fd, data, size);
      const WriteStep step = steps->front();
      steps->pop_front();
      if (step.error != 0) {
        errno = step.error;
        return -1;
      }
      // A limit below the size makes a short write: fewer bytes than asked for, but no error, as a
      // real system may also do. The caller has to come back for the rest.
      return ::write(fd, data, std::min(size, step.limit));
    };
    return o;
  }
  SessionLogger make(const std::string& key = kKey) { return SessionLogger(key, options(logs())); }

  // One session from `from` to `to` with the given answers, as the game plays it.
  void play(SessionLogger& log, SessionLocalTime from, SessionLocalTime to, int correct, int wrong,
            const std::string& status = "completed") {
    *now_ = from;
    // start() and finish() take their times from the clock, so the clock is set just before each
    // of them; swapped lines would record the previous session's time.
    log.start();
    for (int i = 1; i <= correct; ++i) {
      log.increment("correct_actions");
      // The score follows the count of right answers, so it ends equal to `correct`. With no right
      // answers it is never set and keeps the zero from start().
      log.set_metric("score", i);
    }
    for (int i = 0; i < wrong; ++i) log.increment("wrong_actions");
    *now_ = to;
    log.finish(status);
  }

  fs::path dir_;
  std::shared_ptr<SessionLocalTime> now_ = std::make_shared<SessionLocalTime>();
  std::shared_ptr<std::deque<WriteStep>> steps_ = std::make_shared<std::deque<WriteStep>>();
  // Counts every call of the fake writer, failed ones included, to prove that a test really went
  // through many partial writes.
  std::shared_ptr<int> calls_ = std::make_shared<int>(0);
};

TEST_F(SessionLoggerTest, WritesTheExampleFileThenAppendsOnlyRows) {
  SessionLogger log = make();
  // The session ends at 41:40.600, yet the expected row has 09:41:40 and 2188: the fraction is
  // dropped both from the printed time and from the duration.
  play(log, at(2025, 3, 14, 9, 5, 12), at(2025, 3, 14, 9, 41, 40, 600ms), 87, 13);
  EXPECT_EQ(read_bytes(log_file()), kHeader + kExampleRow);

  const std::string second =
      "vorlix_64_rhythm_memory,stopped,2025-03-14T10:00:00,2025-03-14T10:02:03,123,ko,0,5,2,0,0,"
      "5\r\n";
  play(log, at(2025, 3, 14, 10, 0, 0), at(2025, 3, 14, 10, 2, 3), 5, 2, "stopped");
  EXPECT_EQ(read_bytes(log_file()), kHeader + kExampleRow + second);
  EXPECT_EQ(read_rows(log_file()),
            (Rows{fields_of(kHeader), fields_of(kExampleRow), fields_of(second)}));
}

TEST_F(SessionLoggerTest, ExistingEmptyFileGetsNoHeader) {
  fs::create_directories(logs());
  write_bytes(log_file(), "");
  SessionLogger log = make();
  play(log, at(2025, 3, 14, 9, 5, 12), at(2025, 3, 14, 9, 41, 40), 87, 13);
  // The header belongs to creating the file, not to finding it empty: a file that exists with zero
  // bytes gets the row alone.
  EXPECT_EQ(read_bytes(log_file()), kExampleRow);
  EXPECT_EQ(read_rows(log_file()), Rows{fields_of(kExampleRow)});
}

TEST_F(SessionLoggerTest, CallsOutsideAnOpenSessionLeaveNoTrace) {
  SessionLogger log = make();
  log.finish("stopped");
  EXPECT_FALSE(fs::exists(logs())) << "construction and an idle finish touch nothing";

  log.increment("correct_actions", 5);
  log.set_metric("score", 9);
  log.set_metadata("language", "en");
  // Idle calls must not even create entries, or a counter bumped between games would leak into the
  // next session. The second half repeats the calls after a finished session, and still only the
  // one row with zeros appears.
  EXPECT_TRUE(log.metrics.empty());
  EXPECT_TRUE(log.metadata.empty());

  play(log, at(2025, 1, 2, 3, 4, 5), at(2025, 1, 2, 3, 4, 6), 0, 0);
  log.increment("correct_actions", 5);
  log.set_metric("score", 9);
  log.set_metadata("language", "en");
  log.finish("completed");
  EXPECT_EQ(read_rows(log_file()),
            (Rows{fields_of(kHeader),
                  {kKey, "completed", "2025-01-02T03:04:05", "2025-01-02T03:04:06", "1", "ko", "0",
                   "0", "0", "0", "0", "0"}}));
}

TEST_F(SessionLoggerTest, StartOnAnOpenSessionBeginsAfresh) {
  SessionLogger log = make();
  const SessionMetrics zeros = {{"levels_cleared", 0}, {"correct_actions", 0}, {"wrong_actions", 0},
                                {"hints_used", 0},     {"restarts", 0},        {"score", 0}};
  *now_ = at(2025, 5, 1, 8, 0, 0);
  log.start("en");
  EXPECT_TRUE(log.active);
  EXPECT_EQ(log.started_at, at(2025, 5, 1, 8, 0, 0));
  EXPECT_EQ(log.metrics, zeros);
  EXPECT_EQ(log.metadata, (SessionMetadata{{"language", "en"}}));

  log.increment("bonus", 2);
  log.increment("correct_actions", 3);
  log.set_metadata("theme", "dark");
  SessionMetrics changed = zeros;
  // The metrics are an ordered list of pairs, not a map: index 1 is correct_actions, and an
  // unknown name such as "bonus" is added at the end, so the order is part of the comparison.
  changed[1].second = 3;
  changed.emplace_back("bonus", 2);
  EXPECT_EQ(log.metrics, changed);

  *now_ = at(2025, 5, 1, 8, 30, 0);
  log.start();
  // The second start takes a new time, drops "bonus" and "theme" and returns to "ko", as no
  // language was passed. The abandoned first session leaves no row: the file below holds only the
  // header and the second one.
  EXPECT_EQ(log.started_at, at(2025, 5, 1, 8, 30, 0));
  EXPECT_EQ(log.metrics, zeros);
  EXPECT_EQ(log.metadata, (SessionMetadata{{"language", "ko"}}));

  log.increment("wrong_actions");
  log.increment("bonus", 7);  // other counters and metadata never reach the file
  log.set_metadata("theme", "dark");
  *now_ = at(2025, 5, 1, 8, 31, 0);
  log.finish("stopped");
  EXPECT_FALSE(log.active);
  EXPECT_FALSE(log.started_at.has_value());
  EXPECT_TRUE(log.metrics.empty());
  EXPECT_TRUE(log.metadata.empty());
  EXPECT_EQ(read_rows(log_file()),
            (Rows{fields_of(kHeader),
                  {kKey, "stopped", "2025-05-01T08:30:00", "2025-05-01T08:31:00", "60", "ko", "0",
                   "0", "1", "0", "0", "0"}}));
}

TEST_F(SessionLoggerTest, WritesLanguageAndCountersFromTheSessionWithDefaultsForMissingOnes) {
  SessionLogger log = make();
  *now_ = at(2025, 6, 1, 12, 0, 0);
  log.start("en");
  const std::vector<std::string> names = {"levels_cleared", "correct_actions", "wrong_actions",
                                          "hints_used",     "restarts",        "score"};
  // Gives -2, 1, 4, 7, 10 and 13: all different, so two swapped columns would show, and one
  // negative, which must be written as it is.
  for (std::size_t i = 0; i < names.size(); ++i) log.set_metric(names[i], -2 + 3 * int(i));
  log.finish("a");  // every counter and the language as set
  log.start();
  for (std::size_t i = 0; i < names.size(); ++i) log.set_metric(names[i], 10 + int(i));
  // Of the values 10 to 15 this removes the 11 and the 15, so the row must show 0 in those two
  // places while the others keep their columns.
  std::erase_if(log.metrics,
                [](const auto& m) { return m.first == "correct_actions" || m.first == "score"; });
  log.metadata.clear();
  log.finish("b");  // missing counters give 0, a missing language "ko"

  const Rows rows = read_rows(log_file());
  ASSERT_EQ(rows.size(), 3u);
  // Skips key, status, both times and the duration, which leaves the language and the six
  // counters.
  EXPECT_EQ(std::vector<std::string>(rows[1].begin() + 5, rows[1].end()),
            (std::vector<std::string>{"en", "-2", "1", "4", "7", "10", "13"}));
  EXPECT_EQ(std::vector<std::string>(rows[2].begin() + 5, rows[2].end()),
            (std::vector<std::string>{"ko", "10", "0", "12", "13", "14", "0"}));
}

TEST_F(SessionLoggerTest, CanBeBuiltWithEveryField) {
  // A session carried over still open: the next finish writes its own row.
  SessionLogger carried(kKey, logs(), true, at(2025, 7, 1, 10, 0, 0),
                        {{"correct_actions", 4}, {"score", 4}, {"bonus", 9}}, {{"language", "en"}},
                        options(dir_ / "ignored"));
  // Two folders were given, the field and the one in the options. The row must land in the field's
  // folder, and the options supply just the clock, writer and fallback.
  EXPECT_EQ(carried.log_dir, logs()) << "the field wins over the options' folder";
  EXPECT_TRUE(carried.active);
  EXPECT_FALSE(fs::exists(logs())) << "construction touches no folder";
  carried.increment("wrong_actions");
  *now_ = at(2025, 7, 1, 10, 1, 30);
  carried.finish("stopped");
  EXPECT_EQ(read_rows(log_file()),
            (Rows{fields_of(kHeader),
                  {kKey, "stopped", "2025-07-01T10:00:00", "2025-07-01T10:01:30", "90", "en", "0",
                   "4", "1", "0", "0", "4"}}));

  // Only the key and folder given: an idle logger, as with the options.
  SessionLogger idle(kKey, dir_ / "idle");
  EXPECT_EQ(idle.log_dir, dir_ / "idle");
  EXPECT_FALSE(idle.active);
  EXPECT_FALSE(idle.started_at.has_value());
  EXPECT_TRUE(idle.metrics.empty() && idle.metadata.empty());
  idle.finish("completed");
  EXPECT_FALSE(fs::exists(dir_ / "idle"));

  // Active without a start time writes nothing; no folder given means the
  // options' folder, else the shared one.
  SessionLogger no_start(kKey, std::nullopt, true, std::nullopt, {}, {}, options(logs()));
  EXPECT_EQ(no_start.log_dir, logs());
  no_start.finish("stopped");
  // Still the header and the carried session's row, so the finish without a start time added
  // nothing.
  EXPECT_EQ(read_rows(log_file()).size(), 2u);
  EXPECT_EQ(SessionLogger(kKey, std::nullopt).log_dir, SessionLogger::default_log_dir(kKey));
}

TEST_F(SessionLoggerTest, DurationDropsTheFractionTowardZero) {
  struct Case {
    SessionLocalTime start, end;
    std::vector<std::string> written;  // started_at, ended_at, duration_seconds
  };
  // The duration comes from the full times, not the printed seconds. From 0.9 s to 1.1 s the
  // stamps differ by one but 0.2 s gives 0. With the clock set back, -0.4 s gives 0 and -1.5 s
  // gives -1, where rounding down would give -1 and -2. The printed times themselves are rounded
  // down.
  const std::vector<Case> cases = {
      {at(2025, 3, 14, 10, 0, 0),
       at(2025, 3, 14, 10, 0, 59, 900ms),
       {"2025-03-14T10:00:00", "2025-03-14T10:00:59", "59"}},
      {at(2025, 3, 14, 10, 0, 0, 900ms),
       at(2025, 3, 14, 10, 0, 1, 100ms),
       {"2025-03-14T10:00:00", "2025-03-14T10:00:01", "0"}},
      {at(2025, 3, 14, 10, 0, 0, 200ms),
       at(2025, 3, 14, 9, 59, 59, 800ms),  // clock set back
       {"2025-03-14T10:00:00", "2025-03-14T09:59:59", "0"}},
      {at(2025, 3, 14, 10, 0, 1),
       at(2025, 3, 14, 9, 59, 59, 500ms),
       {"2025-03-14T10:00:01", "2025-03-14T09:59:59", "-1"}},
      {at(2024, 12, 31, 23, 59, 59, 999ms),
       at(2025, 1, 1, 1, 0, 0),
       {"2024-12-31T23:59:59", "2025-01-01T01:00:00", "3600"}},
  };
  SessionLogger log = make();
  for (const Case& c : cases) play(log, c.start, c.end, 0, 0);
  const Rows rows = read_rows(log_file());
  ASSERT_EQ(rows.size(), cases.size() + 1);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Row 0 is the header, so case i is in row i + 1; fields 2 to 4 are the start, the end and the
    // duration.
    EXPECT_EQ(std::vector<std::string>(rows[i + 1].begin() + 2, rows[i + 1].begin() + 5),
              cases[i].written)
        << "case " << i;
  }
}

TEST_F(SessionLoggerTest, QuotesOnlyFieldsThatNeedIt) {
  struct Case {
    std::string key, status, row_start;
  };
  // A comma, a double quote, CR or LF forces quotes around the field, and an inner quote is
  // doubled: say "hi" becomes "say ""hi""". Spaces, semicolons and single quotes stay bare.
  const std::vector<Case> cases = {
      {"a,b", "completed", "\"a,b\",completed,"},
      {"say \"hi\"", "x", "\"say \"\"hi\"\"\",x,"},
      {"k1", "two\nlines", "k1,\"two\nlines\","},
      {"k2", "cr\r\nlf", "k2,\"cr\r\nlf\","},
      {"k3", "lone\rcr", "k3,\"lone\rcr\","},
      {"k4", " spaced; 'single' ", "k4, spaced; 'single' ,"},
      {"k5", "인지 훈련", "k5,인지 훈련,"},  // UTF-8 text needs no quoting
  };
  std::vector<fs::path> files;
  for (const Case& c : cases) {
    SessionLogger log(c.key, options(logs()));
    play(log, at(2025, 3, 14, 9, 0, 0), at(2025, 3, 14, 9, 0, 1), 1, 0, c.status);
    files.push_back(log.file_path());
    // The raw bytes show that quotes appear only where needed; a CSV reader alone would accept
    // needless ones too.
    EXPECT_EQ(read_bytes(files.back()).substr(kHeader.size(), c.row_start.size()), c.row_start);
  }
  const std::vector<Rows> all = read_rows(files);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    ASSERT_EQ(all[i].size(), 2u) << cases[i].key;
    ASSERT_EQ(all[i][1].size(), 12u) << cases[i].key;
    // The reverse check: the real reader gets back the original key and status, line breaks
    // included.
    EXPECT_EQ(all[i][1][0], cases[i].key);
    EXPECT_EQ(all[i][1][1], cases[i].status);
  }
}

#ifndef _WIN32
TEST_F(SessionLoggerTest, DefaultsToSharedFolderBesideTheGameFolderAndTheLocalClock) {
  SessionLogger log(kKey);
  const fs::path game_dir = fs::canonical("/proc/self/exe").parent_path();
  EXPECT_EQ(log.log_dir, game_dir.parent_path() / "shared" / "session_logs");
  EXPECT_EQ(log.file_path(), log.log_dir / "vorlix_64_rhythm_memory_sessions.csv");
  // Tests move the resource folder; the log folder stays beside the executable.
  set_resource_base_override((dir_ / "resources").string());
  EXPECT_EQ(SessionLogger(kKey).log_dir, log.log_dir);
  set_resource_base_override(std::nullopt);

  // The default clock reads local time: check it in a zone nine hours east of UTC.
  const char* saved = std::getenv("TZ");
  // The text is copied because the pointer from getenv() may no longer be valid once the variable
  // is changed.
  const std::string saved_tz = saved ? saved : "";
  ::setenv("TZ", "KST-9", 1);
  // Works out the expected time from UTC plus nine hours, without the TZ setting under test. In
  // the POSIX notation used for TZ, "KST-9" means nine hours ahead of UTC, not behind.
  auto utc_plus_9 = [] {
    const std::time_t t = std::time(nullptr) + 9 * 3600;
    std::tm tm{};
    ::gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
    return std::string(text);
  };
  SessionLoggerOptions o;
  o.log_dir = logs();
  SessionLogger real(kKey, o);
  const std::string before = utc_plus_9();
  real.start();
  real.finish("completed");
  const std::string after = utc_plus_9();
  saved ? ::setenv("TZ", saved_tz.c_str(), 1) : ::unsetenv("TZ");
  ::tzset();

  const Rows rows = read_rows(log_file());
  ASSERT_EQ(rows.size(), 2u);
  // Times in this format sort as text in the same order as in time, so plain string comparison
  // brackets the session between the two readings.
  EXPECT_LE(before, rows[1][2]);
  EXPECT_LE(rows[1][3], after);
  EXPECT_EQ(rows[1][4], "0");
}
#endif

TEST_F(SessionLoggerTest, UnusableLogFolderSendsRowsToTheFallbackFolder) {
  struct Case {
    std::string name;
    fs::path log_dir;
    fs::path fallback;
  };
  write_bytes(dir_ / "blocker", "not a folder");
  // A folder with the log's own file name: the log folder is usable, but the file in it cannot be
  // opened for writing.
  fs::create_directories(dir_ / "file_is_folder" / "vorlix_64_rhythm_memory_sessions.csv");
  fs::create_directories(dir_ / "read_only");
  fs::permissions(dir_ / "read_only", fs::perms(0555));
  const std::vector<Case> cases = {
      {"parent is a file", dir_ / "blocker" / "logs", dir_ / "fallback1"},
      {"file name is a folder", dir_ / "file_is_folder", dir_ / "fallback2"},
      {"read-only folder", dir_ / "read_only", dir_ / "fallback3"},
  };
  std::vector<fs::path> files;
  for (const Case& c : cases) {
    // Root ignores permissions; then the read-only folder takes the rows itself.
    const bool blocked =
        c.name != "read-only folder" || ::access(c.log_dir.string().c_str(), W_OK) != 0;
    const fs::path expected_file = (blocked ? c.fallback : c.log_dir) / log_file().filename();
    files.push_back(expected_file);

    SessionLoggerOptions o = options(c.log_dir);
    o.fallback_dir = c.fallback;
    SessionLogger log(kKey, o);
    ::testing::internal::CaptureStderr();
    play(log, at(2025, 3, 14, 9, 5, 12), at(2025, 3, 14, 9, 41, 40), 87, 13);
    // The second row checks that the fallback file is appended to, with one header for both, and
    // that each row sent there gives its own warning line.
    play(log, at(2025, 3, 14, 9, 5, 12), at(2025, 3, 14, 9, 41, 40), 87, 13);
    const std::string errors = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(read_bytes(expected_file), kHeader + kExampleRow + kExampleRow) << c.name;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), blocked ? 2 : 0) << errors;
    if (blocked) {
      EXPECT_NE(errors.find(expected_file.string()), std::string::npos) << errors;
    }
  }
  fs::permissions(dir_ / "read_only", fs::perms(0755));
  for (const Rows& rows : read_rows(files)) EXPECT_EQ(rows.size(), 3u);
}

#ifndef _WIN32
TEST_F(SessionLoggerTest, DefaultFallbackIsTheGamesPerUserDataFolder) {
  // SDL places per-user data under XDG_DATA_HOME: point it into this test's folder.
  const char* saved = std::getenv("XDG_DATA_HOME");
  const std::string saved_value = saved ? saved : "";
  ::setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
  write_bytes(dir_ / "blocker", "not a folder");
  SessionLoggerOptions o = options(dir_ / "blocker" / "logs");
  // Without a folder in the options the logger has to find the per-user one by itself.
  o.fallback_dir.reset();
  SessionLogger log(kKey, o);
  ::testing::internal::CaptureStderr();
  play(log, at(2025, 3, 14, 9, 5, 12), at(2025, 3, 14, 9, 41, 40), 87, 13);
  const std::string errors = ::testing::internal::GetCapturedStderr();
  saved ? ::setenv("XDG_DATA_HOME", saved_value.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");

  const fs::path file = dir_ / "data" / "cognitive-training" / kKey / "session_logs" /
                        "vorlix_64_rhythm_memory_sessions.csv";
  EXPECT_EQ(read_bytes(file), kHeader + kExampleRow);
  EXPECT_NE(errors.find(file.string()), std::string::npos) << errors;
  EXPECT_EQ(read_rows(file).size(), 2u);
}

// An installed copy's own folder belongs to the system: its rows go to the
// per-user folder as their normal place, without the fallback's warning, and
// when even that folder fails the row is dropped after one try, said once.
TEST_F(SessionLoggerTest, InstalledCopyWritesToThePerUserFolderWithoutWarning) {
  const char* saved = std::getenv("XDG_DATA_HOME");
  const std::string saved_value = saved ? saved : "";
  ::setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
  set_resource_layout_override(ResourceLayout{GameCopy::installed, (dir_ / "share").string()});
  const fs::path user_dir = dir_ / "data" / "cognitive-training" / kKey / "session_logs";

  SessionLoggerOptions o = options(logs());
  // Both folders are cleared so that the installed layout alone decides where rows go.
  o.log_dir.reset();
  o.fallback_dir.reset();
  SessionLogger log(kKey, o);
  EXPECT_EQ(log.log_dir, user_dir);
  ::testing::internal::CaptureStderr();
  play(log, at(2025, 3, 14, 9, 5, 12), at(2025, 3, 14, 9, 41, 40), 87, 13);
  const std::string quiet = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(read_bytes(user_dir / "vorlix_64_rhythm_memory_sessions.csv"), kHeader + kExampleRow);
  EXPECT_EQ(quiet, "");

  fs::remove_all(user_dir);
  // A plain file in the folder's place means that it can be neither used nor created. As the
  // normal and the fallback folder are now the same, one attempt and one line are expected.
  write_bytes(user_dir, "not a folder");
  ::testing::internal::CaptureStderr();
  play(log, at(2025, 3, 14, 9, 5, 12), at(2025, 3, 14, 9, 41, 40), 87, 13);
  const std::string errors = ::testing::internal::GetCapturedStderr();

  set_resource_layout_override(std::nullopt);
  saved ? ::setenv("XDG_DATA_HOME", saved_value.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_NE(errors.find("session row dropped"), std::string::npos) << errors;
  EXPECT_EQ(errors.find(" or "), std::string::npos) << errors;

  // A portable copy keeps the shared folder beside the game, as before.
  set_resource_layout_override(ResourceLayout{GameCopy::portable, (dir_ / "share").string()});
  EXPECT_EQ(
      SessionLogger(kKey).log_dir,
      fs::canonical("/proc/self/exe").parent_path().parent_path() / "shared" / "session_logs");
  // The override is global to the process, so it is cleared again before later tests ask for their
  // default folders.
  set_resource_layout_override(std::nullopt);
}

// The shared folder is meant for the whole family: files and folders get the
// usual 0666 and 0777 less the umask, so under umask 002 the group can append.
TEST_F(SessionLoggerTest, FilesAndFoldersFollowTheUmask) {
  write_bytes(dir_ / "blocker", "not a folder");
  // With mask 002 files must get 0664 and folders 0775; with 022 it is 0644 and 0755.
  for (const mode_t mask : {mode_t{002}, mode_t{022}}) {
    const fs::path base = dir_ / ("umask" + std::to_string(mask));
    SessionLoggerOptions o = options(base / "a" / "logs");
    SessionLoggerOptions blocked = options(dir_ / "blocker" / "logs");
    blocked.fallback_dir = base / "b" / "fallback";

    // The mask counts at the moment something is created, and the logger creates its folders when
    // writing, so it has to stay in force until both sessions are finished.
    const mode_t saved = ::umask(mask);
    SessionLogger log(kKey, o);
    play(log, at(2025, 3, 14, 9, 5, 12), at(2025, 3, 14, 9, 41, 40), 87, 13);
    SessionLogger to_fallback(kKey, blocked);
    ::testing::internal::CaptureStderr();
    play(to_fallback, at(2025, 3, 14, 9, 5, 12), at(2025, 3, 14, 9, 41, 40), 87, 13);
    ::testing::internal::GetCapturedStderr();
    ::umask(saved);

    const auto mode_of = [](const fs::path& path) {
      struct stat st {};
      // A path that does not exist gives all bits set, which equals no expected mode, so a missing
      // file fails the comparison.
      return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : ~mode_t{0};
    };
    const fs::path file = base / "a" / "logs" / log_file().filename();
    const fs::path fallback_file = base / "b" / "fallback" / log_file().filename();
    for (const fs::path& path : {file, fallback_file}) {
      EXPECT_EQ(mode_of(path), 0666 & ~mask) << path << " umask " << mask;
    }
    for (const fs::path& path : {base / "a", base / "a" / "logs", base / "b" / "fallback"}) {
      EXPECT_EQ(mode_of(path), 0777 & ~mask) << path << " umask " << mask;
    }
    EXPECT_EQ(read_bytes(fallback_file), kHeader + kExampleRow);
  }
}
#endif

TEST_F(SessionLoggerTest, RowIsDroppedWithOneLineOnlyWhenBothFoldersFail) {
  write_bytes(dir_ / "blocker", "not a folder");
  SessionLoggerOptions o = options(dir_ / "blocker" / "logs");
  o.fallback_dir = dir_ / "blocker" / "fallback";
  SessionLogger log(kKey, o);
  ::testing::internal::CaptureStderr();
  play(log, at(2025, 3, 14, 9, 5, 12), at(2025, 3, 14, 9, 41, 40), 87, 13);
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_NE(errors.find("dropped"), std::string::npos) << errors;
  // The session ends even though its row was lost; the logger does not stay open with old
  // counters.
  EXPECT_FALSE(log.active);

  // A clock that fails at the end of the session is contained the same way.
  SessionLoggerOptions throwing = options(logs());
  // The first call, made by start(), works and the second, made by finish(), throws. The exception
  // must not reach the caller: it becomes a message, the session is closed and no file appears.
  throwing.clock = [calls = 0]() mutable -> SessionLocalTime {
    if (++calls > 1) throw std::runtime_error("clock gone");
    return at(2025, 3, 14, 9, 0, 0);
  };
  SessionLogger failing(kKey, throwing);
  failing.start();
  ::testing::internal::CaptureStderr();
  failing.finish("stopped");
  const std::string clock_errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(clock_errors.find("clock gone"), std::string::npos) << clock_errors;
  EXPECT_FALSE(failing.active);
  EXPECT_FALSE(fs::exists(log_file()));
}

TEST_F(SessionLoggerTest, ShortWritesAndInterruptionsStillWriteWholeRows) {
  // Of every three calls two write seven bytes and the third is interrupted without writing. The
  // header and two rows are 326 bytes, so at least 47 successful calls are needed, and the 200
  // steps last to the end.
  for (int i = 0; i < 200; ++i) steps_->push_back(i % 3 == 2 ? WriteStep{0, EINTR} : WriteStep{7});
  SessionLogger log = make();
  play(log, at(2025, 3, 14, 9, 5, 12), at(2025, 3, 14, 9, 41, 40), 87, 13);
  play(log, at(2025, 3, 14, 9, 5, 12), at(2025, 3, 14, 9, 41, 40), 87, 13);
  EXPECT_GT(*calls_, 40);
  EXPECT_EQ(read_bytes(log_file()), kHeader + kExampleRow + kExampleRow);
  EXPECT_FALSE(fs::exists(fallback()));
  EXPECT_EQ(read_rows(log_file()).size(), 3u);
}

TEST_F(SessionLoggerTest, FullDiskLeavesNoHalfRowAndKeepsTheRowInTheFallback) {
  SessionLogger log = make();
  const auto start = at(2025, 3, 14, 9, 5, 12);
  const auto end = at(2025, 3, 14, 9, 41, 40);

  // Disk full before the first byte of a new file: the empty file is removed
  // again, so the next row there still starts the file with the header.
  steps_->push_back({0, ENOSPC});
  ::testing::internal::CaptureStderr();
  play(log, start, end, 87, 13);
  std::string errors = ::testing::internal::GetCapturedStderr();
  // If the empty file were left behind, the next row would find an existing file and write no
  // header, as ExistingEmptyFileGetsNoHeader shows.
  EXPECT_FALSE(fs::exists(log_file()));
  EXPECT_EQ(read_bytes(fallback_file()), kHeader + kExampleRow);
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;

  play(log, start, end, 87, 13);
  EXPECT_EQ(read_bytes(log_file()), kHeader + kExampleRow);

  // Disk full halfway through a row: the half already written is cut off.
  steps_->assign({{10, 0}, {0, ENOSPC}});
  ::testing::internal::CaptureStderr();
  play(log, start, end, 5, 0, "stopped");
  errors = ::testing::internal::GetCapturedStderr();
  // The ten bytes "vorlix_64_" had reached the file; it must be back at its old length, or the
  // next row would be joined to them.
  EXPECT_EQ(read_bytes(log_file()), kHeader + kExampleRow);
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;

  play(log, start, end, 87, 13);
  EXPECT_EQ(read_bytes(log_file()), kHeader + kExampleRow + kExampleRow);
  const std::vector<Rows> files = read_rows({log_file(), fallback_file()});
  EXPECT_EQ(files[0].size(), 3u);
  ASSERT_EQ(files[1].size(), 3u);
  // The row that failed halfway is third in the fallback file, after the header and the example
  // row from the first failure, so a second header was not written.
  EXPECT_EQ(files[1][2][1], "stopped");
}

#ifndef _WIN32
TEST_F(SessionLoggerTest, ConcurrentProcessesNeverInterleaveRows) {
  constexpr int kProcesses = 4;
  constexpr int kSessions = 50;
  SessionLogger first = make();
  // Creates the file with its header before the fork, so the children only append and the count
  // below is fixed.
  play(first, at(2025, 3, 14, 9, 0, 0), at(2025, 3, 14, 9, 0, 1), 0, 0, "first");

  // fork() copies unwritten stdio buffers as well, and any text in them could be printed once by
  // each process.
  std::fflush(nullptr);
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child plays its sessions and leaves through _exit(), so it never runs the checks below
    // or the test program's own shutdown.
    if (pid == 0) {
      // A pause before every write gives the other processes time to cut in.
      SessionLoggerOptions o = options(logs());
      o.write = [](int fd, const void* data, std::size_t size) {
        ::usleep(200);
        return ::write(fd, data, size);
      };
      SessionLogger log(kKey, o);
      for (int s = 0; s < kSessions; ++s) {
        // Session and process number go into the counters and the status, which makes every row
        // unique and lets the parent work out its full contents.
        play(log, at(2025, 3, 14, 9, 0, 0), at(2025, 3, 14, 9, 30, 0), s, p,
             "p" + std::to_string(p) + "-" + std::to_string(s));
      }
      ::_exit(0);
    }
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  const Rows rows = read_rows(log_file());
  // The header, the "first" row and 4 times 50 sessions make 202 rows.
  ASSERT_EQ(rows.size(), 2u + kProcesses * kSessions);
  EXPECT_EQ(rows[0], fields_of(kHeader));
  // Every row must be whole: exactly the row its process and session wrote.
  std::map<std::string, std::vector<std::string>> expected;
  for (int p = 0; p < kProcesses; ++p) {
    for (int s = 0; s < kSessions; ++s) {
      const std::string status = "p" + std::to_string(p) + "-" + std::to_string(s);
      expected[status] = {kKey,
                          status,
                          "2025-03-14T09:00:00",
                          "2025-03-14T09:30:00",
                          "1800",
                          "ko",
                          "0",
                          std::to_string(s),
                          std::to_string(p),
                          "0",
                          "0",
                          std::to_string(s)};
    }
  }
  for (std::size_t i = 2; i < rows.size(); ++i) {
    // A torn row may have fewer than two fields; it is then looked up under an empty status, which
    // is not in the map, and the assertion prints it.
    const auto it = expected.find(rows[i].size() > 1 ? rows[i][1] : "");
    ASSERT_NE(it, expected.end()) << "row " << i << ": " << ::testing::PrintToString(rows[i]);
    EXPECT_EQ(rows[i], it->second);
    // Each found row is struck off, so a row written twice fails its second lookup, and whatever
    // remains at the end was lost.
    expected.erase(it);
  }
  EXPECT_TRUE(expected.empty());
}
#endif

}  // namespace

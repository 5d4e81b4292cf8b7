// command_line.h: what a game program does with its arguments before any
// window opens: start (none given), print its help or version, or refuse.
// Pure, so the rule is tested without SDL; main() prints what it returns.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

struct ProgramInfo {
  std::string_view name;     // the command's name, e.g. "kettavo"
  std::string_view version;  // e.g. "1.0.0"
  std::string_view summary;  // one line saying what the program is
};

struct CommandLineAnswer {
  bool start_game = true;     // when false, exit with exit_status after printing
  bool open_records = false;  // start on the records view (--records)
  int exit_status = 0;
  std::string out;  // for standard output
  std::string err;  // for standard error: one line
};

// args are the arguments after the program's own name. No argument starts
// the game, "--records" alone starts it on the records view; "--help" or
// "--version" alone prints and exits 0; anything else is refused with
// status 2, naming the first argument not understood.
CommandLineAnswer answer_command_line(std::span<const std::string_view> args,
                                      const ProgramInfo& program);

// As above for main()'s arguments, printing the answer's texts to standard
// output and standard error. The exit status when the game must not start.
// open_records, when given, says whether the game is to start on the records view.
std::optional<int> handle_command_line(int argc, char** argv, const ProgramInfo& program,
                                       bool* open_records = nullptr);

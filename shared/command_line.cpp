// command_line.cpp: the help and version texts and the refusal of anything
// else, so a launcher's or a user's typo never silently starts a game.
#include "command_line.h"

#include <iostream>
#include <vector>

CommandLineAnswer answer_command_line(std::span<const std::string_view> args,
                                      const ProgramInfo& program) {
  CommandLineAnswer answer;
  if (args.empty()) return answer;
  if (args.size() == 1 && args[0] == "--records") {
    answer.open_records = true;
    return answer;
  }
  answer.start_game = false;
  const std::string name(program.name);
  if (args.size() == 1 && args[0] == "--help") {
    answer.out = "Usage: " + name + " [--records | --help | --version]\n" +
                 std::string(program.summary) +
                 "\nWithout an argument the game opens in a window.\n"
                 "  --records  open the window on the records view (for caregivers)\n"
                 "  --help     print this text and exit\n"
                 "  --version  print the version and exit\n";
  } else if (args.size() == 1 && args[0] == "--version") {
    answer.out = name + " " + std::string(program.version) + "\n";
  } else {
    // Either option is only understood alone: name the first argument that
    // makes the line wrong.
    const bool known = args[0] == "--help" || args[0] == "--version" || args[0] == "--records";
    std::string shown(known ? args[1] : args[0]);
    for (char& c : shown) {
      if (c == '\n' || c == '\r') c = ' ';  // the message stays on one line
    }
    answer.exit_status = 2;
    answer.err = name + ": " + (known ? "unexpected argument '" : "unknown argument '") + shown +
                 "' (try " + name + " --help)\n";
  }
  return answer;
}

std::optional<int> handle_command_line(int argc, char** argv, const ProgramInfo& program,
                                       bool* open_records) {
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const CommandLineAnswer answer = answer_command_line(args, program);
  if (open_records) *open_records = answer.open_records;
  if (answer.start_game) return std::nullopt;
  std::cout << answer.out << std::flush;
  std::cerr << answer.err << std::flush;
  return answer.exit_status;
}

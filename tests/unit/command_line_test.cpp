// The program's arguments: none starts the game, --help and --version print
// and exit 0, anything else is refused in one line with status 2.
#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const ProgramInfo kProgram{"kettavo", "1.2.3", "Kettavo: a rhythm-memory training game."};

CommandLineAnswer answer(std::vector<std::string_view> args) {
  return answer_command_line(args, kProgram);
}

}  // namespace

TEST(CommandLine, NoArgumentStartsTheGameSilently) {
  const CommandLineAnswer a = answer({});
  EXPECT_TRUE(a.start_game);
  EXPECT_EQ(a.out, "");
  EXPECT_EQ(a.err, "");
}

TEST(CommandLine, RecordsAloneStartsTheGameOnTheRecordsView) {
  const CommandLineAnswer records = answer({"--records"});
  EXPECT_TRUE(records.start_game);
  EXPECT_TRUE(records.open_records);
  EXPECT_FALSE(answer({}).open_records);
  const CommandLineAnswer twice = answer({"--records", "--records"});
  EXPECT_FALSE(twice.start_game);
  EXPECT_EQ(twice.exit_status, 2);
}

TEST(CommandLine, HelpAndVersionPrintOneTextAndSucceed) {
  const CommandLineAnswer help = answer({"--help"});
  EXPECT_FALSE(help.start_game);
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_TRUE(help.out.starts_with("Usage: kettavo [--records | --help | --version]\n"))
      << help.out;
  EXPECT_NE(help.out.find(kProgram.summary), std::string::npos) << help.out;

  const CommandLineAnswer version = answer({"--version"});
  EXPECT_FALSE(version.start_game);
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_EQ(version.out, "kettavo 1.2.3\n");
  EXPECT_EQ(version.err, "");
}

TEST(CommandLine, AnythingElseIsRefusedInOneLineNamingTheCulprit) {
  struct Case {
    std::vector<std::string_view> args;
    std::string named;
  };
  const Case cases[] = {
      {{"--verbose"}, "'--verbose'"},
      {{"-h"}, "'-h'"},
      {{"--HELP"}, "'--HELP'"},
      {{"--version="}, "'--version='"},
      {{""}, "''"},
      {{"help"}, "'help'"},
      {{"--help", "--version"}, "'--version'"},
      {{"--version", "extra"}, "'extra'"},
      {{"two\nlines"}, "'two lines'"},
  };
  for (const Case& c : cases) {
    const CommandLineAnswer a = answer(c.args);
    const std::string shown = c.args.empty() ? "" : std::string(c.args[0]);
    EXPECT_FALSE(a.start_game) << shown;
    EXPECT_EQ(a.exit_status, 2) << shown;
    EXPECT_EQ(a.out, "") << shown;
    EXPECT_TRUE(a.err.starts_with("kettavo: ")) << a.err;
    EXPECT_NE(a.err.find(c.named), std::string::npos) << a.err;
    EXPECT_EQ(a.err.find('\n'), a.err.size() - 1) << a.err;
  }
}

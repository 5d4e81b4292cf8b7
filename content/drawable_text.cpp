// drawable_text.cpp: collecting the drawable characters from the catalogue
// and from questions generated for every level.
#include "drawable_text.h"

#include "constants.h"
#include "language.h"
#include "levels.h"
#include "utf8.h"

std::vector<std::string> drawable_texts() {
  std::vector<std::string> texts;
  for (const auto& [key, text] : FIXED_TEXTS) texts.emplace_back(text);
  for (const auto& [key, text] : TRANSLATIONS) texts.emplace_back(text);
  texts.emplace_back(PAPER_BASIS);
  texts.emplace_back(PAPER_HINT);
  texts.emplace_back(LICENSE_TEXT);
  texts.emplace_back(GAME_TITLE);
  texts.emplace_back(GAME_SUBTITLE);
  // The questions of every level, from a fixed seed so the list is the same
  // on every build: every level's kind of pattern (groups, length) appears.
  for (int level = 0; level < TOTAL_LEVELS; ++level) {
    RandomSource rng(static_cast<std::uint64_t>(level));
    LevelManager levels(rng);
    levels.start_level(level);
    for (const Trial& trial : levels.trials) {
      texts.push_back(trial.prompt);
      texts.push_back(trial.study_text);
      texts.insert(texts.end(), trial.options.begin(), trial.options.end());
    }
  }
  // Counts and scores are numbers the screens write beside catalogue texts,
  // as "<text> <n>" and "<n> / <total>".
  texts.emplace_back("0123456789 /");
  return texts;
}

std::set<char32_t> drawable_characters() {
  std::set<char32_t> characters;
  for (const std::string& text : drawable_texts()) {
    for (std::size_t i = 0; i < text.size();) {
      const Utf8Char c = decode_utf8(text, i);
      // Line breaks end lines; they are never drawn.
      if (c.code_point != '\n') characters.insert(c.code_point);
      i += c.length;
    }
  }
  return characters;
}

std::string drawable_characters_utf8() {
  std::string out;
  for (char32_t c : drawable_characters()) append_utf8(out, c);
  return out;
}

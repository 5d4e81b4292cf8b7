// choice_engine_pictures.cpp: picture questions, picture options and the
// level-start study screens that other members of the family supply.
#include "choice_engine.h"

void ChoiceGame::_draw_question_pictures(const Trial& trial) {
  _draw_fitted_text(prompt_rect, trial.prompt);
}

void ChoiceGame::_draw_image_row(const Rect&, const std::vector<std::string>&) {}

void ChoiceGame::_draw_picture_option(const Rect&, const std::string&) {}

void ChoiceGame::_draw_study_screen() {}

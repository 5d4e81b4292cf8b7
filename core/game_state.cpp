// game_state.cpp: the printed form of a state, for test messages and logs.
#include "game_state.h"

#include <ostream>

std::ostream& operator<<(std::ostream& out, GameState state) { return out << state_name(state); }

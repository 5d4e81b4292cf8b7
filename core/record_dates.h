// record_dates.h: how the records view writes a local time stamp
// (YYYY-MM-DDTHH:MM:SS, as the session log and the sending's status keep
// it) for a person to read: "2026년 12월 15일 09:05".
#pragma once

#include <string>
#include <string_view>

// The stamp in the records' date form; a stamp too short to be one is
// given back as it is.
std::string records_date_text(std::string_view stamp);

// record_dates.cpp: a time stamp in the records' date form.
#include "record_dates.h"

#include "language.h"

namespace {

// The month or day without its leading zero; anything but two digits as it is.
std::string without_leading_zero(std::string_view two) {
  if (two.size() == 2 && two[0] == '0' && two[1] >= '0' && two[1] <= '9') {
    return std::string(two.substr(1));
  }
  return std::string(two);
}

}  // namespace

std::string records_date_text(std::string_view stamp) {
  if (stamp.size() < 16) return std::string(stamp);
  std::string out(records_text_at("records_date"));
  out = fill_in_text(out, "year", stamp.substr(0, 4));
  out = fill_in_text(out, "month", without_leading_zero(stamp.substr(5, 2)));
  out = fill_in_text(out, "day", without_leading_zero(stamp.substr(8, 2)));
  out = fill_in_text(out, "hour", stamp.substr(11, 2));
  return fill_in_text(out, "minute", stamp.substr(14, 2));
}

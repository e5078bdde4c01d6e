// Calendar pushes: the body of a notification whose topic ends in
// "NGCCALND" (the trading calendar of one market line and session). The
// incoming-message thread only checks that a body reads as `Calendar`; the
// calendar is not used otherwise.
//
// Thread rules: plain values and pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include "base/json.h"
#include "base/result.h"
#include "zelan/models/request_fields.h"
#include "zelan/models/wire_described.h"

namespace zelan {

// The session times of a calendar; 7 fields, all required.
struct CalendarUnit {
  std::int32_t tmno = 0;
  std::int32_t stts = 0;
  std::int32_t sust = 0;
  std::string next;
  std::string prev;
  std::string start;
  std::string finish;
  bool operator==(const CalendarUnit&) const = default;
};

constexpr auto describe(std::type_identity<CalendarUnit>) {
  using R = CalendarUnit;
  using namespace req;
  return record<R>("CalendarUnit", field("tmno", "tmno", &R::tmno), field("stts", "stts", &R::stts),
                   field("sust", "sust", &R::sust), field("next", "next", &R::next),
                   field("prev", "prev", &R::prev), field("start", "start", &R::start),
                   field("finish", "finish", &R::finish));
}

// One calendar push; "c15" absent or null: no unit.
struct Calendar {
  std::int32_t domn = 0;
  std::int32_t sbdm = 0;
  std::int32_t lino = 0;
  std::string mark;
  std::int32_t sess = 0;
  std::optional<CalendarUnit> unit;  // "c15"
  bool operator==(const Calendar&) const = default;
};

constexpr auto describe(std::type_identity<Calendar>) {
  using R = Calendar;
  using namespace req;
  return record<R>("Calendar", field("domn", "domn", &R::domn), field("sbdm", "sbdm", &R::sbdm),
                   field("lino", "lino", &R::lino), field("mark", "mark", &R::mark),
                   field("sess", "sess", &R::sess), field("unit", "c15", &R::unit));
}

// Reads a calendar push body (an object, or an array of the six values in
// order); the reader's error otherwise.
inline Result<Calendar> read_calendar(const Json& body) {
  return wire::read_described<Calendar>(body);
}

}  // namespace zelan

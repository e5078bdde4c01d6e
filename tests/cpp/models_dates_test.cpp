// The date module: "today" in UTC, at UTC+8 and in the host's time zone at
// pinned instants (midnight and year edges), and the strict reading of date
// texts.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "base/dates.h"
#include "base/local_time.h"

namespace zelan {
namespace {

using namespace std::chrono;

// The instant of a UTC date and time.
dates::Instant utc(int y, unsigned m, unsigned d, int hh, int mm, int ss) {
  return sys_days{year{y} / month{m} / day{d}} + hours{hh} + minutes{mm} + seconds{ss};
}

TEST(Dates, TodayAtEachPlaceAcrossMidnightAndYearEdges) {
  struct Case {
    dates::Instant now;
    const char* utc_day;
    const char* gateway_day;
  };
  const Case cases[] = {
      {utc(2026, 12, 13, 15, 59, 59), "20261213", "20261213"},
      {utc(2026, 12, 13, 16, 0, 0), "20261213", "20261214"},
      {utc(2026, 12, 31, 15, 59, 59), "20261231", "20261231"},
      {utc(2026, 12, 31, 16, 0, 0), "20261231", "20270101"},
      {utc(2027, 1, 1, 0, 0, 0), "20270101", "20270101"},
      {utc(2026, 12, 31, 23, 59, 59), "20261231", "20270101"},
      {utc(2028, 2, 28, 16, 0, 0), "20280228", "20280229"},
      {utc(1969, 12, 31, 23, 0, 0), "19691231", "19700101"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dates::digits_text(dates::utc_date(c.now)), c.utc_day) << c.utc_day;
    EXPECT_EQ(dates::digits_text(dates::gateway_date(c.now)), c.gateway_day) << c.gateway_day;
    // The host's date is the one its own clock shows at that instant.
    const LocalTime local = to_local_time(c.now);
    EXPECT_EQ(dates::digits_text(dates::local_date(c.now)), date_digits(local));
  }
  EXPECT_EQ(dates::digits_text(dates::date_at_offset(utc(2027, 1, 1, 4, 59, 59), -hours(5))),
            "20261231");
  EXPECT_EQ(dates::slashed_text(dates::gateway_date(utc(2026, 1, 5, 16, 0, 0))), "2026/01/06");
}

TEST(Dates, StrictReadingOfDateTexts) {
  struct Case {
    const char* text;
    const char* read;  // as "%Y%m%d"; "" when refused
  };
  const Case cases[] = {
      {"20261213", "20261213"},
      {"2026/12/13", "20261213"},
      {"2026/1/5", "20260105"},
      {"20260229", ""},
      {"20280229", "20280229"},
      {"2026-12-13", ""},
      {"2026/12-13", ""},
      {"", ""},
      {"/", ""},
      {"2026/12/13/", ""},
      {"2026/12/13 ", ""},
      {" 20261213", ""},
      {"+2026/12/13", ""},
      {"202612131", ""},
      {"2026//13", ""},
      {"20261332", ""},
      {"2026/00/10", ""},
      {"２０２６1213", ""},
  };
  for (const Case& c : cases) {
    const auto date = dates::parse_date(c.text);
    EXPECT_EQ(date ? dates::digits_text(*date) : std::string(), c.read) << '"' << c.text << '"';
  }
  EXPECT_FALSE(dates::parse_digits("2026/12/13"));
  EXPECT_FALSE(dates::parse_slashed("20261213"));
  EXPECT_EQ(dates::days_between(*dates::parse_date("20261201"), *dates::parse_date("20261231")), 30);
  EXPECT_EQ(dates::days_between(*dates::parse_date("20261231"), *dates::parse_date("20261201")), -30);
}

}  // namespace
}  // namespace zelan

/*
 * Checks the lenient readers that turn reply JSON into enumerations, numbers and texts, together
 * with the single INFO line each may log. Each Case names a reader, a JSON input, the expected
 * result rendered as text and the expected log message. check parses the input, runs the reader
 * between the creation of a LogCapture and its read-back, and compares both the result and the
 * log. ProgramLog rereads the whole process log on each call, and LogCapture keeps only the
 * records past the count it saw when it was made, so each case sees only what was written after
 * its capture began. Fill then shows the readers used as record fields, and round_saturating is
 * checked on its own.
 */
#include "zelan/models/lenient.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "base/json.h"
#include "zelan/models/enums.h"
#include "zelan/models/numbers.h"
#include "zelan/models/wire_reader.h"
#include "support/test_log.h"

namespace zelan::wire {
namespace {

// The program log of this test process, each record split into its level,
// target and message.
class ProgramLog {
 public:
  struct Line {
    std::string level;
    std::string target;
    std::string message;
  };

  // One ProgramLog for the process, made on first use. It holds no state of its own.
  static ProgramLog& get() {
    static ProgramLog log;
    return log;
  }

  bool installed() const { return zelan::testing::test_log().installed; }

  // Every record written so far, in order.
  std::vector<Line> lines() const {
    std::vector<Line> out;
    // Reads every record again from the log directory on each call, so the result grows as the
    // process writes.
    for (const std::string& text : zelan::testing::program_records(zelan::testing::test_log().dir))
      out.push_back(parse(text));
    return out;
  }

 private:
  // The time holds blanks, the level and the target do not.
  static Line parse(const std::string& text) {
    // A record looks like "[time level target] message". The head runs from after the opening
    // bracket to "] " and is split from the right, because the time may hold blanks. For example,
    // "[t1 t2 INFO tgt] msg" gives level "INFO", target "tgt" and message "msg". Without "] ", the
    // message is empty.
    const auto close = text.find("] ");
    const std::string head = text.substr(1, close - 1);
    const auto target_at = head.rfind(' ');
    const auto level_at = head.rfind(' ', target_at - 1);
    return {head.substr(level_at + 1, target_at - level_at - 1), head.substr(target_at + 1),
            close == std::string::npos ? "" : text.substr(close + 2)};
  }
};

// The records written while it lives.
class LogCapture {
 public:
  // Remembers how many records existed at construction. lines() drops that many from the front of
  // a fresh read, which relies on records only being appended.
  LogCapture() : start_(ProgramLog::get().lines().size()) {}
  std::vector<ProgramLog::Line> lines() const {
    auto all = ProgramLog::get().lines();
    return {all.begin() + static_cast<std::ptrdiff_t>(start_), all.end()};
  }

 private:
  std::size_t start_;
};

// One rendering for every reader's result, so one table covers them all:
// a variant by name, absent as "absent", a text quoted, a number by fmt,
// a failure as "error: " and the reader error's text.
template <class T>
std::string render(const T& value) {
  // Enumerations print by variant name, texts in double quotes without escaping, and everything
  // else through fmt, so 10.5 renders as "10.5".
  if constexpr (enums::Enumeration<T>) {
    return std::string(variant_name(value));
  } else if constexpr (std::is_same_v<T, std::string>) {
    return "\"" + value + "\"";
  } else {
    return fmt::format("{}", value);
  }
}
template <class T>
std::string render(const std::optional<T>& value) {
  // Optional results add one more case: empty renders as "absent".
  return value ? render(*value) : "absent";
}
template <auto Reader>
std::string run(const Json& input) {
  // A failure renders as "error: " plus error_text, so errors and values share one string column
  // of the table.
  auto result = Reader(input);
  if (!result.ok()) return "error: " + error_text(result.error());
  return render(result.value());
}

struct Case {
  const char* reader;
  std::string (*run)(const Json&);
  const char* input;     // JSON text
  const char* expected;  // rendered result
  const char* log;       // the INFO line written, or "" for none
};

// Turns a reader's name into both the label shown on failure and a pointer to run instantiated for
// that reader, which fills the first two fields of a Case.
#define READER(f) #f, &run<f>

// The enumeration readers take integer codes only. A listed code gives its variant silently, a
// code listed on UnSupported gives UnSupported with an "UnSupported Enum" line, and any other code
// gives UnDefined with an "Undefined Enum" line. Strings, floating values (even 1.0 or 1e0), null
// where it is not allowed, arrays and integers above the i64 range all fail without a line.
const Case kEnumCases[] = {
    {READER(parse_bs_action), "1", "Buy", ""},
    {READER(parse_bs_action), "2", "Sell", ""},
    {READER(parse_bs_action), "101", "UnSupported", "101, parse BSAction UnSupported Enum"},
    {READER(parse_bs_action), "3", "UnSupported", "3, parse BSAction UnSupported Enum"},
    {READER(parse_bs_action), "0", "UnDefined", "0, parse BSAction Undefined Enum"},
    {READER(parse_bs_action), "-9223372036854775808", "UnDefined",
     "-9223372036854775808, parse BSAction Undefined Enum"},
    {READER(parse_bs_action), "\"1\"", "error: invalid type: string \"1\", expected i64", ""},
    {READER(parse_bs_action), "1.0", "error: invalid type: floating point `1.0`, expected i64", ""},
    {READER(parse_bs_action), "1e0", "error: invalid type: floating point `1.0`, expected i64", ""},
    {READER(parse_bs_action), "null", "error: invalid type: null, expected i64", ""},
    {READER(parse_bs_action), "[1]", "error: invalid type: sequence, expected i64", ""},
    {READER(parse_bs_action), "9223372036854775808",
     "error: invalid value: integer `9223372036854775808`, expected i64", ""},
    {READER(parse_bs_action_opt), "null", "absent", ""},
    {READER(parse_bs_action_opt), "12", "UnSupported", "12, parse BSAction UnSupported Enum"},
    {READER(parse_bs_action_opt), "true", "error: invalid type: boolean `true`, expected i64", ""},

    {READER(parse_time_in_force), "null", "absent", ""},
    {READER(parse_time_in_force), "20", "IOC", ""},
    {READER(parse_time_in_force), "100", "UnSupported", "100, parse TimeInForce UnSupported Enum"},
    {READER(parse_time_in_force), "30", "UnDefined", "30, parse TimeInForce Undefined Enum"},

    {READER(parse_price_type_opt), "1", "LimitUp", ""},
    {READER(parse_price_type_opt), "10", "Market", ""},
    {READER(parse_price_type_opt), "21", "Reference", ""},
    {READER(parse_price_type_opt), "41", "UnSupported", "41, parse PriceType UnSupported Enum"},
    {READER(parse_price_type_opt), "3", "UnDefined", "3, parse PriceType Undefined Enum"},
    {READER(parse_price_type_opt), "null", "absent", ""},

    {READER(parse_futopt_price_type_opt), "15", "RangeMarket", ""},
    {READER(parse_futopt_price_type_opt), "1", "UnSupported",
     "1, parse FutOptPriceType UnSupported Enum"},
    {READER(parse_futopt_price_type_opt), "22", "UnDefined",
     "22, parse FutOptPriceType Undefined Enum"},

    {READER(parse_order_type), "6", "SBL", ""},
    {READER(parse_order_type), "10", "DayTrade", ""},
    {READER(parse_order_type), "13", "UnSupported", "13, parse OrderType UnSupported Enum"},
    {READER(parse_order_type), "1", "UnDefined", "1, parse OrderType Undefined Enum"},
    {READER(parse_order_type), "null", "error: invalid type: null, expected i64", ""},
    {READER(parse_order_type_opt), "null", "absent", ""},
    {READER(parse_order_type_opt), "3", "Margin", ""},

    // Replies carry Auto as 2, not as the request code 6.
    {READER(parse_futopt_order_type), "2", "Auto", ""},
    {READER(parse_futopt_order_type), "4", "FdayTrade", ""},
    {READER(parse_futopt_order_type), "6", "UnDefined", "6, parse FutOptOrderType Undefined Enum"},
    {READER(parse_futopt_order_type), "9", "UnSupported",
     "9, parse FutOptOrderType UnSupported Enum"},
    {READER(parse_futopt_order_type), "null", "error: invalid type: null, expected i64", ""},
    {READER(parse_futopt_order_type_opt), "null", "absent", ""},
    {READER(parse_futopt_order_type_opt), "1", "Close", ""},

    {READER(parse_call_put_opt), "1", "Call", ""},
    {READER(parse_call_put_opt), "0", "UnDefined", "0, parse CallPut Undefined Enum"},
    {READER(parse_call_put_opt), "null", "absent", ""},

    // The strict form: 0 is UnSupported without a line, other codes fail.
    {READER(parse_call_put), "2", "Put", ""},
    {READER(parse_call_put), "0", "UnSupported", ""},
    {READER(parse_call_put), "null", "absent", ""},
    {READER(parse_call_put), "3", "error: 3 parse CallPut to Enum error",
     "3, parse CallPut Undefined Enum"},
    {READER(parse_call_put), "-1", "error: -1 parse CallPut to Enum error",
     "-1, parse CallPut Undefined Enum"},
    {READER(parse_call_put), "\"1\"", "error: invalid type: string \"1\", expected i64", ""},
};

// parse_price_tenths divides by ten, so 1234 gives 123.4 and 12.5 gives 1.25. The f64 string
// readers write through a double with no exponent or trailing zeros, so 2^53+1 comes out as 2^53.
// read_rounded_opt_i64 rounds halves away from zero and saturates at the i64 limits, so 1e19 gives
// INT64_MAX.
const Case kNumberCases[] = {
    {READER(parse_price_tenths), "1234", "123.4", ""},
    {READER(parse_price_tenths), "-5", "-0.5", ""},
    {READER(parse_price_tenths), "12.5", "1.25", ""},
    {READER(parse_price_tenths), "105000", "10500", ""},
    {READER(parse_price_tenths), "18446744073709551615", "1.8446744073709553e+18", ""},
    {READER(parse_price_tenths), "null", "absent", ""},
    {READER(parse_price_tenths), "\"1234\"", "error: invalid type: string \"1234\", expected f64", ""},

    {READER(json_number_to_f64_string), "12345", "\"12345\"", ""},
    {READER(json_number_to_f64_string), "3.0", "\"3\"", ""},
    {READER(json_number_to_f64_string), "12.30", "\"12.3\"", ""},
    {READER(json_number_to_f64_string), "0.5", "\"0.5\"", ""},
    {READER(json_number_to_f64_string), "-7", "\"-7\"", ""},
    {READER(json_number_to_f64_string), "1e21", "\"1000000000000000000000\"", ""},
    {READER(json_number_to_f64_string), "1e-7", "\"0.0000001\"", ""},
    {READER(json_number_to_f64_string), "9007199254740993", "\"9007199254740992\"", ""},
    {READER(json_number_to_f64_string), "18446744073709551615", "\"18446744073709552000\"", ""},
    {READER(json_number_to_f64_string), "null", "error: invalid type: null, expected f64", ""},
    {READER(json_number_to_f64_string), "\"64.5\"",
     "error: invalid type: string \"64.5\", expected f64", ""},
    {READER(json_number_or_null_to_f64_string), "null", "\"\"", ""},
    {READER(json_number_or_null_to_f64_string), "6460", "\"6460\"", ""},
    {READER(json_number_or_null_to_f64_string), "{}", "error: invalid type: map, expected f64", ""},

    {READER(lenient_text_from_value), "12", "\"12\"", ""},
    {READER(lenient_text_from_value), "-3", "\"-3\"", ""},
    {READER(lenient_text_from_value), "9007199254740993", "\"9007199254740992\"", ""},
    {READER(lenient_text_from_value), "null", "absent", ""},
    {READER(lenient_text_from_value), "12.5",
     "error: invalid type: floating point `12.5`, expected i64", ""},
    {READER(lenient_text_from_value), "\"12\"", "error: invalid type: string \"12\", expected i64",
     ""},
    {READER(lenient_text_from_value), "18446744073709551615",
     "error: invalid value: integer `18446744073709551615`, expected i64", ""},

    {READER(read_rounded_opt_i64), "1234.5", "1235", ""},
    {READER(read_rounded_opt_i64), "-1234.5", "-1235", ""},
    {READER(read_rounded_opt_i64), "1234.4999", "1234", ""},
    {READER(read_rounded_opt_i64), "2.5", "3", ""},
    {READER(read_rounded_opt_i64), "-2.5", "-3", ""},
    {READER(read_rounded_opt_i64), "0.49999999999999994", "0", ""},
    {READER(read_rounded_opt_i64), "7", "7", ""},
    {READER(read_rounded_opt_i64), "-9223372036854775808", "-9223372036854775808", ""},
    {READER(read_rounded_opt_i64), "9223372036854775807", "9223372036854775807", ""},
    {READER(read_rounded_opt_i64), "1e19", "9223372036854775807", ""},
    {READER(read_rounded_opt_i64), "18446744073709551615", "9223372036854775807", ""},
    {READER(read_rounded_opt_i64), "-1e19", "-9223372036854775808", ""},
    {READER(read_rounded_opt_i64), "null", "absent", ""},
    {READER(read_rounded_opt_i64), "\"1234\"", "error: invalid type: string \"1234\", expected f64",
     ""},
    {READER(read_rounded_opt_i64), "false", "error: invalid type: boolean `false`, expected f64", ""},
};

#undef READER

// The capture starts after parsing and the log check, right before the reader runs, so only that
// call's records are compared.
void check(const Case& c) {
  SCOPED_TRACE(std::string(c.reader) + "(" + c.input + ")");
  auto input = parse_json(c.input);
  ASSERT_TRUE(input.ok());
  ASSERT_TRUE(ProgramLog::get().installed());
  LogCapture capture;
  EXPECT_EQ(c.run(*input), c.expected);
  auto lines = capture.lines();
  // The streamed text is built only when the expectation fails, which is when lines holds a
  // record, so front() is reached only then.
  if (*c.log == '\0') {
    EXPECT_TRUE(lines.empty()) << lines.front().message;
  } else {
    // A logged case must write exactly one record, at INFO, under the fixed target.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, "INFO");
    EXPECT_EQ(lines[0].target, "sdk_core::zelan::models::utils");
    EXPECT_EQ(lines[0].message, c.log);
  }
}

TEST(LenientReaders, EnumerationCodes) {
  for (const auto& c : kEnumCases) check(c);
}

TEST(LenientReaders, NumbersAndTexts) {
  for (const auto& c : kNumberCases) check(c);
}

// Every reply code of the table reads back as its variant through the
// reader, and every code listed as unsupported reads as UnSupported.
TEST(LenientReaders, EveryTableCodeReadsAsItsVariant) {
  // Walks every OrderType row, including UnSupported and UnDefined, and feeds each listed reply
  // code through the reader. Each code must come back as that row's own name.
  for (std::size_t i = 0; i < variant_count<OrderType>(); ++i) {
    const auto& row = enums::variants<OrderType>()[i];
    for (std::size_t k = 0; k < row.replies.count; ++k) {
      auto read = parse_order_type(Json(row.replies.codes[k]));
      ASSERT_TRUE(read.ok());
      EXPECT_EQ(variant_name(*read), row.name);
    }
  }
  for (std::int64_t code : {3, 11, 12, 101, 102}) {
    auto read = parse_bs_action(Json(code));
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(*read, BSAction::UnSupported) << code;
  }
}

// A reader sits in a record like any other field kind.
struct Fill {
  std::string date;
  std::optional<BSAction> side;
  std::optional<CallPut> call_put;
  std::optional<double> strike;
};

}  // namespace

// The specialization sits outside the unnamed namespace because an explicit specialization must be
// declared in the template's namespace or one enclosing it, here zelan::wire, and not in a nested
// one.
template <>
struct WireRecord<Fill> {
  // Each field pairs a member with the reader that fills it and the key it is read from: the
  // optional side reader for "losh", the strict CallPut reader for "capu" and the tenths reader
  // for "stpr".
  static constexpr Field<Fill> fields[] = {
      field<&Fill::date, read_text>("date"),
      field<&Fill::side, parse_bs_action_opt>("losh"),
      field<&Fill::call_put, parse_call_put>("capu"),
      field<&Fill::strike, parse_price_tenths>("stpr"),
  };
  static constexpr RecordSpec<Fill> spec{"Fill", fields};
};

namespace {

TEST(LenientReaders, AsRecordFields) {
  // Keys may come in any order. 101 gives UnSupported, 2 gives Put, and 105 tenths gives 10.5.
  auto ok = read_wire<Fill>(*parse_json(R"({"capu":2,"date":"20240102","losh":101,"stpr":105})"));
  ASSERT_TRUE(ok.ok()) << error_text(ok.error());
  EXPECT_EQ(ok->side, BSAction::UnSupported);
  EXPECT_EQ(ok->call_put, CallPut::Put);
  EXPECT_EQ(ok->strike, 10.5);

  // stpr may be absent. The failure comes from capu 7 and carries the strict reader's own error
  // text.
  auto bad = read_wire<Fill>(*parse_json(R"({"capu":7,"date":"20240102"})"));
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(error_text(bad.error()), "7 parse CallPut to Enum error");

  // A record may also come as an array, read by position in field order. A null there leaves side
  // empty.
  auto arr = read_wire<Fill>(*parse_json(R"(["d",null,null,null])"));
  ASSERT_TRUE(arr.ok()) << error_text(arr.error());
  EXPECT_FALSE(arr->side.has_value());
}

TEST(NumberReaders, RoundSaturating) {
  // Halves round away from zero, and values beyond the i64 range clamp to the nearest limit
  // instead of overflowing.
  EXPECT_EQ(round_saturating(0.5), 1);
  EXPECT_EQ(round_saturating(-0.5), -1);
  // The largest double below 0.5 in magnitude rounds to zero, not away from it.
  EXPECT_EQ(round_saturating(-0.49999999999999994), 0);
  EXPECT_EQ(round_saturating(9223372036854774784.0), 9223372036854774784);  // largest below 2^63
  // -2^63 is both a double and an int64, so it comes back exactly.
  EXPECT_EQ(round_saturating(-9223372036854775808.0), INT64_MIN);
  EXPECT_EQ(round_saturating(1e300), INT64_MAX);
  EXPECT_EQ(round_saturating(-1e300), INT64_MIN);
}

}  // namespace
}  // namespace zelan::wire

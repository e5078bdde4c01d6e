/*
 * Builds the printed form of an order result by chaining field calls on a Printer, which writes
 * into a string the caller owns. A Printer writes "Name { " when it is made and " }" when it is
 * destroyed, so its scope decides where the closing brace falls. Each value is printed by an
 * overload chosen by its type. Optionals and vectors print their contents through the same
 * overloads, and an OrderDetail opens a nested Printer on the same string.
 */
#include "zelan/zelan_sdk/stock/order_result_text.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

#include <fmt/format.h>

#include "zelan/models/request_text.h"

namespace zelan {
namespace {

// Writes one record. The first field call skips the ", " separator and every later call adds it,
// so the output reads "OrderResult { a: 1, b: 2 }".
class Printer {
 public:
  Printer(std::string& out, std::string_view name) : out_(out) {
    out_ += name;
    out_ += " { ";
  }
  // The closing brace comes from the destructor, so the Printer must be gone before the string is
  // used.
  ~Printer() { out_ += " }"; }
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  template <class V>
  Printer& field(std::string_view name, const V& value) {
    if (!first_) out_ += ", ";
    first_ = false;
    out_ += name;
    out_ += ": ";
    print(out_, value);
    return *this;
  }

 private:
  // Texts go through req::printed_text, which quotes and escapes them.
  static void print(std::string& out, const std::string& v) { out += req::printed_text(v); }
  static void print(std::string& out, bool v) { out += v ? "true" : "false"; }
  static void print(std::string& out, double v) { out += fmt::format("{}", v); }
  static void print(std::string& out, std::int32_t v) { out += std::to_string(v); }
  static void print(std::string& out, std::int64_t v) { out += std::to_string(v); }
  // Any type that meets enums::Enumeration prints as its variant name.
  template <enums::Enumeration E>
  static void print(std::string& out, E v) {
    out += variant_name(v);
  }
  static void print(std::string& out, const OrderDetail& d);
  template <class T>
  static void print(std::string& out, const std::optional<T>& v) {
    if (!v) {
      out += "None";
      return;
    }
    out += "Some(";
    print(out, *v);
    out += ')';
  }
  template <class T>
  static void print(std::string& out, const std::vector<T>& list) {
    out += '[';
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (i != 0) out += ", ";
      print(out, list[i]);
    }
    out += ']';
  }

  std::string& out_;
  bool first_ = true;
};

void Printer::print(std::string& out, const OrderDetail& d) {
  // A nested Printer on the same string, so each detail prints as OrderDetail { ... } inside the
  // outer record's brackets.
  Printer p(out, "OrderDetail");
  p.field("function_type", d.function_type)
      .field("modified_time", d.modified_time)
      .field("before_qty", d.before_qty)
      .field("after_qty", d.after_qty)
      .field("before_price", d.before_price)
      .field("after_price", d.after_price)
      .field("filled_money", d.filled_money)
      .field("status", d.status)
      .field("err_msg", d.err_msg);
}

}  // namespace

std::string printed_order_result(const OrderResult& r) {
  std::string out;
  {
    Printer p(out, "OrderResult");
    p.field("function_type", r.function_type)
        .field("date", r.date)
        .field("seq_no", r.seq_no)
        .field("branch_no", r.branch_no)
        .field("account", r.account)
        .field("order_no", r.order_no)
        .field("asset_type", r.asset_type)
        .field("market", r.market)
        .field("market_type", r.market_type)
        .field("stock_no", r.stock_no)
        .field("buy_sell", r.buy_sell)
        .field("price_type", r.price_type)
        .field("price", r.price)
        .field("quantity", r.quantity)
        .field("time_in_force", r.time_in_force)
        .field("order_type", r.order_type)
        .field("is_pre_order", r.is_pre_order)
        .field("status", r.status)
        .field("after_price_type", r.after_price_type)
        .field("after_price", r.after_price)
        .field("unit", r.unit)
        .field("after_qty", r.after_qty)
        .field("filled_qty", r.filled_qty)
        .field("filled_money", r.filled_money)
        .field("before_qty", r.before_qty)
        .field("before_price", r.before_price)
        .field("user_def", r.user_def)
        .field("last_time", r.last_time)
        .field("details", r.details)
        .field("error_message", r.error_message);
  }
  return out;
}

}  // namespace zelan

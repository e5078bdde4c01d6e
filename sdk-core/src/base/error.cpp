// Display and debug texts of every error kind, from one table per kind.
//
// A table row gives the variant's name, its display template and its fields
// (name and the member that holds the value). The first `shown` fields fill
// the "{}" of the template in order; the others appear only in the debug form.
#include "base/error.h"

#include <array>
#include <type_traits>

#include <fmt/format.h>

namespace zelan {
namespace {

// Where a field's value lives in its error struct.
enum class Slot : std::uint8_t {
  // Each slot names the member field_text reads; a None slot ends a row's field list, so a row
  // whose first slot is None has no fields in either form.
  None,
  Text,      // `text` / `err`
  Text2,     // `text2`
  Signed,    // `value`
  Unsigned,  // `value`, shown unsigned
  OptText,   // `call_id`
  Required,  // `required` (a Scope)
  Inner,     // `inner` (the wrapped kind)
};

// A named field prints as "name: value" in the debug form; a row whose first field has an empty
// name prints as "Name(value)" instead.
struct Field {
  std::string_view name;  // empty: the variant's one unnamed field
  Slot slot = Slot::None;
};

// One table row per enumerator, in the enum's order: variant_of indexes the table by the kind's
// numeric value, so an enumerator added or moved without its row picks up another variant's texts.
// `shown` counts the leading fields that fill the template; a row with `shown` 0 and a field
// (PermissionDenied, CertExpiredError) shows that field only in its debug form.
struct Variant {
  std::string_view name;
  std::string_view display;
  std::uint8_t shown = 0;
  std::array<Field, 2> fields{};
};


// clang-format off
constexpr std::array<Variant, 25> kSdkErrors{{
  {"AccountTypeError", "帳號類別錯誤"},
  {"ConfigUrlError", "ConfigUrl error, {}", 1, {Field{"err", Slot::Text}}},
  {"EmptyTargetResponseError", "查無資料"},
  {"EmptyDataError", "無資料"},
  {"ResponseParseError", "回傳格式解析失敗: 原因 {} 請洽所屬營業員", 1,
   {Field{"err", Slot::Text}, Field{"call_id", Slot::OptText}}},
  {"ResponseFormatError", "{}", 1, {Field{"err", Slot::Text}}},
  {"ResponseError", "{}", 1, {Field{"err", Slot::Text}}},
  {"ResponseProtocalError", "call id", 0, {Field{"call_id", Slot::Text}}},
  {"LoginError2", "Login Error, {}", 1, {Field{"err", Slot::Text}}},
  {"LoginError", "Login Error"},
  {"NotLoginError", "Not Login Error"},
  {"NoTradeAccountError",
   "無簽署完成API使用風險暨聲明書帳號，請與營業員聯絡；若正進行簽署流程並測試連線中，此訊息表連線測試成功，使用權限將應於次日開通"},
  {"NoDmaIpError", "您無申請DMA權限或與申請IP不符，請與營業員聯絡"},
  {"TwoFactorLoginError", "Need cert file"},
  {"RealtimeError", "Realtime Token error, {}", 1, {Field{"err", Slot::Text}}},
  {"CertError", "{}", 1, {Field{"", Slot::Inner}}},
  {"OrderCheckError", "{}", 1, {Field{"", Slot::Inner}}},
  {"DmaError", "{}", 1, {Field{"", Slot::Inner}}},
  {"ContractError", "{}", 1, {Field{"", Slot::Inner}}},
  {"MaintenanceDataFormatError", "Maintenance Data Format Error"},
  {"CanNotModifyError", "此單無法進行刪改，請使用委託查詢此單狀態"},
  {"SettlementBankNotSupportedError",
   "此帳戶之交割銀行不在銀行餘額查詢支援範圍，目前支援範圍請參閱官方文件或洽營業員"},
  {"PermissionDenied", "此 API KEY 未授權該功能", 0, {Field{"required", Slot::Required}}},
  {"InvalidScopeFormat", "無效的權限格式"},
  {"OtherError", "{}", 1, {Field{"err", Slot::Text}}},
}};

constexpr std::array<Variant, 7> kCertErrors{{
  {"CertFileOpenFail", "The cert file location my be wrong {}", 1, {Field{"", Slot::Text}}},
  {"CertFileReadError", "cert file read error"},
  {"KeyError", "certificate key error"},
  {"PasswordError", "certificate password wrong"},
  {"PrivateKeyGenerateError", "Private Key Error"},
  {"CertExpiredError", "Cert Expired", 0, {Field{"date", Slot::Text}}},
  {"SubjectNotMatchError", "Cert Subject and ID error"},
}};

constexpr std::array<Variant, 19> kOrderCheckErrors{{
  {"ParamError", "Parameter {} error, please check document", 1, {Field{"value", Slot::Text}}},
  {"DateFormatError", "日期格式錯誤"},
  {"DateRangeError", "Maximum query period is 30 days. Please adjust the parameters."},
  {"PriceFormatError", "Price should be numbers with up to 2 decimal places, input is {}", 1,
   {Field{"value", Slot::Text}}},
  {"QuantityLessThan1Error", "Quantity must >= 1, input is {}", 1, {Field{"value", Slot::Signed}}},
  {"OddQuantityGreaterThan999Error", "Quantity must < 1000, input is {}", 1,
   {Field{"value", Slot::Signed}}},
  {"QuantityUnitError", "Quantity must be multiply of 1000, input is {}", 1,
   {Field{"value", Slot::Signed}}},
  {"QuantityExceedMax", "Quantity must small or equal to 499000, input is {}", 1,
   {Field{"value", Slot::Signed}}},
  {"NoPriceError", "Must Provide Price"},
  {"HavePriceError", "Price should be empty"},
  {"ModifyPricePriceFlagMarketChangeToOtherError", "MarketPrice cannot change to others"},
  {"ModifyPricePriceFlagOtherChangeToMarketError", "MarketPrice cannot change from others"},
  {"ModifyPriceParamError", "Not enough parameter to modify price"},
  {"UnsupportedUndefinedError", "No UnSupported or UnDefined type"},
  {"FieldEmptyError",
   "Symbol should not be null and empty. Please recheck the symbol input.", 0,
   {Field{"field_name", Slot::Text}}},
  {"BatchOrderLengthTooLong",
   "Exceeded the maximum limit for batch orders per order. Please reduce the number of orders in "
   "the batch order. Max of {} orders.", 1, {Field{"value", Slot::Unsigned}}},
  {"NightOrderNotSupportTimeConditionError",
   "Time Condition Not Support FutureNight or OptionNight"},
  {"QuantityLessThan0Error", "Quantity must >= 0, input is {}", 1, {Field{"value", Slot::Signed}}},
  {"SpreadLegPairError", "symbol2 and buySell2 must be given together"},
}};

constexpr std::array<Variant, 16> kContractErrors{{
  {"DateFormatError", "日期格式錯誤"},
  {"DateOutOfRangeError", "{} only support {}-day validity period.", 2,
   {Field{"name", Slot::Text}, Field{"range", Slot::Text2}}},
  {"OrderTypeNotMatchForContractError",
   "智慧單僅接受 Stock、Margin、Short OrderType，請重新檢視輸入"},
  {"FutOptOrderTypeNotMatchForContractError", "智慧單僅接受 New, Close OrderType，請重新檢視輸入"},
  {"PriceTypeNotMatchForContractError",
   "PriceType 只支援 Limit, Market, LimitUp, LimitDown, Reference"},
  {"FutOptPriceTypeNotMatchForContractError",
   "PriceType 只支援 Limit, Market, RangeMarket, Reference"},
  {"MultiConditionSymbolError", "多條件的 symbol 要相同"},
  {"NotSupportSpreadOrderError", "期貨智慧下單不支援複式委託，請重新輸入委託內容"},
  {"NeedTPSLOrderTypeError", "現貨請填 ConditionOrderType"},
  {"FutOptTPSLOrderTypeError", "期貨 ConditionOrderType 請填 Close"},
  {"WrongTPSLPriceType", "ConditionPriceType 錯誤"},
  {"WrongTPSLPrice", "PriceType 是 Limit 的時候, price 要有值"},
  {"WrongTPSLTrigger",
   "TPSLOrder TriggerContent Only Support  BidPirce , AskPrice, MatchPrice"},
  {"PriceFormatError", "Price should be numbers with up to 2 decimal places, input is {}", 1,
   {Field{"value", Slot::Text}}},
  {"UnsupportedUndefinedError", "No UnSupported or UnDefined type"},
  {"TPSLBothNullError", "TP / SL 物件不得皆為空值，請檢查輸入參數"},
}};

constexpr std::array<Variant, 3> kDmaErrors{{
  {"FileOpenFail", "The DMA settint file location my be wrong {}", 1, {Field{"", Slot::Text}}},
  {"DmaFileReadError", "Cert file read error"},
  {"SubjectNotMatchError", "Cert Subject and ID error"},
}};

constexpr std::array<Variant, 7> kSymbolErrors{{
  {"OptYearError", "Year value error, input is {}", 1, {Field{"value", Slot::Text}}},
  {"SymbolLengthError", "Symbol length is not long enough"},
  {"OptMonthError", "Symbol month part error"},
  {"SymbolNameError", "Symbol Name error"},
  {"ExpiryDateFormatError", "expiry_date format error, should be YYYYMM"},
  {"ExpiryDateError", "expiry_date"},
  {"OptWeekCodeError", "Week code error, input is {}", 1, {Field{"value", Slot::Text}}},
}};

// Indexed by Scope's numeric value, so the names follow the enum's order.
constexpr std::array<std::string_view, 5> kScopeNames{
    "StockTrading", "StockAccounting", "FutoptTrading", "FutoptAccounting", "MarketData"};
// clang-format on

template <class E>
const Variant& variant_of(const E& e);
// Each table has exactly as many rows as its kind has enumerators; .at throws std::out_of_range
// for a kind value past the end rather than reading beyond the table.
template <>
const Variant& variant_of(const SdkError& e) { return kSdkErrors.at(static_cast<std::size_t>(e.kind)); }
template <>
const Variant& variant_of(const CertError& e) { return kCertErrors.at(static_cast<std::size_t>(e.kind)); }
template <>
const Variant& variant_of(const OrderCheckError& e) {
  return kOrderCheckErrors.at(static_cast<std::size_t>(e.kind));
}
template <>
const Variant& variant_of(const ContractError& e) {
  return kContractErrors.at(static_cast<std::size_t>(e.kind));
}
template <>
const Variant& variant_of(const DmaError& e) { return kDmaErrors.at(static_cast<std::size_t>(e.kind)); }
template <>
const Variant& variant_of(const SymbolError& e) {
  return kSymbolErrors.at(static_cast<std::size_t>(e.kind));
}

// The value of one field, in display form (debug == false) or debug form.
// An SdkError's text is kept as its makers bounded it (a gateway's text, up
// to kMessageTextLimit); the text fields of the inner kinds carry a value
// the caller gave (a price, a symbol's character, ...), shown as every
// quoted value is (bounded_quoted_value).
template <class E>
std::string field_text(const E& e, Slot slot, bool debug) {
  // SdkError keeps its text in `err`, already bounded by its makers, so it is not bounded again
  // here; every Text slot of an SdkError row, ResponseProtocalError's call_id field included,
  // reads `err`.
  if constexpr (std::is_same_v<E, SdkError>) {
    switch (slot) {
      case Slot::Text: return debug ? debug_quote(e.err) : e.err;
      case Slot::OptText:
        // Display gives the call id bare and debug wraps its quoted form as Some("…"); an absent
        // id is None in both forms.
        return e.call_id ? (debug ? "Some(" + debug_quote(*e.call_id) + ")" : *e.call_id) : "None";
      case Slot::Required:
        // The scope's name, the same in both forms.
        return std::string(kScopeNames.at(static_cast<std::size_t>(e.required)));
      case Slot::Inner:
        // A wrapped inner error supplies its own display or debug text, so an OrderCheckError
        // wrapping PriceFormatError displays as the inner "Price should be …" text; with no inner
        // error held the field is empty.
        return std::visit(
            [&](const auto& inner) -> std::string {
              if constexpr (std::is_same_v<std::decay_t<decltype(inner)>, std::monostate>) {
                return std::string();
              } else {
                return debug ? inner.debug() : inner.display();
              }
            },
            e.inner);
      default: return std::string();
    }
  } else {
    // Inner kinds hold values a caller gave, so the display form cuts them at kQuotedTextLimit and
    // the debug form quotes them with the same cut.
    auto text = [&](const std::string& s) {
      return debug ? debug_quote(s) : bounded_quoted_value(s);
    };
    switch (slot) {
      case Slot::Text: return text(e.text);
      case Slot::Text2:
        // The read compiles only for kinds that declare the member; for the others this slot
        // yields an empty text, and none of their rows asks for it.
        if constexpr (requires { e.text2; }) return text(e.text2);
        return std::string();
      case Slot::Signed:
        if constexpr (requires { e.value; }) return std::to_string(e.value);
        return std::string();
      case Slot::Unsigned:
        // BatchOrderLengthTooLong's limit is printed through an unsigned cast of the signed
        // member.
        if constexpr (requires { e.value; }) return std::to_string(static_cast<std::uint64_t>(e.value));
        return std::string();
      default: return std::string();
    }
  }
}

// Walks the template, replacing each "{}" with the next field's display text until `shown` fields
// are used, then appends the rest as it is. ContractError DateOutOfRangeError with text "X" and
// text2 "30" gives "X only support 30-day validity period.".
template <class E>
std::string display_of(const E& e) {
  const Variant& v = variant_of(e);
  std::string out;
  std::string_view tpl = v.display;
  std::size_t field = 0;
  for (;;) {
    std::size_t at = tpl.find("{}");
    // Once `shown` is reached any further "{}" stays literal, so a row with `shown` 0 such as
    // ResponseProtocalError displays its template "call id" unchanged.
    if (at == std::string_view::npos || field >= v.shown) {
      out.append(tpl);
      return out;
    }
    out.append(tpl.substr(0, at));
    out += field_text(e, v.fields[field++].slot, false);
    // Skips past the two braces so the next search starts after the filled placeholder.
    tpl.remove_prefix(at + 2);
  }
}

// Builds the debug form from the row: the bare name when there are no fields, "Name(value)" for
// one unnamed field, else "Name { field: value, ... }". A ResponseParseError with err "bad" and no
// call id gives `ResponseParseError { err: "bad", call_id: None }`.
template <class E>
std::string debug_of(const E& e) {
  const Variant& v = variant_of(e);
  std::string out(v.name);
  if (v.fields[0].slot == Slot::None) return out;
  if (v.fields[0].name.empty()) {
    out += '(';
    out += field_text(e, v.fields[0].slot, true);
    out += ')';
    return out;
  }
  out += " { ";
  bool first = true;
  // Stops at the first None slot, so a row that fills both slots prints both fields.
  for (const Field& f : v.fields) {
    if (f.slot == Slot::None) break;
    if (!first) out += ", ";
    first = false;
    out += f.name;
    out += ": ";
    out += field_text(e, f.slot, true);
  }
  out += " }";
  return out;
}

// Sets only kind and inner; `err` stays empty and the display comes from the inner error.
template <class Inner>
SdkError wrapped(SdkError::Kind kind, Inner inner) {
  SdkError e = SdkError::of(kind);
  e.inner = std::move(inner);
  return e;
}

}  // namespace

namespace {

// The length of `text` cut to at most `limit` bytes without splitting a
// character: the cut backs off over continuation bytes.
std::size_t character_cut(std::string_view text, std::size_t limit) {
  // A text within the limit is kept whole; past it, the byte at `limit` (the first one dropped) is
  // the one checked.
  if (text.size() <= limit) return text.size();
  // Backs off while the byte at `cut` is a UTF-8 continuation byte (10xxxxxx), so the kept prefix
  // ends before a lead byte. With limit 4096 and a three-byte character at 4094..4096, bytes 4096
  // and 4095 are continuations and the cut is 4094.
  std::size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0U) == 0x80U) --cut;
  return cut;
}

// What follows a cut text: the one marker of every cut, with the number of
// bytes cut off.
std::string left_out_marker(std::size_t left_out) {
  // The marker follows the kept text, so a cut result is longer than the limit by the marker's
  // size.
  return fmt::format("… ({} bytes left out)", left_out);
}

}  // namespace

// Takes the text by value so that the unchanged case returns it without a copy.
std::string bounded_message_text(std::string text) {
  const std::size_t cut = character_cut(text, kMessageTextLimit);
  if (cut == text.size()) return text;
  const std::size_t left_out = text.size() - cut;
  text.resize(cut);
  text += left_out_marker(left_out);
  // Asks to release the capacity left over from the original large text once it is cut.
  text.shrink_to_fit();
  return text;
}

// Copies the kept prefix and appends the marker only when bytes were cut.
std::string bounded_quoted_value(std::string_view value) {
  const std::size_t cut = character_cut(value, kQuotedTextLimit);
  std::string out(value.substr(0, cut));
  if (cut < value.size()) out += left_out_marker(value.size() - cut);
  return out;
}

std::string debug_quote(std::string_view whole) {
  // The cut is taken on the raw bytes before escaping, so the escaped text inside the quotes may
  // run past kQuotedTextLimit, while the left-out count is in raw bytes.
  const std::string_view text = whole.substr(0, character_cut(whole, kQuotedTextLimit));
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      case '\0': out += "\\0"; continue;
      default: break;
    }
    if (c < 0x20 || c == 0x7f) {
      out += fmt::format("\\u{{{:x}}}", c);
    } else if (c == 0xc2 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
      // U+0080..U+009F, the C1 control characters.
      out += fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(text[i + 1]));
      ++i;
    } else {
      // Every other byte, printable ASCII or any other UTF-8 byte, is copied as it is.
      out += static_cast<char>(c);
    }
  }
  out += '"';
  if (text.size() < whole.size()) out += left_out_marker(whole.size() - text.size());
  return out;
}

// Every kind's two forms go through the same table-driven builders, so the tables alone decide the
// texts.
std::string CertError::display() const { return display_of(*this); }
std::string CertError::debug() const { return debug_of(*this); }
std::string OrderCheckError::display() const { return display_of(*this); }
std::string OrderCheckError::debug() const { return debug_of(*this); }
std::string ContractError::display() const { return display_of(*this); }
std::string ContractError::debug() const { return debug_of(*this); }
std::string DmaError::display() const { return display_of(*this); }
std::string DmaError::debug() const { return debug_of(*this); }
std::string SymbolError::display() const { return display_of(*this); }
std::string SymbolError::debug() const { return debug_of(*this); }
std::string SdkError::display() const { return display_of(*this); }
std::string SdkError::debug() const { return debug_of(*this); }

// All other members keep their defaults: an empty err, no call id, the StockTrading scope and no
// inner error.
SdkError SdkError::of(Kind kind) {
  SdkError e;
  e.kind = kind;
  return e;
}

SdkError SdkError::with_text(Kind kind, std::string err) {
  SdkError e = of(kind);
  e.err = bounded_message_text(std::move(err));
  return e;
}

// Only `err` is bounded; the call id is stored as given.
SdkError SdkError::response_parse(std::string err, std::optional<std::string> call_id) {
  SdkError e = with_text(Kind::ResponseParseError, std::move(err));
  e.call_id = std::move(call_id);
  return e;
}

SdkError SdkError::permission_denied(Scope required) {
  SdkError e = of(Kind::PermissionDenied);
  e.required = required;
  return e;
}

SdkError SdkError::wrap(zelan::CertError inner) { return wrapped(Kind::CertError, std::move(inner)); }
SdkError SdkError::wrap(zelan::OrderCheckError inner) {
  return wrapped(Kind::OrderCheckError, std::move(inner));
}
SdkError SdkError::wrap(zelan::DmaError inner) { return wrapped(Kind::DmaError, std::move(inner)); }
SdkError SdkError::wrap(zelan::ContractError inner) {
  return wrapped(Kind::ContractError, std::move(inner));
}

// Takes the Error by value so that a held SdkError can be moved out unchanged, its err not bounded
// a second time; the display text of any other payload goes through with_text and is bounded.
SdkError SdkError::from_error(Error error) {
  if (SdkError* held = error.get<SdkError>()) return std::move(*held);
  return with_text(Kind::OtherError, error.display());
}

// Callable only on an rvalue; the kind, call id, scope and inner error are dropped, leaving a
// MessageError with the display text.
Error SdkError::into_text_error() && { return Error::message(display()); }

std::string JsonError::display() const {
  // A zero line means the reader gave no position, so only the message is shown.
  if (line == 0) return message;
  return fmt::format("{} at line {} column {}", message, line, column);
}

// The display form (debug == false) or the debug form of the held object.
static std::string render(const Error::Payload& payload, bool debug) {
  // Unit errors have fixed texts, and a plain message is the same in both forms. A JsonError's
  // debug form quotes its message with its position as Error("…", line: L, column: C); every other
  // payload renders through its own display or debug.
  return std::visit(
      [debug](const auto& e) -> std::string {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, Timeout>) {
          return debug ? "Timeout" : "The event waited for never came";
        } else if constexpr (std::is_same_v<T, ConnectionClosed>) {
          return debug ? "ConnectionClosed"
                       : "Unable to make method calls because underlying connection is closed";
        } else if constexpr (std::is_same_v<T, MessageError>) {
          return e.text;
        } else if constexpr (std::is_same_v<T, JsonError>) {
          return debug ? fmt::format("Error({}, line: {}, column: {})", debug_quote(e.message),
                                     e.line, e.column)
                       : e.display();
        } else {
          return debug ? e.debug() : e.display();
        }
      },
      payload);
}

std::string Error::display() const { return render(payload_, false); }
std::string Error::debug() const { return render(payload_, true); }

Error login_error2_from(const Error& cause) {
  // The display of an SdkError that wraps no inner error is its bounded
  // text: bounding it again would count the first marker as text left out.
  const SdkError* sdk = cause.get<SdkError>();
  // Only an SdkError with no inner error takes the unbounded path; a wrapped error's display comes
  // from its inner kind and is bounded below like any other cause.
  if (sdk != nullptr && std::holds_alternative<std::monostate>(sdk->inner)) {
    SdkError e = SdkError::of(SdkError::Kind::LoginError2);
    e.err = cause.display();
    // Becomes an Error through the implicit SdkError constructor.
    return e;
  }
  return SdkError::with_text(SdkError::Kind::LoginError2, cause.display());
}

// The JSON cause is dropped; only the LoginError kind is kept.
Error login_error_from(const JsonError&) { return SdkError::of(SdkError::Kind::LoginError); }

// The cause is dropped; the message is fixed.
Error empty_response_error(const JsonError&) { return Error::message("Empty response"); }

// The cause's display includes its position when it has one; no call id is attached.
Error response_parse_error_from(const JsonError& cause) {
  return SdkError::response_parse(cause.display());
}

// The day is always written as 1: year 5 and month 13 give "Invalid date: 5-13-1".
Error invalid_date_error(std::int64_t year, std::int64_t month) {
  return Error::message(fmt::format("Invalid date: {}-{}-1", year, month));
}

// The text is stored whole; the display form cuts it at kQuotedTextLimit.
Error cert_open_error(std::string io_error_text) {
  return CertError{CertError::Kind::CertFileOpenFail, std::move(io_error_text)};
}

// A read failure carries no text.
Error cert_read_error() { return CertError{CertError::Kind::CertFileReadError, {}}; }

}  // namespace zelan

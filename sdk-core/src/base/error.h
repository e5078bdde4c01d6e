// The SDK's error model.
//
// Every fallible operation returns Result<T> (base/result.h), whose error is
// one generic `Error`. An Error carries exactly one error object: an SdkError,
// one of the inner kinds (CertError, OrderCheckError, ContractError,
// SymbolError; DmaError travels only inside SdkError), one of the unit errors
// Timeout and ConnectionClosed, a JSON reader error, or a plain message.
// The text a user finally sees is the display text of that object.
//
// Display texts come from one table per kind (error.cpp); they are part of the
// interface and reproduced byte for byte, Chinese included. The value an
// inner kind's text field carries is shown as every quoted value is
// (bounded_quoted_value): whole up to 256 bytes, cut and marked past that.
//
// Thread rules: plain values; made on one thread, may be moved to another.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace zelan {

// The service an operation needs (API-key permissions).
enum class Scope : std::uint8_t {
  StockTrading,
  StockAccounting,
  FutoptTrading,
  FutoptAccounting,
  MarketData,
};

// Certificate files and certificates.
// Fields: CertFileOpenFail -> `text` is the I/O error's display text;
//         CertExpiredError -> `text` is the expiry date.
struct CertError {
  enum class Kind : std::uint8_t {
    CertFileOpenFail,
    CertFileReadError,
    KeyError,
    PasswordError,
    PrivateKeyGenerateError,
    CertExpiredError,
    SubjectNotMatchError,
  };
  Kind kind = Kind::CertFileReadError;
  std::string text;

  std::string display() const;
  std::string debug() const;
  bool operator==(const CertError&) const = default;
};

// Order parameters and query dates.
// Fields: ParamError, PriceFormatError -> `text` (value);
//         FieldEmptyError -> `text` (field_name);
//         QuantityLessThan1Error, OddQuantityGreaterThan999Error,
//         QuantityUnitError, QuantityExceedMax,
//         QuantityLessThan0Error -> `value` (signed);
//         BatchOrderLengthTooLong -> `value` (the limit, shown unsigned).
struct OrderCheckError {
  enum class Kind : std::uint8_t {
    ParamError,
    DateFormatError,
    DateRangeError,
    PriceFormatError,
    QuantityLessThan1Error,
    OddQuantityGreaterThan999Error,
    QuantityUnitError,
    QuantityExceedMax,
    NoPriceError,
    HavePriceError,
    ModifyPricePriceFlagMarketChangeToOtherError,
    ModifyPricePriceFlagOtherChangeToMarketError,
    ModifyPriceParamError,
    UnsupportedUndefinedError,
    FieldEmptyError,
    BatchOrderLengthTooLong,
    NightOrderNotSupportTimeConditionError,
    QuantityLessThan0Error,
    SpreadLegPairError,
  };
  Kind kind = Kind::ParamError;
  std::string text;
  std::int64_t value = 0;

  std::string display() const;
  std::string debug() const;
  bool operator==(const OrderCheckError&) const = default;
};

// Conditional orders.
// Fields: DateOutOfRangeError -> `text` (name), `text2` (range);
//         PriceFormatError -> `text` (value).
struct ContractError {
  enum class Kind : std::uint8_t {
    DateFormatError,
    DateOutOfRangeError,
    OrderTypeNotMatchForContractError,
    FutOptOrderTypeNotMatchForContractError,
    PriceTypeNotMatchForContractError,
    FutOptPriceTypeNotMatchForContractError,
    MultiConditionSymbolError,
    NotSupportSpreadOrderError,
    NeedTPSLOrderTypeError,
    FutOptTPSLOrderTypeError,
    WrongTPSLPriceType,
    WrongTPSLPrice,
    WrongTPSLTrigger,
    PriceFormatError,
    UnsupportedUndefinedError,
    TPSLBothNullError,
  };
  Kind kind = Kind::DateFormatError;
  std::string text;
  std::string text2;

  std::string display() const;
  std::string debug() const;
  bool operator==(const ContractError&) const = default;
};

// The DMA settings file. Fields: FileOpenFail -> `text` (the file's path).
struct DmaError {
  enum class Kind : std::uint8_t { FileOpenFail, DmaFileReadError, SubjectNotMatchError };
  Kind kind = Kind::DmaFileReadError;
  std::string text;

  std::string display() const;
  std::string debug() const;
  bool operator==(const DmaError&) const = default;
};

// Futures and options symbols.
// Fields: OptYearError, OptWeekCodeError -> `text` (value).
struct SymbolError {
  enum class Kind : std::uint8_t {
    OptYearError,
    SymbolLengthError,
    OptMonthError,
    SymbolNameError,
    ExpiryDateFormatError,
    ExpiryDateError,
    OptWeekCodeError,
  };
  Kind kind = Kind::SymbolLengthError;
  std::string text;

  std::string display() const;
  std::string debug() const;
  bool operator==(const SymbolError&) const = default;
};

// The SDK's main error enumeration (25 variants, index order fixed).
// Fields by variant:
//   `err`: ConfigUrlError, ResponseParseError, ResponseFormatError,
//          ResponseError, ResponseProtocalError (the call id), LoginError2,
//          RealtimeError, OtherError;
//   `call_id`: ResponseParseError (never displayed);
//   `required`: PermissionDenied (never displayed);
//   `inner`: CertError, OrderCheckError, DmaError, ContractError.
struct SdkError {
  enum class Kind : std::uint8_t {
    AccountTypeError,
    ConfigUrlError,
    EmptyTargetResponseError,
    EmptyDataError,
    ResponseParseError,
    ResponseFormatError,
    ResponseError,
    ResponseProtocalError,
    LoginError2,
    LoginError,
    NotLoginError,
    NoTradeAccountError,
    NoDmaIpError,
    TwoFactorLoginError,
    RealtimeError,
    CertError,
    OrderCheckError,
    DmaError,
    ContractError,
    MaintenanceDataFormatError,
    CanNotModifyError,
    SettlementBankNotSupportedError,
    PermissionDenied,
    InvalidScopeFormat,
    OtherError,
  };
  using Inner = std::variant<std::monostate, zelan::CertError, zelan::OrderCheckError,
                             zelan::DmaError, zelan::ContractError>;

  Kind kind = Kind::OtherError;
  std::string err;
  std::optional<std::string> call_id;
  Scope required = Scope::StockTrading;
  Inner inner;

  // Makers. `of(kind)` for the variants without fields. The text makers
  // bound `err` (bounded_message_text): a text from outside (a gateway's
  // cause or advisory, a value read back) never makes a message of its own
  // size.
  static SdkError of(Kind kind);
  static SdkError with_text(Kind kind, std::string err);
  static SdkError response_parse(std::string err, std::optional<std::string> call_id = std::nullopt);
  static SdkError permission_denied(Scope required);
  static SdkError wrap(zelan::CertError e);
  static SdkError wrap(zelan::OrderCheckError e);
  static SdkError wrap(zelan::DmaError e);
  static SdkError wrap(zelan::ContractError e);

  std::string display() const;
  std::string debug() const;
  bool operator==(const SdkError&) const = default;

  // The SdkError an Error holds, unchanged; any other error becomes
  // OtherError carrying that error's display text.
  static SdkError from_error(class Error error);
  // An Error holding only this error's display text as a plain message.
  class Error into_text_error() &&;
};

// Unit error: a reply wait that ended without a reply.
struct Timeout {
  bool operator==(const Timeout&) const = default;
};
// Unit error: a call on a connector that is not connected, and the answer
// every waiting call gets when the connection ends.
struct ConnectionClosed {
  bool operator==(const ConnectionClosed&) const = default;
};

// A JSON reader error: its message and, for text parsers, the position
// (line and column counted from 1; 0 = no position).
struct JsonError {
  std::string message;
  std::size_t line = 0;
  std::size_t column = 0;

  std::string display() const;  // "{message}" or "{message} at line {L} column {C}"
  bool operator==(const JsonError&) const = default;
};

// A plain message error.
struct MessageError {
  std::string text;
  bool operator==(const MessageError&) const = default;
};

// The one generic error value.
class Error {
 public:
  using Payload = std::variant<SdkError, CertError, OrderCheckError, ContractError, SymbolError,
                               Timeout, ConnectionClosed, JsonError, MessageError>;

  Error(SdkError e) : payload_(std::move(e)) {}          // NOLINT
  Error(CertError e) : payload_(std::move(e)) {}         // NOLINT
  Error(OrderCheckError e) : payload_(std::move(e)) {}   // NOLINT
  Error(ContractError e) : payload_(std::move(e)) {}     // NOLINT
  Error(SymbolError e) : payload_(std::move(e)) {}       // NOLINT
  Error(Timeout e) : payload_(e) {}                      // NOLINT
  Error(ConnectionClosed e) : payload_(e) {}             // NOLINT
  Error(JsonError e) : payload_(std::move(e)) {}         // NOLINT
  Error(MessageError e) : payload_(std::move(e)) {}      // NOLINT

  static Error message(std::string text) { return Error(MessageError{std::move(text)}); }

  template <class T>
  bool holds() const { return std::holds_alternative<T>(payload_); }
  template <class T>
  const T* get() const { return std::get_if<T>(&payload_); }
  template <class T>
  T* get() { return std::get_if<T>(&payload_); }
  const Payload& payload() const { return payload_; }

  // Display text of the held object. The system's own objects have no
  // underlying causes, so the alternate form equals the display text.
  std::string display() const;
  std::string debug() const;

  bool operator==(const Error&) const = default;

 private:
  Payload payload_;
};

// Conversion helpers for error paths.
Error login_error2_from(const Error& cause);          // LoginError2{cause display}
Error login_error_from(const JsonError& cause);       // LoginError
Error empty_response_error(const JsonError& cause);   // "Empty response"
Error response_parse_error_from(const JsonError& cause);  // ResponseParseError{display}
Error invalid_date_error(std::int64_t year, std::int64_t month);  // "Invalid date: {}-{}-1"
Error cert_open_error(std::string io_error_text);     // CertError::CertFileOpenFail
Error cert_read_error();                              // CertError::CertFileReadError

// The text of a message as it is kept: `text` itself, byte for byte, when it
// holds at most kMessageTextLimit bytes; otherwise its first bytes up to that
// limit, cut at a character boundary, followed by "… ({n} bytes left out)",
// where n counts the bytes cut off. The one cut of every text from outside
// that becomes a message: the error texts (SdkError's text makers), a pushed
// report's message and a fill's error (zelan/order_report.h), the login's
// password-change notice. Data fields (a record's texts, a value a call
// returns) are never cut.
inline constexpr std::size_t kMessageTextLimit = 4096;
std::string bounded_message_text(std::string text);

// A bad value as a message quotes it: `value` itself, byte for byte, when it
// holds at most kQuotedTextLimit bytes; otherwise its first bytes up to that
// limit, cut at a character boundary, followed by the same marker as a cut
// message text, "… ({n} bytes left out)". The one rule of every message that
// quotes a value it refuses (a price of 1 MiB, a mode, a user-defined text),
// so that such a message never grows with the value: the text fields of the
// inner error kinds (CertError, OrderCheckError, ContractError, DmaError,
// SymbolError) in their display texts, and the messages that quote a
// caller's value where they are made.
inline constexpr std::size_t kQuotedTextLimit = 256;
std::string bounded_quoted_value(std::string_view value);

// Debug form of a text: double-quoted with escapes, of the same cut as
// bounded_quoted_value: a text longer than kQuotedTextLimit bytes is quoted
// up to that many bytes (cut at a character boundary) and followed by the
// marker, `"abc"… (9999744 bytes left out)`, so that a hostile value (a
// 10 MB string where a number belongs) never makes an error text or log line
// of its own size.
std::string debug_quote(std::string_view text);

}  // namespace zelan

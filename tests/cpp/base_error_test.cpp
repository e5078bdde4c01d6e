/*
 * Checks the display text and debug form of every error kind in base/error.h, and the Result type
 * from base/result.h. The kinds covered are SdkError, the inner kinds it can wrap, the unit
 * errors, JSON reader errors and plain messages. Debug forms follow a tagged-variant shape with
 * escaped, quoted strings. Two limits bound text: a value placed in a fixed text keeps at most 256
 * bytes and a message text at most 4096, each cut at a character boundary and followed by a count
 * of the bytes left out. Conversion tests pin how from_error, into_text_error and the maker
 * helpers map one kind to another.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/error.h"
#include "base/result.h"

namespace zelan {
namespace {

using SK = SdkError::Kind;
using CK = CertError::Kind;
using OK = OrderCheckError::Kind;
using TK = ContractError::Kind;
using DK = DmaError::Kind;
using YK = SymbolError::Kind;

// Pairs an error with the exact text display() must return for it.
struct DisplayCase {
  // Built from any kind (SdkError, CertError, Timeout, JsonError, a message) through Error's
  // conversions, so one list can hold them all.
  Error error;
  std::string display;
};

// Each fixed text is compared byte for byte, so any change to an error's wording must be made here
// too.
TEST(ErrorDisplay, EveryVariantShowsItsFixedText) {
  const std::vector<DisplayCase> cases = {
      // SdkError, in variant order.
      {SdkError::of(SK::AccountTypeError), "帳號類別錯誤"},
      {SdkError::with_text(SK::ConfigUrlError, "bad"), "ConfigUrl error, bad"},
      {SdkError::of(SK::EmptyTargetResponseError), "查無資料"},
      {SdkError::of(SK::EmptyDataError), "無資料"},
      {SdkError::response_parse("x", "42"), "回傳格式解析失敗: 原因 x 請洽所屬營業員"},
      {SdkError::with_text(SK::ResponseFormatError, ""), ""},
      {SdkError::with_text(SK::ResponseError, "委託失敗"), "委託失敗"},
      {SdkError::with_text(SK::ResponseProtocalError, "7"), "call id"},
      {SdkError::with_text(SK::LoginError2, "why"), "Login Error, why"},
      {SdkError::of(SK::LoginError), "Login Error"},
      {SdkError::of(SK::NotLoginError), "Not Login Error"},
      {SdkError::of(SK::NoTradeAccountError),
       "無簽署完成API使用風險暨聲明書帳號，請與營業員聯絡；若正進行簽署流程並測試連線中，此訊息表連線測試"
       "成功，使用權限將應於次日開通"},
      {SdkError::of(SK::NoDmaIpError), "您無申請DMA權限或與申請IP不符，請與營業員聯絡"},
      {SdkError::of(SK::TwoFactorLoginError), "Need cert file"},
      {SdkError::with_text(SK::RealtimeError, "t"), "Realtime Token error, t"},
      {SdkError::wrap(CertError{CK::PasswordError, {}}), "certificate password wrong"},
      {SdkError::wrap(OrderCheckError{OK::NoPriceError, {}, 0}), "Must Provide Price"},
      {SdkError::wrap(DmaError{DK::DmaFileReadError, {}}), "Cert file read error"},
      {SdkError::wrap(ContractError{TK::WrongTPSLPriceType, {}, {}}), "ConditionPriceType 錯誤"},
      {SdkError::of(SK::MaintenanceDataFormatError), "Maintenance Data Format Error"},
      {SdkError::of(SK::CanNotModifyError), "此單無法進行刪改，請使用委託查詢此單狀態"},
      {SdkError::of(SK::SettlementBankNotSupportedError),
       "此帳戶之交割銀行不在銀行餘額查詢支援範圍，目前支援範圍請參閱官方文件或洽營業員"},
      {SdkError::permission_denied(Scope::MarketData), "此 API KEY 未授權該功能"},
      {SdkError::permission_denied(Scope::StockTrading), "此 API KEY 未授權該功能"},
      {SdkError::of(SK::InvalidScopeFormat), "無效的權限格式"},
      {SdkError::with_text(SK::OtherError, ""), ""},
      // CertError.
      {CertError{CK::CertFileOpenFail, "No such file"}, "The cert file location my be wrong No such file"},
      {CertError{CK::CertFileReadError, {}}, "cert file read error"},
      {CertError{CK::KeyError, {}}, "certificate key error"},
      {CertError{CK::PasswordError, {}}, "certificate password wrong"},
      {CertError{CK::PrivateKeyGenerateError, {}}, "Private Key Error"},
      {CertError{CK::CertExpiredError, "20240101"}, "Cert Expired"},
      {CertError{CK::SubjectNotMatchError, {}}, "Cert Subject and ID error"},
      // OrderCheckError.
      {OrderCheckError{OK::ParamError, "side", 0}, "Parameter side error, please check document"},
      {OrderCheckError{OK::DateFormatError, {}, 0}, "日期格式錯誤"},
      {OrderCheckError{OK::DateRangeError, {}, 0},
       "Maximum query period is 30 days. Please adjust the parameters."},
      {OrderCheckError{OK::PriceFormatError, "1.234", 0},
       "Price should be numbers with up to 2 decimal places, input is 1.234"},
      {OrderCheckError{OK::QuantityLessThan1Error, {}, -5}, "Quantity must >= 1, input is -5"},
      {OrderCheckError{OK::OddQuantityGreaterThan999Error, {}, 1000},
       "Quantity must < 1000, input is 1000"},
      {OrderCheckError{OK::QuantityUnitError, {}, 1500},
       "Quantity must be multiply of 1000, input is 1500"},
      {OrderCheckError{OK::QuantityExceedMax, {}, 500000},
       "Quantity must small or equal to 499000, input is 500000"},
      {OrderCheckError{OK::NoPriceError, {}, 0}, "Must Provide Price"},
      {OrderCheckError{OK::HavePriceError, {}, 0}, "Price should be empty"},
      {OrderCheckError{OK::ModifyPricePriceFlagMarketChangeToOtherError, {}, 0},
       "MarketPrice cannot change to others"},
      {OrderCheckError{OK::ModifyPricePriceFlagOtherChangeToMarketError, {}, 0},
       "MarketPrice cannot change from others"},
      {OrderCheckError{OK::ModifyPriceParamError, {}, 0}, "Not enough parameter to modify price"},
      {OrderCheckError{OK::UnsupportedUndefinedError, {}, 0}, "No UnSupported or UnDefined type"},
      {OrderCheckError{OK::FieldEmptyError, "symbol", 0},
       "Symbol should not be null and empty. Please recheck the symbol input."},
      {OrderCheckError{OK::BatchOrderLengthTooLong, {}, 30},
       "Exceeded the maximum limit for batch orders per order. Please reduce the number of orders "
       "in the batch order. Max of 30 orders."},
      {OrderCheckError{OK::NightOrderNotSupportTimeConditionError, {}, 0},
       "Time Condition Not Support FutureNight or OptionNight"},
      // ContractError.
      {ContractError{TK::DateFormatError, {}, {}}, "日期格式錯誤"},
      {ContractError{TK::DateOutOfRangeError, "Conditional orders", "90"},
       "Conditional orders only support 90-day validity period."},
      {ContractError{TK::OrderTypeNotMatchForContractError, {}, {}},
       "智慧單僅接受 Stock、Margin、Short OrderType，請重新檢視輸入"},
      {ContractError{TK::FutOptOrderTypeNotMatchForContractError, {}, {}},
       "智慧單僅接受 New, Close OrderType，請重新檢視輸入"},
      {ContractError{TK::PriceTypeNotMatchForContractError, {}, {}},
       "PriceType 只支援 Limit, Market, LimitUp, LimitDown, Reference"},
      {ContractError{TK::FutOptPriceTypeNotMatchForContractError, {}, {}},
       "PriceType 只支援 Limit, Market, RangeMarket, Reference"},
      {ContractError{TK::MultiConditionSymbolError, {}, {}}, "多條件的 symbol 要相同"},
      {ContractError{TK::NotSupportSpreadOrderError, {}, {}},
       "期貨智慧下單不支援複式委託，請重新輸入委託內容"},
      {ContractError{TK::NeedTPSLOrderTypeError, {}, {}}, "現貨請填 ConditionOrderType"},
      {ContractError{TK::FutOptTPSLOrderTypeError, {}, {}}, "期貨 ConditionOrderType 請填 Close"},
      {ContractError{TK::WrongTPSLPriceType, {}, {}}, "ConditionPriceType 錯誤"},
      {ContractError{TK::WrongTPSLPrice, {}, {}}, "PriceType 是 Limit 的時候, price 要有值"},
      {ContractError{TK::WrongTPSLTrigger, {}, {}},
       "TPSLOrder TriggerContent Only Support  BidPirce , AskPrice, MatchPrice"},
      {ContractError{TK::PriceFormatError, "abc", {}},
       "Price should be numbers with up to 2 decimal places, input is abc"},
      {ContractError{TK::UnsupportedUndefinedError, {}, {}}, "No UnSupported or UnDefined type"},
      {ContractError{TK::TPSLBothNullError, {}, {}}, "TP / SL 物件不得皆為空值，請檢查輸入參數"},
      // DmaError (only inside SdkError).
      {SdkError::wrap(DmaError{DK::FileOpenFail, "./dma_setting.json"}),
       "The DMA settint file location my be wrong ./dma_setting.json"},
      {SdkError::wrap(DmaError{DK::SubjectNotMatchError, {}}), "Cert Subject and ID error"},
      // SymbolError.
      {SymbolError{YK::OptYearError, "X"}, "Year value error, input is X"},
      {SymbolError{YK::SymbolLengthError, {}}, "Symbol length is not long enough"},
      {SymbolError{YK::OptMonthError, {}}, "Symbol month part error"},
      {SymbolError{YK::SymbolNameError, {}}, "Symbol Name error"},
      {SymbolError{YK::ExpiryDateFormatError, {}}, "expiry_date format error, should be YYYYMM"},
      {SymbolError{YK::ExpiryDateError, {}}, "expiry_date"},
      {SymbolError{YK::OptWeekCodeError, "9"}, "Week code error, input is 9"},
      // Unit errors, reader errors, messages.
      {Timeout{}, "The event waited for never came"},
      {ConnectionClosed{}, "Unable to make method calls because underlying connection is closed"},
      {JsonError{"expected value", 2, 5}, "expected value at line 2 column 5"},
      {JsonError{"EOF while parsing a value", 1, 0}, "EOF while parsing a value at line 1 column 0"},
      {JsonError{"invalid type: null, expected i32", 0, 0}, "invalid type: null, expected i32"},
      {Error::message("plain {} text"), "plain {} text"},
  };
  for (const DisplayCase& c : cases) {
    // The debug form names the failing case, since many cases share a display text.
    EXPECT_EQ(c.error.display(), c.display) << c.error.debug();
  }
}

TEST(ErrorDisplay, NoTradeAccountTextHas64Characters) {
  // size() counts UTF-8 bytes, not characters, so 186 pins the whole mixed Chinese and ASCII text,
  // including its final clause.
  const std::string text = SdkError::of(SK::NoTradeAccountError).display();
  EXPECT_EQ(text.size(), 186u);
}

TEST(ErrorDisplay, FieldTextIsInsertedUnchanged) {
  // A field holding "{}" or a backslash is not a template.
  EXPECT_EQ(SdkError::with_text(SK::LoginError2, "{} \\ {}").display(), "Login Error, {} \\ {}");
  // Both fields stay far below the 256-byte value limit, so only the insertion is checked: the
  // "{}" in a field is written as is, never filled a second time.
  EXPECT_EQ((ContractError{TK::DateOutOfRangeError, "{}", "{}"}).display(),
            "{} only support {}-day validity period.");
}

// Debug forms: a unit kind shows its bare name; a kind with fields shows them as "Name { field:
// value }"; a wrapped kind shows as "Outer(Inner...)"; an optional field shows Some(...) or None.
TEST(ErrorDebug, FormsFollowTheVariantShape) {
  // The escapes inside the second case check that a field's quote, backslash and newline are
  // escaped in the debug form, the same as debug_quote does.
  const std::vector<std::pair<Error, std::string>> cases = {
      {SdkError::of(SK::LoginError), "LoginError"},
      {SdkError::with_text(SK::ConfigUrlError, "a\"b\\c\nd"),
       "ConfigUrlError { err: \"a\\\"b\\\\c\\nd\" }"},
      {SdkError::response_parse("x", "42"), "ResponseParseError { err: \"x\", call_id: Some(\"42\") }"},
      {SdkError::response_parse("x"), "ResponseParseError { err: \"x\", call_id: None }"},
      {SdkError::with_text(SK::ResponseProtocalError, "7"), "ResponseProtocalError { call_id: \"7\" }"},
      {SdkError::permission_denied(Scope::FutoptAccounting),
       "PermissionDenied { required: FutoptAccounting }"},
      {SdkError::wrap(CertError{CK::CertFileOpenFail, "nf"}), "CertError(CertFileOpenFail(\"nf\"))"},
      {SdkError::wrap(OrderCheckError{OK::QuantityLessThan1Error, {}, -5}),
       "OrderCheckError(QuantityLessThan1Error { value: -5 })"},
      {SdkError::wrap(DmaError{DK::FileOpenFail, "p"}), "DmaError(FileOpenFail(\"p\"))"},
      {SdkError::wrap(ContractError{TK::DateOutOfRangeError, "n", "90"}),
       "ContractError(DateOutOfRangeError { name: \"n\", range: \"90\" })"},
      {CertError{CK::CertExpiredError, "20240101"}, "CertExpiredError { date: \"20240101\" }"},
      {OrderCheckError{OK::FieldEmptyError, "symbol", 0}, "FieldEmptyError { field_name: \"symbol\" }"},
      {OrderCheckError{OK::BatchOrderLengthTooLong, {}, 30}, "BatchOrderLengthTooLong { value: 30 }"},
      {OrderCheckError{OK::ParamError, "中文", 0}, "ParamError { value: \"中文\" }"},
      {SymbolError{YK::OptWeekCodeError, "9"}, "OptWeekCodeError { value: \"9\" }"},
      {SymbolError{YK::ExpiryDateError, {}}, "ExpiryDateError"},
      {Timeout{}, "Timeout"},
      {ConnectionClosed{}, "ConnectionClosed"},
      {JsonError{"expected value", 1, 1}, "Error(\"expected value\", line: 1, column: 1)"},
  };
  // Only debug() is compared here; the display texts of the same kinds are pinned in the test
  // above.
  for (const auto& [error, debug] : cases) EXPECT_EQ(error.debug(), debug);
}

TEST(ErrorDebug, QuoteEscapesLikeTheDiagnosticForm) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "\"\""},
      {"plain", "\"plain\""},
      {"q\"b\\", "\"q\\\"b\\\\\""},
      {"\n\r\t", "\"\\n\\r\\t\""},
      {std::string("\0", 1), "\"\\0\""},
      {"\x01\x1f\x7f", "\"\\u{1}\\u{1f}\\u{7f}\""},
      {"\xc2\x85", "\"\\u{85}\""},
      {"臺灣 'ok'", "\"臺灣 'ok'\""},
  };
  // An empty string still gets its two quotes.
  for (const auto& [in, out] : cases) EXPECT_EQ(debug_quote(in), out);
}

// The one rule of a quoted value, in both of its forms: the value as a
// display text shows it (bounded_quoted_value) and its debug form
// (debug_quote) keep the same bytes and mark the same cut.
TEST(ErrorText, AQuotedValueIsCutAtTheLimitAtACharacterWithTheBytesLeftOut) {
  // 86 × 3 = 258 bytes. Byte 256 is the middle byte of the 86th character, so the cut keeps 85
  // characters (255 bytes) and reports 3 left out.
  std::string han;  // 86 three-byte characters: the limit falls inside the 86th
  for (int i = 0; i < 86; ++i) han += "臺";
  // One value checked against both forms: shown is bounded_quoted_value, debug is debug_quote.
  struct Case {
    std::string value;
    std::string shown;
    std::string debug;
  };
  // Exactly 256 bytes is kept whole; 257 bytes loses one. For 10 << 20 = 10485760 bytes, 10485760
  // − 256 = 10485504 are left out.
  const std::vector<Case> cases = {
      {std::string(256, 'a'), std::string(256, 'a'), "\"" + std::string(256, 'a') + "\""},
      {han.substr(0, 255), han.substr(0, 255), "\"" + han.substr(0, 255) + "\""},
      {std::string(257, 'a'), std::string(256, 'a') + "… (1 bytes left out)",
       "\"" + std::string(256, 'a') + "\"… (1 bytes left out)"},
      {std::string(10 << 20, 'x'), std::string(256, 'x') + "… (10485504 bytes left out)",
       "\"" + std::string(256, 'x') + "\"… (10485504 bytes left out)"},
      {han, han.substr(0, 255) + "… (3 bytes left out)",
       "\"" + han.substr(0, 255) + "\"… (3 bytes left out)"},
      // The limit counts the value's bytes, not those of its escapes.
      {std::string(255, 'a') + "\n" + std::string(9, 'b'),
       std::string(255, 'a') + "\n… (9 bytes left out)",
       "\"" + std::string(255, 'a') + "\\n\"… (9 bytes left out)"},
  };
  // In the debug form the cut marker comes after the closing quote, so the quoted part stays a
  // complete string.
  for (const auto& [value, shown, debug] : cases) {
    EXPECT_EQ(bounded_quoted_value(value), shown) << value.size();
    EXPECT_EQ(debug_quote(value), debug) << value.size();
  }
}

// Every text field of the inner kinds is a value quoted by the one rule, in
// the kind's own display and inside the SdkError that wraps it; an
// SdkError's own text is a message text, kept up to its larger limit.
TEST(ErrorDisplay, AValueFieldIsQuotedByTheOneRule) {
  // 1 << 20 = 1048576 bytes; keeping 256 leaves 1048576 − 256 = 1048320 out, the count in `cut`.
  const std::string huge(1 << 20, '9');
  const std::string cut = std::string(256, '9') + "… (1048320 bytes left out)";
  // Shared by the OrderCheckError and ContractError price cases, bare and wrapped, so both kinds
  // are held to one wording.
  const std::string price_text = "Price should be numbers with up to 2 decimal places, input is ";
  // Every field of the two-field DateOutOfRangeError is cut on its own. The last case holds 4096
  // bytes, above the value limit but within the message limit, so an SdkError's own text comes
  // back whole.
  const std::vector<DisplayCase> cases = {
      {OrderCheckError{OK::PriceFormatError, huge, 0}, price_text + cut},
      {SdkError::wrap(OrderCheckError{OK::PriceFormatError, huge, 0}), price_text + cut},
      {OrderCheckError{OK::ParamError, huge, 0},
       "Parameter " + cut + " error, please check document"},
      {ContractError{TK::PriceFormatError, huge, {}}, price_text + cut},
      {SdkError::wrap(ContractError{TK::PriceFormatError, huge, {}}), price_text + cut},
      {ContractError{TK::DateOutOfRangeError, huge, huge},
       cut + " only support " + cut + "-day validity period."},
      {SymbolError{YK::OptYearError, huge}, "Year value error, input is " + cut},
      {SymbolError{YK::OptWeekCodeError, huge}, "Week code error, input is " + cut},
      {CertError{CK::CertFileOpenFail, huge}, "The cert file location my be wrong " + cut},
      {SdkError::wrap(DmaError{DK::FileOpenFail, huge}),
       "The DMA settint file location my be wrong " + cut},
      {SdkError::with_text(SK::OtherError, std::string(4096, '9')), std::string(4096, '9')},
  };
  for (const auto& c : cases) {
    // Only the first 40 debug characters are printed on failure, since the values here run to a
    // megabyte.
    EXPECT_EQ(c.error.display(), c.display) << c.error.debug().substr(0, 40);
  }
}

TEST(ErrorText, AMessageTextOverTheLimitIsCutAtACharacterWithTheBytesLeftOut) {
  // 1366 × 3 = 4098 bytes. Byte 4096 is the middle byte of the last character, so 4095 bytes are
  // kept and 3 reported left out.
  std::string han;  // 1,366 three-byte characters: the limit falls inside the 1,366th
  for (int i = 0; i < 1366; ++i) han += "臺";
  const std::string kept_4096(4096, 'a');
  // Empty stays empty, with no marker. A text of exactly 4096 bytes has no marker either.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {kept_4096, kept_4096},
      {han.substr(0, 4095), han.substr(0, 4095)},
      // Kept byte for byte at the limit, even when it is not valid UTF-8.
      {std::string(4095, 'a') + "\xe8", std::string(4095, 'a') + "\xe8"},
      {kept_4096 + "b", kept_4096 + "… (1 bytes left out)"},
      {std::string(1 << 20, 'c'), std::string(4096, 'c') + "… (1044480 bytes left out)"},
      {han, han.substr(0, 4095) + "… (3 bytes left out)"},
  };
  // Takes the raw text, with no quotes added, unlike the value rule.
  for (const auto& [in, out] : cases) EXPECT_EQ(bounded_message_text(in), out) << in.size();
}

// The text makers bound what they keep, so that every message built from a
// gateway's text is bounded once, where the error is made; a login error
// that carries such a message is not cut a second time.
TEST(ErrorText, TextMakersBoundTheirTextOnce) {
  // The cause is 5 + 1048576 = 1048581 bytes; keeping 4096 leaves 1048581 − 4096 = 1044485 out.
  const std::string cause = "[E99]" + std::string(1 << 20, 'x');
  const std::string bounded = cause.substr(0, 4096) + "… (1044485 bytes left out)";
  EXPECT_EQ(SdkError::with_text(SK::ResponseError, cause).display(), bounded);
  EXPECT_EQ(SdkError::with_text(SK::OtherError, cause).display(), bounded);
  // response_parse bounds its err field as it is stored, not only when displayed.
  EXPECT_EQ(SdkError::response_parse(cause).err, bounded);
  // The text inside is already longer than 4096 bytes with its marker. The prefix is added to it
  // without a second cut, so the whole bounded text follows "Login Error, ".
  EXPECT_EQ(login_error2_from(SdkError::with_text(SK::ResponseError, cause)).display(),
            "Login Error, " + bounded);
  EXPECT_EQ(login_error2_from(Error::message(cause)).display(), "Login Error, " + bounded);
  // A short text passes through unchanged, with no marker.
  EXPECT_EQ(SdkError::with_text(SK::ResponseError, "餘額不足").display(), "餘額不足");
}

// from_error keeps an SdkError as it is. Any other kind becomes an OtherError whose text is that
// kind's display.
TEST(ErrorConversion, FromErrorKeepsSdkErrorsAndTextsTheRest) {
  // Comparison is by value, so kind and fields must both survive the round trip.
  EXPECT_EQ(SdkError::from_error(SdkError::of(SK::LoginError)), SdkError::of(SK::LoginError));
  const SdkError parse = SdkError::response_parse("x", "42");
  EXPECT_EQ(SdkError::from_error(parse), parse);

  // The fourth case has lost its SdkError kind through into_text_error, so it comes back as
  // OtherError with "Not Login Error" as its text, not as NotLoginError.
  const std::vector<std::pair<Error, std::string>> others = {
      {ConnectionClosed{}, "Unable to make method calls because underlying connection is closed"},
      {Timeout{}, "The event waited for never came"},
      {CertError{CK::KeyError, {}}, "certificate key error"},
      {SdkError::of(SK::NotLoginError).into_text_error(), "Not Login Error"},
      {JsonError{"expected value", 1, 1}, "expected value at line 1 column 1"},
  };
  for (const auto& [error, text] : others) {
    // Every non-SdkError maps to the same kind; only the text tells them apart.
    EXPECT_EQ(SdkError::from_error(error), SdkError::with_text(SK::OtherError, text));
  }
}

TEST(ErrorConversion, IntoTextErrorHoldsOnlyTheText) {
  // 7 is not a multiple of 1000. into_text_error keeps only the wrapped kind's display text.
  Error e = SdkError::wrap(OrderCheckError{OK::QuantityUnitError, {}, 7}).into_text_error();
  // The result is a plain message, so kind and value can no longer be recovered from it.
  ASSERT_TRUE(e.holds<MessageError>());
  EXPECT_EQ(e.display(), "Quantity must be multiply of 1000, input is 7");
}

// Each helper must equal the error built by hand. login_error_from drops its cause, while
// login_error2_from and response_parse_error_from keep the cause's display text.
// invalid_date_error writes year-month with day 1 appended, negative and zero parts included, e.g.
// (2025, 13) gives "2025-13-1".
TEST(ErrorConversion, HelpersBuildTheirKinds) {
  const JsonError cause{"expected value", 3, 4};
  const std::vector<std::pair<Error, Error>> cases = {
      {login_error2_from(Timeout{}),
       SdkError::with_text(SK::LoginError2, "The event waited for never came")},
      {login_error_from(cause), SdkError::of(SK::LoginError)},
      {empty_response_error(cause), Error::message("Empty response")},
      {response_parse_error_from(cause),
       SdkError::response_parse("expected value at line 3 column 4")},
      {invalid_date_error(2025, 13), Error::message("Invalid date: 2025-13-1")},
      {invalid_date_error(-1, 0), Error::message("Invalid date: -1-0-1")},
      {cert_open_error("No such file or directory (os error 2)"),
       CertError{CK::CertFileOpenFail, "No such file or directory (os error 2)"}},
      {cert_read_error(), CertError{CK::CertFileReadError, {}}},
  };
  // The debug form shows what the helper built when it differs from the expected error.
  for (const auto& [got, want] : cases) EXPECT_EQ(got, want) << got.debug();
}

// A CertError made directly, not wrapped by SdkError::wrap, is not an SdkError, so from_error does
// not restore it as a wrapped cert error.
TEST(ErrorConversion, DirectInnerKindComesBackAsOtherError) {
  const SdkError back = SdkError::from_error(cert_open_error("gone"));
  EXPECT_EQ(back.kind, SK::OtherError);
  // The text is the CertError's display, with the path inserted by the value rule.
  EXPECT_EQ(back.err, "The cert file location my be wrong gone");
}

TEST(ErrorResult, ResultCarriesErrorsAndValues) {
  // Returns an error for odd input; an SdkError converts into Result<int> directly, as does a
  // plain int.
  auto half = [](int v) -> Result<int> {
    if (v % 2) return SdkError::with_text(SK::OtherError, "odd");
    return v / 2;
  };
  auto quarter = [&](int v) -> Result<int> {
    // Returns half(v)'s error from quarter at once. Otherwise it binds the value to h.
    ZELAN_ASSIGN_OR_RETURN(int h, half(v));
    return half(h);
  };
  // 8 → half 4 → half 2.
  EXPECT_EQ(quarter(8).value(), 2);
  // 6 → half 3, then half(3) fails because 3 is odd, so the error comes from the second call.
  EXPECT_EQ(quarter(6).error().display(), "odd");
  // The error passed through the macro keeps its SdkError kind, not just its text.
  EXPECT_TRUE(quarter(6).error().holds<SdkError>());
}

}  // namespace
}  // namespace zelan

// Event recovery and the futures and options symbol maps.
#include <chrono>

#include <fmt/format.h>

#include "base/duration_text.h"
#include "base/logger.h"
#include "zelan/models/request_envelope.h"
#include "zelan/models/request_query.h"
#include "zelan/zelan_sdk/auth.h"
#include "zelan/zelan_sdk/auth_common.h"

namespace zelan {
namespace {

// Log target of the DEBUG line in recover_event_data.
constexpr const char* kEventTarget = "sdk_core::zelan::zelan_sdk::event";
// Log target of the DEBUG line in future_option_mapping; its timing line goes to "client" instead.
constexpr const char* kStockInfoTarget = "sdk_core::zelan::zelan_sdk::stock::stock_info";

// Both lists of a loader (day, then night), or the first failure.
Result<std::vector<FutOptSymbolMeta>> day_and_night(SdkClient& client, FutOptMarketType day,
                                                    FutOptMarketType night) {
  // The day list is fetched first, and a failure returns before the night request is sent, so a
  // failing day call makes only one request.
  ZELAN_ASSIGN_OR_RETURN(std::vector<FutOptSymbolMeta> rows, future_option_mapping(client, day));
  ZELAN_ASSIGN_OR_RETURN(std::vector<FutOptSymbolMeta> night_rows, future_option_mapping(client, night));
  // Night rows are moved in after the day rows. When both lists hold a symbol, the day row comes
  // first and wins every try_emplace in the loaders below.
  rows.insert(rows.end(), std::make_move_iterator(night_rows.begin()),
              std::make_move_iterator(night_rows.end()));
  return rows;
}

}  // namespace

// Refuses a logged-out client before sending anything. Otherwise it sends a RecoverEvent command
// with the stock common part and no account, and turns the list in the reply into records.
Result<std::vector<RecoverRecord>> recover_event_data(SdkClient& client) {
  if (!client.logged_in->load()) return SdkError::of(SdkError::Kind::NotLoginError);
  ZELAN_DEBUG(kEventTarget, "[recover_event_data]");
  ZELAN_ASSIGN_OR_RETURN(
      Json reply,
      client.connector->call_method(
          methods::kRecover, method_request(make_command(std::nullopt, client.stock_common, RecoverEvent{}))));

  // The reply is read as RecoverResponse; one that does not read (not an
  // object, nor a list of its one field) is a parse error, never an empty
  // success.
  auto response = wire::read_wire<RecoverResponse>(reply);
  if (!response.ok()) return SdkError::response_parse(wire::error_text(response.error()));
  // A missing or JSON-null recs field is EmptyTargetResponseError, not an empty vector. The same
  // holds for a holder that has no array at "/RECs".
  const std::optional<Json>& holder = response.value().recs;
  if (!holder || holder->is_null()) return SdkError::of(SdkError::Kind::EmptyTargetResponseError);
  const Json* list = json_at(*holder, "/RECs");
  if (list == nullptr || !list->is_array()) return SdkError::of(SdkError::Kind::EmptyTargetResponseError);
  // One entry that does not read fails the whole recovery, so no partial list is returned.
  ZELAN_ASSIGN_OR_RETURN(std::vector<RecoverInner> entries, read_recover_entries(*list));
  return recover_records(std::move(entries));
}

// Sends the symbol-mapping request for one market type, with no account or common part and the
// fixed text "TAIMEX". The INFO timing line is written before the reply is checked, so failed
// calls are timed too.
Result<std::vector<FutOptSymbolMeta>> future_option_mapping(SdkClient& client,
                                                            FutOptMarketType market_type) {
  if (!client.logged_in->load()) return SdkError::of(SdkError::Kind::NotLoginError);
  ZELAN_DEBUG(kStockInfoTarget, "[future_option_mapping] {}", variant_name(market_type));
  const auto start = std::chrono::steady_clock::now();
  auto reply = client.connector->call_method(
      methods::kSymbolMapping, method_request(make_command(std::nullopt, std::nullopt,
                                                               FutOptItems{market_type, "TAIMEX"})));
  ZELAN_INFO("client", "[future_option_mapping]: {}",
             duration_text(std::chrono::steady_clock::now() - start));
  // Errors of the call pass through unchanged.
  if (!reply.ok()) return std::move(reply).error();
  // The rows sit under a doubled NFOMACOMS key. A reply without that path is
  // EmptyTargetResponseError, while an empty array there is handed to read_symbol_meta_rows.
  const Json* rows = json_at(reply.value(), "/NFOMACOMS/NFOMACOMS");
  if (rows == nullptr) return SdkError::of(SdkError::Kind::EmptyTargetResponseError);
  return read_symbol_meta_rows(*rows);
}

// Both lists are fetched before any lock is taken, so a failed call leaves the maps untouched.
// try_emplace never overwrites an existing key, so loading again only adds new entries.
Status load_future_symbol_map(SdkClient& client) {
  ZELAN_ASSIGN_OR_RETURN(std::vector<FutOptSymbolMeta> rows,
                         day_and_night(client, FutOptMarketType::Future, FutOptMarketType::FutureNight));
  SymbolMaps& maps = *client.symbol_maps;
  // The symb-to-txsy lock is still held while the reverse map is locked and filled. Other code
  // that takes both mutexes in the opposite order could deadlock with this.
  std::lock_guard lock_first(maps.future_txsy_by_symb.mutex);
  for (const auto& row : rows) maps.future_txsy_by_symb.map.try_emplace(row.symb, row.txsy);
  std::lock_guard lock_second(maps.future_symb_by_txsy.mutex);
  for (const auto& row : rows) {
    // The key is the txsy when it is non-empty. Otherwise, for type "1", it is the symb with a
    // leading "FI" stripped ("FIMTX" gives "MTX", and "FI" alone gives ""). Otherwise it is the
    // empty string. When several rows share a key, the first symb stays.
    std::string key;
    if (!row.txsy.empty()) {
      key = row.txsy;
    } else if (row.type == "1") {
      key = row.symb.size() >= 2 && row.symb.compare(0, 2, "FI") == 0 ? row.symb.substr(2) : row.symb;
    }
    maps.future_symb_by_txsy.map.try_emplace(std::move(key), row.symb);
  }
  return ok_status();
}

// Follows the same order as the future loader: fetch both lists, then fill two maps under nested
// locks. A missing sptp becomes 10 in both maps.
Status load_option_symbol_map(SdkClient& client) {
  ZELAN_ASSIGN_OR_RETURN(std::vector<FutOptSymbolMeta> rows,
                         day_and_night(client, FutOptMarketType::Option, FutOptMarketType::OptionNight));
  SymbolMaps& maps = *client.symbol_maps;
  std::lock_guard lock_first(maps.option_meta_by_symb.mutex);
  for (const auto& row : rows)
    maps.option_meta_by_symb.map.try_emplace(row.symb, OptionMeta{row.txsy, row.sptp.value_or(10)});
  std::lock_guard lock_second(maps.option_sptp_by_symb.mutex);
  // Only rows whose orsy is present and empty enter the sptp map. A row whose orsy is absent or
  // non-empty is skipped.
  for (const auto& row : rows)
    if (row.orsy && row.orsy->empty()) maps.option_sptp_by_symb.map.try_emplace(row.symb, row.sptp.value_or(10));
  return ok_status();
}

}  // namespace zelan

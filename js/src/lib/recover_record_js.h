// The recovery summary of `CoreSdk.recoverEventData`:
//   {branchNo, account, accountType, recoverType, recoverCount}
//
// Thread rules: JavaScript thread only.
#pragma once

#include <tuple>

#include "lib/record_codec.h"
#include "zelan/models/session_records.h"

namespace zelan::js {

template <>
struct RecordTable<RecoverRecord> {
  static constexpr std::string_view name = "RecoverRecord";
  static constexpr Absent absent = Absent::Omit;
  static constexpr auto fields = std::make_tuple(
      field("branchNo", &RecoverRecord::branch_no), field("account", &RecoverRecord::account),
      field("accountType", &RecoverRecord::account_type),
      field("recoverType", &RecoverRecord::recover_type),
      field("recoverCount", &RecoverRecord::recover_count));
};

}  // namespace zelan::js

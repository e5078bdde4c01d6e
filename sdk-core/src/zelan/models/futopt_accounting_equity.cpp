/*
 * Converts equity reply values into MarginEquity records. Every figure goes through one
 * CheckedAmounts. A failure in one field leaves 0 there while the other fields are still computed,
 * and the status check at the end reports the first failing field.
 */
#include "zelan/models/futopt_accounting_equity.h"

#include "zelan/models/futopt_accounting_amounts.h"
#include "zelan/models/wire_described.h"

namespace zelan {

Result<MarginEquity> margin_equity_of(const EquityInner& w) {
  wire::CheckedAmounts a;
  MarginEquity m;
  m.date = w.date;
  m.branch_no = w.comp;
  m.account = w.sett;
  m.currency = w.curr;
  // Balances and equity are debit minus credit, while the margins below are credit minus debit.
  m.yesterday_balance = a.difference(w.dbor0, w.cror0, "yesterdayBalance");
  m.today_balance = a.difference(w.dbor90, w.cror90, "todayBalance");
  m.initial_margin = a.difference(w.cror500, w.dbor500, "initialMargin");
  m.maintenance_margin = a.difference(w.crpr500, w.dbpr500, "maintenanceMargin");
  m.clearing_margin = a.difference(w.crvl500, w.dbvl500, "clearingMargin");
  m.today_equity = a.difference(w.dbor900, w.cror900, "todayEquity");
  m.today_deposit = a.amount(w.dbor1, "todayDeposit");
  m.today_withdrawal = a.amount(w.cror1, "todayWithdrawal");
  m.today_trading_fee =
      a.sum_of_differences({w.cror10, w.dbor10}, {w.cror14, w.dbor14}, "todayTradingFee");
  m.today_trading_tax = a.difference(w.cror20, w.dbor20, "todayTradingTax");
  m.receivable_premium = a.amount(w.dbor70, "receivablePremium");
  m.payable_premium = a.amount(w.cror70, "payablePremium");
  // Adds the two sides with the opposite sign to initial_margin. With dbor900 at 1000, cror500 at
  // 300 and the others at 0, the initial margin is 300, today's equity is 1000, and the excess
  // margin is −300 + 1000 = 700.
  m.excess_margin =
      a.sum_of_differences({w.dbor500, w.cror500}, {w.dbor900, w.cror900}, "excessMargin");
  m.available_margin = a.difference(w.dbor1000, w.cror1000, "availableMargin");
  m.disgorgement = a.amount(w.cror1006, "disgorgement");
  m.opt_pnl = a.difference(w.dbor1060, w.cror1060, "optPnl");
  // opt_value equals opt_long_value minus opt_short_value, because all three come from the same
  // two amounts.
  m.opt_value = a.difference(w.dbor1070, w.cror1070, "optValue");
  m.opt_long_value = a.amount(w.dbor1070, "optLongValue");
  m.opt_short_value = a.amount(w.cror1070, "optShortValue");
  m.fut_realized_pnl = a.difference(w.dbor60, w.cror60, "futRealizedPnl");
  m.fut_unrealized_pnl = a.difference(w.dbor360, w.cror360, "futUnrealizedPnl");
  // The buy lots come from the credit side and the sell lots from the debit side.
  m.buy_lot = a.amount(w.cror60001, "buyLot");
  m.sell_lot = a.amount(w.dbor60001, "sellLot");
  ZELAN_RETURN_IF_ERROR(a.status());
  return m;
}

Result<MarginEquity> margin_equity_from_value(const Json& value) {
  auto wire = wire::read_described<EquityInner>(value);
  if (!wire.ok()) return std::move(wire).error();
  return margin_equity_of(*wire);
}

Result<std::vector<MarginEquity>> margin_equity_list(const Json& value) {
  return wire::read_list<MarginEquity, &margin_equity_from_value>(value);
}

}  // namespace zelan

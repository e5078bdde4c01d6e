'use strict';
// Stock order queries and batches of the sandbox gateway:
//   GetXBFTXOrd   the account's orders: today's ("date" alone) or those of a
//                 date range ("date" and "date1"); "txse" and "symb" filter
//   GetXBFTXFIL   the account's fills, likewise by date
//   BatXBFTXOrd   "_oxtp" "10" new orders, "15" price changes, "20" quantity
//                 changes, "30" cancellations (signed, entries numbered 1..N
//                 as "lino1", "txse1", ...; at most 30); "120" today's batches;
//                 "100" the orders of one batch ("txse")
// The sandbox keeps only the present session's day, so "today" is whatever
// day the caller names.
// A batch is answered with one order result per entry; an entry the gateway
// refuses comes back with its cause in "txec" and status 90. A batch that
// the gateway refuses as a whole ({"cmd":"gateway_refuse_batches"}) comes
// back without a list and with the cause in its status block.
const BATCH = 'BatXBFTXOrd';
const BATCH_LIMIT = 30;
const STATUS_REFUSED = 90;

module.exports = (ctx) => {
  const batches = [];  // {record: {_oxtp, date, comp, sett, txse}, seqs: [order seq or refusal]}
  let nextBatch = 1;

  // Whether a record of `date` answers a query: "date" alone asks for
  // today's records, which are all the sandbox keeps (the caller's today may
  // be another day than the gateway's); "date" and "date1" name a range.
  function inRange(date, body) {
    if (body.date1 === undefined) return true;
    const [lo, hi] = [String(body.date), String(body.date1)].sort();
    return date >= lo && date <= hi;
  }

  function orderList(body) {
    return [...ctx.orders.values()].filter((o) => inRange(o.date, body))
      .filter((o) => !body.txse || o.txse === body.txse)
      .filter((o) => !body.symb || o.symb === body.symb);
  }

  // The numbered entries of a batch body: [{lino, txse, ...}, ...] by position.
  function entries(body) {
    const out = [];
    for (const [key, value] of Object.entries(body)) {
      const m = /^([a-z]{4})([1-9][0-9]*)$/.exec(key);
      if (!m) continue;
      const n = Number(m[2]);
      (out[n - 1] ??= {})[m[1]] = value;
    }
    return out.map((e) => e ?? {});
  }

  // A refused entry: what the gateway knows of it and why.
  function refused(entry, cause) {
    const { date, clock } = ctx.gatewayClock();
    return {
      domn: 1, date, lino: ctx.int(entry.lino, 0), txse: entry.txse ?? '', comp: ctx.STOCK_ACCOUNT.comp,
      sett: ctx.STOCK_ACCOUNT.ptid, symb: entry.symb ?? null, txst: STATUS_REFUSED, txec: cause, txtm: clock,
    };
  }

  // One entry through the single-order road; the order result or a refusal.
  function runEntry(ws, code, entry) {
    const single = code === 10 ? { ...entry, _oxtp: '0' } : { ...entry, _oxtp: String(code) };
    const answer = code === 10 ? ctx.newOrder(ws, single) : ctx.changeOrder(ws, single);
    if (answer.XBFTXORD) return { ...answer.XBFTXORD, _oxtp: code };
    return refused(entry, answer.TAStatus.cause);
  }

  function batchReply(members) {
    const body = ctx.ok(BATCH, {});
    body.XBFTXORDS = { TAStatus: body.TAStatus, ...members };
    return body;
  }

  function batchFailure(cause) {
    const body = ctx.failure(BATCH, cause);
    body.XBFTXORDS = { TAStatus: body.TAStatus };
    return body;
  }

  function placeBatch(ws, code, body) {
    const refusal = ctx.batchRefusal();
    if (refusal) return refusal;
    const list = entries(body);
    if (list.length > BATCH_LIMIT) return batchFailure(`單批委託上限 ${BATCH_LIMIT} 筆`);
    const results = list.map((entry) => runEntry(ws, code, entry));
    const { date } = ctx.gatewayClock();
    const record = { _oxtp: code, date, comp: ctx.STOCK_ACCOUNT.comp, sett: ctx.STOCK_ACCOUNT.ptid,
      txse: `B${String(nextBatch++).padStart(7, '0')}` };
    batches.push({ record, results });
    ctx.log(`batch ${record.txse} (_oxtp ${code}): ${results.length} entries`);
    return batchReply({ XBFTXORDS: results });
  }

  // The batch's entries as they stand now (orders since changed included).
  function batchDetail(body) {
    const batch = batches.find((b) => b.record.txse === body.txse);
    if (!batch) return batchFailure('查無此批次');
    return batchReply({ XBFTXORDS: batch.results.map((r) => {
      const now = ctx.orders.get(r.txse);
      return now && r.txst !== STATUS_REFUSED ? { ...now, _oxtp: r._oxtp } : r;
    }) });
  }

  function batch(ws, body) {
    const code = ctx.int(body._oxtp, -1);
    if (code === 120) {
      return batchReply({ XBFTXORDS: batches.map((b) => b.record) });  // today's: all it keeps
    }
    if (code === 100) return batchDetail(body);
    const failed = ctx.guard(ws, BATCH, body, true);
    if (failed) return failed;
    if ([10, 15, 20, 30].includes(code)) return placeBatch(ws, code, body);
    return ctx.failure(BATCH, '不支援的批次類別');
  }

  return (ws, header, body) => {
    const oprn = header._oprn;
    if (header._intf !== 'ICPXBF' || ![BATCH, 'GetXBFTXOrd', 'GetXBFTXFIL'].includes(oprn)) return null;
    if (String(body.comp) !== String(ctx.STOCK_ACCOUNT.comp)) return null;  // another area's account
    if (oprn === BATCH) {
      const failed = ctx.guard(ws, oprn, body, false);
      return failed ?? batch(ws, body);
    }
    const failed = ctx.guard(ws, oprn, body, false);
    if (failed) return failed;
    if (oprn === 'GetXBFTXOrd') return ctx.ok(oprn, { XBFTXORDS: { XBFTXORDS: orderList(body) } });
    const fills = ctx.fills.slice(-500).filter((f) => inRange(f.date, body)).map(({ domn, ...f }) => f);
    return ctx.ok(oprn, { XBFTXFILS: { XBFTXFILS: fills } });
  };
};

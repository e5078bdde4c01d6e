'use strict';
// Futures and options order queries, fills, batches and the estimated margin
// of the sandbox gateway, for the futures and options account ("domn" "2"):
//   GetXBFTXOrd   the account's orders: "lino" one market's code (text) or
//                 the array of the four; "date" alone is the trading day
//                 (all the sandbox keeps), "date" and "date1" a range
//   GetXBFTXFIL   the account's fills of one market, by date
//   BatXBFTXOrd   "_oxtp" "10" new orders, "15" price changes, "20" lot
//                 changes, "30" cancellations (signed; entries numbered 1..N
//                 as "lino1", "txse1", ...; at most 30), each entry through
//                 the single-order road of futopt_orders.js; "120" today's
//                 batches; "100" the orders of one batch ("txse")
//   WktXBFTXAcc   "_oxtp" "600": the margin one order would need
// Besides the orders placed in the session (futopt_orders.js), the sandbox
// starts with its own: a TAIEX futures order filled in full, a TXO call
// still working and a night-session futures order.
// A batch is answered with one order result per entry; an entry the gateway
// refuses comes back with its cause in "txec" and status 90. A batch that
// the gateway refuses as a whole ({"cmd":"gateway_refuse_batches"}) comes
// back without a list and with the cause in its status block.
const BATCH = 'BatXBFTXOrd';
const BATCH_LIMIT = 30;
const STATUS_REFUSED = 90;

// Initial margin per lot of a futures product; options sold pay 10% of
// their strike's value more than the premium (the sandbox's own figures).
const FUTURES_MARGIN = { FITX: 184000, FIMTX: 46000 };
const OPTION_MULTIPLIER = 50;

module.exports = (ctx) => {
  const { ok, failure, guard, gatewayClock, int, log, FUTOPT_ACCOUNT } = ctx;
  // Shared with the single orders' answers when they are there.
  const orders = ctx.futoptOrders ?? new Map();  // seq no -> wire order record
  const fills = ctx.futoptFills ?? [];
  const batches = [];  // {record: {_oxtp, date, comp, sett, txse}, results: [wire order]}
  let nextBatch = 1;

  function wireOrder(seq, lino, extra) {
    const { date } = gatewayClock();
    return {
      _oxtp: 0, domn: 2, date, lino, sess: 0, txse: seq, comp: FUTOPT_ACCOUNT.comp,
      sett: FUTOPT_ACCOUNT.ptid, comm: `F${seq.slice(-4)}`, asty: 2, mark: 'TAIMEX', symb: 'FITX',
      txun: 1, curr: 'TWD', exdt: 202612, losh: 1, txpt: 0, txpr: 22850, txsh: 1, txvs: 1, txcn: 0,
      txtr: 0, txst: 10, txex: 0, txem: 0, clor: null, txtm: '084501000', ...extra,
    };
  }

  function seed() {
    const filled = wireOrder('S0000001', 1, { txvs: 0, txst: 50, txex: 1, txem: 22850 });
    const call = wireOrder('S0000002', 2, { symb: 'TXO', stpr: 230000, capu: 1, losh: 2, txpr: 150,
      txsh: 2, txvs: 2, clor: 'call', XBFTXSTTS: { XBFTXSTTS: [{ tttp: 15, tttm: '091500000', ttor: 160, ttra: 150 }] } });
    const night = wireOrder('S0000003', 31, { symb: 'FIMTX', txpr: 22790, txtm: '150500000' });
    for (const o of [filled, call, night]) orders.set(o.txse, o);
    fills.push({
      date: filled.date, comp: filled.comp, sett: filled.sett, comm: filled.comm, symb: filled.symb,
      losh: filled.losh, txtr: filled.txtr, txse: filled.txse, clor: filled.clor, fxse: 'FF0000001',
      agpr: 22850, agsh: 1, fxpr: 22850, fxtm: '084502000', exdt: filled.exdt, domn: 2,
    });
  }
  seed();

  // Whether a record of `date` answers a query: "date" alone asks for the
  // trading day, which is all the sandbox keeps; "date" and "date1" a range.
  function inRange(date, body) {
    if (body.date1 === undefined) return true;
    const [lo, hi] = [String(body.date), String(body.date1)].sort();
    return date >= lo && date <= hi;
  }

  // The markets a "lino" names: a text for one, an array of numbers for several.
  function markets(lino) {
    return Array.isArray(lino) ? lino.map(Number) : [int(lino, -1)];
  }

  function orderList(body) {
    const wanted = markets(body.lino);
    return [...orders.values()].filter((o) => wanted.includes(o.lino) && inRange(o.date, body))
      .map(({ XBFTXSTTS, ...o }) => (body._verb === '1' && XBFTXSTTS ? { ...o, XBFTXSTTS } : o));
  }

  function fillList(body) {
    const wanted = markets(body.lino);
    return fills.filter((f) => wanted.includes(orders.get(f.txse)?.lino) && inRange(f.date, body))
      .map(({ domn, ...f }) => f);
  }

  // The numbered entries of a batch body: [{lino, txse, ...}, ...] by position.
  function entries(body) {
    const out = [];
    for (const [key, value] of Object.entries(body)) {
      const m = /^([a-z]{4})([1-9][0-9]*)$/.exec(key);
      if (!m) continue;
      (out[Number(m[2]) - 1] ??= {})[m[1]] = value;
    }
    return out.map((e) => e ?? {});
  }

  // A refused entry: what the gateway knows of it and why.
  function refused(entry, cause) {
    const { date, clock } = gatewayClock();
    return {
      domn: 2, date, lino: int(entry.lino, 0), txse: entry.txse ?? '', comp: FUTOPT_ACCOUNT.comp,
      sett: FUTOPT_ACCOUNT.ptid, comm: entry.comm ?? null, symb: entry.symb ?? null,
      txst: STATUS_REFUSED, txec: cause, txtm: clock,
    };
  }

  // One entry through the single-order road; the order result or a refusal.
  // Changes name their order by "txse", cancellations by "comm".
  function runEntry(ws, code, entry) {
    if (!ctx.futoptNewOrder || !ctx.futoptChangeOrder) return refused(entry, '不支援的委託');
    let answer;
    if (code === 10) {
      answer = ctx.futoptNewOrder(ws, { ...entry, _oxtp: '0' });
    } else {
      const order = code === 30 ? [...orders.values()].find((o) => o.comm === entry.comm)
        : orders.get(entry.txse);
      if (!order) return refused(entry, '查無此委託');
      answer = ctx.futoptChangeOrder(ws, { ...entry, _oxtp: String(code), txse: order.txse,
        comm: order.comm, symb: order.symb });
    }
    if (answer.XBFTXORD) return { ...answer.XBFTXORD, _oxtp: code };
    return refused(entry, answer.TAStatus.cause);
  }

  function placeBatch(ws, code, body) {
    const refusal = ctx.batchRefusal();
    if (refusal) return refusal;
    const list = entries(body);
    if (list.length > BATCH_LIMIT) return batchFailure(`單批委託上限 ${BATCH_LIMIT} 筆`);
    const results = list.map((entry) => runEntry(ws, code, entry));
    const record = { _oxtp: code, date: gatewayClock().date, comp: FUTOPT_ACCOUNT.comp,
      sett: FUTOPT_ACCOUNT.ptid, txse: `FB${String(nextBatch++).padStart(6, '0')}` };
    batches.push({ record, results });
    log(`futures/options batch ${record.txse} (_oxtp ${code}): ${results.length} entries`);
    return batchReply({ XBFTXORDS: results });
  }

  function batchReply(members) {
    const body = ok(BATCH, {});
    body.XBFTXORDS = { TAStatus: body.TAStatus, ...members };
    return body;
  }

  function batchFailure(cause) {
    const body = failure(BATCH, cause);
    body.XBFTXORDS = { TAStatus: body.TAStatus };
    return body;
  }

  function batch(ws, body) {
    const code = int(body._oxtp, -1);
    if (code === 120) return batchReply({ XBFTXORDS: batches.map((b) => b.record) });
    if (code === 100) {
      const found = batches.find((b) => b.record.txse === body.txse);
      if (!found) return batchFailure('查無此批次');
      return batchReply({ XBFTXORDS: found.results.map((r) => {
        const now = orders.get(r.txse);
        return now && r.txst !== STATUS_REFUSED ? { ...now, _oxtp: r._oxtp } : r;
      }) });
    }
    const failed = guard(ws, BATCH, body, true, FUTOPT_ACCOUNT);
    if (failed) return failed;
    if ([10, 15, 20, 30].includes(code)) return placeBatch(ws, code, body);
    return failure(BATCH, '不支援的批次類別');
  }

  // The margin of one order: futures by product, options by premium and,
  // for a seller, a tenth of the strike's value.
  function estimateMargin(body) {
    const lots = typeof body.txsh === 'number' ? body.txsh : 0;
    let perLot = FUTURES_MARGIN[body.symb] ?? 0;
    if (body.capu !== undefined) {
      const strike = Number(body.stpr ?? 0);
      perLot = body.losh === '2' ? Math.round(strike * OPTION_MULTIPLIER * 0.1) : 0;
    }
    return ok('WktXBFTXAcc', {
      XBFTXACC: { date: gatewayClock().date, curr: 'TWD', joco500: perLot * lots, jodo500: 0 },
    });
  }

  return (ws, header, body) => {
    const oprn = header._oprn;
    if (header._intf !== 'ICPXBF' || body.domn !== '2') return null;
    if (![BATCH, 'GetXBFTXOrd', 'GetXBFTXFIL', 'WktXBFTXAcc'].includes(oprn)) return null;
    if (oprn === 'WktXBFTXAcc' && body._oxtp !== '600') return null;
    const failed = guard(ws, oprn, body, false, FUTOPT_ACCOUNT);
    if (failed) return failed;
    if (oprn === 'GetXBFTXOrd') return ok(oprn, { XBFTXORDS: { XBFTXORDS: orderList(body) } });
    if (oprn === 'GetXBFTXFIL') return ok(oprn, { XBFTXFILS: { XBFTXFILS: fillList(body) } });
    if (oprn === 'WktXBFTXAcc') return estimateMargin(body);
    return batch(ws, body);
  };
};

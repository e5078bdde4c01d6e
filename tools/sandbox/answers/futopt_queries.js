'use strict';
// Futures and options order queries, fills, batches and the estimated margin
// of the sandbox gateway, for the futures and options account ("domn" "2"):
//   GetXBFTXOrd   the account's orders: "lino" one market's code (text) or
//                 the array of the four; "date" alone is the trading day
//                 (all the sandbox keeps), "date" and "date1" a range
//   GetXBFTXFIL   the account's fills of one market, by date
//   BatXBFTXOrd   "_oxtp" "120" today's batches; "100" the orders of one
//                 batch ("txse")
//   WktXBFTXAcc   "_oxtp" "600": the margin one order would need
// The orders and fills are the sandbox's own: a TAIEX futures order filled
// in full, a TXO call still working and a night-session futures order.
const BATCH = 'BatXBFTXOrd';

// Initial margin per lot of a futures product; options sold pay 10% of
// their strike's value more than the premium (the sandbox's own figures).
const FUTURES_MARGIN = { FITX: 184000, FIMTX: 46000 };
const OPTION_MULTIPLIER = 50;

module.exports = (ctx) => {
  const { ok, failure, guard, gatewayClock, int, FUTOPT_ACCOUNT } = ctx;
  const orders = new Map();  // seq no -> wire order record
  const fills = [];
  const batches = [];  // {record: {_oxtp, date, comp, sett, txse}, results: [wire order]}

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
    const filled = wireOrder('90000001', 1, { txvs: 0, txst: 50, txex: 1, txem: 22850 });
    const call = wireOrder('90000002', 2, { symb: 'TXO', stpr: 230000, capu: 1, losh: 2, txpr: 150,
      txsh: 2, txvs: 2, clor: 'call', XBFTXSTTS: { XBFTXSTTS: [{ tttp: 15, tttm: '091500000', ttor: 160, ttra: 150 }] } });
    const night = wireOrder('90000003', 31, { symb: 'FIMTX', txpr: 22790, txtm: '150500000' });
    for (const o of [filled, call, night]) orders.set(o.txse, o);
    fills.push({
      date: filled.date, comp: filled.comp, sett: filled.sett, comm: filled.comm, symb: filled.symb,
      losh: filled.losh, txtr: filled.txtr, txse: filled.txse, clor: filled.clor, fxse: 'FF0000001',
      agpr: 22850, agsh: 1, fxpr: 22850, fxtm: '084502000', exdt: filled.exdt, lino: 1,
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
    return fills.filter((f) => wanted.includes(f.lino) && inRange(f.date, body))
      .map(({ lino, ...f }) => f);
  }

  function batchReply(members) {
    const body = ok(BATCH, {});
    body.XBFTXORDS = { TAStatus: body.TAStatus, ...members };
    return body;
  }

  function batchRead(body) {
    const code = int(body._oxtp, -1);
    if (code === 120) return batchReply({ XBFTXORDS: batches.map((b) => b.record) });
    if (code === 100) {
      const batch = batches.find((b) => b.record.txse === body.txse);
      if (!batch) {
        const refused = failure(BATCH, '查無此批次');
        refused.XBFTXORDS = { TAStatus: refused.TAStatus };
        return refused;
      }
      return batchReply({ XBFTXORDS: batch.results.map((r) => orders.get(r.txse) ?? r) });
    }
    return null;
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
    return batchRead(body);
  };
};

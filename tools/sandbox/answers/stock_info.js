'use strict';
// The stock services that are not orders: what a symbol may do today, its
// quote, the market snapshot, and moving cash and shares.
//
//   RepXBIFSINS  on ICPXBI        day-trade information ("ggno" 1) and margin
//                                 quota ("ggno" 3) entries of any symbol
//   GetNFSLists  on TASBSComMgmt  the quote of one listed symbol
//   JetXPJDXJOB  on XCPRAL        the snapshot of the listed symbols ("revi"
//                                 names the stock types, "lino" the session)
//   VetXBFTXORD  on ICPXBF        "_form" 100 cash reservation, 110 share
//                                 reservation, 120 share transfer
//   LetXBFTXORD  on ICPXBF        "_form" 100 cash totals, 110 reserved shares,
//                                 120 with "_oxtp" 0 transfers, 120 transferable
// Reservations and transfers are kept for the gateway's lifetime.
module.exports = (ctx) => {
  const { ok, failure, guard, session, gatewayClock, STOCK_ACCOUNT } = ctx;
  const comp = STOCK_ACCOUNT.comp;
  const sett = STOCK_ACCOUNT.ptid;

  // Listed symbols: name of market, stock type code, reference price.
  const LISTED = {
    1101: { mark: 'TAIEX', type: '0', refe: 39.5, txun: 1000 },
    2317: { mark: 'TAIEX', type: '0', refe: 105, txun: 1000 },
    2330: { mark: 'TAIEX', type: '0', refe: 580, txun: 1000 },
    6488: { mark: 'TAISDAQ', type: '0', refe: 412, txun: 1000 },
    '0050': { mark: 'TAIEX', type: '3', refe: 150, txun: 1000 },
    '00679B': { mark: 'TAISDAQ', type: '3', refe: 28.7, txun: 1000 },
    23305: { mark: 'TAIEX', type: '1', refe: 101.2, txun: 1000 },
  };
  // Shares held that may be reserved or transferred.
  const HOLDINGS = { 2330: 2030, 2317: 3000, '0050': 120 };
  const reservedShares = new Map();  // symbol -> shares
  const transfers = [];
  let cashReserved = 0;
  let cashOrdered = 0;
  let nextSeq = 1;

  const round2 = (x) => Math.round(x * 100) / 100;
  const sessionCode = (lino) => ({ 0: 0, 20: 20, 30: 30 })[lino] ?? 0;

  function quote(symb, lino) {
    const l = LISTED[symb];
    const { time } = gatewayClock();
    const refe = l.refe;
    const last = round2(refe * 1.01);
    const q = {
      mark: l.mark, symb, bord: symb === '6488' ? '3' : '0', lino: sessionCode(lino), shar: 0, refe,
      txun: sessionCode(lino) === 0 ? l.txun : 1, time,
      snul: round2(refe * 1.1), snll: round2(refe * 0.9), snop: refe, snhi: round2(refe * 1.02),
      snlo: round2(refe * 0.99), sndp: last, snvo: 18234, sntn: 9120, sntu: Math.round(18234 * 1000 * last),
      sndv: 3, sndt: 1, sndm: Math.round(3000 * last), snbp: round2(last - 0.5), snbv: 120,
      snap: last, snav: 85,
    };
    // Fixing sessions have no running figures yet.
    if (sessionCode(lino) === 30) for (const k of ['snop', 'snhi', 'snlo', 'sndp', 'sndv', 'sndt', 'sndm']) delete q[k];
    return q;
  }

  function gauges(symb) {
    const date = gatewayClock().date;
    const held = LISTED[symb] !== undefined;
    return [
      { ggno: 1, symb, ggdd: date, ggso: held ? 500000 : 0, ggsr: held ? 482000 : 0, ggif: 0, ggax: 0 },
      { ggno: 2, symb, ggdd: date, gglo: 0, gglr: 0 },
      { ggno: 3, symb, ggdd: date, ggso: 120000, ggsr: 98000, gglo: 800000, gglr: 765000, gglx: 60, ggsx: 90 },
    ];
  }

  // "revi" ",[0,3]@JSON": the stock type codes.
  function stockTypes(revi) {
    const m = /^,\[([0-9,]*)\]@JSON$/.exec(String(revi));
    return m ? new Set(m[1].split(',').filter((c) => c !== '')) : null;
  }

  function apply(oprn, body) {
    const { date, time } = gatewayClock();
    const txse = String(nextSeq++).padStart(8, '0');
    const amount = /^[1-9][0-9]*$/.test(body.txsh) ? Number(body.txsh) : NaN;
    if (!Number.isSafeInteger(amount)) return failure(oprn, '數量錯誤');
    if (body._form === '100') {
      if (body.symb !== 'TWD' || body.lino !== '100') return failure(oprn, '幣別錯誤');
      cashReserved += amount;
      return ok(oprn, { XBFTXORDS: { txse, txdt: date, txtm: time, comp, sett, symb: 'TWD', txsh: amount, txst: 1 } });
    }
    if (body._form === '110') {
      if (body.lino !== '100') return failure(oprn, '市場別錯誤');
      const free = (HOLDINGS[body.symb] ?? 0) - (reservedShares.get(body.symb) ?? 0);
      if (amount > free) return failure(oprn, '可圈券股數不足');
      reservedShares.set(body.symb, (reservedShares.get(body.symb) ?? 0) + amount);
      return ok(oprn, { XBFTXORDS: { txse, symb: body.symb, txsh: amount } });
    }
    if (body._form === '120') {
      if (!/^\d{4}$/.test(body.op_b) || !/^\d{7}$/.test(body.op_a)) return failure(oprn, '轉入帳號錯誤');
      if (amount > (HOLDINGS[body.symb] ?? 0)) return failure(oprn, '可匯撥股數不足');
      HOLDINGS[body.symb] -= amount;
      const record = { txse, txdt: date, txtm: time, symb: body.symb, txsh: amount, op_b: body.op_b, op_a: body.op_a, txst: 0 };
      transfers.push(record);
      return ok(oprn, { XBFTXORDS: record });
    }
    return failure(oprn, '交易類別錯誤');
  }

  function list(oprn, body) {
    if (body._form === '100') {
      return ok(oprn, { XBFTXORDS: { comp, sett, symb: 'TWD', txsh: cashReserved, txks: 0, txxs: cashOrdered } });
    }
    if (body._form === '110') {
      const items = [...reservedShares].map(([symb, txsh]) => ({ symb, mark: LISTED[symb]?.mark ?? '', txsh }));
      return ok(oprn, { XBFTXORDS: { XBFTXORDS: items } });
    }
    if (body._form === '120' && body._oxtp === '0') {
      const chosen = transfers.filter((t) => (body.symb === undefined || t.symb === body.symb)
        && (body.date === undefined || t.txdt >= body.date) && (body.rtdt === undefined || t.txdt <= body.rtdt));
      return ok(oprn, { XBFTXORDS: { XBFTXORDS: chosen } });
    }
    if (body._form === '120' && body._oxtp === '120') {
      const items = Object.entries(HOLDINGS).filter(([, n]) => n > 0)
        .map(([symb, txsh]) => ({ symb, mark: LISTED[symb]?.mark ?? '', txsh }));
      return ok(oprn, { XBFTXORDS: { XBFTXORDS: items } });
    }
    return failure(oprn, '交易類別錯誤');
  }

  return (ws, header, body) => {
    const oprn = header._oprn;
    const intf = header._intf;
    if (oprn === 'RepXBIFSINS' && intf === 'ICPXBI') {
      const failed = guard(ws, oprn, body, false);
      if (failed) return failed;
      if (body.lino !== '0' || body._mref !== '2') return failure(oprn, '查詢條件錯誤');
      return ok(oprn, { XBIFSINSS: { XBIFSINSS: [{ XPIGAUGES: { XPIGAUGES: gauges(body.symb) } }] } });
    }
    if (oprn === 'GetNFSLists' && intf === 'TASBSComMgmt') {
      const failed = guard(ws, oprn, body, false);
      if (failed) return failed;
      if (LISTED[body.symb] === undefined) return ok(oprn, {});
      return ok(oprn, { NFSLISTS: quote(body.symb, body.lino) });
    }
    if (oprn === 'JetXPJDXJOB' && intf === 'XCPRAL') {
      if (!session(ws).loggedIn) return failure(oprn, '尚未登入');
      const types = stockTypes(body.revi);
      if (types === null || body.file !== 'LISTS' || body.ptid !== 'PUBLIC') return failure(oprn, '查詢條件錯誤');
      const quotes = Object.keys(LISTED).filter((s) => types.has(LISTED[s].type)).sort()
        .map((s) => quote(s, body.lino));
      return ok(oprn, { NFSLISTSS: { NFSLISTSS: quotes } });
    }
    if ((oprn === 'VetXBFTXORD' || oprn === 'LetXBFTXORD') && intf === 'ICPXBF') {
      const failed = guard(ws, oprn, body, false);
      if (failed) return failed;
      return oprn === 'VetXBFTXORD' ? apply(oprn, body) : list(oprn, body);
    }
    return null;
  };
};

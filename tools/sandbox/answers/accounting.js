'use strict';
// The stock account queries of `Accounting`: inventories (yesterday's
// holdings plus today's fills), the bank balance, unrealized and realized
// gains and losses, settlements and margin maintenance. The information
// date of "1101" that the realized queries ask for first is answered by
// stock_info.js.
//
//   WktXBFTXAcc  (txcp "IK1SBB")  inventories
//   RepXBBASLDR  (txcp "-")       bank balance; (txcp "ZLS") unrealized
//   RepXBBOPLDR  (_oxtp "300")    settlements ("peri" "5": three days);
//                (txcp "QRN")     realized trades of the date "agld"
//   MTMXPXFIAST                   margin maintenance
module.exports = (ctx) => {
  const { ok, failure, guard, gatewayClock, fills, STOCK_ACCOUNT } = ctx;
  const comp = STOCK_ACCOUNT.comp;
  const ptid = STOCK_ACCOUNT.ptid;

  // Yesterday's holdings: round lots, odd-lot shares, order type code.
  const HOLDINGS = [
    { symb: '2330', lots: 2000, odd: 30, fsno: 0, cost: 540.5, price: 580 },
    { symb: '2317', lots: 3000, odd: 0, fsno: 3, cost: 98.2, price: 105 },
    { symb: '0050', lots: 0, odd: 120, fsno: 0, cost: 141.35, price: 150 },
  ];

  const zeroBlock = (keys) => Object.fromEntries(keys.map((k) => [k, 0]));
  const ROUND_KEYS = ['fsda', 'fsdo', 'fsdr', 'fsdm', 'fsdz', 'fsca', 'fsco', 'fscr', 'fscm'];
  const ODD_KEYS = ['fsde', 'fsdb', 'fsdv', 'fsdn', 'fsdw', 'fsce', 'fscb', 'fscv', 'fscn'];

  function inventories() {
    const { date } = gatewayClock();
    const positions = new Map();
    for (const h of HOLDINGS) {
      positions.set(h.symb, {
        date, ptid, comp, symb: h.symb, fsno: h.fsno, ...zeroBlock(ROUND_KEYS), ...zeroBlock(ODD_KEYS),
        fsda: h.lots, fsdz: h.lots, fsca: h.lots, fsde: h.odd, fsdw: h.odd, fsce: h.odd,
      });
    }
    // Today's fills of cash orders move the round-lot block (or the odd-lot
    // block for fewer than 1000 shares).
    for (const f of fills) {
      if (f.txtr !== 0) continue;
      let p = positions.get(f.symb);
      if (!p) {
        p = { date, ptid, comp, symb: f.symb, fsno: 0, ...zeroBlock(ROUND_KEYS), ...zeroBlock(ODD_KEYS) };
        positions.set(f.symb, p);
      }
      const odd = f.agsh < 1000;
      const value = Math.min(Math.round(f.agsh * f.fxpr), 2147483647);
      const k = odd
        ? { qty: 'fsdb', filled: 'fsdv', val: 'fsdn', sqty: 'fscb', sfilled: 'fscv', sval: 'fscn', today: 'fsdw', tradable: 'fsce' }
        : { qty: 'fsdo', filled: 'fsdr', val: 'fsdm', sqty: 'fsco', sfilled: 'fscr', sval: 'fscm', today: 'fsdz', tradable: 'fsca' };
      if (f.losh === 2) {
        p[k.sqty] += f.agsh; p[k.sfilled] += f.agsh; p[k.sval] += value; p[k.today] -= f.agsh;
        p[k.tradable] -= f.agsh;
      } else {
        p[k.qty] += f.agsh; p[k.filled] += f.agsh; p[k.val] += value; p[k.today] += f.agsh;
      }
    }
    return [...positions.values()];
  }

  function unrealized() {
    const { date } = gatewayClock();
    return HOLDINGS.map((h) => {
      const qty = h.lots + h.odd;
      const pnl = Math.round((h.price - h.cost) * qty);
      return {
        date, sett: ptid, comp, symb: h.symb, losh: 1, astr: h.fsno, aspr: h.cost, asvs: qty,
        assh: qty, jodo30060: Math.max(pnl, 0), joco30060: Math.max(-pnl, 0),
      };
    });
  }

  function realized(date) {
    const trade = (symb, losh, opsh, oppr, astr, profit, loss) => ({
      date, comp, sett: ptid, symb, losh, opsh, oppr, astr,
      XBBOPAST: [{ jodo10060: profit, joco10060: loss }],
    });
    return [
      trade('2330', 2, 1000, 585, 0, 44500, 0),
      trade('2330', 2, 1000, 590, 0, 49500, 0),
      trade('2454', 2, 1000, 1090, 10, 0, 12000),
      trade('2881', 2, 2000, 71.2, 0, 2350, null),
    ];
  }

  // Trading days (Monday to Friday) counted back from today, newest first.
  function tradingDays(count) {
    const days = [];
    const now = new Date(gatewayClock().date.replace(/(\d{4})(\d\d)(\d\d)/, '$1-$2-$3T00:00:00Z'));
    for (let t = now.getTime(); days.length < count; t -= 86400000) {
      const d = new Date(t);
      if (d.getUTCDay() !== 0 && d.getUTCDay() !== 6) days.push(d.toISOString().slice(0, 10).replace(/-/g, ''));
    }
    return days;
  }

  function settlements(threeDays) {
    const days = tradingDays(threeDays ? 3 : 1);
    return days.map((date, i) => {
      if (i === 1) return { date };  // a day without trades
      const buy = 580000 * (i + 1);
      const sell = 295000;
      const buyFee = Math.round(buy * 0.001425);
      const sellFee = Math.round(sell * 0.001425);
      const sellTax = Math.round(sell * 0.003);
      return {
        date,
        XBBOPLDRS: {
          XBBOPLDRS: [{
            setd: tradingDays(1)[0], cror1: buy, crtx10: buyFee, cror1000: buy + buyFee, crtx20: 0,
            dbor1: sell, crmx10: sellFee, dbor1000: sell - sellFee - sellTax, crmx20: sellTax, curr: 'TWD',
          }],
        },
      };
    });
  }

  function maintenance() {
    return {
      scvd: gatewayClock().date, ptid, comp,
      dbor: 1260000, cror: 0, dbpr: 0, dbba: 0, crpr: 756000, scrn: 166.67,
      XPXFSINSS: {
        XPXFSINSS: [{
          symb: '2317', cixx: 'M0001', txtr: 3, txsh: 3000, m2mp: 105, txpr: 98.2, dbpr: null,
          dbba: null, crpr: 176000, m2tp: 179.0, dbtx: null, crif: 312.5, dbif: null,
        }],
      },
    };
  }

  return (ws, header, body) => {
    const oprn = header._oprn;
    const intf = header._intf;
    if (oprn === 'WktXBFTXAcc' && intf === 'ICPXBF' && body.txcp === 'IK1SBB') {
      return guard(ws, oprn, body, false) || ok(oprn, { XBFTXACC: { XBBACCFSS: { XBBACCFSS: inventories() } } });
    }
    if (oprn === 'RepXBBASLDR' && intf === 'ICPXBB') {
      const failed = guard(ws, oprn, body, false);
      if (failed) return failed;
      if (body.txcp === '-') {
        const entries = [
          { comp, sett: ptid, curr: 'USD', dbor: 3200, dbpr: 3200 },
          { comp, sett: ptid, curr: 'TWD', dbor: 1523400, dbpr: 1287650 },
        ];
        return ok(oprn, { XBBASLDRS: { XBBASLDRS: [{ XBBASLDRS: { XBBASLDRS: entries } }] } });
      }
      if (body.txcp === 'ZLS') {
        return ok(oprn, { XBBASLDRS: { XBBASLDRS: [{ XBBASSETS: { XBBASSETS: unrealized() } }] } });
      }
      return null;
    }
    if (oprn === 'RepXBBOPLDR' && intf === 'ICPXBB') {
      const failed = guard(ws, oprn, body, false);
      if (failed) return failed;
      if (body._oxtp === '300') {
        return ok(oprn, { XBBOPACCS: { ptid, comp, XBBOPACCS: settlements(body.peri === '5') } });
      }
      if (body.txcp === 'QRN') {
        if (!/^\d{8}$/.test(body.agld) || body.agld !== body.date) return failure(oprn, '查詢日期錯誤');
        return ok(oprn, { XBBOPACCS: { XBBOPACCS: [{ XBBOPRNSS: { XBBOPRNSS: realized(body.agld) } }] } });
      }
      return null;
    }
    if (oprn === 'MTMXPXFIAST' && intf === 'XCPRAL') {
      const failed = guard(ws, oprn, body, false);
      if (failed) return failed;
      if (body.ptid !== ptid) return failure(oprn, '帳號錯誤');
      return ok(oprn, { XPXFIAST: maintenance() });
    }
    return null;
  };
};

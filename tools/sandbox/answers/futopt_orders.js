'use strict';
// Single futures and options orders of the sandbox gateway ("SetXBFTXOrd" on
// "ICPXBF" for the futures and options account, signed on a certificate
// session): new orders ("_oxtp" "0"), price changes ("15"), lot changes
// ("20") and cancellations ("30").
//
// A new order must name a market type ("lino" "1", "2", "31", "32"), the
// market "TAIMEX", a product ("symb"), an expiry ("exdt") and a whole number
// of lots ("txsh" >= 1); an option also its strike ("stpr") and call/put
// ("capu"); a limit order ("txpt" "0") a price, other price types none.
// After each new order the gateway pushes the order report ("...XBFTXORD",
// "domn" 2) and, a little later, a fill of one lot ("...XBFTXFIL"); a change
// or cancellation pushes an order-change report.
//
// For the other futures and options answers it shares, on the context:
//   futoptOrders      seq no -> wire order record, this session's orders
//   futoptFills       wire fill records, oldest first
//   futoptNewOrder(ws, body), futoptChangeOrder(ws, body)
//                     one entry through this road: {XBFTXORD} or a failure
//
// Order status codes are the sandbox's own: 10 working, 30 cancelled,
// 50 fully filled.
const ORDER = 'SetXBFTXOrd';
const STATUS_WORKING = 10;
const STATUS_CANCELLED = 30;
const STATUS_FILLED = 50;
const MARKET_TYPES = new Set([1, 2, 31, 32]);
const OPTION_MARKETS = new Set([2, 32]);
const REFERENCE_PRICES = { FITX: 22000, FIMTX: 22000, TXO: 120 };

module.exports = (ctx) => {
  const { ok, failure, guard, gatewayClock, int, log, push, settings, FUTOPT_ACCOUNT } = ctx;
  const orders = new Map();
  const fills = [];
  let nextSeq = 1;
  let nextFill = 1;

  // A number in a body: JSON numbers as they are, texts read as decimals.
  const number = (value) => (typeof value === 'number' ? value : Number.parseFloat(value));

  function refusal(body) {
    const lino = int(body.lino, -1);
    const lots = typeof body.txsh === 'number' ? body.txsh : NaN;
    if (!MARKET_TYPES.has(lino)) return '市場別錯誤';
    if (body.mark !== 'TAIMEX') return '交易所代碼錯誤';
    if (!body.symb || !body.exdt) return '商品代碼錯誤';
    if (!Number.isInteger(lots) || lots < 1) return '委託口數錯誤';
    if (OPTION_MARKETS.has(lino) && (body.stpr === undefined || body.capu === undefined)) return '選擇權履約價錯誤';
    const limit = int(body.txpt, -1) === 0;
    const priced = body.txpr !== null && body.txpr !== undefined;
    if (limit !== priced || (priced && !Number.isFinite(number(body.txpr)))) return '委託價格錯誤';
    return null;
  }

  function newOrder(ws, body) {
    const cause = refusal(body);
    if (cause) return failure(ORDER, cause);
    const { date, clock } = gatewayClock();
    const seq = `F${String(nextSeq++).padStart(7, '0')}`;
    const lino = int(body.lino, 1);
    const optionalNumber = (v) => (v === undefined ? null : number(v));
    const order = {
      _oxtp: 0, domn: 2, date, lino, sess: 0, txse: seq, comp: FUTOPT_ACCOUNT.comp,
      sett: FUTOPT_ACCOUNT.ptid, comm: `K${seq.slice(-4)}`, asty: 1, mark: 'TAIMEX',
      symb: body.symb, txun: 1, curr: 'TWD', exdt: int(body.exdt, 0),
      stpr: body.stpr === undefined ? null : number(body.stpr) * 10, capu: optionalNumber(body.capu),
      losh: int(body.losh, 1), sesy: body.sesy ?? null, seed: body.seed === undefined ? null : int(body.seed, 0),
      sesp: body.sesp === undefined ? null : number(body.sesp) * 10, secp: optionalNumber(body.secp),
      sels: optionalNumber(body.sels), txpt: int(body.txpt, 0),
      txpr: body.txpr === null ? null : number(body.txpr), txsh: body.txsh, txvs: body.txsh,
      txcn: int(body.txcn, 0), txtr: int(body.txtr, 0), txst: STATUS_WORKING, txex: 0, txem: 0,
      txtm: clock, clor: body.clor ?? null,
    };
    orders.set(seq, order);
    log(`new futures/options order ${seq}: ${order.losh === 2 ? 'sell' : 'buy'} ${order.symb} ${order.exdt} `
      + `${body.txsh} @ ${order.txpr ?? 'market'}`);
    if (settings.pushes) {
      setImmediate(() => push(ws, 'XBFTXORD', order));
      setTimeout(() => fillOrder(ws, seq), settings.fillDelayMs);
    }
    return ok(ORDER, { XBFTXORD: order });
  }

  // Fills one lot of a working order.
  function fillOrder(ws, seq) {
    const order = orders.get(seq);
    if (!order || order.txst !== STATUS_WORKING || order.txvs < 1) return;
    const price = order.txvp ?? order.txpr ?? REFERENCE_PRICES[order.symb] ?? 100;
    const fill = {
      date: order.date, comp: order.comp, sett: order.sett, comm: order.comm, symb: order.symb,
      losh: order.losh, txtr: order.txtr, txse: order.txse, clor: order.clor,
      fxse: `G${String(nextFill++).padStart(8, '0')}`, agpr: price, agsh: 1, fxpr: price,
      fxtm: gatewayClock().clock, exdt: order.exdt, stpr: order.stpr, capu: order.capu,
      sesy: order.sesy, seed: order.seed, sesp: order.sesp, secp: order.secp, sels: order.sels, domn: 2,
    };
    order.txex += 1;
    order.txem += price;
    order.txvs -= 1;
    if (order.txvs === 0) order.txst = STATUS_FILLED;
    fills.push(fill);
    log(`futures/options fill ${fill.fxse}: ${order.symb} 1 @ ${price} (order ${seq}, ${order.txvs} left)`);
    push(ws, 'XBFTXFIL', fill);
  }

  function changeOrder(ws, body) {
    const order = orders.get(body.txse);
    if (!order || (body.comm !== '' && body.comm !== order.comm) || body.symb !== order.symb) {
      return failure(ORDER, '查無此委託');
    }
    if (order.txst !== STATUS_WORKING) return failure(ORDER, '此委託已無法刪改');
    const code = int(body._oxtp, 0);
    const before = { ttov: order.txvs, ttor: order.txvp ?? order.txpr };
    if (code === 30) {
      order.txvs = 0;
      order.txst = STATUS_CANCELLED;
      order.ttst = STATUS_CANCELLED;
    } else if (code === 15) {
      if (body.ttra !== undefined) {
        const price = number(body.ttra);
        if (!Number.isFinite(price)) return failure(ORDER, '改價價格錯誤');
        order.txvp = price;
      }
      if (body.ttpt !== undefined) order.ttpt = int(body.ttpt, 0);
    } else if (code === 20) {
      const next = body.ttva;
      if (!Number.isInteger(next) || next < 0 || next > order.txvs) return failure(ORDER, '改量口數錯誤');
      order.txvs = next;
      if (next === 0) order.txst = STATUS_CANCELLED;
    }
    Object.assign(order, before, { _oxtp: code, tttm: gatewayClock().clock });
    log(`futures/options order ${order.txse} changed (_oxtp ${code}); ${order.txvs} left`);
    const report = { ...order };
    if (settings.pushes) setImmediate(() => push(ws, 'XBFTXORD', report));
    return ok(ORDER, { XBFTXORD: report });
  }

  Object.assign(ctx, {
    futoptOrders: orders, futoptFills: fills, futoptNewOrder: newOrder, futoptChangeOrder: changeOrder,
  });

  return (ws, header, body) => {
    if (header._oprn !== ORDER || header._intf !== 'ICPXBF') return null;
    if (String(body.comp) !== String(FUTOPT_ACCOUNT.comp)) return null;  // another area's account
    const failed = guard(ws, ORDER, body, true, FUTOPT_ACCOUNT);
    if (failed) return failed;
    const code = int(body._oxtp, -1);
    if (code === 0) return newOrder(ws, body);
    if ([15, 20, 30].includes(code)) return changeOrder(ws, body);
    return failure(ORDER, '不支援的委託類別');
  };
};

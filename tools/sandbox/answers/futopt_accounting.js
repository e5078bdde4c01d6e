'use strict';
// Futures and options accounting on "TAOBBInvMgmt": margin equity
// (GetCAFMAFun), closed positions (GetOBBInvoi) and positions (GetOBBPosit:
// "qcategory" "100" one contract at a time, "800" with spreads as one entry
// and their legs). Answers the futures and options account only, and only
// the fixed bodies the SDK sends; any other body gets a failure status.
//
// The figures are the sandbox's own, for one TAIEX futures position, one
// TXO call spread and the day's closed trades.

const INTF = 'TAOBBInvMgmt';

function fixedBody(body, fixed) {
  return Object.entries(fixed).every(([k, v]) => body[k] === v) && body.domn === '2' && body.sbdm === '0';
}

module.exports = (ctx) => {
  const { ok, failure, guard, gatewayClock, FUTOPT_ACCOUNT } = ctx;
  // "comp" and "sett" are numbers in these replies.
  const account = () => ({ date: gatewayClock().date, comp: FUTOPT_ACCOUNT.comp, sett: Number(FUTOPT_ACCOUNT.ptid) });

  function equity() {
    // Today's balance is yesterday's plus the deposit, the realized gain and
    // the premium received, less the fees, the tax and the premium paid; the
    // equity adds the unrealized loss and the options' value.
    return [{
      ...account(), curr: 'TWD',
      dbor0: 1250000, dbor1: 50000, cror1: 0, dbor10: 0, cror10: 240, cror14: 60, cror20: 182,
      dbor60: 18400, cror60: 0, dbor70: 0, cror70: 3500, dbor90: 1314418, cror90: 0,
      dbor360: 0, cror360: 12600, dbor500: 0, cror500: 184000, dbpr500: 0, crpr500: 141000,
      dbvl500: 0, crvl500: 132000, dbif500: 0, crif500: 0, dbor900: 1305668, cror900: 0,
      dbor1000: 1121668, cror1000: 0, dbvl1006: 0, cror1006: 0, dbor1060: 2150, cror1060: 0,
      dbor1070: 7350, cror1070: 3500, dbor60001: 1, cror60001: 3,
    }];
  }

  // One position row; `extra` holds the layout's own keys.
  function position(extra) {
    return {
      ...account(), coli: 1, symb: 'FITX', exdt: 202612, stpr: null, capu: null, losh: 1,
      pric: 22850, lots: 1, polt: 1, ortr: 0, jocd360: '22913', jocr500: 141000, jodr500: 0,
      jocv500: 132000, jodv500: 0, jodo1060: 12600, joco1060: 0, jodo70: 0, joco70: 0, ...extra,
    };
  }

  function singlePositions() {
    return [
      position({ comm: 'F0001', curr500: 'TWD', jodo360: 12600, joco360: 0, jodo500: 0, joco500: 184000 }),
      position({ comm: 'O0002', symb: 'TXO', stpr: 230000, capu: 1, pric: 150, lots: 2, polt: 2,
        jocd360: '182', jodo360: 6400, joco360: 0, jodo500: 0, joco500: 0, jocr500: 0, jocv500: 0,
        jodo1060: 6400, jodo70: 0, joco70: 15000 }),
    ];
  }

  function hybridPositions() {
    const leg = (stpr, losh, pric, jocd360) => position({ lino: 0, symb: 'TXO', stpr, capu: 1, losh, pric,
      curr: 'TWD', joco: 0, jocd360, jocr500: 0, jocv500: 0, joci500: 0, jodi500: 0, jodo1060: 0,
      jodo1070: losh === 1 ? 9100 : 0, joco1070: losh === 2 ? 3550 : 0, jodo1360: null, joco1360: null });
    return [
      position({ lino: 0, curr: 'TWD', joco: 184000, joci500: 184000, jodi500: 0, jodo1070: 0, joco1070: 0,
        jocd1060: '22913', jodo1360: 12600, joco1360: 0 }),
      {
        ...position({ lino: 20, coli: 2, symb: 'TXO', stpr: 230000, capu: 1, pric: 110, curr: 'TWD',
          joco: 21000, jocd360: '111', jocr500: 16000, jocv500: 15000, joci500: 58000, jodi500: 0,
          jodo1060: 0, jodo1070: 9100, joco1070: 3550, jodo1360: 5550, joco1360: 5500, jodo70: 9100,
          joco70: 3550 }),
        OBBPOSIT: [leg(230000, 1, 182, '182'), leg(232000, 2, 71, '71')],
      },
    ];
  }

  function closeRecords() {
    const entry = (jono, joco, jodo) => ({ jono, curr: 'TWD', acco: '', joco, jocr: 0, jocv: 0, joci: 0, jodo, jodr: 0, jodv: 0, jodi: 0 });
    const record = (extra) => ({ ...account(), coli: 1, ortr: 1, mark: 'TAIMEX', exdt: 202612, stpr: null, capu: null, ...extra });
    return [
      record({ comm: 'F0003', symb: 'FITX', losh: 2, pric: 22870, lots: 1,
        CAFJOURNS: { CAFJOURNS: [entry(10, 60, 0), entry(20, 91, 0)] } }),
      record({ comm: 'O0004', symb: 'TXO', stpr: 229000, capu: 2, losh: 2, pric: 48, lots: 2,
        CAFJOURNS: { CAFJOURNS: [entry(10, 50, 0), entry(20, 5, 0)] } }),
      // A subtotal row: no journal entries.
      record({ comm: '', symb: 'FITX', losh: 2, pric: 0, lots: 3 }),
    ];
  }

  return (ws, header, body) => {
    if (header._intf !== INTF) return null;
    const oprn = header._oprn;
    if (oprn !== 'GetCAFMAFun' && oprn !== 'GetOBBInvoi' && oprn !== 'GetOBBPosit') return null;
    const failed = guard(ws, oprn, body, false, FUTOPT_ACCOUNT);
    if (failed) return failed;
    if (oprn === 'GetCAFMAFun' && fixedBody(body, { qcategory: '200', bkma: '0', qlookup: '1' })) {
      return ok(oprn, { CAFMAFUNS: { CAFMAFUNS: equity() } });
    }
    if (oprn === 'GetOBBInvoi' && fixedBody(body, { qcategory: '9', dwel: 3, qlookup: '31' })
        && typeof body.date === 'string') {
      return ok(oprn, { OBBINVOIS: { OBBINVOIS: closeRecords() } });
    }
    if (oprn === 'GetOBBPosit' && fixedBody(body, { qcategory: '100', lino: 0, polt: 1, polt1: 99999, dwel: 4, qlookup: 31 })) {
      return ok(oprn, { OBBPOSITS: { OBBPOSITS: singlePositions() } });
    }
    if (oprn === 'GetOBBPosit' && fixedBody(body, { qcategory: '800' })) {
      return ok(oprn, { OBBPOSITS: { OBBPOSITS: hybridPositions() } });
    }
    return failure(oprn, '查詢參數錯誤');
  };
};

'use strict';
// The sandbox's "gateway" mode: answers the login, order, cancel and query
// methods the way a trading gateway does, for the demo, the examples and the
// benchmark. It knows one test user (user_cert.js) with one stock account and
// one futures/options account.
//
// What it does:
//   AthMFAAUTHN   certificate and API-key logins: the first request checks the
//                 password (auca 0) or the API key (auca 300); the second
//                 (auca 100) checks the certificate serial and the RSA SHA-1
//                 signature of the personal identifier with the user's certificate
//   AthPWDAUTHN, AthAPIAUTHN   the DMA logins (one request each)
//   GetNFOMacomExt             the futures and options series lists
//   SetXBFTXOrd   new stock orders ("_oxtp" "0"), price and quantity changes
//                 ("15", "20") and cancellations ("30"); on a certificate
//                 session every request must carry a valid "_sigs"/"_sigf"/"_sign"
// and, through the files of answers/, the other service areas (stock
// batches, order and fill queries: answers/stock_orders.js).
// After each new order it pushes the order report ("...XBFTXORD") and, a
// little later, a fill of the first lot ("...XBFTXFIL"); a cancellation pushes
// an order-change report. Any other method gets a failure status, so that no
// caller waits for ever.
//
// Order status codes are the sandbox's own: 10 working, 30 cancelled,
// 50 fully filled.
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const { ensureUser } = require('./user_cert');

// Login account entries: "comp" (the branch number) is a JSON number there.
const STOCK_ACCOUNT = { comp: 6460, ptid: '0012345', name: '測試帳戶', domn: 1, mode: 0, chst_25: 0 };
const FUTOPT_ACCOUNT = { comp: 1590, ptid: '9876543', name: '測試帳戶', domn: 2, mode: 0, chst_25: 0 };
const REFERENCE_PRICES = { 2330: 580, 2317: 105, 2454: 1100, '0050': 150, 2881: 70 };
const STATUS_WORKING = 10;
const STATUS_CANCELLED = 30;
const STATUS_FILLED = 50;
const SIGNATURE_KEYS = new Set(['_sigs', '_sigf', '_sign']);

// ---------------------------------------------------------------- wire helpers

// Local date and time at UTC+8, the gateway's clock.
function gatewayClock(now = new Date()) {
  const t = new Date(now.getTime() + 8 * 3600 * 1000).toISOString();
  return {
    date: t.slice(0, 10).replace(/-/g, ''),
    time: t.slice(11, 19).replace(/:/g, ''),
    clock: t.slice(11, 23),  // HH:MM:SS.mmm
  };
}

function status(code, cause) {
  const { date, time } = gatewayClock();
  const block = { date, time, code, count: code === 0 ? 1 : 0, erro: code === 0 ? '0' : '1' };
  if (cause !== undefined) block.cause = cause;
  return block;
}

function replyText(header, body) {
  const head = { _oprn: header._oprn, _requestID: header._requestID, Z: 0, _code: 0, _mesg: 'OK', _time: gatewayClock().clock };
  return JSON.stringify(head) + JSON.stringify(body);
}

function ok(oprn, members) {
  return { TASystem: { oprn }, TAStatus: status(0), ...members };
}

function failure(oprn, cause) {
  return { TASystem: { oprn }, TAStatus: status(9001, cause) };
}

// A value as the request signature renders it: texts as they are, anything
// else as compact JSON with sorted keys.
function canonical(value) {
  if (Array.isArray(value)) return `[${value.map(canonical).join(',')}]`;
  if (value !== null && typeof value === 'object') {
    return `{${Object.keys(value).sort().map((k) => `${JSON.stringify(k)}:${canonical(value[k])}`).join(',')}}`;
  }
  return JSON.stringify(value);
}

function signedText(body) {
  const keys = Object.keys(body).filter((k) => !SIGNATURE_KEYS.has(k)).sort();
  const values = keys.map((k) => (typeof body[k] === 'string' ? body[k] : canonical(body[k])));
  return { keys: keys.join(','), text: values.join(',') };
}

function verifySha1(certificate, text, signatureBase64) {
  if (typeof signatureBase64 !== 'string') return false;
  try {
    return crypto.verify('sha1', Buffer.from(text, 'utf8'), certificate.publicKey, Buffer.from(signatureBase64, 'base64'));
  } catch (e) {
    return false;
  }
}

const int = (text, fallback) => {
  const n = Number.parseInt(text, 10);
  return Number.isFinite(n) ? n : fallback;
};

// ---------------------------------------------------------------- the gateway

function createGateway(options = {}) {
  const user = ensureUser();
  const settings = {
    pushes: true,          // push an order report and a fill after each new order
    fillDelayMs: 40,       // the fill follows the order report after this pause
    verifySignatures: true,
    verbose: !!options.verbose,
  };
  const sessions = new WeakMap();  // ws -> {stage, kind, signed, loggedIn}
  const orders = new Map();        // seq no -> wire order record
  const fills = [];                // wire fill records, oldest first
  let nextSeq = 1;
  let nextFill = 1;

  const log = (text) => { if (settings.verbose) process.stderr.write(`[gateway] ${text}\n`); };
  const topic = (subject) => `TW.${user.personalId}.${subject}`;
  const push = (ws, subject, body) => {
    if (ws.readyState !== ws.OPEN) return;
    ws.send(JSON.stringify({ _c: 'notify', _t: topic(subject), U: user.personalId }) + JSON.stringify(body));
  };

  function session(ws) {
    let s = sessions.get(ws);
    if (!s) {
      s = { stage: 'none', kind: null, signed: false, loggedIn: false };
      sessions.set(ws, s);
    }
    return s;
  }

  // ------------------------------------------------------------ logins

  function personalInfo(kind) {
    const info = { ptid: user.personalId, ausq: 0 };
    if (kind === 'apikey' || kind === 'apikey-dma') info.aupt = user.apiKeyId;
    if (kind === 'dma' || kind === 'apikey-dma') info.lmor = 'tcp://127.0.0.1';
    return info;
  }

  function accounts(dma) {
    const list = [STOCK_ACCOUNT, FUTOPT_ACCOUNT];
    return { XPPPARTYS: dma ? list.map((a) => ({ ...a, chmm_21: '127.0.0.1' })) : list };
  }

  // Every service allowed: stock trading and accounting, futures and options
  // trading and accounting, market data.
  const PERMISSIONS = { XPSAZBIZS: [[1, 1, 2, 0], [1, 0, 0, 0], [2, 1, 2, 0], [2, 0, 0, 0], [14, 1, 1, 1]]
    .map(([bzdm, bzsd, bzkd, bzsk]) => ({ bzdm, bzsd, bzkd, bzsk, bzaz: 1 })) };

  function loginStep(ws, oprn, body) {
    const s = session(ws);
    if (body.ptid !== user.personalId) return failure(oprn, '登入失敗: 身分證字號或密碼錯誤');
    if (oprn === 'AthMFAAUTHN' && (body.auca === 0 || body.auca === 300)) {
      const kind = body.auca === 0 ? 'password' : 'apikey';
      const expected = kind === 'password' ? user.password : user.apiKey;
      if (body.auin !== expected) {
        s.stage = 'none';
        return failure(oprn, kind === 'password' ? '登入失敗: 身分證字號或密碼錯誤' : '登入失敗: API Key 錯誤');
      }
      Object.assign(s, { stage: 'certificate', kind });
      log(`${oprn} first step (${kind}) accepted for ${body.ptid}`);
      return ok(oprn, { XPSAUTHN: personalInfo(kind) });
    }
    if (oprn === 'AthMFAAUTHN' && body.auca === 100) {
      if (s.stage !== 'certificate') return failure(oprn, '登入失敗: 請先完成第一階段驗證');
      if (body.ause !== user.serial) return failure(oprn, '憑證序號不符');
      if (body.auin !== user.personalId || !verifySha1(user.certificate, body.auin, body.auth)) {
        return failure(oprn, '憑證簽章驗證失敗');
      }
      Object.assign(s, { stage: 'done', signed: true, loggedIn: true });
      log(`${oprn} certificate step accepted; session logged in (${s.kind})`);
      const members = { XPSAUTHN: personalInfo(s.kind), XPPPARTYS: accounts(false) };
      if (s.kind === 'apikey') members.XPSAZBIZS = PERMISSIONS;
      return ok(oprn, members);
    }
    if (oprn === 'AthPWDAUTHN' || oprn === 'AthAPIAUTHN') {
      const kind = oprn === 'AthPWDAUTHN' ? 'dma' : 'apikey-dma';
      const expected = kind === 'dma' ? user.password : user.apiKey;
      if (body.auin !== expected) return failure(oprn, '登入失敗: 身分證字號或密碼錯誤');
      Object.assign(s, { stage: 'done', kind, signed: false, loggedIn: true });
      log(`${oprn} accepted; session logged in (${kind})`);
      const members = { XPSAUTHN: personalInfo(kind), XPPPARTYS: accounts(true) };
      if (kind === 'apikey-dma') members.XPSAZBIZS = PERMISSIONS;
      return ok(oprn, members);
    }
    return failure(oprn, '登入失敗: 不支援的驗證方式');
  }

  // ------------------------------------------------------------ orders

  // Checks what every account request must carry (the stock account unless
  // another is named); returns a failure body or null.
  function guard(ws, oprn, body, signedMethod, account = STOCK_ACCOUNT) {
    const s = session(ws);
    if (!s.loggedIn) return failure(oprn, '尚未登入');
    if (String(body.comp) !== String(account.comp) || body.sett !== account.ptid) return failure(oprn, '帳號錯誤');
    if (signedMethod && s.signed && settings.verifySignatures) {
      const { keys, text } = signedText(body);
      if (body._sigs !== user.serial) return failure(oprn, '簽章憑證序號不符');
      if (body._sigf !== keys) return failure(oprn, '簽章欄位不符');
      if (!verifySha1(user.certificate, text, body._sign)) return failure(oprn, '簽章驗證失敗');
    }
    return null;
  }

  function newOrder(ws, body) {
    const oprn = 'SetXBFTXOrd';
    const quantity = typeof body.txsh === 'number' ? body.txsh : int(body.txsh, NaN);
    if (!body.symb || !Number.isInteger(quantity) || quantity < 1) return failure(oprn, '委託資料錯誤');
    const { date, clock } = gatewayClock();
    const seq = String(nextSeq++).padStart(8, '0');
    const limit = body.txpr === null || body.txpr === undefined ? null : Number(body.txpr);
    const lino = int(body.lino, 0);
    const order = {
      _oxtp: 0, domn: 1, date, lino, sess: int(body.sess, 0), txse: seq,
      comp: STOCK_ACCOUNT.comp, sett: STOCK_ACCOUNT.ptid, comm: `S${seq.slice(-4)}`, asty: 1,
      mark: 'TAISEC', symb: body.symb, losh: int(body.losh, 1), txpt: int(body.txpt, 0), txpr: limit,
      txsh: quantity, txcn: int(body.txcn, 0), txst: STATUS_WORKING, txtr: int(body.txtr, 0),
      txun: lino === 0 || lino === 30 ? 1000 : 1, txvs: quantity, txex: 0, txem: 0,
      clor: body.clor ?? null, txtm: clock,
    };
    orders.set(seq, order);
    log(`new order ${seq}: ${order.losh === 2 ? 'sell' : 'buy'} ${body.symb} ${quantity} @ ${limit ?? 'market'}`);
    if (settings.pushes) {
      setImmediate(() => push(ws, 'XBFTXORD', order));
      setTimeout(() => fillOrder(ws, seq), settings.fillDelayMs);
    }
    return ok(oprn, { XBFTXORD: order });
  }

  // Fills the first lot of a working order (all of an odd-lot order).
  function fillOrder(ws, seq) {
    const order = orders.get(seq);
    if (!order || order.txst !== STATUS_WORKING || order.txvs < 1) return;
    const lot = Math.min(order.txvs, order.txun > 1 ? order.txun : order.txvs);
    const price = order.txvp ?? order.txpr ?? REFERENCE_PRICES[order.symb] ?? 100;
    const fill = {
      date: order.date, comp: order.comp, sett: order.sett, comm: order.comm, symb: order.symb,
      losh: order.losh, txtr: order.txtr, txse: order.txse, fxse: `F${String(nextFill++).padStart(8, '0')}`,
      agpr: price, agsh: lot, fxpr: price, fxtm: gatewayClock().clock, clor: order.clor, domn: 1,
    };
    order.txex += lot;
    order.txem += Math.round(lot * price);
    order.txvs -= lot;
    if (order.txvs === 0) order.txst = STATUS_FILLED;
    fills.push(fill);
    log(`fill ${fill.fxse}: ${order.symb} ${lot} @ ${price} (order ${seq}, ${order.txvs} left)`);
    push(ws, 'XBFTXFIL', fill);
  }

  function changeOrder(ws, body) {
    const oprn = 'SetXBFTXOrd';
    const order = orders.get(body.txse);
    if (!order || (body.comm !== undefined && body.comm !== '' && body.comm !== order.comm)) {
      return failure(oprn, '查無此委託');
    }
    if (order.txst !== STATUS_WORKING) return failure(oprn, '此委託已無法刪改');
    const code = int(body._oxtp, 0);
    const { clock } = gatewayClock();
    const before = { ttov: order.txvs, ttor: order.txvp ?? order.txpr };
    if (code === 30) {
      order.txvs = 0;
      order.txst = STATUS_CANCELLED;
      order.ttst = STATUS_CANCELLED;
    } else if (code === 15) {
      if (body.ttra !== undefined) order.txvp = Number(body.ttra);
      if (body.ttpt !== undefined) order.ttpt = int(body.ttpt, 0);
    } else if (code === 20) {
      const next = typeof body.ttva === 'number' ? body.ttva : int(body.ttva, NaN);
      if (!Number.isInteger(next) || next < 0 || next > order.txvs) return failure(oprn, '改量數量錯誤');
      order.txvs = next;
      if (next === 0) order.txst = STATUS_CANCELLED;
    }
    Object.assign(order, before, { _oxtp: code, tttm: clock });
    log(`order ${order.txse} changed (_oxtp ${code}); ${order.txvs} left`);
    const report = { ...order };
    if (settings.pushes) setImmediate(() => push(ws, 'XBFTXORD', report));
    return ok(oprn, { XBFTXORD: report });
  }

  function setOrder(ws, body) {
    // Futures and options orders: answers/futopt_orders.js.
    if (String(body.comp) === String(FUTOPT_ACCOUNT.comp)) return null;
    const failed = guard(ws, 'SetXBFTXOrd', body, true);
    if (failed) return failed;
    const code = int(body._oxtp, -1);
    if (code === 0) return newOrder(ws, body);
    if (code === 15 || code === 20 || code === 30) return changeOrder(ws, body);
    return failure('SetXBFTXOrd', '不支援的委託類別');
  }

  // ------------------------------------------------------------ queries

  const SERIES = {
    1: [{ txsy: 'TXF', symb: 'FITX', sptp: null, orsy: null, type: 1 }, { txsy: 'MXF', symb: 'FIMTX', sptp: null, orsy: null, type: 1 }],
    2: [{ txsy: 'TXO', symb: 'TXO', sptp: 10, orsy: '', type: 2 }],
    31: [{ txsy: 'TXF', symb: 'FITX', sptp: null, orsy: null, type: 1 }],
    32: [{ txsy: 'TXO', symb: 'TXO', sptp: 10, orsy: '', type: 2 }],
  };

  function query(ws, header, body) {
    const oprn = header._oprn;
    if (oprn === 'GetNFOMacomExt') {
      if (!session(ws).loggedIn) return failure(oprn, '尚未登入');
      return ok(oprn, { NFOMACOMS: { NFOMACOMS: SERIES[int(body.lino, 0)] || [] } });
    }
    // The futures and options account's requests are its area's (answers/).
    if (String(body.comp) === String(FUTOPT_ACCOUNT.comp)) return null;
    const failed = guard(ws, oprn, body, false);
    if (failed) return failed;
    return null;
  }

  // Order batches ("BatXBFTXOrd" "_oxtp" 10, 15, 20 or 30, either market)
  // that the gateway is to refuse next, oldest first: {cause, shape}
  // (commands.gateway_refuse_batches).
  const batchRefusals = [];

  // The reply refusing the next order batch, when one is due, else null. Its
  // shapes: "batch" the batch's own status block fails and holds no list
  // (the reply's succeeds); "null" the reply's status block fails and the
  // batch member is null; "empty" the reply's fails and the batch's list is
  // empty.
  function batchRefusal() {
    const next = batchRefusals.shift();
    if (!next) return null;
    const oprn = 'BatXBFTXOrd';
    if (next.shape === 'null') return { ...failure(oprn, next.cause), XBFTXORDS: null };
    if (next.shape === 'empty') return { ...failure(oprn, next.cause), XBFTXORDS: { XBFTXORDS: [] } };
    return ok(oprn, { XBFTXORDS: { TAStatus: status(9001, next.cause) } });
  }

  // The answers of each service area, one file each in answers/: a module
  // exports `(context) => (ws, header, body) => answer body or null`; the
  // first that answers wins.
  const context = {
    ok, failure, guard, session, log, push, orders, fills, gatewayClock, user, settings, int,
    STOCK_ACCOUNT, FUTOPT_ACCOUNT, newOrder, changeOrder, batchRefusal,
  };
  const areaAnswers = fs.readdirSync(path.join(__dirname, 'answers'))
    .filter((f) => f.endsWith('.js')).sort()
    .map((f) => require(path.join(__dirname, 'answers', f))(context));

  function areaAnswer(ws, header, body) {
    for (const answer of areaAnswers) {
      const body2 = answer(ws, header, body);
      if (body2 !== null && body2 !== undefined) return body2;
    }
    return null;
  }

  // ------------------------------------------------------------ entry points

  // Answers one request (`text`: the request as received); returns false for
  // a method this gateway does not offer after answering it with a failure
  // status.
  function handle(ws, header, body, text) {
    const oprn = header._oprn;
    if (typeof oprn === 'string' && text !== undefined) lastRequests.set(oprn, text);
    let answer = null;
    if (typeof body !== 'object' || body === null || Array.isArray(body)) {
      answer = failure(oprn, '請求格式錯誤');
    } else if (oprn === 'AthMFAAUTHN' || oprn === 'AthPWDAUTHN' || oprn === 'AthAPIAUTHN') {
      answer = loginStep(ws, oprn, body);
    } else if (oprn === 'SetXBFTXOrd' && header._intf === 'ICPXBF') {
      answer = setOrder(ws, body);
    } else if (header._intf === 'ICPXBF' || oprn === 'GetNFOMacomExt') {
      answer = query(ws, header, body);
    }
    if (answer === null && typeof body === 'object' && body !== null && !Array.isArray(body)) {
      answer = areaAnswer(ws, header, body);
    }
    const offered = answer !== null;
    if (!offered) {
      answer = failure(oprn, `sandbox gateway: ${oprn} is not offered`);
      log(`${oprn} on ${header._intf ?? '-'} is not offered`);
    }
    if (ws.readyState === ws.OPEN) ws.send(replyText(header, answer));
    return offered;
  }

  // The fill pushed as the N-th of a series: a distinct "fxse" per number
  // ("B" and eight digits, ascending), the rest the same for all; "comm"
  // (the order number) names the series.
  function seriesFill(n, date, clock, comm = 'B0001') {
    return {
      date, comp: STOCK_ACCOUNT.comp, sett: STOCK_ACCOUNT.ptid, comm, symb: '2330',
      losh: 1, txtr: 0, txse: '99999999', fxse: `B${String(n).padStart(8, '0')}`,
      agpr: 580, agsh: 1, fxpr: 580, fxtm: clock, clor: null, domn: 1,
    };
  }
  const fillHead = () => JSON.stringify({ _c: 'notify', _t: topic('XBFTXFIL'), U: user.personalId });

  // Pushes `count` distinct stock fills to one connection as fast as the
  // socket takes them, one ws.send each; resolves when all were handed to the
  // socket.
  async function burstFills(ws, count) {
    const head = fillHead();
    const { date, clock } = gatewayClock();
    const started = process.hrtime.bigint();
    let sent = 0;
    while (sent < count && ws.readyState === ws.OPEN) {
      const end = Math.min(count, sent + 256);
      for (; sent < end; sent++) ws.send(head + JSON.stringify(seriesFill(sent + 1, date, clock)));
      if (ws.bufferedAmount > 4 * 1024 * 1024) {
        await new Promise((resolve) => ws._socket.once('drain', resolve));
      } else {
        await new Promise((resolve) => setImmediate(resolve));
      }
    }
    return { sent, ms: Number(process.hrtime.bigint() - started) / 1e6 };
  }

  // Writes one chunk to the connection's socket; resolves once the socket
  // wants more (at once, or on 'drain'), or when the connection ends.
  function writeChunk(socket, chunk) {
    if (socket.destroyed) return Promise.resolve(false);
    if (socket.write(chunk)) return Promise.resolve(true);
    return new Promise((resolve) => {
      const done = (ok) => () => {
        socket.off('drain', onDrain);
        socket.off('close', onClose);
        resolve(ok);
      };
      const onDrain = done(true);
      const onClose = done(false);
      socket.once('drain', onDrain);
      socket.once('close', onClose);
    });
  }

  // `times` copies of `bytes` back to back (doubling copies: Buffer.fill
  // with a pattern goes byte by byte).
  function repeated(bytes, times) {
    const out = Buffer.allocUnsafe(bytes.length * times);
    let filled = bytes.copy(out, 0);
    while (filled < out.length) filled += out.copy(out, filled, 0, Math.min(filled, out.length - filled));
    return out;
  }

  // The unmasked server Text frames of fills first..first+count-1 of the
  // series named `comm` (texts all of one length, the number in a
  // fixed-width field), packed back to back in chunks of about
  // `perChunkBytes` (whole frames, at least one; Infinity: one chunk),
  // built before anything is sent. They live outside the JavaScript heap, so sending them makes no
  // garbage for the collector to copy.
  function fillFrames(count, perChunkBytes, first = 1, comm = undefined) {
    const { date, clock } = gatewayClock();
    const template = Buffer.from(fillHead() + JSON.stringify(seriesFill(0, date, clock, comm)), 'utf8');
    const digits = template.indexOf('"B00000000"') + 2;  // the eight digits of "fxse"
    const length = template.length;
    const header = length < 126 ? Buffer.from([0x81, length])
      : Buffer.from([0x81, 126, length >> 8, length & 0xff]);
    const frame = Buffer.concat([header, template]);
    const at = header.length + digits;
    const perChunk = Math.max(1, Math.floor(perChunkBytes / frame.length));
    const chunks = [];
    for (let done = 0; done < count; done += perChunk) {
      const n = Math.min(perChunk, count - done);
      const chunk = repeated(frame, n);
      for (let i = 0; i < n; i++) {
        let number = first + done + i;
        for (let d = at + i * frame.length + 7; number > 0; d--, number = Math.trunc(number / 10)) {
          chunk[d] = 48 + (number % 10);
        }
      }
      chunks.push(chunk);
    }
    return { chunks, frameBytes: frame.length, perChunk };
  }

  // Pushes `count` fills as pre-built frames written straight to the socket,
  // in chunks of about `chunkBytes`, so that the rate is the client's and not
  // this process's.
  async function pushFills(ws, count, chunkBytes) {
    const { chunks, frameBytes } = fillFrames(count, chunkBytes);
    const started = process.hrtime.bigint();
    let sent = 0;
    for (const chunk of chunks) {
      if (!(await writeChunk(ws._socket, chunk))) break;
      sent += chunk.length / frameBytes;
    }
    return { sent, ms: Number(process.hrtime.bigint() - started) / 1e6, frameBytes };
  }

  // Writes `count` fills one every `intervalUs` microseconds, each a frame
  // built beforehand and written straight to the socket, spinning on the
  // event loop between them (so the socket's writes complete meanwhile);
  // answers, for each, in nanoseconds of the monotonic clock
  // (process.hrtime.bigint()), the send time taken just before its frame was
  // written (`sentNs`) and the time the write returned (`writtenNs`). The
  // write hands the frame to the system at once (a small frame on an idle
  // socket), and on this machine's loopback the system puts it in the
  // receiver's socket before the call returns: the span between the two is
  // this process's own write (its TLS layer, its stream, the system's send).
  // `also`: a second connection that gets each fill at the same moment (the
  // two writes in turn, each going first every other fill), with its own
  // times (`alsoSentNs`, `alsoWrittenNs`).
  // `sleeping`: until each fill's moment the process sleeps (a wait on a
  // futex for the time left, finer than the timers' millisecond) instead of
  // polling the clock, as a gateway with nothing to send does, and lets its
  // event loop turn once after each write.
  function pacedFills(ws, count, intervalUs, also = null, sleeping = false) {
    const { chunks, frameBytes, perChunk } = fillFrames(count, 2 * 1024 * 1024);
    const socket = ws._socket;
    if (typeof socket.setNoDelay === 'function') socket.setNoDelay(true);
    const alsoSocket = also ? also._socket : null;
    if (alsoSocket && typeof alsoSocket.setNoDelay === 'function') alsoSocket.setNoDelay(true);
    const alsoTimes = alsoSocket ? new BigUint64Array(count) : null;
    const alsoWritten = alsoSocket ? new BigUint64Array(count) : null;
    const step = BigInt(Math.round(intervalUs * 1000));
    // The send times go into a typed array made beforehand, so that while
    // the fills go out this process keeps next to nothing alive on its heap
    // (a collection that had to copy a growing list would hold up the fills
    // behind it).
    const times = new BigUint64Array(count);
    const written = new BigUint64Array(count);
    let sent = 0;
    return new Promise((resolve) => {
      let next = process.hrtime.bigint();
      const pause = sleeping ? new Int32Array(new SharedArrayBuffer(4)) : null;
      const spin = () => {
        while (sent < count && ws.readyState === ws.OPEN && !socket.destroyed) {
          if (pause) {
            const leftMs = Number(next - process.hrtime.bigint()) / 1e6;
            if (leftMs > 0) Atomics.wait(pause, 0, 0, leftMs);
          } else if (process.hrtime.bigint() < next) {
            // Let the event loop turn while waiting: the writes' completions
            // run there.
            setImmediate(spin);
            return;
          }
          const chunk = chunks[Math.floor(sent / perChunk)];
          const at = (sent % perChunk) * frameBytes;
          const frame = chunk.subarray(at, at + frameBytes);
          if (alsoSocket && sent % 2 === 1 && !alsoSocket.destroyed) {
            alsoTimes[sent] = process.hrtime.bigint();
            alsoSocket.write(frame);
            alsoWritten[sent] = process.hrtime.bigint();
          }
          times[sent] = process.hrtime.bigint();
          socket.write(frame);
          written[sent] = process.hrtime.bigint();
          if (alsoSocket && sent % 2 === 0 && !alsoSocket.destroyed) {
            alsoTimes[sent] = process.hrtime.bigint();
            alsoSocket.write(frame);
            alsoWritten[sent] = process.hrtime.bigint();
          }
          sent += 1;
          next += step;
          if (pause && sent < count) {
            setImmediate(spin);
            return;
          }
        }
        const texts = (array) => Array.from(array.subarray(0, sent), String);
        const answer = { sent, sentNs: texts(times), writtenNs: texts(written) };
        if (alsoTimes) {
          answer.alsoSentNs = texts(alsoTimes);
          answer.alsoWrittenNs = texts(alsoWritten);
        }
        resolve(answer);
      };
      spin();
    });
  }

  // Each connection's own series of scheduled bursts (burstsOf): its name,
  // the fills sent so far (the numbers go on across schedules), and the
  // running schedule.
  const burstSeries = new WeakMap();  // ws -> {comm, sent, bursts, skipped, timer}
  let nextSeries = 1;

  function burstsOf(ws) {
    let series = burstSeries.get(ws);
    if (!series) {
      series = { comm: `S${String(nextSeries++).padStart(4, '0')}`, sent: 0, bursts: 0, skipped: 0, timer: null };
      burstSeries.set(ws, series);
    }
    return series;
  }

  function stopBursts(series) {
    if (series.timer) clearInterval(series.timer);
    series.timer = null;
    const { comm, sent, bursts, skipped } = series;
    return { series: comm, sent, bursts, skipped };
  }

  // Every `everyMs` ms, writes the next `count` fills of the connection's
  // series as one chunk of frames straight to its socket, between the
  // replies, which go out at once as ever. A moment that finds the last
  // burst still unwritten (the client not reading) is skipped, so that the
  // numbers stay consecutive whatever the client's pace. The schedule ends
  // when the connection does, or on stopBursts.
  function startBursts(ws, count, everyMs) {
    const series = burstsOf(ws);
    if (series.timer) throw new Error(`fills already burst on series ${series.comm}`);
    const socket = ws._socket;
    let unwritten = false;
    series.timer = setInterval(() => {
      if (ws.readyState !== ws.OPEN || socket.destroyed) {
        stopBursts(series);
        return;
      }
      if (unwritten) {
        series.skipped += 1;
        return;
      }
      const { chunks } = fillFrames(count, Infinity, series.sent + 1, series.comm);
      series.sent += count;
      series.bursts += 1;
      if (!socket.write(chunks[0])) {
        unwritten = true;
        socket.once('drain', () => { unwritten = false; });
      }
    }, everyMs);
    log(`fills in bursts of ${count} every ${everyMs} ms on series ${series.comm}`);
    return { series: series.comm, sent: series.sent };
  }

  // The exact text of the last request received, by "_oprn".
  const lastRequests = new Map();

  // Commands added to the sandbox's command line protocol in gateway mode.
  const commands = {
    // {"cmd":"gateway_user"} -> the test user: personal id, secrets, file paths.
    gateway_user: () => {
      const { certificate, ...info } = user;
      return { user: info };
    },
    // {"cmd":"gateway_set","pushes":b,"fillDelayMs":n,"verifySignatures":b,"verbose":b}
    gateway_set: (cmd) => {
      for (const key of Object.keys(settings)) if (key in cmd) settings[key] = cmd[key];
      return { settings };
    },
    // {"cmd":"gateway_fills","count":N,"conn":n,"mode":m}: N fills with distinct,
    // ascending "fxse" (B00000001, ...). Modes:
    //   (none)   back to back, one ws.send each -> {sent, ms}
    //   "push"   pre-built frames written straight to the socket in chunks of
    //            about "chunkBytes" (default 2 MiB) -> {sent, ms, frameBytes}
    //   "paced"  one every "intervalUs" µs (default 500) -> {sent, sentNs: [
    //            send time of each in ns of the monotonic clock, as text],
    //            writtenNs: [when each write returned, the same way]};
    //            with "alsoConn", the same fills to that connection too, at
    //            the same moments (+ alsoSentNs, alsoWrittenNs); with
    //            "sleeping": true, asleep between fills (pacedFills)
    //   "bursts" from now on, "count" fills (default 100) every "everyMs"
    //            ms (default 3), each burst one write, until stopped or the
    //            connection ends (startBursts); answers at once with
    //            {series, sent}. The fills are the connection's own series:
    //            "comm" (orderNo) names it ("S0001", ...), "fxse" goes on
    //            from the last of the connection's bursts
    //   "stop"   ends the connection's bursts -> {series, sent: fills of the
    //            series written so far, bursts, skipped: moments skipped
    //            because the client had not read the last burst}
    gateway_fills: (cmd, client) => {
      const ws = client(cmd);
      const count = cmd.count ?? 1;
      if (cmd.mode === 'bursts') return startBursts(ws, cmd.count ?? 100, cmd.everyMs ?? 3);
      if (cmd.mode === 'stop') return stopBursts(burstsOf(ws));
      if (cmd.mode === 'push') return pushFills(ws, count, cmd.chunkBytes ?? 2 * 1024 * 1024);
      if (cmd.mode === 'paced') {
        const also = cmd.alsoConn === undefined ? null : client({ conn: cmd.alsoConn });
        return pacedFills(ws, count, cmd.intervalUs ?? 500, also, cmd.sleeping === true);
      }
      if (cmd.mode !== undefined) throw new Error(`unknown gateway_fills mode ${cmd.mode}`);
      return burstFills(ws, count);
    },
    // {"cmd":"gateway_refuse_batches","cause":"...","shape":"batch|null|empty","count":N}:
    // the next N order batches (default 1) are refused with that cause, in
    // that shape (default "batch"; see batchRefusal), their entries not run.
    gateway_refuse_batches: (cmd) => {
      const shape = cmd.shape ?? 'batch';
      if (!['batch', 'null', 'empty'].includes(shape)) throw new Error(`unknown batch refusal shape ${shape}`);
      for (let i = 0; i < (cmd.count ?? 1); i++) batchRefusals.push({ cause: String(cmd.cause ?? ''), shape });
      return { pending: batchRefusals.length };
    },
    // {"cmd":"gateway_last_request","oprn":"X"} -> {"text": the exact text
    // (header and body) of the last X request received, or null}.
    gateway_last_request: (cmd) => ({ text: lastRequests.get(cmd.oprn) ?? null }),
  };

  return { handle, commands, user, settings };
}

module.exports = { createGateway, signedText, canonical, STOCK_ACCOUNT, FUTOPT_ACCOUNT };

#!/usr/bin/env node
'use strict';
// Checks the sandbox's gateway mode at the wire level with a plain `ws`
// client, without the addon: logins, signed orders, the pushed order report
// and fill, cancellation, queries, and the refusals (bad password, bad
// signature, unknown method). Exits 0 when every check holds.
//   node tools/sandbox/gateway_check.js
const assert = require('assert');
const fs = require('fs');
const WebSocket = require('ws');
const { startSandbox } = require('./client');
const { userPrivateKey } = require('./user_cert');
const wire = require('../../bench/wire');

function open(url, caFile) {
  return new Promise((resolve, reject) => {
    const ws = new WebSocket(url, { ca: fs.readFileSync(caFile) });
    const inbox = [];
    const waiting = [];
    ws.on('message', (data) => {
      const msg = wire.parseFrame(data.toString('utf8'));
      inbox.push(msg);
      for (const w of [...waiting]) {
        const i = inbox.findIndex(w.test);
        if (i >= 0) {
          waiting.splice(waiting.indexOf(w), 1);
          clearTimeout(w.timer);
          w.resolve(inbox.splice(i, 1)[0]);
        }
      }
    });
    let next = 0;
    const api = {
      ws,
      // The first message (already here or to come) that passes `test`.
      take(test, what) {
        const i = inbox.findIndex(test);
        if (i >= 0) return Promise.resolve(inbox.splice(i, 1)[0]);
        return new Promise((res, rej) => {
          const w = { test, resolve: res };
          w.timer = setTimeout(() => rej(new Error(`no ${what} within 5 s`)), 5000);
          waiting.push(w);
        });
      },
      call(oprn, intf, body) {
        const id = String(next++);
        const header = { _oprn: oprn, _requestID: id };
        if (intf) header._intf = intf;
        ws.send(wire.frame(header, body));
        return api.take((m) => m.header._requestID === id, `reply to ${oprn}`).then((m) => m.body);
      },
      topic: (subject) => api.take((m) => typeof m.header._t === 'string' && m.header._t.endsWith(`.${subject}`), subject),
    };
    ws.once('open', () => resolve(api));
    ws.once('error', reject);
  });
}

const okStatus = (body) => body.TAStatus.code === 0 && body.TAStatus.erro === '0';

async function main() {
  const sandbox = await startSandbox({ args: ['--gateway'] });
  try {
    const { user } = await sandbox.command({ cmd: 'gateway_user' });
    const key = userPrivateKey(user);
    const url = `wss://localhost:${sandbox.wssPort}/TASP/XCPXWS`;
    const checks = [];
    const check = async (name, fn) => {
      await fn();
      checks.push(name);
      process.stdout.write(`ok  ${name}\n`);
    };

    const c = await open(url, sandbox.caFile);
    const cConn = (await sandbox.command({ cmd: 'connections' })).latest;
    await check('an order before any login is refused', async () => {
      const body = await c.call('SetXBFTXOrd', 'ICPXBF', wire.stockOrderBody({ branchNo: '6460', account: '0012345' },
        { buySell: 'Buy', symbol: '2330', price: '580', quantity: 1000 }));
      assert.ok(!okStatus(body));
    });
    await check('a wrong password is refused with a cause', async () => {
      const body = await c.call('AthMFAAUTHN', null, { ...wire.loginPhaseOne(user, 'check'), auin: 'wrong' });
      assert.ok(!okStatus(body) && body.TAStatus.cause);
    });
    let account;
    let futoptAccount;
    await check('the certificate login gives the personal block and the accounts', async () => {
      let body = await c.call('AthMFAAUTHN', null, wire.loginPhaseOne(user, 'check'));
      assert.ok(okStatus(body));
      assert.strictEqual(body.XPSAUTHN.ptid, user.personalId);
      body = await c.call('AthMFAAUTHN', null, { ...wire.loginPhaseTwo(user, key), auth: wire.sign(key, 'other') });
      assert.ok(!okStatus(body), 'a wrong login signature is refused');
      await c.call('AthMFAAUTHN', null, wire.loginPhaseOne(user, 'check'));
      body = await c.call('AthMFAAUTHN', null, wire.loginPhaseTwo(user, key));
      assert.ok(okStatus(body));
      const list = body.XPPPARTYS.XPPPARTYS;
      assert.deepStrictEqual(list.map((a) => a.domn), [1, 2]);
      account = { branchNo: String(list[0].comp), account: list[0].ptid };
      futoptAccount = { branchNo: String(list[1].comp), account: list[1].ptid };
    });
    await check('the series lists answer for the four market types', async () => {
      for (const lino of ['1', '2', '31', '32']) {
        const body = await c.call('GetNFOMacomExt', 'TAOBOConMgmt', { lino, mark: 'TAIMEX', _json: 1 });
        assert.ok(okStatus(body) && Array.isArray(body.NFOMACOMS.NFOMACOMS));
      }
    });
    const order = { buySell: 'Buy', symbol: '2330', price: '580', quantity: 2000, userDef: 'check' };
    await check('an unsigned or badly signed order is refused on a certificate session', async () => {
      const plain = wire.stockOrderBody(account, order);
      assert.ok(!okStatus(await c.call('SetXBFTXOrd', 'ICPXBF', plain)));
      const signed = wire.signBody(plain, key, user.serial);
      assert.ok(!okStatus(await c.call('SetXBFTXOrd', 'ICPXBF', { ...signed, txsh: 3000 })));
    });
    let placed;
    await check('a signed order is answered, then reported and partly filled by pushes', async () => {
      const body = await c.call('SetXBFTXOrd', 'ICPXBF', wire.signBody(wire.stockOrderBody(account, order), key, user.serial));
      assert.ok(okStatus(body));
      placed = body.XBFTXORD;
      assert.strictEqual(placed.symb, '2330');
      assert.strictEqual(placed.txsh, 2000);
      assert.strictEqual(placed.clor, 'check');
      const report = await c.topic('XBFTXORD');
      assert.strictEqual(report.body.txse, placed.txse);
      assert.strictEqual(report.body._oxtp, 0);
      const fill = await c.topic('XBFTXFIL');
      assert.strictEqual(fill.body.txse, placed.txse);
      assert.strictEqual(fill.body.agsh, 1000);
      assert.strictEqual(fill.body.domn, 1);
    });
    await check('a cancellation answers with the cancelled order and pushes an order change', async () => {
      const cancel = {
        comp: account.branchNo, sett: account.account, clerk: '32800', domn: '1', sbdm: '0', _oxtp: '30',
        txse: placed.txse, comm: placed.comm, date: placed.date, asty: '1', symb: placed.symb, lino: '0', _json: 1,
      };
      const body = await c.call('SetXBFTXOrd', 'ICPXBF', wire.signBody(cancel, key, user.serial));
      assert.ok(okStatus(body));
      assert.strictEqual(body.XBFTXORD.txvs, 0);
      assert.strictEqual(body.XBFTXORD.ttov, 1000);
      const change = await c.topic('XBFTXORD');
      assert.strictEqual(change.body._oxtp, 30);
      const again = await c.call('SetXBFTXOrd', 'ICPXBF', wire.signBody(cancel, key, user.serial));
      assert.ok(!okStatus(again), 'a cancelled order cannot be cancelled again');
    });
    await check('a signed futures order is answered, reported and filled by one lot, then cancelled', async () => {
      const common = { comp: futoptAccount.branchNo, sett: futoptAccount.account, clerk: '32800', domn: '2',
        sbdm: '0', _json: 1 };
      const order = { ...common, _oxtp: '0', lino: '1', losh: '1', mark: 'TAIMEX', symb: 'FITX', exdt: '202612',
        txcn: '0', txpr: '22000', txpt: '0', txsh: 2, txtr: '0' };
      assert.ok(!okStatus(await c.call('SetXBFTXOrd', 'ICPXBF', wire.signBody({ ...order, txsh: 0 }, key, user.serial))));
      const body = await c.call('SetXBFTXOrd', 'ICPXBF', wire.signBody(order, key, user.serial));
      assert.ok(okStatus(body));
      const futures = body.XBFTXORD;
      assert.deepStrictEqual([futures.domn, futures.lino, futures.symb, futures.exdt, futures.txsh],
        [2, 1, 'FITX', 202612, 2]);
      assert.strictEqual((await c.topic('XBFTXORD')).body.txse, futures.txse);
      const fill = await c.topic('XBFTXFIL');
      assert.deepStrictEqual([fill.body.txse, fill.body.agsh, fill.body.domn], [futures.txse, 1, 2]);
      const cancel = { ...common, _oxtp: '30', txse: futures.txse, comm: futures.comm, date: futures.date,
        symb: 'FITX' };
      const cancelled = await c.call('SetXBFTXOrd', 'ICPXBF', wire.signBody(cancel, key, user.serial));
      assert.ok(okStatus(cancelled));
      assert.strictEqual(cancelled.XBFTXORD.txvs, 0);
      assert.strictEqual((await c.topic('XBFTXORD')).body._oxtp, 30);
    });
    await check("today's orders and fills are listed", async () => {
      const common = { comp: account.branchNo, sett: account.account, clerk: '32800', domn: '1', sbdm: '0', _json: 1 };
      const orders = await c.call('GetXBFTXOrd', 'ICPXBF', { ...common, date: placed.date, _zero: 0 });
      assert.ok(orders.XBFTXORDS.XBFTXORDS.some((o) => o.txse === placed.txse));
      const fills = await c.call('GetXBFTXFIL', 'ICPXBF', { ...common, date: placed.date, _zero: 0 });
      assert.ok(fills.XBFTXFILS.XBFTXFILS.some((f) => f.txse === placed.txse));
    });
    await check('event recovery answers an empty list; a method the gateway does not offer gets a failure status', async () => {
      const recovered = await c.call('XCPRecover', null, { _json: 1 });
      assert.ok(okStatus(recovered));
      assert.deepStrictEqual(recovered.RECs, { RECs: [] });
      assert.ok(!okStatus(await c.call('XCPNoSuchMethod', null, { _json: 1 })));
    });
    await check('a burst of fills arrives whole and in order', async () => {
      const answer = await sandbox.command({ cmd: 'gateway_fills', count: 2000 });
      assert.strictEqual(answer.sent, 2000);
      for (let i = 1; i <= 2000; i++) {
        const fill = await c.topic('XBFTXFIL');
        assert.strictEqual(fill.body.fxse, `B${String(i).padStart(8, '0')}`);
      }
    });
    await check('pre-built pushed frames, many to a write, arrive whole and in order', async () => {
      const count = 10000;
      const answer = await sandbox.command({ cmd: 'gateway_fills', mode: 'push', count, chunkBytes: 65536 });
      assert.strictEqual(answer.sent, count);
      assert.ok(answer.frameBytes * count > 10 * 65536, 'the series spans many writes');
      for (let i = 1; i <= count; i++) {
        const fill = await c.topic('XBFTXFIL');
        assert.strictEqual(fill.body.fxse, `B${String(i).padStart(8, '0')}`);
        assert.strictEqual(fill.body.txse, '99999999');
      }
    });
    await check('paced fills arrive in order with the send time of each', async () => {
      const answer = await sandbox.command({ cmd: 'gateway_fills', mode: 'paced', count: 50, intervalUs: 200 });
      assert.strictEqual(answer.sent, 50);
      const sent = answer.sentNs.map(BigInt);
      const written = answer.writtenNs.map(BigInt);
      assert.strictEqual(sent.length, 50);
      assert.strictEqual(written.length, 50);
      for (let i = 1; i < sent.length; i++) assert.ok(sent[i] > sent[i - 1], 'send times ascend');
      for (let i = 0; i < sent.length; i++) {
        assert.ok(written[i] > sent[i] && (i === 49 || written[i] < sent[i + 1]), `fill ${i + 1}: its write returns before the next is sent`);
      }
      const now = process.hrtime.bigint();  // the same monotonic clock in both processes
      assert.ok(sent[49] <= now, 'send times are on this process\'s monotonic clock');
      for (let i = 1; i <= 50; i++) {
        assert.strictEqual((await c.topic('XBFTXFIL')).body.fxse, `B${String(i).padStart(8, '0')}`);
      }
      await assert.rejects(sandbox.command({ cmd: 'gateway_fills', mode: 'other', count: 1 }), /unknown/);
    });
    await check('sleeping paced fills keep the pace, in order', async () => {
      const answer = await sandbox.command({ cmd: 'gateway_fills', mode: 'paced', count: 5, intervalUs: 1000, sleeping: true });
      assert.strictEqual(answer.sent, 5);
      const sent = answer.sentNs.map(BigInt);
      // None before its moment (a late one is followed by the next at once).
      for (let i = 1; i < 5; i++) {
        assert.ok(sent[i] - sent[0] >= BigInt(i) * 1000000n - 50000n, `fill ${i + 1}: ${sent[i] - sent[0]} ns after the first`);
      }
      for (let i = 1; i <= 5; i++) {
        assert.strictEqual((await c.topic('XBFTXFIL')).body.fxse, `B${String(i).padStart(8, '0')}`);
      }
    });
    await check('paced fills with a second connection reach both, each fill at the same moment', async () => {
      const d = await open(url, sandbox.caFile);
      const dConn = (await sandbox.command({ cmd: 'connections' })).latest;
      const intervalUs = 500;
      const answer = await sandbox.command({ cmd: 'gateway_fills', mode: 'paced', count: 20, intervalUs, conn: cConn,
        alsoConn: dConn });
      assert.strictEqual(answer.sent, 20);
      assert.strictEqual(answer.alsoSentNs.length, 20);
      assert.strictEqual(answer.alsoWrittenNs.length, 20);
      const sent = answer.sentNs.map(BigInt);
      const written = answer.writtenNs.map(BigInt);
      const also = answer.alsoSentNs.map(BigInt);
      const alsoWritten = answer.alsoWrittenNs.map(BigInt);
      for (let i = 0; i < 20; i++) {
        // Each fill goes to both in its own step of the pace, the two writes
        // taking turns at going first, one ending before the other starts.
        if (i % 2 === 0) assert.ok(also[i] >= written[i], `fill ${i + 1}: the first connection's write goes first`);
        else assert.ok(sent[i] >= alsoWritten[i], `fill ${i + 1}: the second connection's write goes first`);
        assert.ok(written[i] > sent[i] && alsoWritten[i] > also[i], `fill ${i + 1}: each write's times in order`);
        if (i > 0) assert.ok(also[i] > sent[i - 1] && sent[i] > also[i - 1], `fill ${i + 1} is written after fill ${i}`);
      }
      for (let i = 1; i <= 20; i++) {
        const number = `B${String(i).padStart(8, '0')}`;
        assert.strictEqual((await c.topic('XBFTXFIL')).body.fxse, number);
        assert.strictEqual((await d.topic('XBFTXFIL')).body.fxse, number);
      }
      const alone = await sandbox.command({ cmd: 'gateway_fills', mode: 'paced', count: 1, conn: cConn });
      assert.strictEqual(alone.alsoSentNs, undefined);
      assert.strictEqual(alone.alsoWrittenNs, undefined);
      await c.topic('XBFTXFIL');
      await assert.rejects(sandbox.command({ cmd: 'gateway_fills', mode: 'paced', count: 1, conn: cConn, alsoConn: 9999 }),
        /no open connection 9999/);
      d.ws.terminate();
    });
    await check('scheduled bursts go on between replies until stopped; a second schedule goes on numbering', async () => {
      const started = await sandbox.command({ cmd: 'gateway_fills', mode: 'bursts', count: 50, everyMs: 3, conn: cConn });
      assert.match(started.series, /^S\d{4}$/);
      assert.strictEqual(started.sent, 0);
      await assert.rejects(sandbox.command({ cmd: 'gateway_fills', mode: 'bursts', conn: cConn }), /already/);
      // Requests are answered at once meanwhile.
      for (let i = 0; i < 5; i++) assert.ok(okStatus(await c.call('XCPRecover', null, { _json: 1 })));
      await new Promise((resolve) => setTimeout(resolve, 30));
      const first = await sandbox.command({ cmd: 'gateway_fills', mode: 'stop', conn: cConn });
      assert.strictEqual(first.series, started.series);
      assert.ok(first.bursts >= 2, `${first.bursts} bursts`);
      assert.strictEqual(first.sent, first.bursts * 50);
      await sandbox.command({ cmd: 'gateway_fills', mode: 'bursts', count: 7, everyMs: 1, conn: cConn });
      await new Promise((resolve) => setTimeout(resolve, 10));
      const second = await sandbox.command({ cmd: 'gateway_fills', mode: 'stop', conn: cConn });
      assert.strictEqual(second.series, started.series);
      assert.strictEqual(second.sent, first.sent + (second.bursts - first.bursts) * 7);
      assert.ok(second.bursts > first.bursts);
      for (let i = 1; i <= second.sent; i++) {
        const fill = await c.topic('XBFTXFIL');
        assert.deepStrictEqual([fill.body.fxse, fill.body.comm], [`B${String(i).padStart(8, '0')}`, started.series]);
      }
      const again = await sandbox.command({ cmd: 'gateway_fills', mode: 'stop', conn: cConn });
      assert.strictEqual(again.sent, second.sent, 'nothing more after the stop');
    });
    await check('the last request of an operation is kept byte for byte', async () => {
      const text = wire.frame({ _oprn: 'SetXBFTXOrd', _intf: 'ICPXBF', _requestID: 'last' },
        wire.signBody(wire.stockOrderBody(account, { ...order, userDef: '最後' }), key, user.serial));
      c.ws.send(text);
      await c.take((m) => m.header._requestID === 'last', 'the reply');
      assert.strictEqual((await sandbox.command({ cmd: 'gateway_last_request', oprn: 'SetXBFTXOrd' })).text, text);
      assert.strictEqual((await sandbox.command({ cmd: 'gateway_last_request', oprn: 'NoSuchOprn' })).text, null);
    });
    c.ws.terminate();

    const k = await open(url, sandbox.caFile);
    await check('the API-key login carries the key identifier and the permissions', async () => {
      await k.call('AthMFAAUTHN', null, { ...wire.loginPhaseOne(user, 'check'), auca: 300, auin: user.apiKey });
      const body = await k.call('AthMFAAUTHN', null, wire.loginPhaseTwo(user, key));
      assert.ok(okStatus(body));
      assert.strictEqual(body.XPSAUTHN.aupt, user.apiKeyId);
      assert.strictEqual(body.XPSAZBIZS.XPSAZBIZS.length, 5);
    });
    k.ws.terminate();
    process.stdout.write(`\n${checks.length} checks passed\n`);
  } finally {
    await sandbox.stop();
  }
}

main().catch((e) => {
  process.stderr.write(`gateway check failed: ${e.stack || e}\n`);
  process.exit(1);
});

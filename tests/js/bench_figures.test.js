'use strict';
// The bench's accounts of where time goes: the late paced fills put down to
// the machine, the collector or the SDK, and an order's road in the parts the
// SDK controls beside the floor client's. A wrong account sends the speed
// work after the wrong cause. And the core the order rows' two callers share.
const test = require('node:test');
const assert = require('node:assert');
const { fillOutliers, pairedRatio } = require('../../bench/figures');
const { road, slowest } = require('../../bench/stages');
const cores = require('../../bench/cores');

test('the slowest fills are put down to the machine, the collector or the SDK, fill by fill', () => {
  // 200 fills: written at n ms, the floor's copy 1 µs later. The SDK
  // takes 20 µs and the floor 10 µs, but for the slowest two: fill 7 (the
  // floor late too) and fill 50 (a collection overlapping it, the floor on
  // time). A pause that ends before fill 90 is written accounts for nothing.
  const ms = 1e6;
  const fills = [];
  const alsoWrittenNs = [];
  const floorTimes = new Map();
  for (let n = 1; n <= 200; n++) {
    const written = n * ms;
    const sdkUs = { 7: 3000, 50: 2500 }[n] ?? 20;
    const floorUs = n === 7 ? 2800 : 10;
    fills.push([n, written, written + sdkUs * 1e3]);
    alsoWrittenNs[n - 1] = String(written + 1e3);
    floorTimes.set(n, BigInt(written + 1e3 + floorUs * 1e3));
  }
  const gc = [[50 * ms + 1e5, 50 * ms + 2e5], [89 * ms, 89.5 * ms]];
  const out = fillOutliers({ fills, alsoWrittenNs, gc }, floorTimes);
  assert.deepStrictEqual(
    { slow: out.slow, machine: out.machine, collector: out.collector, ours: out.ours, gcPauses: out.gcPauses, fills: out.fills },
    { slow: 2, machine: 1, collector: 1, ours: 0, gcPauses: 2, fills: 200 });
  assert.strictEqual(out.thresholdUs, 2500);
  assert.strictEqual(out.oursP50, 10);

  // Without the pause, fill 50 is ours (the other of the slowest two, an
  // ordinary fill, had the floor at half its time: the machine's); a fill
  // the floor did not read is left out of the account.
  floorTimes.delete(7);
  const alone = fillOutliers({ fills, alsoWrittenNs, gc: [] }, floorTimes);
  assert.deepStrictEqual([alone.fills, alone.slow, alone.machine, alone.collector, alone.ours], [199, 2, 1, 0, 1]);
  assert.strictEqual(fillOutliers({ fills, alsoWrittenNs, gc }, new Map()), null);
});

test("an order's road is cut into the parts the SDK controls, each beside the floor's same part", () => {
  // Two orders (ns marks), one without its routing mark; the floor's in µs.
  const sdk = [
    { js_call: 0, body_made: 10e3, frame_written: 30e3, reply_read: 80e3, reply_routed: 85e3, js_return: 100e3 },
    { js_call: 0, body_made: 14e3, frame_written: 40e3, reply_read: 90e3, js_return: 120e3 },
  ];
  const floor = [{ start: 0, written: 6, read: 40, parsed: 50 }, { start: 0, written: 8, read: 50, parsed: 58 }];
  assert.deepStrictEqual(road(sdk, floor).map((p) => [p.sdkUs, p.floorUs]), [
    [12, null],      // JS arguments → body: the floor has no such part
    [23, 7],         // body → frame written, against the floor's making and writing
    [50, 38],        // the gateway and the wire, on each side
    [5, null],       // routing: only the order that marked it
    [15, 9],         // routed → JS result (the first order only), against the floor's parse
  ]);
  assert.deepStrictEqual(road(sdk, null).map((p) => p.floorUs), [null, null, null, null, null]);
});

test('the slowest share of samples is taken by their own span, at least one', () => {
  const rows = [{ a: 0, b: 5 }, { a: 10, b: 40 }, { a: 0, b: 20 }, { a: 3 }];
  assert.deepStrictEqual(slowest(rows, 'a', 'b', 0.5), [{ a: 10, b: 40 }, { a: 0, b: 20 }]);
  assert.deepStrictEqual(slowest(rows, 'a', 'b', 0.01), [{ a: 10, b: 40 }]);
});

test("the README's tables give each transport its own verdict", () => {
  // Verdicts that differ between wss and ws: "(1a) ws" must not take the
  // verdict of "(1a) wss: ...", which comes first.
  const { execFileSync } = require('node:child_process');
  const fs = require('node:fs');
  const os = require('node:os');
  const path = require('node:path');
  const verdicts = [
    ['(1a) wss: unsigned placeOrder p50 ≤ 1.3 × floor p50', false],
    ['(1b) wss: signed placeOrder p50 ≤ 1.1 × the floor signing each order', false],
    ['(1a) ws: unsigned placeOrder p50 ≤ 1.6 × floor p50', true],
    ['(1b) ws: signed placeOrder p50 ≤ 1.1 × the floor signing each order', true],
    ['(3a) fill latency p50 ≤ 30 µs', false],
    ['(3b) ≥ 300,000 fills/s', true],
  ].map(([target, pass]) => ({ target, value: '', pass }));
  const results = {
    date: '2026-12-15T00:00:00Z',
    machine: { cpu: 'cpu', cores: 2, memory: '1 MiB', os: 'os', node: 'v20', loadAverage: [0, 0, 0] },
    signature: { p50: 260 },
    orders: { wss: {}, ws: {} },
    verdicts,
  };
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zelan-md-'));
  const file = path.join(dir, 'results.json');
  fs.writeFileSync(file, JSON.stringify(results));
  const out = execFileSync(process.execPath, [path.join(__dirname, '..', '..', 'bench', 'markdown.js'), file], { encoding: 'utf8' });
  fs.rmSync(dir, { recursive: true, force: true });
  const verdictOf = (start) => {
    const row = out.split('\n').find((line) => line.startsWith(`| ${start} |`));
    assert.ok(row, `a row "${start}" in:\n${out}`);
    return row.split(' | ').pop().replace(/ \|$/, '');
  };
  assert.strictEqual(verdictOf('(1a) wss'), '**FAIL**');
  assert.strictEqual(verdictOf('(1b) wss'), '**FAIL**');
  assert.strictEqual(verdictOf('(1a) ws'), 'PASS');
  assert.strictEqual(verdictOf('(1b) ws'), 'PASS');
});

test("the order rows' callers get the last usable core, the rest the others, or no pinning and why", () => {
  const status = (list) => `Name:\tnode\nCpus_allowed:\tff\nCpus_allowed_list:\t${list}\nMems_allowed_list:\t0\n`;
  assert.deepStrictEqual(cores.plan(status('0-7')),
    { caller: 7, others: '0,1,2,3,4,5,6', all: '0,1,2,3,4,5,6,7', pinned: [] });
  // A process already limited to some cores (taskset, a container) keeps to them.
  assert.deepStrictEqual(cores.plan(status('0,2-4,9')), { caller: 9, others: '0,2,3,4', all: '0,2,3,4,9', pinned: [] });
  for (const [list, why] of [['0-2', /3 usable cores/], ['0,1', /2 usable cores/], ['0-x', /unknown/], ['5-3', /unknown/]]) {
    assert.match(cores.plan(status(list)).skipped, why, list);
  }
  assert.match(cores.plan('Name:\tnode\n').skipped, /unknown/);
});

test("an order row is judged on its rounds' own ratios, so that a slow stretch of the machine weighs on both sides", () => {
  // Five fast rounds, then four slow ones in which both sides take longer
  // (a run of the bench): the two sides' medians fall in different
  // stretches (392 / 316 = 1.24), while all rounds but one have the SDK
  // within 8 % of its floor.
  const sdk = [314, 454, 316, 325, 317, 392, 430, 402, 422];
  const floor = [298, 312, 316, 303, 310, 383, 404, 388, 397];
  assert.strictEqual(Math.round(pairedRatio(sdk, floor) * 100) / 100, 1.05);
  // Only paired rounds count; no round gives no ratio.
  assert.strictEqual(pairedRatio([200, 100, 999], [100, 100]), 1.5);
  assert.strictEqual(pairedRatio([], []), null);
});

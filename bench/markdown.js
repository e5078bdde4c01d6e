#!/usr/bin/env node
'use strict';
// Prints the figures of bench-results.json as the README's markdown tables.
//   node bench/markdown.js [bench-results.json]
const fs = require('fs');
const path = require('path');

const file = process.argv[2] || path.join(__dirname, '..', 'bench-results.json');
const r = JSON.parse(fs.readFileSync(file, 'utf8'));
const us = (v) => (v === undefined || v === null ? '-' : `${v >= 100 ? v.toFixed(0) : v.toFixed(1)} µs`);
const mib = (b) => `${(b / 1048576).toFixed(1)} MiB`;
const mb = (b) => `${(b / 1e6).toFixed(2)} MB`;
const count = (n) => Math.round(n).toLocaleString('en');
const pending = 'not measured';
// The verdict of the target whose text starts with `prefix`.
const verdict = (prefix) => {
  const v = (r.verdicts || []).find((x) => x.target.startsWith(prefix));
  return v ? (v.pass ? 'PASS' : '**FAIL**') : pending;
};

const o = r.orders || {};
const orderRow = (kind, label, goal) => {
  const x = o[kind];
  if (!x) return [label, pending, pending, '', goal, verdict(kind === 'signed' ? '(1b)' : '(1a)')];
  const floor = kind === 'signed' ? `${us(x.medianP50.floor)} + signature ${us(r.signature.p50)}` : us(x.medianP50.floor);
  const floorSum = kind === 'signed' ? x.medianP50.floor + r.signature.p50 : x.medianP50.floor;
  return [label, `${us(x.medianP50.sdk)} (p99 ${us(x.sdk.p99)})`, floor, (x.medianP50.sdk / floorSum).toFixed(2), goal,
    verdict(kind === 'signed' ? '(1b)' : '(1a)')];
};
const fl = r.fillLatency;
const ft = r.fillThroughput;
const rows = [
  orderRow('unsigned', '(1a) `placeOrder`, `dmaLogin` (unsigned), p50', '≤ 1.3'),
  orderRow('signed', '(1b) `placeOrder`, `login` (signed), p50', '≤ 1.2'),
  ...(o.signed && o.signed.signingFloor ? [['(1b) for reference: the floor signing each order itself',
    us(o.signed.medianP50.sdk), us(o.signed.signingFloor.medianP50),
    (o.signed.medianP50.sdk / o.signed.signingFloor.medianP50).toFixed(2), '', '']] : []),
  ['(3a) fill to JS callback, 1 every 500 µs, p50 / p99', fl && fl.latency ? `${us(fl.latency.p50)} / ${us(fl.latency.p99)}` : pending,
    fl && fl.floor ? `${us(fl.floor.p50)} / ${us(fl.floor.p99)}` : '', '', 'p50 ≤ 50 µs, p99 ≤ 1 ms', verdict('(3a)')],
  ...(fl && fl.warmup && fl.warmup.latency ? [[`(3a) for reference: the ${count(fl.warmup.sent)} warm-up fills before them`,
    `${us(fl.warmup.latency.p50)} / ${us(fl.warmup.latency.p99)}`,
    fl.floorWarmup ? `${us(fl.floorWarmup.p50)} / ${us(fl.floorWarmup.p99)}` : '', '', '', '']] : []),
  ['(3b) pre-built fills to JS callback', ft ? `${count(ft.ratePerSecond)} /s, ${count(ft.delivered)} of ${count(ft.pushed)}` : pending,
    ft ? `sandbox wrote ${count(ft.pushed / (ft.pushMs / 1000))} /s` : '', '', '≥ 300,000 /s, none lost, in order', verdict('(3b)')],
  ['(4) idle CPU, logged in', r.idle ? `${r.idle.sdk.percentOfCore.toFixed(3)} % of a core` : pending,
    r.idle ? `bare node ${r.idle.bareNode.percentOfCore.toFixed(3)} %` : '', '', 'within 0.5 % of a core', verdict('(4)')],
  ...Object.entries(r.memory || {}).map(([kind, m]) => [`(5) ${kind}: anonymous memory, 1,000 → ${count(m.orders)} orders`,
    `${mib(m.after1000.anon ?? m.after1000.rss)} → ${mib(m.afterAll.anon ?? m.afterAll.rss)}; less the young generation`
      + ` (${mib(m.after1000.young)} → ${mib(m.afterAll.young)}): ${mb(m.growth)}`, '', '', '< 5 MB', verdict(`(5) ${kind}`)]),
];
const m = r.machine;
const lines = [
  `Measured ${r.date.slice(0, 10)} on ${m.cpu}, ${m.cores} cores, ${m.memory}, ${m.os}, Node ${m.node}`
    + ` (a shared machine: load average ${m.loadAverage.join(', ')} at the start). RSA SHA-1 signature p50 ${us(r.signature.p50)}.`,
  '',
  '| figure | zelan_js | floor | ratio | goal | verdict |',
  '|---|---|---|---|---|---|',
  ...rows.map((row) => `| ${row.join(' | ')} |`),
];
// The stages pass, when the run made one.
const s = r.stages;
if (s && !s.skipped) {
  const steps = (b) => new Map((b ? b.steps : []).map((x) => [`${x.from} → ${x.to}`, x.medianUs]));
  const u = steps(s.unsigned);
  const g = steps(s.signed);
  const f = steps(s.fills);
  lines.push('', '| order step | unsigned | signed |', '|---|---|---|');
  for (const key of [...new Set([...u.keys(), ...g.keys()])]) lines.push(`| ${key} | ${us(u.get(key))} | ${us(g.get(key))} |`);
  lines.push('', '| fill step | median |', '|---|---|');
  for (const [key, v] of f) lines.push(`| ${key} | ${us(v)} |`);
}
process.stdout.write(`${lines.join('\n')}\n`);

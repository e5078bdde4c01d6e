#!/usr/bin/env node
'use strict';
// Prints the figures of bench-results.json as the README's markdown table.
//   node bench/markdown.js [bench-results.json]
const fs = require('fs');
const path = require('path');

const file = process.argv[2] || path.join(__dirname, '..', 'bench-results.json');
const r = JSON.parse(fs.readFileSync(file, 'utf8'));
const us = (v) => `${v >= 100 ? v.toFixed(0) : v.toFixed(1)} µs`;
const mib = (b) => `${(b / 1048576).toFixed(1)} MiB`;
const rt = (s) => `p50 ${us(s.p50)}, p99 ${us(s.p99)}, mean ${us(s.mean)} (n ${s.n.toLocaleString('en')})`;
const pending = 'not measured';
const verdict = (prefix) => {
  const v = (r.verdicts || []).find((x) => x.target.startsWith(prefix));
  return v ? (v.pass ? 'met' : '**not met**') : pending;
};

const rows = [
  ['Order round trip, `Stock.placeOrder`', r.roundTrip.sdk ? rt(r.roundTrip.sdk) : pending, ''],
  ['Floor: C++ WebSocket client over TLS, request/reply', r.roundTrip.floor ? rt(r.roundTrip.floor) : pending, ''],
  ['Median of the rounds\' p50', r.roundTrip.medianP50
    ? `placeOrder ${us(r.roundTrip.medianP50.sdk)}, floor ${us(r.roundTrip.medianP50.floor)} (${r.roundTrip.rounds.length} interleaved rounds)` : pending, ''],
  ['Ratio placeOrder / floor', r.roundTrip.ratio ? `p50 ${r.roundTrip.ratio.p50.toFixed(2)}, p99 ${r.roundTrip.ratio.p99.toFixed(2)}` : pending,
    `median p50 within 1.5 × floor + one signature: ${verdict('round trip')}`],
  ['RSA SHA-1 signature per order', `p50 ${us(r.signature.p50)}, mean ${us(r.signature.mean)}`
    + (r.signature.shareOfRoundTrip ? ` (${(100 * r.signature.shareOfRoundTrip).toFixed(0)} % of the round trip)` : ''), ''],
  ['Fills pushed back to back / delivered', r.fills ? `${r.fills.pushed.toLocaleString('en')} / ${r.fills.delivered.toLocaleString('en')}, ${Math.round(r.fills.ratePerSecond).toLocaleString('en')} per s` : pending,
    `all delivered: ${verdict('all ')}`],
  ['Idle CPU, logged in', r.idle ? `${r.idle.cpuMs.toFixed(1)} ms in ${(r.idle.wallMs / 1000).toFixed(0)} s (${r.idle.percentOfCore.toFixed(3)} % of one core)` : pending,
    `under 1 %: ${verdict('idle')}`],
  [`RSS after 1,000 / ${r.memory ? r.memory.orders.toLocaleString('en') : 'all'} orders`, r.memory ? `${mib(r.memory.after1000.rss)} / ${mib(r.memory.afterAll.rss)}`
    + (r.memory.judged === 'anonymous memory'
      ? `; anonymous ${mib(r.memory.after1000.anon)} / ${mib(r.memory.afterAll.anon)} (growth ${mib(r.memory.growth)})`
      : ` (growth ${mib(r.memory.growth)})`) : pending,
    `no growth: ${verdict('no memory')}`],
];
const m = r.machine;
const lines = [
  `Measured ${r.date.slice(0, 10)} on ${m.cpu}, ${m.cores} cores, ${m.memory}, ${m.os}, Node ${m.node}`
    + ` (a shared machine: load average ${m.loadAverage.join(', ')} at the start).`,
  '',
  '| measure | figure | target |',
  '|---|---|---|',
  ...rows.map((row) => `| ${row.join(' | ')} |`),
];
process.stdout.write(`${lines.join('\n')}\n`);

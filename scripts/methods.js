#!/usr/bin/env node
'use strict';
// Which methods of the classes work in this build: a method whose service is
// not built yet throws "`Class.method` is not implemented yet". It is called
// here on an instance made with `new Class()`, which has no session, so that
// no call can send anything.
//   node scripts/methods.js     prints the README's table of methods
const CLASSES = ['CoreSdk', 'Stock', 'FutOpt', 'Accounting', 'FutOptAccounting', 'TovikRealtime'];

function own(proto) {
  return Object.getOwnPropertyNames(proto).filter((n) => n !== 'constructor').sort();
}

// {className: {available: [names], pending: [names]}}
function methodTable(zelan) {
  const out = {};
  for (const name of CLASSES) {
    const cls = zelan[name];
    const available = [];
    const pending = [];
    // CoreSdk connects in its constructor; all its methods are built.
    const probe = name === 'CoreSdk' ? null : new cls();
    for (const method of own(cls.prototype)) {
      let notYet = false;
      if (probe !== null && typeof Object.getOwnPropertyDescriptor(cls.prototype, method).value === 'function') {
        try {
          probe[method]();
        } catch (err) {
          notYet = /is not implemented yet$/.test(err.message);
        }
      }
      (notYet ? pending : available).push(method);
    }
    out[name] = { available, pending };
  }
  return out;
}

function markdown(table) {
  const rows = ['| class | available | not yet (throw "not implemented yet") |', '|---|---|---|'];
  const list = (names) => (names.length === 0 ? '—' : names.map((n) => `\`${n}\``).join(', '));
  for (const [name, t] of Object.entries(table)) rows.push(`| \`${name}\` | ${list(t.available)} | ${list(t.pending)} |`);
  return rows.join('\n');
}

if (require.main === module) process.stdout.write(`${markdown(methodTable(require('..')))}\n`);
module.exports = { CLASSES, methodTable, markdown };

'use strict';
// The README says only what is true of this build: its table of methods
// marks as available exactly those that do not throw "not implemented yet".
// When a method lands, `node scripts/methods.js` prints the new table.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { zelan } = require('./helpers');
const { methodTable, markdown } = require('../../scripts/methods');

const README = fs.readFileSync(path.join(__dirname, '..', '..', 'README.md'), 'utf8');

test('the README\'s table of methods matches the build', () => {
  const m = /<!-- methods:start -->\n([\s\S]*?)\n<!-- methods:end -->/.exec(README);
  assert.ok(m, 'the README has the table between its markers');
  assert.strictEqual(m[1], markdown(methodTable(zelan)),
    'the README\'s table is out of date: replace it with the output of "node scripts/methods.js"');
});

test('the README starts with its two commands', () => {
  const first = /```sh\n(.*)\n(.*)\n```/.exec(README);
  assert.ok(first && README.indexOf(first[0]) < README.indexOf('\n## '), 'the commands come first');
  assert.match(first[1], /^npm run setup && npm run demo\s+#/);
  assert.match(first[2], /^npm test\s+#/);
  // .ci/run runs the same two commands and nothing before them.
  const ci = fs.readFileSync(path.join(__dirname, '..', '..', '.ci', 'run'), 'utf8');
  const commands = ci.split('\n').filter((l) => l.trim() && !l.startsWith('#') && !/^(set |cd )/.test(l));
  assert.deepStrictEqual(commands, ['npm run setup && npm run demo', 'npm test']);
});

'use strict';
// The classes of index.d.ts as the TypeScript compiler reads them: for each
// declared class, its constructor and methods with their parameters.
const fs = require('node:fs');
const path = require('node:path');

const ROOT = path.join(__dirname, '..', '..');

// {className: {methodName: [{name, type, optional, rest}]}}, the constructor
// under "constructor"; a method declared twice (an overload) is refused.
function declaredMethods(file = path.join(ROOT, 'index.d.ts')) {
  const ts = require(require.resolve('typescript', { paths: [ROOT] }));
  const source = ts.createSourceFile(file, fs.readFileSync(file, 'utf8'), ts.ScriptTarget.Latest, true);
  const classes = {};
  for (const statement of source.statements) {
    if (!ts.isClassDeclaration(statement) || !statement.name) continue;
    const methods = {};
    for (const member of statement.members) {
      let name;
      if (ts.isConstructorDeclaration(member)) name = 'constructor';
      else if (ts.isMethodDeclaration(member)) name = member.name.getText(source);
      else continue;
      if (Object.hasOwn(methods, name)) throw new Error(`index.d.ts declares ${statement.name.text}.${name} twice`);
      methods[name] = member.parameters.map((p) => ({
        name: p.name.getText(source),
        type: p.type ? p.type.getText(source) : 'any',
        optional: Boolean(p.questionToken),
        rest: Boolean(p.dotDotDotToken),
      }));
    }
    classes[statement.name.text] = methods;
  }
  return classes;
}

module.exports = { declaredMethods };

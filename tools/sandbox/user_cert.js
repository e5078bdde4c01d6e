'use strict';
// The sandbox gateway's test user, made with the `openssl` command at first
// use and kept in tools/sandbox/.certs/user/ (never committed):
//   user.p12    the user's PKCS#12 file: an RSA-2048 key and a certificate
//               whose subject is C=TW, O=Zelan Sandbox, CN=<personal id>,
//               issued by the sandbox test CA (see certs.js)
//   user.pem    the certificate alone (the gateway checks signatures with it)
//   user.json   {personalId, password, apiKey, apiKeyId, certPass, serial}
// The login password, the API key and the PKCS#12 password are random for
// every set, so that no credential of the sandbox is written in the sources.
// Like certs.js, the set is made in a private folder and renamed into place.
const { execFileSync } = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const { ensureCerts } = require('./certs');

const ROOT = path.join(__dirname, '.certs');
const USER_DIR = path.join(ROOT, 'user');
const FILES = ['user.p12', 'user.pem', 'user.json'];
const PERSONAL_ID = 'A123456789';

function openssl(args, cwd) {
  execFileSync('openssl', args, { cwd, stdio: ['ignore', 'ignore', 'pipe'] });
}

function complete(dir) {
  return FILES.every((f) => fs.existsSync(path.join(dir, f)));
}

// A random serial number of 8 content octets at most (top bit clear, not zero).
function randomSerial() {
  const bytes = crypto.randomBytes(8);
  bytes[0] = (bytes[0] & 0x7f) | 0x10;
  return BigInt(`0x${bytes.toString('hex')}`);
}

function secret(prefix) {
  return `${prefix}${crypto.randomBytes(9).toString('base64url')}`;
}

function makeUser(dir, caDir) {
  const serial = randomSerial();
  const info = {
    personalId: PERSONAL_ID,
    password: secret('pw-'),
    apiKey: secret('key-'),
    apiKeyId: `K${crypto.randomBytes(4).toString('hex').toUpperCase()}`,
    certPass: secret('p12-'),
    serial: serial.toString(10),
  };
  openssl(['genrsa', '-out', 'user.key', '2048'], dir);
  openssl(['req', '-new', '-key', 'user.key', '-subj', `/C=TW/O=Zelan Sandbox/CN=${PERSONAL_ID}`,
    '-out', 'user.csr'], dir);
  openssl(['x509', '-req', '-in', 'user.csr', '-CA', path.join(caDir, 'ca.pem'),
    '-CAkey', path.join(caDir, 'ca.key'), '-set_serial', `0x${serial.toString(16)}`,
    '-days', '3650', '-out', 'user.pem'], dir);
  // The password reaches openssl through its environment, not its arguments.
  execFileSync('openssl', ['pkcs12', '-export', '-in', 'user.pem', '-inkey', 'user.key',
    '-certfile', path.join(caDir, 'ca.pem'), '-name', 'Zelan Sandbox User', '-out', 'user.p12',
    '-passout', 'env:ZELAN_SANDBOX_P12_PASS'],
  { cwd: dir, stdio: ['ignore', 'ignore', 'pipe'], env: { ...process.env, ZELAN_SANDBOX_P12_PASS: info.certPass } });
  fs.rmSync(path.join(dir, 'user.key'));
  fs.rmSync(path.join(dir, 'user.csr'));
  fs.writeFileSync(path.join(dir, 'user.json'), `${JSON.stringify(info, null, 2)}\n`, { mode: 0o600 });
}

// Returns the test user: its identifiers and secrets, the paths of its files
// and its certificate (a crypto.X509Certificate), making the set when missing.
function ensureUser() {
  const caFile = ensureCerts().caFile;
  if (!complete(USER_DIR)) {
    fs.mkdirSync(ROOT, { recursive: true });
    const work = fs.mkdtempSync(path.join(ROOT, 'making-user-'));
    try {
      makeUser(work, path.dirname(caFile));
      try {
        fs.renameSync(work, USER_DIR);
      } catch (e) {
        // Another sandbox put its user in place first: keep that one. A stale
        // partial set (from an interrupted run) is replaced.
        if (!complete(USER_DIR)) {
          fs.rmSync(USER_DIR, { recursive: true, force: true });
          fs.renameSync(work, USER_DIR);
        }
      }
    } finally {
      fs.rmSync(work, { recursive: true, force: true });
    }
  }
  const info = JSON.parse(fs.readFileSync(path.join(USER_DIR, 'user.json'), 'utf8'));
  const certPem = fs.readFileSync(path.join(USER_DIR, 'user.pem'));
  return {
    ...info,
    caFile,
    certPath: path.join(USER_DIR, 'user.p12'),
    certPemPath: path.join(USER_DIR, 'user.pem'),
    certificate: new crypto.X509Certificate(certPem),
  };
}

// The user's private key, read out of the PKCS#12 file with the openssl
// command (Node cannot read PKCS#12 itself). For in-process measurements.
function userPrivateKey(user) {
  const pem = execFileSync('openssl', ['pkcs12', '-in', user.certPath, '-nocerts', '-nodes',
    '-passin', 'env:ZELAN_SANDBOX_P12_PASS'],
  { stdio: ['ignore', 'pipe', 'pipe'], env: { ...process.env, ZELAN_SANDBOX_P12_PASS: user.certPass } });
  return crypto.createPrivateKey(pem);
}

module.exports = { ensureUser, userPrivateKey };

'use strict';
// Waiting in a test for something to happen, without loading any addon (so
// that tests of the shipped addon alone may use it too).

// Resolves once pred() holds, checking on every turn of the event loop;
// rejects after `ms` ("timed out waiting for {what}").
function until(pred, what, ms = 5000) {
  return new Promise((resolve, reject) => {
    const start = Date.now();
    const tick = () => {
      if (pred()) return resolve();
      if (Date.now() - start > ms) return reject(new Error(`timed out waiting for ${what}`));
      setTimeout(tick, 5);
    };
    tick();
  });
}

module.exports = { until };

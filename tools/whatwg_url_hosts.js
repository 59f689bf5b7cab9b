// Reads one URL a line from standard input and prints, a line each, how the WHATWG URL parser that
// browsers share reads it: the scheme and the host separated by a tab, or "!" when it refuses it.
// Tests compare it with the host we show for a link. Usage: node whatwg_url_hosts.js < urls
'use strict';
const input = require('fs').readFileSync(0, 'utf8');
const lines = input.split('\n');
if (lines[lines.length - 1] === '') lines.pop();
const out = lines.map((line) => {
  try {
    const url = new URL(line);
    return url.protocol.replace(/:$/, '') + '\t' + url.hostname;
  } catch (error) {
    return '!';
  }
});
process.stdout.write(out.map((line) => line + '\n').join(''));

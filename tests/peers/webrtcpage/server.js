'use strict';
// The signalling relay of the browser call tests and benchmarks, on loopback, with Node's own
// modules only. It serves the call page (index.html) and carries messages between mailboxes:
// a page fetches its own with GET /poll?me=<name> (held up to 10 s until one comes) and sends
// with POST /send?to=<name>. The mailbox "test" is the test process: what is sent to it is
// written on the standard output as "MSG <json>", and each line "<to> <json>" on the standard
// input goes to that mailbox. The first line written is "LISTENING <port>".
const http = require('http');
const fs = require('fs');
const path = require('path');
const readline = require('readline');

const page = fs.readFileSync(path.join(__dirname, 'index.html'));
const boxes = new Map();   // name -> { messages: [], waiting: [res] }
const box = (name) => {
  if (!boxes.has(name)) boxes.set(name, { messages: [], waiting: [] });
  return boxes.get(name);
};
const deliver = (name, message) => {
  if (name === 'test') {
    process.stdout.write('MSG ' + JSON.stringify(message) + '\n');
    return;
  }
  const b = box(name);
  b.messages.push(message);
  const waiting = b.waiting.splice(0);
  for (const res of waiting) flush(b, res);
};
const flush = (b, res) => {
  const messages = b.messages.splice(0);
  res.writeHead(200, { 'Content-Type': 'application/json', 'Cache-Control': 'no-store' });
  res.end(JSON.stringify(messages));
};

const server = http.createServer((req, res) => {
  const url = new URL(req.url, 'http://127.0.0.1');
  if (req.method === 'GET' && url.pathname === '/') {
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-store' });
    res.end(page);
  } else if (req.method === 'GET' && url.pathname === '/poll') {
    const b = box(url.searchParams.get('me') || '');
    if (b.messages.length) return flush(b, res);
    b.waiting.push(res);
    const timer = setTimeout(() => {
      const i = b.waiting.indexOf(res);
      if (i >= 0) { b.waiting.splice(i, 1); flush(b, res); }
    }, 10000);
    res.on('close', () => clearTimeout(timer));
  } else if (req.method === 'POST' && url.pathname === '/send') {
    let body = '';
    req.setEncoding('utf8');
    req.on('data', (chunk) => { body += chunk; if (body.length > 1 << 20) req.destroy(); });
    req.on('end', () => {
      let message;
      try { message = JSON.parse(body); } catch (e) { res.writeHead(400); res.end(); return; }
      deliver(url.searchParams.get('to') || '', message);
      res.writeHead(204); res.end();
    });
  } else if (req.method === 'GET' && url.pathname === '/favicon.ico') {
    res.writeHead(204); res.end();
  } else {
    res.writeHead(404); res.end();
  }
});

readline.createInterface({ input: process.stdin }).on('line', (line) => {
  const space = line.indexOf(' ');
  if (space <= 0) return;
  try { deliver(line.slice(0, space), JSON.parse(line.slice(space + 1))); } catch (e) { /* a bad line is dropped */ }
});
process.stdin.on('end', () => process.exit(0));

server.listen(0, '127.0.0.1', () => process.stdout.write('LISTENING ' + server.address().port + '\n'));

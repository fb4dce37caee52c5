// A small static web server for the tests and benchmarks, bound to 127.0.0.1 on a free port.
// It serves the web build at / and the source tree's tests/ folder at /tests/ (the scenario files
// the page runs), plus files a test hands it (`files`: URL path -> text or Buffer).
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

export const MIME = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.css': 'text/css; charset=utf-8',
  '.txt': 'text/plain; charset=utf-8',
  '.scenario': 'text/plain; charset=utf-8',
  '.ico': 'image/x-icon',
};

// `isolated`: send the headers that make the page cross-origin isolated (threads need them).
// `gzip`: compress answers the client accepts compressed, as a real host would.
export function startServer({ root, testsDir, files = {}, isolated = true, gzip = false, log = null } = {}) {
  const served = [];
  const zipped = new Map(); // file -> [mtime, gzip], so that a file is compressed once, as a host keeps it

  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    let rel = decodeURIComponent(url.pathname);
    served.push(rel);
    const headers = { 'Cache-Control': 'no-cache' };
    if (isolated) {
      headers['Cross-Origin-Opener-Policy'] = 'same-origin';
      headers['Cross-Origin-Embedder-Policy'] = 'require-corp';
      headers['Cross-Origin-Resource-Policy'] = 'same-origin';
    }
    const send = (status, body, type, file = null, mtime = 0) => {
      headers['Content-Type'] = type;
      if (gzip && /\bgzip\b/.test(req.headers['accept-encoding'] || '') && body.length > 256) {
        const kept = file && zipped.get(file);
        if (kept && kept[0] === mtime) body = kept[1];
        else {
          body = zlib.gzipSync(body);
          if (file) zipped.set(file, [mtime, body]);
        }
        headers['Content-Encoding'] = 'gzip';
      }
      headers['Content-Length'] = body.length;
      res.writeHead(status, headers);
      res.end(req.method === 'HEAD' ? undefined : body);
      if (log) log(`${status} ${rel}`);
    };
    if (req.method !== 'GET' && req.method !== 'HEAD') return send(405, Buffer.from('method not allowed\n'), 'text/plain');
    if (Object.prototype.hasOwnProperty.call(files, rel)) {
      const body = files[rel];
      return send(200, Buffer.isBuffer(body) ? body : Buffer.from(body), MIME[path.extname(rel)] || 'application/octet-stream');
    }
    let base = root;
    if (testsDir && rel.startsWith('/tests/')) {
      base = testsDir;
      rel = rel.slice('/tests'.length);
    }
    if (rel.endsWith('/')) rel += 'index.html';
    const file = path.resolve(base, '.' + path.posix.normalize(rel));
    if (!file.startsWith(path.resolve(base) + path.sep)) return send(403, Buffer.from('forbidden\n'), 'text/plain');
    fs.readFile(file, (err, body) => {
      if (err) return send(404, Buffer.from(`not found: ${rel}\n`), 'text/plain');
      let mtime = 0;
      try { mtime = fs.statSync(file).mtimeMs; } catch {}
      send(200, body, MIME[path.extname(file)] || 'application/octet-stream', file, mtime);
    });
  });
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      resolve({
        url: `http://127.0.0.1:${port}`,
        port,
        served,
        files,
        close: () => new Promise((r) => { server.closeAllConnections?.(); server.close(() => r()); }),
      });
    });
  });
}

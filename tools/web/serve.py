#!/usr/bin/env python3
"""Serves the web build (build-web/ by default) on http://127.0.0.1:PORT/ for playing and testing.

  tools/web/serve.py [--port N] [--quiet] [FOLDER]

The port is --port, else $PORT, else 8080. Only this machine can connect (127.0.0.1). `.wasm` goes
out as application/wasm (browsers compile it while it downloads), the service worker and the page
are never cached by the browser (the worker decides), and folders whose names start with a dot
(the build's library cache) are not served.
"""
import argparse
import functools
import http.server
import os
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
        ".webmanifest": "application/manifest+json",
        ".scenario": "text/plain; charset=utf-8",
        ".json": "application/json",
        ".png": "image/png",
    }
    quiet = False

    def send_head(self):
        parts = [p for p in self.path.split("?", 1)[0].split("/") if p]
        if any(p.startswith(".") for p in parts):
            self.send_error(404, "Not served")
            return None
        return super().send_head()

    def end_headers(self):
        path = self.path.split("?", 1)[0]
        if path.endswith(("/", ".html", "sw.js", "build-id.txt")):
            self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        if not self.quiet:
            super().log_message(format, *args)


def main():
    parser = argparse.ArgumentParser(description="Serve the web build on 127.0.0.1.")
    parser.add_argument("folder", nargs="?", default=os.path.join(os.path.dirname(__file__), "..", "..", "build-web"))
    parser.add_argument("--port", type=int, default=int(os.environ.get("PORT") or 8080))
    parser.add_argument("--quiet", action="store_true", help="no line per request")
    args = parser.parse_args()
    folder = os.path.abspath(args.folder)
    if not os.path.isfile(os.path.join(folder, "index.html")):
        print(f"serve.py: {folder} has no index.html (build it with tools/web/build.sh)", file=sys.stderr)
        return 2
    Handler.quiet = args.quiet
    handler = functools.partial(Handler, directory=folder)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler)
    except OSError as e:
        print(f"serve.py: cannot listen on 127.0.0.1:{args.port}: {e.strerror}", file=sys.stderr)
        return 2
    print(f"Serving {folder} on http://127.0.0.1:{server.server_port}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())

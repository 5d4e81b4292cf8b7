#!/usr/bin/env python3
"""Answers every GET with {"tls":"ok"} over HTTPS on 127.0.0.1, for the
Windows HTTP client check (http_client_check.cpp) under Wine.

    loopback_https_server.py CERT KEY PORT_FILE SECONDS

Listens on a free port, which it writes to PORT_FILE once it accepts
connections, and stops by itself after SECONDS. Handshakes run in each
connection's own thread with a time-out, so a client that gives up halfway
(a refused certificate, a wrong pin) holds nothing up.
"""
import http.server
import os
import ssl
import sys
import threading

cert, key, port_file, seconds = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = b'{"tls":"ok"}'
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


class TlsServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def finish_request(self, request, client_address):
        request.settimeout(5)
        try:
            tls = context.wrap_socket(request, server_side=True)
        except OSError:  # the client refused the certificate or the key
            return
        try:
            self.RequestHandlerClass(tls, client_address, self)
        finally:
            tls.close()


server = TlsServer(("127.0.0.1", 0), Handler)
threading.Timer(seconds, server.shutdown).start()
with open(port_file + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.replace(port_file + ".tmp", port_file)
server.serve_forever()

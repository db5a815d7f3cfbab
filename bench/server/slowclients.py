#!/usr/bin/env python3
"""Holds N connections to a TLS server open the way slow clients do: half send nothing after
the handshake, half send a request head one line every few seconds; a connection the server
drops is opened again at once. Source addresses are spread over 127.0.1.x (ten connections
each), so a per-address cap applies to them as it would to many real clients. Runs until
killed; prints how many connections got through their TLS handshake within 10 s."""
import socket, ssl, sys, threading, time

host, port, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
interval = float(sys.argv[4]) if len(sys.argv) > 4 else 10.0
context = ssl.create_default_context()
context.check_hostname = False
context.verify_mode = ssl.CERT_NONE
attached = threading.Semaphore(0)


def hold(i):
    first = True
    while True:
        try:
            raw = socket.create_connection((host, port), timeout=60,
                                           source_address=("127.0.1.%d" % (1 + i // 10), 0))
            tls = context.wrap_socket(raw, server_hostname=host)
            if first:
                attached.release()
                first = False
            if i % 2:
                tls.sendall(b"GET /ping?q=slow HTTP/1.1\r\nHost: x\r\n")
            line = 0
            while True:
                if i % 2:
                    time.sleep(interval)
                    line += 1
                    tls.sendall(b"X-Slow-%d: %d\r\n" % (line, line))
                    continue
                tls.settimeout(interval)
                try:
                    if tls.recv(1) == b"":
                        break
                except socket.timeout:
                    pass
        except OSError:
            time.sleep(0.1)


for i in range(count):
    threading.Thread(target=hold, args=(i,), daemon=True).start()
done = 0
deadline = time.time() + 10
while done < count and attached.acquire(timeout=max(0.0, deadline - time.time())):
    done += 1
print("%d of %d attached" % (done, count), flush=True)
while True:
    time.sleep(3600)

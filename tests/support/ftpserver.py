#!/usr/bin/python3
"""A throwaway FTP server for the tests and benchmarks: one user with a password, one folder,
127.0.0.1 only. Prints "PORT <n>" once it listens, and runs until it is terminated."""
import argparse
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer

parser = argparse.ArgumentParser()
parser.add_argument("--root", required=True)
parser.add_argument("--user", required=True)
parser.add_argument("--password", required=True)
parser.add_argument("--port", type=int, default=0)
# Bytes per second the server takes in; 0 for as fast as it can.
parser.add_argument("--read-limit", type=int, default=0)
args = parser.parse_args()

logging.basicConfig(level=logging.ERROR)
authorizer = DummyAuthorizer()
authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")


class Dtp(DTPHandler):
    # Larger reads than the default 64 KiB keep the server out of the way of throughput runs.
    ac_in_buffer_size = 1024 * 1024


class Handler(FTPHandler):
    authorizer = None
    dtp_handler = Dtp
    # A wrong password is refused at once: the tests need no delay.
    auth_failed_timeout = 0


class SlowDtp(ThrottledDTPHandler):
    read_limit = args.read_limit


Handler.authorizer = authorizer
if args.read_limit > 0:
    Handler.dtp_handler = SlowDtp
server = FTPServer(("127.0.0.1", args.port), Handler)
print("PORT %d" % server.address[1], flush=True)
try:
    server.serve_forever(handle_exit=True)
except KeyboardInterrupt:
    pass
sys.exit(0)

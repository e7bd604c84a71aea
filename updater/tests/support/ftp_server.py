"""An FTP server for the updater's tests, on loopback only.

    ftp_server.py [--send-limit BYTES_PER_SECOND] [--writable] USER:PASSWORD:HOME ...

With --writable the users may also store, rename and make folders (for publishing).
Prints the port it listens on, on a line of its own, then serves until it is killed.
Passive connections use ports the system chooses;
active mode(PORT) is accepted from
loopback addresses only.
"""
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def main(arguments):
    send_limit = 0
    if len(arguments) >= 2 and arguments[0] == "--send-limit":
        send_limit = int(arguments[1])
        arguments = arguments[2:]
    permissions = "elr"
    if arguments and arguments[0] == "--writable":
        permissions = "elradfmw"
        arguments = arguments[1:]
    authorizer = DummyAuthorizer()
    for user in arguments:
        name, password, home = user.split(":", 2)
        authorizer.add_user(name, password, home, perm=permissions)
    handler = FTPHandler
    handler.authorizer = authorizer
    if send_limit > 0:
        dtp = ThrottledDTPHandler
        dtp.write_limit = send_limit
        handler.dtp_handler = dtp
    server = FTPServer(("127.0.0.1", 0), handler)
    print(server.address[1], flush=True)
    server.serve_forever(handle_exit=False)


if __name__ == "__main__":
    import logging
    logging.disable(logging.CRITICAL)
    main(sys.argv[1:])

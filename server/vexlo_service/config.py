"""Service configuration: command-line options and their defaults."""

import argparse
import os
import time
from dataclasses import dataclass, field
from typing import Callable, Optional

MIB = 1024 * 1024


@dataclass
class Config:
    data_dir: str
    mail_log: str = ""
    host: str = "127.0.0.1"
    port: int = 8765
    token_ttl: int = 30 * 24 * 3600
    refresh_grace: int = 30 * 24 * 3600
    code_ttl: int = 15 * 60
    code_attempts: int = 5
    pairing_ttl: int = 300
    max_text_bytes: int = 4 * MIB
    max_attachment_bytes: int = 100 * MIB
    max_image_bytes: int = 10 * MIB
    image_quota_bytes: int = 500 * MIB
    image_retention_hours: int = 168
    sweep_interval: float = 300.0
    access_log: bool = False
    test_hooks: bool = False
    # Wall clock in seconds; tests inject their own to expire tokens and images.
    clock: Callable[[], float] = field(default=time.time)

    def __post_init__(self) -> None:
        self.data_dir = os.path.abspath(self.data_dir)
        if not self.mail_log:
            self.mail_log = os.path.join(self.data_dir, "mail.log")
        self.mail_log = os.path.abspath(self.mail_log)


def _positive(text: str) -> int:
    value = int(text)
    if value < 1:
        raise argparse.ArgumentTypeError("must be at least 1")
    return value


def _non_negative(text: str) -> int:
    value = int(text)
    if value < 0:
        raise argparse.ArgumentTypeError("must be at least 0")
    return value


def _interval(text: str) -> float:
    value = float(text)
    if value <= 0:
        raise argparse.ArgumentTypeError("must be above 0")
    return value


def build_parser() -> argparse.ArgumentParser:
    d = Config(data_dir=".")
    p = argparse.ArgumentParser(
        prog="vexlo_server.py",
        description="Vexlo reference sync service. Prints its base URL on stdout once it listens.")
    p.add_argument("--data", required=True, metavar="DIR",
                   help="data folder (database, files, server secret); created when missing")
    p.add_argument("--mail-log", default="", metavar="FILE",
                   help="file that receives every e-mailed code as one JSON line (default DIR/mail.log)")
    p.add_argument("--host", default=d.host, help="address to bind (default %(default)s)")
    p.add_argument("--port", type=_non_negative, default=d.port,
                   help="TCP port; 0 picks a free one (default %(default)s)")
    p.add_argument("--token-ttl", type=_positive, default=d.token_ttl, metavar="SECONDS",
                   help="session token lifetime (default %(default)s)")
    p.add_argument("--refresh-grace", type=_non_negative, default=d.refresh_grace, metavar="SECONDS",
                   help="how long after expiry a token may still be refreshed (default %(default)s)")
    p.add_argument("--code-ttl", type=_positive, default=d.code_ttl, metavar="SECONDS",
                   help="validity of e-mailed codes (default %(default)s)")
    p.add_argument("--code-attempts", type=_positive, default=d.code_attempts, metavar="N",
                   help="wrong entries that invalidate an e-mailed code (default %(default)s)")
    p.add_argument("--pairing-ttl", type=_positive, default=d.pairing_ttl, metavar="SECONDS",
                   help="validity of pairing tokens (default %(default)s)")
    p.add_argument("--max-text-bytes", type=_positive, default=d.max_text_bytes, metavar="BYTES",
                   help="largest encrypted text (its encrypted_payload); other JSON bodies "
                        "may be 64 KiB larger (default %(default)s)")
    p.add_argument("--max-attachment-bytes", type=_positive, default=d.max_attachment_bytes,
                   metavar="BYTES", help="largest attachment (default %(default)s)")
    p.add_argument("--max-image-bytes", type=_positive, default=d.max_image_bytes, metavar="BYTES",
                   help="largest image (default %(default)s)")
    p.add_argument("--image-quota-bytes", type=_non_negative, default=d.image_quota_bytes,
                   metavar="BYTES", help="image storage per account (default %(default)s)")
    p.add_argument("--image-retention-hours", type=_positive, default=d.image_retention_hours,
                   metavar="HOURS", help="age after which non-favourite images are removed "
                                         "(default %(default)s)")
    p.add_argument("--sweep-interval", type=_interval, default=d.sweep_interval, metavar="SECONDS",
                   help="period of the image retention sweep (default %(default)s)")
    p.add_argument("--access-log", action="store_true",
                   help="log every request (method, path without query, status) to stderr")
    p.add_argument("--enable-test-hooks", action="store_true",
                   help="expose /v1/test/* endpoints for client test suites; never in production")
    return p


def parse_args(argv: Optional[list] = None) -> Config:
    a = build_parser().parse_args(argv)
    return Config(
        data_dir=a.data, mail_log=a.mail_log, host=a.host, port=a.port,
        token_ttl=a.token_ttl, refresh_grace=a.refresh_grace, code_ttl=a.code_ttl,
        code_attempts=a.code_attempts, pairing_ttl=a.pairing_ttl,
        max_text_bytes=a.max_text_bytes, max_attachment_bytes=a.max_attachment_bytes,
        max_image_bytes=a.max_image_bytes, image_quota_bytes=a.image_quota_bytes,
        image_retention_hours=a.image_retention_hours, sweep_interval=a.sweep_interval,
        access_log=a.access_log, test_hooks=a.enable_test_hooks)

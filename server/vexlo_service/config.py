"""Service configuration: command-line options and their defaults."""

import argparse
import importlib.util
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
    # PostgreSQL address (postgresql://user@host/db); empty: SQLite in the data folder.
    database_url: str = ""
    database_pool: int = 10
    # Threads for image checks, thumbnails and password hashes, and how many jobs may wait.
    workers: int = min(4, os.cpu_count() or 1)
    worker_queue: int = 64
    # How often a lost realtime listener (PostgreSQL) is looked for and made again.
    listen_check_interval: float = 5.0
    # Tests only (no option): image jobs wait for this file to exist; see imagework.run_job.
    image_gate: str = ""
    # A connection without a request being served (idle keep-alive, or a request head still
    # arriving) is closed after idle_timeout; a body that sends nothing for body_timeout is refused.
    idle_timeout: float = 60.0
    body_timeout: float = 60.0
    connections_per_address: int = 256
    # Sign-in failures, wrong codes and mailed codes, per account and per client address: the
    # first `throttle_account` / `throttle_address` within `throttle_window` are free, then each
    # further one waits throttle_delay, doubling up to throttle_max_delay.
    throttle_window: float = 3600.0
    throttle_account: int = 5
    throttle_address: int = 50
    throttle_delay: float = 1.0
    throttle_max_delay: float = 3600.0
    trust_forwarded_for: bool = False
    # Mail through SMTP when smtp_host is set; else the mail log.
    smtp_host: str = ""
    smtp_port: int = 587
    smtp_security: str = "starttls"  # "starttls", "tls" or "none"
    smtp_user: str = ""
    smtp_password: str = ""
    smtp_from: str = ""
    smtp_timeout: float = 30.0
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
    p.add_argument("--database", default="", metavar="URL",
                   help="PostgreSQL address (postgresql://user:password@host:port/db, or with "
                        "?host=/socket/dir); several processes may share it. "
                        "Default: SQLite in DIR")
    p.add_argument("--database-pool", type=_positive, default=d.database_pool, metavar="N",
                   help="PostgreSQL connections per process (default %(default)s)")
    p.add_argument("--workers", type=_positive, default=d.workers, metavar="N",
                   help="threads for password hashing and processes for image checks and "
                        "thumbnails, each (default %(default)s)")
    p.add_argument("--worker-queue", type=_positive, default=d.worker_queue, metavar="N",
                   help="jobs that may wait for a worker before callers get 503 "
                        "(default %(default)s)")
    p.add_argument("--idle-timeout", type=_interval, default=d.idle_timeout, metavar="SECONDS",
                   help="close a connection that has no request in progress for this long, "
                        "including one whose request head is still arriving (default %(default)s)")
    p.add_argument("--body-timeout", type=_interval, default=d.body_timeout, metavar="SECONDS",
                   help="refuse a request body that sends nothing for this long "
                        "(default %(default)s)")
    p.add_argument("--connections-per-address", type=_positive, default=d.connections_per_address,
                   metavar="N", help="open connections one client address may hold "
                                     "(default %(default)s)")
    p.add_argument("--throttle-window", type=_interval, default=d.throttle_window,
                   metavar="SECONDS", help="period over which sign-in failures, wrong codes and "
                                           "mailed codes are counted (default %(default)s)")
    p.add_argument("--throttle-account", type=_positive, default=d.throttle_account, metavar="N",
                   help="free sign-in failures, wrong codes or mailed codes per account and "
                        "window (default %(default)s)")
    p.add_argument("--throttle-address", type=_positive, default=d.throttle_address, metavar="N",
                   help="the same per client address (default %(default)s)")
    p.add_argument("--throttle-delay", type=_interval, default=d.throttle_delay, metavar="SECONDS",
                   help="wait after the free ones, doubling with each further one "
                        "(default %(default)s)")
    p.add_argument("--throttle-max-delay", type=_interval, default=d.throttle_max_delay,
                   metavar="SECONDS", help="longest wait (default %(default)s)")
    p.add_argument("--trust-forwarded-for", action="store_true",
                   help="believe the last X-Forwarded-For entry from any peer (it is always "
                        "believed from loopback peers); only behind a reverse proxy that sets "
                        "it. Leaves the per-address connection limit to the proxy")
    p.add_argument("--smtp-host", default="", metavar="HOST",
                   help="send codes through this SMTP server instead of the mail log")
    p.add_argument("--smtp-port", type=_positive, default=d.smtp_port, metavar="PORT",
                   help="SMTP port (default %(default)s)")
    p.add_argument("--smtp-security", choices=("starttls", "tls", "none"),
                   default=d.smtp_security, help="SMTP transport security (default %(default)s)")
    p.add_argument("--smtp-user", default="", metavar="USER", help="SMTP login")
    p.add_argument("--smtp-password-file", default="", metavar="FILE",
                   help="file holding the SMTP password (kept out of the process list)")
    p.add_argument("--smtp-from", default="", metavar="ADDRESS",
                   help="sender address (default: the SMTP login)")
    p.add_argument("--access-log", action="store_true",
                   help="log every request (method, path without query, status) to stderr")
    p.add_argument("--enable-test-hooks", action="store_true",
                   help="expose /v1/test/* endpoints for client test suites; never in production")
    return p


def parse_args(argv: Optional[list] = None) -> Config:
    parser = build_parser()
    a = parser.parse_args(argv)
    if a.database and importlib.util.find_spec("asyncpg") is None:
        parser.error("--database needs asyncpg (Debian: python3-asyncpg)")
    if a.smtp_host and importlib.util.find_spec("aiosmtplib") is None:
        parser.error("--smtp-host needs aiosmtplib (Debian: python3-aiosmtplib)")
    if a.smtp_host and not (a.smtp_from or a.smtp_user):
        parser.error("--smtp-host needs --smtp-from or --smtp-user")
    return Config(
        data_dir=a.data, mail_log=a.mail_log, host=a.host, port=a.port,
        token_ttl=a.token_ttl, refresh_grace=a.refresh_grace, code_ttl=a.code_ttl,
        code_attempts=a.code_attempts, pairing_ttl=a.pairing_ttl,
        max_text_bytes=a.max_text_bytes, max_attachment_bytes=a.max_attachment_bytes,
        max_image_bytes=a.max_image_bytes, image_quota_bytes=a.image_quota_bytes,
        image_retention_hours=a.image_retention_hours, sweep_interval=a.sweep_interval,
        access_log=a.access_log, test_hooks=a.enable_test_hooks,
        database_url=a.database, database_pool=a.database_pool, workers=a.workers,
        worker_queue=a.worker_queue, idle_timeout=a.idle_timeout, body_timeout=a.body_timeout,
        connections_per_address=a.connections_per_address, throttle_window=a.throttle_window,
        throttle_account=a.throttle_account, throttle_address=a.throttle_address,
        throttle_delay=a.throttle_delay, throttle_max_delay=a.throttle_max_delay,
        trust_forwarded_for=a.trust_forwarded_for, smtp_host=a.smtp_host,
        smtp_port=a.smtp_port, smtp_security=a.smtp_security, smtp_user=a.smtp_user,
        smtp_password=_read_secret(a.smtp_password_file), smtp_from=a.smtp_from)


def _read_secret(path: str) -> str:
    if not path:
        return ""
    with open(path, encoding="utf-8") as f:
        return f.read().strip()

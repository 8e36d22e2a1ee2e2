"""SQLite storage of accounts, devices, clips and short-lived codes.

One connection serves the whole event loop; statements are parameterised and a transaction never
spans an await, so no locking is needed.
"""

import contextlib
import sqlite3

SCHEMA = """
CREATE TABLE IF NOT EXISTS accounts (
    id TEXT PRIMARY KEY,
    email TEXT NOT NULL UNIQUE,
    password_salt BLOB NOT NULL,
    password_hash BLOB NOT NULL,
    verified INTEGER NOT NULL DEFAULT 0,
    pending_device TEXT NOT NULL DEFAULT '',
    encryption_key TEXT NOT NULL DEFAULT '',
    auto_evict_images INTEGER NOT NULL DEFAULT 0,
    rich_clipboard_enabled INTEGER NOT NULL DEFAULT 0,
    last_sequence INTEGER NOT NULL DEFAULT 0,
    created_at REAL NOT NULL
);
CREATE TABLE IF NOT EXISTS codes (
    email TEXT NOT NULL,
    purpose TEXT NOT NULL,
    code_hash BLOB NOT NULL,
    expires_at REAL NOT NULL,
    attempts INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (email, purpose)
);
CREATE TABLE IF NOT EXISTS devices (
    id TEXT PRIMARY KEY,
    account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    device_key TEXT NOT NULL DEFAULT '',
    platform TEXT NOT NULL DEFAULT '',
    created_at REAL NOT NULL,
    last_seen_at REAL NOT NULL
);
CREATE INDEX IF NOT EXISTS devices_account ON devices(account_id, device_key);
CREATE TABLE IF NOT EXISTS clips (
    id TEXT PRIMARY KEY,
    account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    server_sequence INTEGER NOT NULL,
    kind TEXT NOT NULL,
    created_us INTEGER NOT NULL,
    created_at TEXT NOT NULL,
    stored_at REAL NOT NULL,
    source_device_id TEXT NOT NULL,
    source_device_name TEXT NOT NULL,
    category TEXT NOT NULL DEFAULT 'other',
    is_favorite INTEGER NOT NULL DEFAULT 0,
    favorite_hotkey TEXT NOT NULL DEFAULT '',
    content_hash TEXT NOT NULL DEFAULT '',
    encrypted_payload TEXT NOT NULL DEFAULT '',
    encryption_nonce TEXT NOT NULL DEFAULT '',
    encryption_version INTEGER NOT NULL DEFAULT 0,
    file_name TEXT NOT NULL DEFAULT '',
    original_name TEXT NOT NULL DEFAULT '',
    size_bytes INTEGER NOT NULL DEFAULT 0,
    thumbnail_name TEXT NOT NULL DEFAULT '',
    UNIQUE (account_id, server_sequence)
);
CREATE INDEX IF NOT EXISTS clips_order ON clips(account_id, created_us, server_sequence);
CREATE INDEX IF NOT EXISTS clips_hash ON clips(account_id, kind, content_hash);
CREATE INDEX IF NOT EXISTS clips_file ON clips(account_id, file_name);
CREATE TABLE IF NOT EXISTS pairings (
    token_hash BLOB PRIMARY KEY,
    account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    created_by TEXT NOT NULL,
    expires_at REAL NOT NULL
);
CREATE TABLE IF NOT EXISTS diagnostics (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    device_id TEXT NOT NULL,
    platform TEXT NOT NULL,
    app_version TEXT NOT NULL,
    message TEXT NOT NULL,
    created_at REAL NOT NULL
);
"""


class Database:
    def __init__(self, path: str) -> None:
        self.conn = sqlite3.connect(path, isolation_level=None)
        self.conn.row_factory = sqlite3.Row
        self.conn.execute("PRAGMA journal_mode=WAL")
        self.conn.execute("PRAGMA foreign_keys=ON")
        self.conn.execute("PRAGMA synchronous=NORMAL")
        self.conn.executescript(SCHEMA)

    def close(self) -> None:
        self.conn.close()

    def one(self, sql: str, params=()):
        return self.conn.execute(sql, params).fetchone()

    def all(self, sql: str, params=()) -> list:
        return self.conn.execute(sql, params).fetchall()

    def run(self, sql: str, params=()) -> int:
        return self.conn.execute(sql, params).rowcount

    @contextlib.contextmanager
    def transaction(self):
        self.conn.execute("BEGIN IMMEDIATE")
        try:
            yield self
        except BaseException:
            self.conn.execute("ROLLBACK")
            raise
        self.conn.execute("COMMIT")

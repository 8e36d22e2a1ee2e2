"""The database schema as numbered migrations, written once for both engines.

`schema_version` holds the number of the last migration applied. A database made before the
table existed has the tables of migration 1 already; its statements are idempotent.
"""

_TYPES = {
    "sqlite": {"BLOB": "BLOB", "REAL": "REAL", "BIG": "INTEGER",
               "SERIAL": "INTEGER PRIMARY KEY AUTOINCREMENT"},
    "postgresql": {"BLOB": "BYTEA", "REAL": "DOUBLE PRECISION", "BIG": "BIGINT",
                   "SERIAL": "BIGSERIAL PRIMARY KEY"},
}

_V1 = """
CREATE TABLE IF NOT EXISTS accounts (
    id TEXT PRIMARY KEY,
    email TEXT NOT NULL UNIQUE,
    password_salt {BLOB} NOT NULL,
    password_hash {BLOB} NOT NULL,
    verified INTEGER NOT NULL DEFAULT 0,
    pending_device TEXT NOT NULL DEFAULT '',
    encryption_key TEXT NOT NULL DEFAULT '',
    auto_evict_images INTEGER NOT NULL DEFAULT 0,
    rich_clipboard_enabled INTEGER NOT NULL DEFAULT 0,
    last_sequence {BIG} NOT NULL DEFAULT 0,
    created_at {REAL} NOT NULL
);
CREATE TABLE IF NOT EXISTS codes (
    email TEXT NOT NULL,
    purpose TEXT NOT NULL,
    code_hash {BLOB} NOT NULL,
    expires_at {REAL} NOT NULL,
    attempts INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (email, purpose)
);
CREATE TABLE IF NOT EXISTS devices (
    id TEXT PRIMARY KEY,
    account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    device_key TEXT NOT NULL DEFAULT '',
    platform TEXT NOT NULL DEFAULT '',
    created_at {REAL} NOT NULL,
    last_seen_at {REAL} NOT NULL
);
CREATE INDEX IF NOT EXISTS devices_account ON devices(account_id, device_key);
CREATE TABLE IF NOT EXISTS clips (
    id TEXT PRIMARY KEY,
    account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    server_sequence {BIG} NOT NULL,
    kind TEXT NOT NULL,
    created_us {BIG} NOT NULL,
    created_at TEXT NOT NULL,
    stored_at {REAL} NOT NULL,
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
    size_bytes {BIG} NOT NULL DEFAULT 0,
    thumbnail_name TEXT NOT NULL DEFAULT '',
    UNIQUE (account_id, server_sequence)
);
CREATE INDEX IF NOT EXISTS clips_order ON clips(account_id, created_us, server_sequence);
CREATE INDEX IF NOT EXISTS clips_hash ON clips(account_id, kind, content_hash);
CREATE INDEX IF NOT EXISTS clips_file ON clips(account_id, file_name);
CREATE TABLE IF NOT EXISTS pairings (
    token_hash {BLOB} PRIMARY KEY,
    account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    created_by TEXT NOT NULL,
    expires_at {REAL} NOT NULL
);
CREATE TABLE IF NOT EXISTS diagnostics (
    id {SERIAL},
    account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    device_id TEXT NOT NULL,
    platform TEXT NOT NULL,
    app_version TEXT NOT NULL,
    message TEXT NOT NULL,
    created_at {REAL} NOT NULL
);
CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)
"""

# Connection order of devices without SQLite's row id; failure counters of sign-in, codes and
# mail; realtime events too large for a notification.
_V2 = """
ALTER TABLE devices ADD COLUMN ordinal {BIG} NOT NULL DEFAULT 0;
UPDATE devices SET ordinal = {ROWID};
CREATE INDEX IF NOT EXISTS pairings_account ON pairings(account_id);
CREATE TABLE IF NOT EXISTS throttle (
    scope TEXT NOT NULL,
    subject TEXT NOT NULL,
    events INTEGER NOT NULL,
    last_at {REAL} NOT NULL,
    blocked_until {REAL} NOT NULL,
    PRIMARY KEY (scope, subject)
);
CREATE TABLE IF NOT EXISTS events (
    id {SERIAL},
    body TEXT NOT NULL,
    created_at {REAL} NOT NULL
)
"""

MIGRATIONS = [_V1, _V2]
LATEST = len(MIGRATIONS)


def _render(engine: str, sql: str) -> str:
    types = dict(_TYPES[engine])
    # SQLite's row id recorded the order of devices made before the column existed.
    types["ROWID"] = "rowid" if engine == "sqlite" else "0"
    return sql.format(**types)


def pending(engine: str, current: int) -> list:
    """Scripts that bring a database at version `current` to LATEST, each recording its number."""
    scripts = []
    for number in range(current + 1, LATEST + 1):
        sql = _render(engine, MIGRATIONS[number - 1]).strip()
        scripts.append(f"{sql};\nDELETE FROM schema_version;\n"
                       f"INSERT INTO schema_version (version) VALUES ({number})")
    return scripts


def statements(script: str) -> list:
    """A script as single statements (no statement here has a `;` inside a literal)."""
    return [s.strip() for s in script.split(";") if s.strip()]

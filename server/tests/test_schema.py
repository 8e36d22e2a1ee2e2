"""The service creates and migrates its own schema on both engines."""

import sqlite3

import pytest

from harness import Server, asynctest, database_for_test

from vexlo_service import schema


@pytest.mark.engines("sqlite")
@asynctest
async def test_a_database_of_the_first_version_is_migrated(tmp_path):
    (tmp_path / "data").mkdir()
    old = sqlite3.connect(tmp_path / "data" / "vexlo.sqlite3")
    # The first schema, as databases made before schema_version existed hold it.
    first = schema.MIGRATIONS[0].replace(
        "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)", "")
    old.executescript(first.format(BLOB="BLOB", REAL="REAL", BIG="INTEGER",
                                   SERIAL="INTEGER PRIMARY KEY AUTOINCREMENT"))
    old.execute("INSERT INTO accounts (id, email, password_salt, password_hash, verified, "
                "created_at) VALUES ('a1', 'old@example.com', x'00', x'00', 1, 0)")
    # Same connection time: only the row order tells which came first.
    for device_id, name in (("d-z", "first"), ("d-a", "second")):
        old.execute("INSERT INTO devices (id, account_id, name, created_at, last_seen_at) "
                    "VALUES (?, 'a1', ?, 5, 5)", (device_id, name))
    old.commit()
    old.close()
    async with Server(tmp_path) as srv:
        row = await srv.state.db.one("SELECT version FROM schema_version")
        assert row[0] == schema.LATEST
        rows = await srv.state.db.all("SELECT name FROM devices ORDER BY ordinal")
        assert [r["name"] for r in rows] == ["first", "second"]
        token = srv.state.signer.issue("a1", "d-a", int(srv.clock()) + 60)
        _, devices = await srv.call("GET", "/v1/devices", token, expect=200)
        assert [d["name"] for d in devices] == ["first", "second"]


@asynctest
async def test_restarting_keeps_data_and_schema(tmp_path):
    database = await database_for_test()
    async with Server(tmp_path, database_url=database) as srv:
        a = await srv.register("again@example.com")
        await srv.text(a, "b25jZQ==")
    async with Server(tmp_path, database_url=database) as srv:
        row = await srv.state.db.one("SELECT version FROM schema_version")
        assert row[0] == schema.LATEST
        _, clips = await srv.call("GET", "/v1/clips?kind=", a.token, expect=200)
        assert [c["encrypted_payload"] for c in clips] == ["b25jZQ=="]

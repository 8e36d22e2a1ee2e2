"""Every test of the suite runs on both storage engines: SQLite, and PostgreSQL in a private
cluster started once for the session."""

import asyncio
import os
import sys

import pytest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402
import pgcluster  # noqa: E402

_cluster = None


def _missing_postgres() -> str:
    if pgcluster.binaries() is None:
        return "PostgreSQL binaries (initdb, pg_ctl) are not installed: postgresql-15"
    if not pgcluster.asyncpg_available():
        return "asyncpg is not installed: python3-asyncpg"
    return ""


@pytest.fixture(scope="session")
def pg_cluster():
    global _cluster
    missing = _missing_postgres()
    if missing:
        pytest.skip(missing)
    _cluster = pgcluster.PgCluster().start()
    yield _cluster
    _cluster.stop()
    _cluster = None


@pytest.fixture(autouse=True, params=["sqlite", "postgresql"])
def engine(request):
    """Selects the engine for harness.Server (and for tests that start the command)."""
    if request.param == "postgresql":
        harness.ENGINE.cluster = request.getfixturevalue("pg_cluster")
    else:
        harness.ENGINE.cluster = None
    harness.ENGINE.name = request.param
    yield request.param
    if harness.ENGINE.cluster is not None:
        asyncio.run(harness.ENGINE.cluster.drop_databases())
    harness.ENGINE.cluster = None
    harness.ENGINE.name = "sqlite"


def pytest_configure(config):
    config.addinivalue_line("markers", "engines(*names): run the test on these engines only")


def pytest_collection_modifyitems(config, items):
    """Tests marked engines("postgresql") make no sense on SQLite: they are left out there."""
    kept = []
    for item in items:
        marker = item.get_closest_marker("engines")
        callspec = getattr(item, "callspec", None)
        engine = callspec.params.get("engine") if callspec else None
        if marker is not None and engine is not None and engine not in marker.args:
            continue
        kept.append(item)
    items[:] = kept


def pytest_sessionfinish(session, exitstatus):
    # Also when the session is interrupted before the fixture's own teardown.
    if _cluster is not None:
        _cluster.stop()

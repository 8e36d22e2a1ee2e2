"""A private, throwaway PostgreSQL cluster for the tests: a Unix socket in a temporary folder,
nothing on the network, removed at the end."""

import importlib.util
import os
import pwd
import shutil
import subprocess
import tempfile
import uuid

PG_BIN_DIRS = ["/usr/lib/postgresql/15/bin", "/usr/lib/postgresql/16/bin",
               "/usr/lib/postgresql/17/bin", "/usr/lib/postgresql/14/bin"]
PORT = 5432  # only names the socket file inside the private folder


def binaries():
    """The folder with initdb and pg_ctl, or None when PostgreSQL is not installed."""
    for folder in PG_BIN_DIRS:
        if os.access(os.path.join(folder, "initdb"), os.X_OK):
            return folder
    found = shutil.which("initdb")
    return os.path.dirname(found) if found else None


def asyncpg_available() -> bool:
    return importlib.util.find_spec("asyncpg") is not None


class PgCluster:
    def __init__(self) -> None:
        self.bin = binaries()
        # Under /tmp: the postgres user must reach it, and a socket path has at most 107 bytes.
        self.dir = tempfile.mkdtemp(prefix="vexlo-pg-", dir="/tmp" if os.path.isdir("/tmp")
                                    else None)
        self.data = os.path.join(self.dir, "data")
        self._as = []
        if os.geteuid() == 0:
            # initdb and postgres refuse to run as root.
            user = pwd.getpwnam("postgres")
            os.chown(self.dir, user.pw_uid, user.pw_gid)
            self._as = ["runuser", "-u", "postgres", "--"]
        self.started = False
        self._created = []

    def _run(self, *args) -> None:
        subprocess.run(self._as + list(args), check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, timeout=120)

    def start(self) -> "PgCluster":
        self._run(os.path.join(self.bin, "initdb"), "-D", self.data, "-A", "trust", "-U",
                  "vexlo", "--no-sync", "-E", "UTF8")
        options = (f"-k {self.dir} -p {PORT} -c listen_addresses='' -c fsync=off "
                   "-c synchronous_commit=off -c full_page_writes=off -c max_connections=300")
        self._run(os.path.join(self.bin, "pg_ctl"), "-D", self.data, "-o", options, "-l",
                  os.path.join(self.dir, "log"), "-w", "-t", "60", "start")
        self.started = True
        return self

    def url(self, database: str = "postgres") -> str:
        return f"postgresql://vexlo@/{database}?host={self.dir}&port={PORT}"

    async def new_database(self) -> str:
        """A fresh empty database; its address."""
        import asyncpg
        name = "t_" + uuid.uuid4().hex[:16]
        con = await asyncpg.connect(self.url())
        try:
            await con.execute(f'CREATE DATABASE "{name}"')
        finally:
            await con.close()
        self._created.append(name)
        return self.url(name)

    async def drop_databases(self) -> None:
        """Drops the databases made since the last call (a test's), so files do not pile up."""
        import asyncpg
        names, self._created = self._created, []
        if not names:
            return
        con = await asyncpg.connect(self.url())
        try:
            for name in names:
                await con.execute(f'DROP DATABASE IF EXISTS "{name}" WITH (FORCE)')
        finally:
            await con.close()

    def stop(self) -> None:
        try:
            if self.started:
                self._run(os.path.join(self.bin, "pg_ctl"), "-D", self.data, "-m", "immediate",
                          "-w", "stop")
        finally:
            self.started = False
            shutil.rmtree(self.dir, ignore_errors=True)

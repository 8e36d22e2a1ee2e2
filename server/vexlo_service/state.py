"""The service's shared state, reachable from every handler as request.app["state"]."""

import os
import re
from typing import Optional

from .config import Config
from .database import Database
from .mailer import Mailer
from .realtime import Hub
from .security import ACCOUNT_ID_RE, CodeBook, TokenSigner, load_or_create_secret

# Names of stored files are made here: 32 hex digits and an optional short extension.
STORED_NAME_RE = re.compile(r"^[0-9a-f]{32}(\.[a-z0-9]{1,10})?$")


class ServiceState:
    def __init__(self, config: Config) -> None:
        self.config = config
        os.makedirs(config.data_dir, mode=0o700, exist_ok=True)
        self.files_root = os.path.join(config.data_dir, "files")
        self.tmp_dir = os.path.join(config.data_dir, "tmp")
        os.makedirs(self.files_root, mode=0o700, exist_ok=True)
        os.makedirs(self.tmp_dir, mode=0o700, exist_ok=True)
        self._clear_tmp()
        secret = load_or_create_secret(config.data_dir)
        self.signer = TokenSigner(secret)
        self.codes = CodeBook(secret)
        db_path = os.path.join(config.data_dir, "vexlo.sqlite3")
        # Created private first: SQLite gives its journal files the database file's mode.
        os.close(os.open(db_path, os.O_WRONLY | os.O_CREAT, 0o600))
        self.db = Database(db_path)
        self.mailer = Mailer(config.mail_log)
        self.hub = Hub()
        # Test hook state: replies still to fail, as [count, status, detail, path prefix].
        self.fail_plan: Optional[list] = None

    def _clear_tmp(self) -> None:
        """Half-received uploads of an earlier run are worthless."""
        for name in os.listdir(self.tmp_dir):
            try:
                os.unlink(os.path.join(self.tmp_dir, name))
            except OSError:
                pass

    def now(self) -> float:
        return float(self.config.clock())

    def account_dir(self, account_id: str, create: bool = False) -> str:
        if not ACCOUNT_ID_RE.match(account_id):
            raise ValueError("bad account id")
        path = os.path.join(self.files_root, account_id)
        if create:
            os.makedirs(os.path.join(path, "thumbnails"), mode=0o700, exist_ok=True)
        return path

    def stored_path(self, account_id: str, name: str, thumbnail: bool = False) -> Optional[str]:
        """Path of a stored file, or None when the name could reach outside the account's folder."""
        if not isinstance(name, str) or not STORED_NAME_RE.match(name):
            return None
        base = os.path.realpath(self.account_dir(account_id))
        folder = os.path.join(base, "thumbnails") if thumbnail else base
        path = os.path.realpath(os.path.join(folder, name))
        if os.path.dirname(path) != folder:
            return None
        return path

    def close(self) -> None:
        self.db.close()

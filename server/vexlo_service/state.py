"""The service's shared state, reachable from every handler as request.app["state"]."""

import os
import re
import time
import uuid
from typing import Optional

from .config import Config
from .database import open_database
from .mailer import open_mailer
from .realtime import Hub
from .security import ACCOUNT_ID_RE, CodeBook, TokenSigner, load_or_create_secret
from .throttle import Throttle
from .workers import WorkerPool

# Names of stored files are made here: 32 hex digits and an optional short extension.
STORED_NAME_RE = re.compile(r"^[0-9a-f]{32}(\.[a-z0-9]{1,10})?$")
# With a shared data folder another process may be receiving into tmp/ right now.
SHARED_TMP_MAX_AGE = 24 * 3600


class ServiceState:
    def __init__(self, config: Config) -> None:
        self.config = config
        # Largest JSON body: the largest text plus room for the other members.
        self.body_limit = config.max_text_bytes + 65536
        # Tells this process's own realtime notices apart from those of its peers.
        self.process_id = uuid.uuid4().hex
        os.makedirs(config.data_dir, mode=0o700, exist_ok=True)
        self.files_root = os.path.join(config.data_dir, "files")
        self.tmp_dir = os.path.join(config.data_dir, "tmp")
        os.makedirs(self.files_root, mode=0o700, exist_ok=True)
        os.makedirs(self.tmp_dir, mode=0o700, exist_ok=True)
        self._clear_tmp()
        secret = load_or_create_secret(config.data_dir)
        self.signer = TokenSigner(secret)
        self.codes = CodeBook(secret)
        self.db = open_database(config, config.data_dir)
        self.mailer = open_mailer(config)
        self.hub = Hub(self)
        self.workers = WorkerPool(config.workers, config.worker_queue)
        self.throttle = Throttle(self)
        # Test hook state: replies still to fail, as [count, status, detail, path prefix].
        self.fail_plan: Optional[list] = None

    async def open(self) -> None:
        if hasattr(self.db, "open"):
            await self.db.open()
        await self.db.migrate()
        await self.hub.start()

    def _clear_tmp(self) -> None:
        """Half-received uploads of an earlier run are worthless; with a database shared by
        several processes only old ones are certainly nobody's."""
        shared = bool(self.config.database_url)
        for name in os.listdir(self.tmp_dir):
            path = os.path.join(self.tmp_dir, name)
            try:
                if shared and time.time() - os.stat(path).st_mtime < SHARED_TMP_MAX_AGE:
                    continue
                os.unlink(path)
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

    async def close(self) -> None:
        self.workers.close()
        await self.db.close()

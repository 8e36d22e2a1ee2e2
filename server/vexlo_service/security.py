"""Secrets: the server key, password hashes, session tokens and one-time codes."""

import base64
import binascii
import hashlib
import hmac
import json
import os
import re
import secrets
import tempfile
from dataclasses import dataclass
from typing import Optional

SECRET_FILE = "server-secret.key"
ACCOUNT_ID_RE = re.compile(r"^[0-9a-f-]{1,64}$")
DEVICE_ID_RE = re.compile(r"^[0-9a-f-]{1,64}$")

# Memory-hard parameters: 16 MiB and about 50 ms per hash on a desktop core.
_SCRYPT_N = 2 ** 14
_SCRYPT_R = 8
_SCRYPT_P = 1
_SCRYPT_LEN = 32


def b64url(data: bytes) -> str:
    return base64.urlsafe_b64encode(data).rstrip(b"=").decode("ascii")


def b64url_decode(text: str) -> bytes:
    if not isinstance(text, str) or not re.fullmatch(r"[A-Za-z0-9_-]*={0,2}", text):
        raise ValueError("not URL-safe Base64")
    text = text.rstrip("=")
    return base64.urlsafe_b64decode(text + "=" * (-len(text) % 4))


def load_or_create_secret(data_dir: str) -> bytes:
    """The signing key lives beside the database, readable by the service's user only.

    It is written under a temporary name and linked into place, so that processes starting
    together on a shared folder all end up with the same complete key.
    """
    path = os.path.join(data_dir, SECRET_FILE)
    if not os.path.exists(path):
        fd, tmp = tempfile.mkstemp(dir=data_dir, prefix=".secret-")
        try:
            with os.fdopen(fd, "wb") as f:
                f.write(secrets.token_bytes(32))
                f.flush()
                os.fsync(f.fileno())
            os.chmod(tmp, 0o600)
            try:
                os.link(tmp, path)
            except FileExistsError:
                pass
        finally:
            os.unlink(tmp)
    with open(path, "rb") as f:
        key = f.read()
    if len(key) < 32:
        raise RuntimeError(f"{path} is damaged; delete it to sign every session out")
    os.chmod(path, 0o600)
    return key


def hash_password(password: str, salt: Optional[bytes] = None) -> tuple:
    salt = salt or secrets.token_bytes(16)
    digest = hashlib.scrypt(password.encode("utf-8"), salt=salt, n=_SCRYPT_N, r=_SCRYPT_R,
                            p=_SCRYPT_P, dklen=_SCRYPT_LEN, maxmem=64 * 1024 * 1024)
    return salt, digest


def check_password(password: str, salt: bytes, expected: bytes) -> bool:
    _, digest = hash_password(password, salt)
    return hmac.compare_digest(digest, expected)


_DUMMY_SALT = secrets.token_bytes(16)


def burn_password_time(password: str) -> None:
    """Unknown accounts cost as much time as known ones, so timing does not reveal e-mails."""
    hash_password(password, _DUMMY_SALT)


def valid_encryption_key(value) -> bool:
    if not isinstance(value, str) or not value:
        return False
    try:
        return len(b64url_decode(value)) == 32
    except (ValueError, binascii.Error):
        return False


def normalise_encryption_key(value: str) -> str:
    return b64url(b64url_decode(value))


@dataclass
class TokenClaims:
    account_id: str
    device_id: str
    expires_at: int


class TokenSigner:
    def __init__(self, secret: bytes) -> None:
        self._key = hmac.new(secret, b"vexlo session token v1", hashlib.sha256).digest()

    def _sign(self, payload: bytes) -> str:
        return b64url(hmac.new(self._key, payload, hashlib.sha256).digest())

    def issue(self, account_id: str, device_id: str, expires_at: int) -> str:
        body = json.dumps({"u": account_id, "d": device_id, "exp": int(expires_at)},
                          separators=(",", ":")).encode("utf-8")
        head = b64url(body)
        return f"{head}.{self._sign(head.encode('ascii'))}"

    def read(self, token) -> Optional[TokenClaims]:
        """Claims of a token with a valid signature, expired or not; None for anything else."""
        if not isinstance(token, str) or len(token) > 1024 or "." not in token:
            return None
        head, sig = token.split(".", 1)
        try:
            expected = self._sign(head.encode("ascii"))
        except UnicodeEncodeError:
            return None
        if not hmac.compare_digest(expected.encode("ascii"), sig.encode("utf-8", "replace")):
            return None
        try:
            claims = json.loads(b64url_decode(head))
        except (ValueError, binascii.Error, UnicodeDecodeError):
            return None
        if not isinstance(claims, dict):
            return None
        u, d, exp = claims.get("u"), claims.get("d"), claims.get("exp")
        if not (isinstance(u, str) and ACCOUNT_ID_RE.match(u) and isinstance(d, str)
                and DEVICE_ID_RE.match(d) and isinstance(exp, int) and not isinstance(exp, bool)):
            return None
        return TokenClaims(u, d, exp)


class CodeBook:
    """Six-digit codes are kept only as keyed hashes."""

    def __init__(self, secret: bytes) -> None:
        self._key = hmac.new(secret, b"vexlo one-time codes v1", hashlib.sha256).digest()

    @staticmethod
    def new_code() -> str:
        return f"{secrets.randbelow(1_000_000):06d}"

    def digest(self, purpose: str, email: str, code: str) -> bytes:
        text = f"{purpose}\0{email}\0{code}".encode("utf-8")
        return hmac.new(self._key, text, hashlib.sha256).digest()

    def pairing_digest(self, token: str) -> bytes:
        return hmac.new(self._key, b"pair\0" + token.encode("utf-8"), hashlib.sha256).digest()

"""Outgoing mail: this service writes every message to a log file, one JSON object per line."""

import json
import os


class Mailer:
    def __init__(self, path: str) -> None:
        self.path = path
        folder = os.path.dirname(path)
        if folder:
            os.makedirs(folder, exist_ok=True)

    def send_code(self, email: str, purpose: str, code: str) -> None:
        line = json.dumps({"email": email, "purpose": purpose, "code": code},
                          ensure_ascii=False) + "\n"
        fd = os.open(self.path, os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o600)
        try:
            os.write(fd, line.encode("utf-8"))
        finally:
            os.close(fd)

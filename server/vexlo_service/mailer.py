"""Outgoing mail: through SMTP when an operator configures a server, else into a log file (one
JSON object per line) for local use and tests."""

import asyncio
import json
import logging
import os
from email.message import EmailMessage

log = logging.getLogger("vexlo.server")

_SUBJECTS = {"verify": "Код подтверждения Vexlo", "reset": "Сброс пароля Vexlo"}
_TEXTS = {
    "verify": "Ваш код подтверждения регистрации в Vexlo: {code}\n\n"
              "Код действует {minutes} мин. Если вы не регистрировались, просто удалите письмо.\n",
    "reset": "Ваш код для сброса пароля Vexlo: {code}\n\n"
             "Код действует {minutes} мин. Если вы не запрашивали сброс, просто удалите письмо; "
             "пароль останется прежним.\n",
}


class MailError(Exception):
    pass


class LogMailer:
    def __init__(self, path: str) -> None:
        self.path = path
        folder = os.path.dirname(path)
        if folder:
            os.makedirs(folder, exist_ok=True)

    async def send_code(self, email: str, purpose: str, code: str) -> None:
        line = json.dumps({"email": email, "purpose": purpose, "code": code},
                          ensure_ascii=False) + "\n"
        fd = os.open(self.path, os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o600)
        try:
            os.write(fd, line.encode("utf-8"))
        finally:
            os.close(fd)


class SmtpMailer:
    def __init__(self, config) -> None:
        self.config = config

    def message(self, email: str, purpose: str, code: str) -> EmailMessage:
        cfg = self.config
        msg = EmailMessage()
        msg["From"] = cfg.smtp_from or cfg.smtp_user
        msg["To"] = email
        msg["Subject"] = _SUBJECTS[purpose]
        msg.set_content(_TEXTS[purpose].format(code=code, minutes=max(1, cfg.code_ttl // 60)))
        return msg

    async def send_code(self, email: str, purpose: str, code: str) -> None:
        import aiosmtplib
        cfg = self.config
        try:
            await aiosmtplib.send(
                self.message(email, purpose, code), hostname=cfg.smtp_host, port=cfg.smtp_port,
                username=cfg.smtp_user or None, password=cfg.smtp_password or None,
                use_tls=cfg.smtp_security == "tls", start_tls=cfg.smtp_security == "starttls",
                timeout=cfg.smtp_timeout)
        except (aiosmtplib.SMTPException, OSError, asyncio.TimeoutError) as e:
            # The address and the code stay out of the log.
            log.warning("mail to the SMTP server failed: %s", type(e).__name__)
            raise MailError() from e


def open_mailer(config):
    if config.smtp_host:
        if not (config.smtp_from or config.smtp_user):
            raise SystemExit("--smtp-host needs --smtp-from or --smtp-user")
        return SmtpMailer(config)
    return LogMailer(config.mail_log)

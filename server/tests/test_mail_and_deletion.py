"""Codes sent through a real SMTP server (a local sink), and deleting an account with all it
holds."""

import asyncio
import email
import os
import re
import socket
from email import policy

from aiosmtpd.smtp import SMTP

from harness import PASSWORD, Server, asynctest, png_bytes


class Sink:
    def __init__(self) -> None:
        self.messages = []
        self.arrived = asyncio.Event()

    async def handle_DATA(self, server, session, envelope):
        self.messages.append((envelope.rcpt_tos,
                              email.message_from_bytes(envelope.content, policy=policy.default)))
        self.arrived.set()
        return "250 OK"

    async def next_code(self) -> tuple:
        await asyncio.wait_for(self.arrived.wait(), 5)
        self.arrived.clear()
        rcpt, msg = self.messages[-1]
        code = re.search(r"\b(\d{6})\b", msg.get_content()).group(1)
        return rcpt, msg, code


async def _smtp_sink():
    sink = Sink()
    server = await asyncio.get_running_loop().create_server(
        lambda: SMTP(sink), "127.0.0.1", 0)
    return sink, server, server.sockets[0].getsockname()[1]


def _closed_port() -> int:
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


@asynctest
async def test_codes_travel_by_smtp_when_configured(tmp_path):
    sink, smtp, port = await _smtp_sink()
    try:
        async with Server(tmp_path, smtp_host="127.0.0.1", smtp_port=port, smtp_security="none",
                          smtp_from="sync@example.org") as srv:
            await srv.call("POST", "/v1/auth/register", expect=202, json={
                "email": "mail@example.com", "password": PASSWORD, "device_name": "PC"})
            rcpt, msg, code = await sink.next_code()
            assert rcpt == ["mail@example.com"] and msg["From"] == "sync@example.org"
            assert msg["Subject"] == "Код подтверждения Vexlo"
            await srv.call("POST", "/v1/auth/register/verify", expect=201,
                           json={"email": "mail@example.com", "code": code})
            await srv.call("POST", "/v1/auth/password/reset/request", expect=202,
                           json={"email": "mail@example.com"})
            _, msg, code = await sink.next_code()
            assert msg["Subject"] == "Сброс пароля Vexlo"
            await srv.call("POST", "/v1/auth/password/reset/confirm", expect=200, json={
                "email": "mail@example.com", "code": code, "new_password": "another pass 1"})
            # Nothing goes to the mail log when mail is really sent.
            assert srv.mails() == []
    finally:
        smtp.close()
        await smtp.wait_closed()


@asynctest
async def test_unreachable_smtp_server(tmp_path):
    async with Server(tmp_path, smtp_host="127.0.0.1", smtp_port=_closed_port(),
                      smtp_security="none", smtp_from="sync@example.org", smtp_timeout=5) as srv:
        status, body = await srv.call("POST", "/v1/auth/register", json={
            "email": "down@example.com", "password": PASSWORD})
        assert status == 503 and body["detail"]
        # A reset request answers alike for every address, mail or no mail.
        status, _ = await srv.call("POST", "/v1/auth/password/reset/request",
                                   json={"email": "down@example.com"})
        assert status == 202


@asynctest
async def test_account_deletion_removes_everything(tmp_path):
    async with Server(tmp_path) as srv:
        a = await srv.register("gone@example.com")
        other = await srv.register("stays@example.com")
        for dev in (a, other):
            assert (await srv.media(dev, "file", png_bytes()))[0] == 200
        assert (await srv.media(a, "attachment", b"attached"))[0] == 200
        assert (await srv.text(a))[0] == 200
        folder = srv.state.account_dir(a.account_id)
        assert os.listdir(folder)
        status, body = await srv.call("DELETE", "/v1/account", a.token,
                                      json={"password": "not it"})
        assert status == 403 and body["detail"]
        _, body = await srv.call("DELETE", "/v1/account", a.token, expect=200,
                                 json={"password": PASSWORD})
        assert body == {"deleted_id": a.account_id}
        assert not os.path.exists(folder)
        await srv.call("GET", "/v1/clips", a.token, expect=401)
        await srv.call("POST", "/v1/auth/login", expect=403,
                       json={"email": "gone@example.com", "password": PASSWORD})
        for table in ("clips", "devices", "pairings", "diagnostics"):
            row = await srv.state.db.one(f"SELECT COUNT(*) FROM {table} WHERE account_id = ?",
                                         (a.account_id,))
            assert row[0] == 0, table
        # The address is free again, and the other account is untouched.
        b = await srv.register("gone@example.com")
        _, clips = await srv.call("GET", "/v1/clips?kind=", b.token, expect=200)
        assert clips == []
        _, clips = await srv.call("GET", "/v1/clips?kind=", other.token, expect=200)
        assert len(clips) == 1

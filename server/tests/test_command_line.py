"""The service as users and client test suites start it: one command, one line with the URL."""

import asyncio
import json
import os
import re
import stat
import subprocess
import urllib.error
import urllib.request

import pytest

from harness import database_for_test

SERVER = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                      "vexlo_server.py")


def _post(url: str, body: dict):
    req = urllib.request.Request(url, data=json.dumps(body).encode(), method="POST",
                                 headers={"Content-Type": "application/json"})
    try:
        with urllib.request.urlopen(req, timeout=10) as resp:
            return resp.status, json.loads(resp.read())
    except urllib.error.HTTPError as e:
        return e.code, json.loads(e.read())


def test_starts_prints_url_and_serves(tmp_path):
    data, mail = tmp_path / "data", tmp_path / "mail" / "codes.log"
    database = asyncio.run(database_for_test())
    proc = subprocess.Popen(
        ["/usr/bin/python3", SERVER, "--port", "0", "--data", str(data), "--mail-log", str(mail),
         "--token-ttl", "120"] + (["--database", database] if database else []),
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        line = proc.stdout.readline()
        assert re.fullmatch(r"http://127\.0\.0\.1:\d+\n", line), line
        url = line.strip()
        status, body = _post(url + "/v1/auth/register",
                             {"email": "cli@example.com", "password": "12345678"})
        assert status == 202 and body["verification_required"] is True
        entry = json.loads(mail.read_text().splitlines()[-1])
        assert entry["email"] == "cli@example.com" and entry["purpose"] == "verify"
        assert re.fullmatch(r"\d{6}", entry["code"])
        status, body = _post(url + "/v1/auth/register/verify",
                             {"email": "cli@example.com", "code": entry["code"]})
        assert status == 201 and body["token"]
        status, body = _post(url + "/v1/auth/logout-all", {})
        assert status == 401 and body["detail"]
        secret = data / "server-secret.key"
        assert stat.S_IMODE(secret.stat().st_mode) == 0o600
    finally:
        proc.terminate()
        assert proc.wait(timeout=10) == 0
    assert proc.stdout.read() == ""


@pytest.mark.engines("sqlite")  # refused before any storage is opened
def test_bad_options_are_refused(tmp_path):
    for options in (["--port", "x"], ["--data", str(tmp_path), "--smtp-host", "mail.example"],
                    ["--data", str(tmp_path), "--idle-timeout", "0"]):
        proc = subprocess.run(["/usr/bin/python3", SERVER] + options,
                              capture_output=True, text=True, timeout=30)
        assert proc.returncode == 2 and proc.stdout == "" and proc.stderr, options

"""Idle and slow connections are closed after a timeout and one address cannot hold more than
its share of connections, so that idle sockets cannot starve everybody else."""

import asyncio
import os
import resource
import socket
import subprocess

import aiohttp
import pytest

from harness import WAIT, Server, asynctest, next_message

SERVER = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                      "vexlo_server.py")
SMALL = {"idle_timeout": 0.3, "body_timeout": 0.3, "connections_per_address": 4}


async def _connect(srv):
    host, port = srv.url.rsplit("/", 1)[-1].rsplit(":", 1)
    return await asyncio.open_connection(host, int(port))


async def _closed_by_server(reader) -> bytes:
    """What the server sent before it closed the connection."""
    try:
        return await asyncio.wait_for(reader.read(), WAIT)
    except ConnectionResetError:
        return b""


async def _fresh_client(srv) -> None:
    # Pooled keep-alive connections would count against the cap and be closed under us.
    await srv.http.close()
    srv.http = aiohttp.ClientSession(connector=aiohttp.TCPConnector(force_close=True))


@asynctest
async def test_idle_connections_are_closed_and_capped_per_address(tmp_path):
    async with Server(tmp_path, **SMALL) as srv:
        await _fresh_client(srv)
        a = await srv.register("idle@example.com")
        idle = [await _connect(srv) for _ in range(4)]

        async def all_four_admitted() -> None:
            while srv.state.site.guard.open_from("127.0.0.1") < 4:
                await asyncio.sleep(0.01)
        await asyncio.wait_for(all_four_admitted(), WAIT)
        # A fifth connection from the same address is dropped at once.
        reader, writer = await _connect(srv)
        writer.write(b"GET /v1/clips HTTP/1.1\r\nHost: x\r\n\r\n")
        assert await _closed_by_server(reader) == b""
        writer.close()
        # The idle ones are closed after the timeout; then calls work again.
        for reader, writer in idle:
            assert await _closed_by_server(reader) == b""
            writer.close()
        await srv.call("GET", "/v1/clips?kind=", a.token, expect=200)


@asynctest
async def test_a_request_head_sent_byte_by_byte_is_cut_off(tmp_path):
    async with Server(tmp_path, **SMALL) as srv:
        await _fresh_client(srv)
        reader, writer = await _connect(srv)
        head = b"GET /v1/clips HTTP/1.1\r\nHost: x\r\nX-Pad: " + b"a" * 10_000

        async def trickle() -> None:
            for byte in head:
                writer.write(bytes([byte]))
                await asyncio.sleep(0.02)
        sender = asyncio.create_task(trickle())
        # Closed although bytes keep coming, long before the head could be complete.
        assert await _closed_by_server(reader) == b""
        assert not sender.done()
        sender.cancel()
        writer.close()


@asynctest
async def test_a_stalled_body_is_refused(tmp_path):
    async with Server(tmp_path, **SMALL) as srv:
        await _fresh_client(srv)
        a = await srv.register("stall@example.com")
        reader, writer = await _connect(srv)
        writer.write(b"POST /v1/clips/text HTTP/1.1\r\nHost: x\r\nContent-Type: application/json"
                     b"\r\nAuthorization: Bearer " + a.token.encode() +
                     b"\r\nContent-Length: 1000\r\n\r\n{\"encrypted")
        answer = await _closed_by_server(reader)
        assert answer.startswith(b"HTTP/1.1 408"), answer[:100]
        writer.close()
        _, clips = await srv.call("GET", "/v1/clips?kind=", a.token, expect=200)
        assert clips == []


@asynctest
async def test_websockets_and_their_pushes_outlive_the_idle_timeout(tmp_path):
    async with Server(tmp_path, **SMALL) as srv:
        await _fresh_client(srv)
        a = await srv.register("live@example.com")
        ws = await srv.socket(a)
        # A plain idle connection opened after the socket is closed first: by then the
        # socket has been quiet for longer than the timeout.
        reader, writer = await _connect(srv)
        assert await _closed_by_server(reader) == b""
        writer.close()
        status, rec = await srv.text(a, "c3RpbGwgaGVyZQ==")
        assert status == 200
        assert (await next_message(ws))["id"] == rec["id"]
        await ws.close()


@pytest.mark.engines("sqlite")
def test_idle_connections_cannot_use_up_the_file_descriptors(tmp_path):
    """More idle connections than the process may open files: others are still served."""
    limit = 200
    proc = subprocess.Popen(
        ["/usr/bin/python3", SERVER, "--port", "0", "--data", str(tmp_path / "data"),
         "--connections-per-address", "100", "--idle-timeout", "60"],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
        preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_NOFILE, (limit, limit)))
    try:
        url = proc.stdout.readline().strip()
        port = int(url.rsplit(":", 1)[1])

        async def scenario() -> None:
            idle = []
            for _ in range(limit + 50):
                try:
                    idle.append(await asyncio.open_connection("127.0.0.1", port))
                except OSError:
                    break
            # Another client (another loopback address) is served at once.
            connector = aiohttp.TCPConnector(local_addr=("127.0.0.2", 0), force_close=True)
            async with aiohttp.ClientSession(connector=connector) as http:
                async with http.post(url + "/v1/auth/login", timeout=aiohttp.ClientTimeout(WAIT),
                                     json={"email": "x@example.com", "password": "p"}) as resp:
                    assert resp.status == 403
            for _, writer in idle:
                writer.close()

        asyncio.run(scenario())
    finally:
        proc.terminate()
        proc.wait(timeout=10)


@asynctest
async def test_a_client_that_stops_reading_a_download_is_cut_off(tmp_path):
    async with Server(tmp_path, **SMALL, max_attachment_bytes=64 << 20) as srv:
        await _fresh_client(srv)
        a = await srv.register("reader@example.com")
        data = os.urandom(16 << 20)
        _, rec = await srv.media(a, "attachment", data, name="big.bin")
        host, port = srv.url.rsplit("/", 1)[-1].rsplit(":", 1)
        sock = socket.socket()
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        sock.setblocking(False)
        await asyncio.get_running_loop().sock_connect(sock, (host, int(port)))
        reader, writer = await asyncio.open_connection(sock=sock)
        writer.write(f"GET /v1/files/{rec['file_name']} HTTP/1.1\r\nHost: x\r\n"
                     f"Authorization: Bearer {a.token}\r\n\r\n".encode())

        async def dropped() -> None:
            while srv.state.site.guard.open_from("127.0.0.1"):
                await asyncio.sleep(0.01)
        # Nothing is read here: the server gives up on this reader.
        await asyncio.wait_for(dropped(), WAIT)
        got = await _closed_by_server(reader)
        assert got.startswith(b"HTTP/1.1 200") and len(got) < len(data)
        writer.close()
        _, back = await srv.call("GET", f"/v1/files/{rec['file_name']}", a.token, expect=200)
        assert back == data

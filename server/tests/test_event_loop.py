"""CPU work (image checks, thumbnails, password hashes) runs in the bounded worker pool: while it
is in progress, unrelated calls are still answered."""

import asyncio
import os
import threading

from harness import WAIT, Server, asynctest, png_bytes

from vexlo_service import auth


class FileGate:
    """Holds image jobs in the worker processes until opened (see imagework.run_job)."""

    def __init__(self, tmp_path) -> None:
        self.path = str(tmp_path / "image-gate")

    async def wait_entered(self) -> None:
        async def entered() -> None:
            while not os.path.exists(self.path + ".entered"):
                await asyncio.sleep(0.01)
        await asyncio.wait_for(entered(), 30)  # the first job also starts a worker process

    def open(self) -> None:
        with open(self.path, "w"):
            pass

    @property
    def timed_out(self) -> bool:
        return os.path.exists(self.path + ".timed-out")


class Gate:
    """Holds whoever calls the wrapped function until opened: on the event loop that would be
    every request, in a worker only that one."""

    def __init__(self, fn) -> None:
        self._fn = fn
        self.entered = threading.Event()
        self.opened = threading.Event()
        self.calls = 0
        self.timed_out = False

    def __call__(self, *args, **kwargs):
        self.calls += 1
        self.entered.set()
        # Timing out means nobody could open it: the event loop itself was held.
        self.timed_out = not self.opened.wait(3 * WAIT)
        return self._fn(*args, **kwargs)

    async def wait_entered(self) -> None:
        loop = asyncio.get_running_loop()
        assert await loop.run_in_executor(None, self.entered.wait, WAIT)


async def _unrelated_call_is_answered(srv, dev) -> None:
    status, _ = await asyncio.wait_for(srv.call("GET", "/v1/clips?kind=", dev.token), WAIT)
    assert status == 200


@asynctest
async def test_image_work_runs_beside_other_calls(tmp_path):
    gate = FileGate(tmp_path)
    async with Server(tmp_path, image_gate=gate.path) as srv:
        a = await srv.register("img@example.com")
        upload = asyncio.create_task(srv.media(a, "file", png_bytes((300, 200))))
        # Held in the image check, then (gate still open) passing the thumbnail.
        await gate.wait_entered()
        await _unrelated_call_is_answered(srv, a)
        assert not upload.done()
        gate.open()
        status, rec = await upload
        assert status == 200 and rec["has_thumbnail"]
        assert not gate.timed_out


@asynctest
async def test_password_hashing_runs_beside_other_calls(tmp_path, monkeypatch):
    async with Server(tmp_path) as srv:
        a = await srv.register("hash@example.com")
        gate = Gate(auth.check_password)
        monkeypatch.setattr(auth, "check_password", gate)
        login = asyncio.create_task(srv.call("POST", "/v1/auth/login", json={
            "email": "hash@example.com", "password": "wrong password"}))
        await gate.wait_entered()
        await _unrelated_call_is_answered(srv, a)
        gate.opened.set()
        assert (await login)[0] == 403
        assert not gate.timed_out


@asynctest
async def test_worker_pool_is_bounded(tmp_path):
    gate = FileGate(tmp_path)
    async with Server(tmp_path, workers=1, worker_queue=1, image_gate=gate.path) as srv:
        a = await srv.register("bound@example.com")
        images = [png_bytes((10 + i, 10)) for i in range(3)]
        first = asyncio.create_task(srv.media(a, "file", images[0]))
        await gate.wait_entered()
        second = asyncio.create_task(srv.media(a, "file", images[1]))

        async def queued() -> None:
            while srv.state.workers.pending < 2:
                await asyncio.sleep(0.01)
        await asyncio.wait_for(queued(), WAIT)
        # One job running and one waiting fill the pool: a third is refused, not queued.
        status, body = await srv.media(a, "file", images[2])
        assert status == 503 and body["detail"]
        await _unrelated_call_is_answered(srv, a)
        gate.open()
        assert [(await t)[0] for t in (first, second)] == [200, 200]
        assert (await srv.media(a, "file", images[2]))[0] == 200

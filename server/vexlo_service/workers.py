"""A bounded pool of threads for CPU work (image checks, thumbnails, password hashes), so that one
client's heavy request never holds up everybody else's on the event loop."""

import asyncio
import functools
from concurrent.futures import ThreadPoolExecutor

from .errors import ApiError

BUSY = "Сервер перегружен. Повторите попытку позже"


class WorkerPool:
    def __init__(self, workers: int, queue: int) -> None:
        self._executor = ThreadPoolExecutor(max_workers=workers, thread_name_prefix="vexlo-work")
        self._limit = workers + queue
        self._pending = 0

    @property
    def pending(self) -> int:
        """Jobs running or waiting for a thread, including those whose caller went away."""
        return self._pending

    async def run(self, fn, *args, **kwargs):
        """Runs fn in a worker thread; 503 when the pool already has its fill of jobs."""
        if self._pending >= self._limit:
            raise ApiError(503, BUSY)
        loop = asyncio.get_running_loop()
        self._pending += 1
        job = self._executor.submit(functools.partial(fn, *args, **kwargs))
        # Counted until the thread is done, even when the waiting request is cancelled.
        job.add_done_callback(lambda _: _call_soon(loop, self._release))
        return await asyncio.wrap_future(job)

    def _release(self) -> None:
        self._pending -= 1

    def close(self) -> None:
        self._executor.shutdown(wait=False, cancel_futures=True)


def _call_soon(loop, fn) -> None:
    try:
        loop.call_soon_threadsafe(fn)
    except RuntimeError:
        pass  # the loop has closed: nobody counts any more

"""A bounded pool of threads for CPU work (image checks, thumbnails, password hashes), so that one
client's heavy request never holds up everybody else's on the event loop."""

import asyncio
import functools
import multiprocessing
from concurrent.futures import ProcessPoolExecutor, ThreadPoolExecutor

from .errors import ApiError

BUSY = "Сервер перегружен. Повторите попытку позже"


class WorkerPool:
    """Threads for password hashes (scrypt runs without holding the interpreter) and processes
    for image decoding (Pillow holds it in long stretches). Together they take at most
    `workers + queue` jobs; more are refused with 503."""

    def __init__(self, workers: int, queue: int) -> None:
        self._workers = workers
        self._executor = ThreadPoolExecutor(max_workers=workers, thread_name_prefix="vexlo-work")
        self._processes = None  # started with the first image
        self._limit = workers + queue
        self._pending = 0

    @property
    def pending(self) -> int:
        """Jobs running or waiting for a thread, including those whose caller went away."""
        return self._pending

    async def run(self, fn, *args, **kwargs):
        """Runs fn in a worker thread; 503 when the pool already has its fill of jobs."""
        return await self._submit(self._executor, functools.partial(fn, *args, **kwargs))

    async def run_process(self, fn, *args):
        """Runs fn(*args) in a worker process; fn and its arguments must be picklable."""
        if self._processes is None:
            # Not forked: the service has threads and open sockets.
            self._processes = ProcessPoolExecutor(
                max_workers=self._workers, mp_context=multiprocessing.get_context("spawn"))
        return await self._submit(self._processes, fn, *args)

    async def _submit(self, executor, fn, *args):
        if self._pending >= self._limit:
            raise ApiError(503, BUSY)
        loop = asyncio.get_running_loop()
        self._pending += 1
        try:
            job = executor.submit(fn, *args)
        except BaseException:
            self._pending -= 1
            raise
        # Counted until the thread is done, even when the waiting request is cancelled.
        job.add_done_callback(lambda _: _call_soon(loop, self._release))
        return await asyncio.wrap_future(job)

    def _release(self) -> None:
        self._pending -= 1

    def close(self) -> None:
        self._executor.shutdown(wait=False, cancel_futures=True)
        if self._processes is not None:
            self._processes.shutdown(wait=True, cancel_futures=True)
            self._processes = None


def _call_soon(loop, fn) -> None:
    try:
        loop.call_soon_threadsafe(fn)
    except RuntimeError:
        pass  # the loop has closed: nobody counts any more

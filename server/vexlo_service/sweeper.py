"""The periodic image retention sweep."""

import asyncio
import logging

from . import store

log = logging.getLogger("vexlo.server")


async def run_sweep(state) -> dict:
    """One pass; expired images only lose their cloud copy, so devices are told to re-check."""
    removed = await store.sweep_expired_images(state)
    await state.throttle.sweep()
    await state.hub.sweep()
    for account_id in removed:
        await state.hub.publish(account_id, {"type": "account_updated", "source_device_id": ""})
    return removed


async def sweep_forever(state) -> None:
    while True:
        try:
            await run_sweep(state)
        except Exception:
            log.exception("retention sweep failed")
        await asyncio.sleep(state.config.sweep_interval)

"""Hooks for client test suites, present only with --enable-test-hooks."""

from aiohttp import web

from .errors import ApiError, error_reply, json_object, reply
from .sweeper import run_sweep

HOOK_PREFIX = "/v1/test/"


@web.middleware
async def fail_middleware(request: web.Request, handler):
    """Makes the next N replies (optionally only under a path prefix) fail with a given status."""
    state = request.app["state"]
    plan = state.fail_plan
    if plan and not request.path.startswith(HOOK_PREFIX) and request.path.startswith(plan[3]):
        plan[0] -= 1
        if plan[0] <= 0:
            state.fail_plan = None
        return error_reply(plan[1], plan[2])
    return await handler(request)


async def fail_next(request: web.Request) -> web.Response:
    body = await json_object(request)
    count, status = body.get("count", 1), body.get("status", 503)
    detail, prefix = body.get("detail", "Сервис временно недоступен"), body.get("path_prefix", "/")
    if not (isinstance(count, int) and count >= 0 and isinstance(status, int)
            and 400 <= status <= 599 and isinstance(detail, str) and isinstance(prefix, str)):
        raise ApiError(422, "count >= 0, status 400..599, detail and path_prefix texts")
    request.app["state"].fail_plan = [count, status, detail, prefix] if count else None
    return reply({"count": count})


async def sweep(request: web.Request) -> web.Response:
    state = request.app["state"]
    removed = await run_sweep(state)
    return reply({"removed_ids": [i for ids in removed.values() for i in ids]})


def add_routes(app: web.Application) -> None:
    app.router.add_post(HOOK_PREFIX + "fail-next", fail_next)
    app.router.add_post(HOOK_PREFIX + "sweep", sweep)

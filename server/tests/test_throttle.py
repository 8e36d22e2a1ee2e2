"""Guessing is slowed down: sign-in failures, wrong codes and mailed codes are counted per account
and per client address, the first few are free and each further one waits twice as long. The
answers never tell whether an account exists."""

import asyncio

from harness import PASSWORD, Server, asynctest

LIMITS = {"throttle_account": 3, "throttle_address": 6, "throttle_delay": 10.0,
          "throttle_max_delay": 1000.0, "throttle_window": 3600.0}


def _wrong(code: str) -> str:
    return "000000" if code != "000000" else "111111"


async def _confirm(srv, email: str, code: str):
    return await srv.call("POST", "/v1/auth/password/reset/confirm", json={
        "email": email, "code": code, "new_password": "another pass 1"})


@asynctest
async def test_reset_codes_cannot_be_guessed_by_asking_again(tmp_path):
    async with Server(tmp_path, code_attempts=5, **LIMITS) as srv:
        await srv.register("guess@example.com")
        statuses = []
        for guesses in (1, 2):
            # Each request re-arms the code; the failures must carry over regardless.
            await srv.call("POST", "/v1/auth/password/reset/request", expect=202,
                           json={"email": "guess@example.com"})
            code = srv.last_code("guess@example.com", "reset")
            for _ in range(guesses):
                status, body = await _confirm(srv, "guess@example.com", _wrong(code))
                statuses.append(status)
        assert statuses == [400, 400, 400]
        # Three failures: now even the right code has to wait, with a growing delay.
        status, body = await _confirm(srv, "guess@example.com", code)
        assert status == 429 and body["detail"]
        srv.clock.advance(10)
        status, _ = await _confirm(srv, "guess@example.com", _wrong(code))
        assert status == 400
        status, _ = await _confirm(srv, "guess@example.com", code)
        assert status == 429
        srv.clock.advance(19)
        assert (await _confirm(srv, "guess@example.com", code))[0] == 429
        srv.clock.advance(1)
        status, body = await _confirm(srv, "guess@example.com", code)
        assert status == 200, body


@asynctest
async def test_wrong_entries_survive_a_new_code(tmp_path):
    async with Server(tmp_path, code_attempts=3, throttle_account=50,
                      throttle_address=50) as srv:
        await srv.register("carry@example.com")
        await srv.call("POST", "/v1/auth/password/reset/request", expect=202,
                       json={"email": "carry@example.com"})
        first = srv.last_code("carry@example.com", "reset")
        for _ in range(2):
            assert (await _confirm(srv, "carry@example.com", _wrong(first)))[0] == 400
        await srv.call("POST", "/v1/auth/password/reset/request", expect=202,
                       json={"email": "carry@example.com"})
        second = srv.last_code("carry@example.com", "reset")
        # The third wrong entry in all kills the new code too.
        assert (await _confirm(srv, "carry@example.com", _wrong(second)))[0] == 400
        assert (await _confirm(srv, "carry@example.com", second))[0] == 400
        # Once it has expired a fresh code starts from zero.
        srv.clock.advance(srv.config.code_ttl + 1)
        await srv.call("POST", "/v1/auth/password/reset/request", expect=202,
                       json={"email": "carry@example.com"})
        third = srv.last_code("carry@example.com", "reset")
        assert (await _confirm(srv, "carry@example.com", third))[0] == 200


@asynctest
async def test_reset_requests_are_limited_alike_for_known_and_unknown_accounts(tmp_path):
    async with Server(tmp_path, **LIMITS) as srv:
        await srv.register("known@example.com")
        seen = {}
        for email in ("known@example.com", "unknown@example.com"):
            replies = []
            for _ in range(4):
                status, body = await srv.call("POST", "/v1/auth/password/reset/request",
                                              json={"email": email})
                replies.append((status, body["detail"]))
            seen[email] = replies
        assert seen["known@example.com"] == seen["unknown@example.com"]
        assert [s for s, _ in seen["known@example.com"]] == [202, 202, 202, 429]
        assert len([m for m in srv.mails() if m["purpose"] == "reset"]) == 3


@asynctest
async def test_failed_logins_are_limited_without_revealing_accounts(tmp_path):
    async with Server(tmp_path, **LIMITS) as srv:
        await srv.register("login@example.com")
        seen = {}
        for email in ("login@example.com", "nobody@example.com"):
            replies = []
            for _ in range(4):
                async with srv.http.post(srv.url + "/v1/auth/login", json={
                        "email": email, "password": "wrong password"}) as resp:
                    replies.append((resp.status, (await resp.json())["detail"],
                                    resp.headers.get("Retry-After")))
            seen[email] = replies
        assert seen["login@example.com"] == seen["nobody@example.com"]
        assert seen["login@example.com"][-1][0] == 429
        assert seen["login@example.com"][-1][2] == "10"
        # Blocked: the right password waits too, until the delay has passed.
        await srv.call("POST", "/v1/auth/login", expect=429,
                       json={"email": "login@example.com", "password": PASSWORD})
        srv.clock.advance(10)
        await srv.login("login@example.com")


@asynctest
async def test_one_address_cannot_spread_guesses_over_many_accounts(tmp_path):
    async with Server(tmp_path, **LIMITS) as srv:
        statuses = []
        for i in range(8):
            status, _ = await srv.call("POST", "/v1/auth/login", json={
                "email": f"user{i}@example.com", "password": "wrong password"})
            statuses.append(status)
        # Every account is fresh, but the address has used its six free failures.
        assert statuses[:6] == [403] * 6 and statuses[6] == 429
        status, body = await srv.call("POST", "/v1/auth/register/verify",
                                      json={"email": "user0@example.com", "code": "123456"})
        assert status == 400  # codes count separately from sign-ins


@asynctest
async def test_a_burst_of_parallel_guesses_gets_no_more_tries(tmp_path):
    async with Server(tmp_path, **LIMITS) as srv:
        await srv.register("burst@example.com")
        await srv.call("POST", "/v1/auth/password/reset/request", expect=202,
                       json={"email": "burst@example.com"})
        code = srv.last_code("burst@example.com", "reset")
        logins = [srv.call("POST", "/v1/auth/login", json={
            "email": "burst@example.com", "password": f"wrong {i}"}) for i in range(20)]
        codes = [_confirm(srv, "burst@example.com", f"{(int(code) + 1 + i) % 10 ** 6:06d}")
                 for i in range(20)]
        for burst in (logins, codes):
            statuses = sorted(status for status, _ in await asyncio.gather(*burst))
            # Judged one after the other: the free three, then everyone waits.
            assert statuses == [400 if burst is codes else 403] * 3 + [429] * 17, statuses


@asynctest
async def test_clients_behind_a_local_proxy_count_apart(tmp_path):
    async with Server(tmp_path, **LIMITS) as srv:
        async def fail(email: str, client: str) -> int:
            status, _ = await srv.call("POST", "/v1/auth/login", headers={
                "X-Forwarded-For": f"203.0.113.9, {client}"},
                json={"email": email, "password": "wrong password"})
            return status
        # The proxy's last entry names the client; the first one is whatever the client sent.
        assert [await fail(f"p{i}@example.com", "198.51.100.1") for i in range(7)] \
            == [403] * 6 + [429]
        assert await fail("other@example.com", "198.51.100.2") == 403

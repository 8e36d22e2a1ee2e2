// The per-user native-messaging host registration of the browsers.

#include "win_check.h"
#include "win_native_host_registry.h"

#include <windows.h>

#include <string>

using vexlo::win::HostRegistration;

namespace {

const std::wstring HOST = L"com.vexlo.test_host";

FILETIME last_write(const std::wstring& root)
{
    FILETIME time {};
    HKEY key = nullptr;
    const std::wstring path = vexlo::win::native_messaging_host_key(root, HOST);
    WIN_CHECK(RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS);
    WIN_CHECK(RegQueryInfoKeyW(
                  key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &time)
        == ERROR_SUCCESS);
    RegCloseKey(key);
    return time;
}

bool same_time(const FILETIME& a, const FILETIME& b)
{
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// A value that another tool wrote with a different type is replaced, not trusted.
void put_dword_default(const std::wstring& root)
{
    HKEY key = nullptr;
    const std::wstring path = vexlo::win::native_messaging_host_key(root, HOST);
    WIN_CHECK(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr)
        == ERROR_SUCCESS);
    const DWORD value = 1;
    WIN_CHECK(RegSetValueExW(key, nullptr, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value))
        == ERROR_SUCCESS);
    RegCloseKey(key);
}

} // namespace

int main()
{
    const auto roots = vexlo::win::native_messaging_browser_roots();
    WIN_CHECK(roots.size() == 3);
    WIN_CHECK(roots[0] == L"Software\\Google\\Chrome");
    WIN_CHECK(roots[1] == L"Software\\Chromium");
    WIN_CHECK(roots[2] == L"Software\\Microsoft\\Edge");
    WIN_CHECK(vexlo::win::native_messaging_host_key(roots[2], HOST)
        == L"Software\\Microsoft\\Edge\\NativeMessagingHosts\\com.vexlo.test_host");

    const std::wstring manifest = L"C:\\Users\\\u0410\u043d\u043d\u0430\\AppData\\Local\\Vexlo\\host.json";
    const std::wstring moved = L"D:\\Portable Vexlo\\host.json";
    for (const std::wstring& root : roots) {
        WIN_CHECK(vexlo::win::unregister_native_messaging_host(root, HOST) == 0);
        WIN_CHECK(vexlo::win::read_native_messaging_host(root, HOST).error == ERROR_FILE_NOT_FOUND);

        WIN_CHECK(vexlo::win::register_native_messaging_host(root, HOST, manifest) == HostRegistration::written);
        auto read = vexlo::win::read_native_messaging_host(root, HOST);
        WIN_CHECK(read.ok() && read.value == manifest);

        // The same path again leaves the key untouched.
        const FILETIME before = last_write(root);
        Sleep(20);
        WIN_CHECK(vexlo::win::register_native_messaging_host(root, HOST, manifest) == HostRegistration::unchanged);
        WIN_CHECK(same_time(before, last_write(root)));

        WIN_CHECK(vexlo::win::register_native_messaging_host(root, HOST, moved) == HostRegistration::written);
        read = vexlo::win::read_native_messaging_host(root, HOST);
        WIN_CHECK(read.ok() && read.value == moved);

        put_dword_default(root);
        WIN_CHECK(!vexlo::win::read_native_messaging_host(root, HOST).ok());
        WIN_CHECK(vexlo::win::register_native_messaging_host(root, HOST, manifest) == HostRegistration::written);
        WIN_CHECK(vexlo::win::read_native_messaging_host(root, HOST).value == manifest);

        WIN_CHECK(vexlo::win::unregister_native_messaging_host(root, HOST) == 0);
        WIN_CHECK(!vexlo::win::read_native_messaging_host(root, HOST).ok());
        WIN_CHECK(vexlo::win::unregister_native_messaging_host(root, HOST) == 0);
    }
    WIN_CHECK(vexlo::win::register_native_messaging_host(roots[0], HOST, L"") == HostRegistration::failed);
    WIN_CHECK(vexlo::win::register_native_messaging_host(roots[0], L"", manifest) == HostRegistration::failed);
    std::puts("native host registry: all checks passed");
    return 0;
}

#include "win_native_host_registry.h"

#include <windows.h>

namespace vexlo::win {

std::vector<std::wstring> native_messaging_browser_roots()
{
    return {GOOGLE_CHROME_ROOT, CHROMIUM_ROOT, MICROSOFT_EDGE_ROOT};
}

std::wstring native_messaging_host_key(const std::wstring& browser_root, const std::wstring& host_name)
{
    return browser_root + L"\\NativeMessagingHosts\\" + host_name;
}

Result<std::wstring> read_native_messaging_host(const std::wstring& browser_root, const std::wstring& host_name)
{
    const std::wstring path = native_messaging_host_key(browser_root, host_name);
    HKEY key = nullptr;
    LONG status = RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_QUERY_VALUE, &key);
    if (status != ERROR_SUCCESS)
        return {{}, static_cast<unsigned long>(status)};
    DWORD type = 0;
    DWORD size = 0;
    status = RegQueryValueExW(key, nullptr, nullptr, &type, nullptr, &size);
    std::wstring value;
    if (status == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
        value.resize(size / sizeof(wchar_t) + 1);
        DWORD capacity = static_cast<DWORD>(value.size() * sizeof(wchar_t));
        status = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &capacity);
        value.resize(capacity / sizeof(wchar_t));
        while (!value.empty() && value.back() == L'\0')
            value.pop_back();
    } else if (status == ERROR_SUCCESS) {
        status = ERROR_INVALID_DATA;
    }
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        return {{}, static_cast<unsigned long>(status)};
    return {value, 0};
}

HostRegistration register_native_messaging_host(
    const std::wstring& browser_root, const std::wstring& host_name, const std::wstring& manifest_path)
{
    if (browser_root.empty() || host_name.empty() || manifest_path.empty())
        return HostRegistration::failed;
    const Result<std::wstring> current = read_native_messaging_host(browser_root, host_name);
    if (current.ok() && current.value == manifest_path)
        return HostRegistration::unchanged;
    const std::wstring path = native_messaging_host_key(browser_root, host_name);
    HKEY key = nullptr;
    LONG status
        = RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS)
        return HostRegistration::failed;
    status = RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(manifest_path.c_str()),
        static_cast<DWORD>((manifest_path.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? HostRegistration::written : HostRegistration::failed;
}

unsigned long unregister_native_messaging_host(const std::wstring& browser_root, const std::wstring& host_name)
{
    const std::wstring path = native_messaging_host_key(browser_root, host_name);
    const LONG status = RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str());
    return status == ERROR_FILE_NOT_FOUND ? 0 : static_cast<unsigned long>(status);
}

} // namespace vexlo::win

#pragma once

#include "win_bytes.h"

#include <string>
#include <vector>

namespace vexlo::win {

// The per-user registry roots of the Chromium-based browsers that look for native-messaging hosts:
// HKEY_CURRENT_USER\<root>\NativeMessagingHosts\<host name>, whose default value is the manifest's path.
inline const wchar_t* const GOOGLE_CHROME_ROOT = L"Software\\Google\\Chrome";
inline const wchar_t* const CHROMIUM_ROOT = L"Software\\Chromium";
inline const wchar_t* const MICROSOFT_EDGE_ROOT = L"Software\\Microsoft\\Edge";
std::vector<std::wstring> native_messaging_browser_roots();

// The key path below HKEY_CURRENT_USER of one host for one browser.
std::wstring native_messaging_host_key(const std::wstring& browser_root, const std::wstring& host_name);

// The manifest path registered for the host (the key's default value); ERROR_FILE_NOT_FOUND when missing.
Result<std::wstring> read_native_messaging_host(const std::wstring& browser_root, const std::wstring& host_name);

enum class HostRegistration { unchanged, written, failed };

// Makes the key's default value the manifest path (REG_SZ), creating the key when needed. A value that already
// holds exactly that path is left alone, so starting the program again does not touch the registry.
HostRegistration register_native_messaging_host(
    const std::wstring& browser_root, const std::wstring& host_name, const std::wstring& manifest_path);

// Removes the host's key for that browser; a missing key is not an error. Returns 0 or the system error.
unsigned long unregister_native_messaging_host(const std::wstring& browser_root, const std::wstring& host_name);

} // namespace vexlo::win

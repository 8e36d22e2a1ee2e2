// Prepares the desktop the other Win32 suites share. Under wine without an X display no window can be
// created, so the prefix is switched to wine's display-less graphics driver before any suite starts the
// desktop; windows, focus and keyboard input then work without touching any X server. On Windows it does
// nothing.

#include <windows.h>

#include <cstdio>

int main()
{
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (!ntdll || !GetProcAddress(ntdll, "wine_get_version")) {
        std::puts("desktop: not wine, nothing to prepare");
        return 0;
    }
    HKEY key = nullptr;
    if (RegCreateKeyExW(
            HKEY_CURRENT_USER, L"Software\\Wine\\Drivers", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr)
        != ERROR_SUCCESS)
        return 1;
    const wchar_t driver[] = L"null";
    const LONG status
        = RegSetValueExW(key, L"Graphics", 0, REG_SZ, reinterpret_cast<const BYTE*>(driver), sizeof(driver));
    RegCloseKey(key);
    std::puts(status == ERROR_SUCCESS ? "desktop: wine uses its display-less driver" : "desktop: setting failed");
    return status == ERROR_SUCCESS ? 0 : 1;
}

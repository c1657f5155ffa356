#include "gamedata/env.h"

#include <stdlib.h>

#ifdef _WIN32
#include <windows.h>

#include <mutex>
#include <string>

namespace {

// Every value handed out, kept: a caller may hold one for the whole run.
struct kept_value {
    std::string name, value;
    kept_value* next;
};
kept_value* kept;
std::mutex kept_lock;

bool to_wide(const char* s, std::wstring* out)
{
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s, -1, nullptr, 0);
    if (n <= 0) return false;
    out->resize((size_t)n);
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s, -1, out->data(), n) == n;
}

bool to_utf8(const wchar_t* s, std::string* out)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, s, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return false;
    out->resize((size_t)n);
    if (WideCharToMultiByte(CP_UTF8, 0, s, -1, out->data(), n, nullptr, nullptr) != n) return false;
    out->pop_back();   // the terminator, which c_str() gives back
    return true;
}

}  // namespace

// The process's own block in UTF-16: the C runtime's narrow copy has the
// values in the ANSI code page, and its wide copy is made from that one.
const char* gd_getenv(const char* name)
{
    std::wstring wname, wvalue(256, L'\0');
    if (!to_wide(name, &wname)) return NULL;
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        DWORD n = GetEnvironmentVariableW(wname.c_str(), wvalue.data(), (DWORD)wvalue.size());
        if (n == 0 && GetLastError() != ERROR_SUCCESS) return NULL;   // not set (or unreadable)
        if (n < wvalue.size()) break;
        wvalue.resize(n);   // n counts the terminator when the buffer was short
    }
    std::string value;
    if (!to_utf8(wvalue.c_str(), &value)) return NULL;
    std::lock_guard<std::mutex> hold(kept_lock);
    for (kept_value* k = kept; k; k = k->next)
        if (k->name == name && k->value == value) return k->value.c_str();
    kept = new kept_value{name, value, kept};
    return kept->value.c_str();
}

#else

const char* gd_getenv(const char* name) { return getenv(name); }

#endif

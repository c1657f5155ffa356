/*
 * Whole-file and folder helpers over the wide Win32 calls: paths come in as UTF-8, pass through
 * wide, and names found go back through narrow. Cases get their folders from fresh_dir, which
 * builds on scratch_root, and remove_tree clears both a single case's folder and, at exit, the
 * whole root.
 */
#include "tests/support/windows_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include <algorithm>

#include <windows.h>

std::wstring wide(const std::string& s)
{
    // One UTF-8 byte never gives more than one UTF-16 unit, so size + 1 has room for the
    // terminator too. The count n includes that terminator: "é" is 2 bytes, n is 2 and the result
    // 1 unit long.
    std::wstring w(s.size() + 1, L'\0');
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.c_str(), -1, &w[0], (int)w.size());
    EXPECT_GT(n, 0) << s;
    w.resize(n > 0 ? (size_t)n - 1 : 0);
    return w;
}

std::string narrow(const wchar_t* w)
{
    // A UTF-16 unit takes at most 3 bytes of UTF-8; a surrogate pair takes 4 for its two units.
    std::string s(wcslen(w) * 3 + 1, '\0');
    int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, &s[0], (int)s.size(), NULL, NULL);
    s.resize(n > 0 ? (size_t)n - 1 : 0);
    return s;
}

void remove_tree(const std::wstring& dir)
{
    WIN32_FIND_DATAW d;
    HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &d);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = d.cFileName, p = dir + L"\\" + name;
            if (name == L"." || name == L"..") continue;
            // DeleteFileW refuses a read-only file, so the attributes are cleared first; the tests
            // below use those saved in d.
            SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_NORMAL);
            if ((d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(d.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                remove_tree(p);
            else if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveDirectoryW(p.c_str());
            else
                DeleteFileW(p.c_str());
        } while (FindNextFileW(h, &d));
        // The search handle must be closed before the folder is removed, as an open one keeps it
        // in use.
        FindClose(h);
    }
    RemoveDirectoryW(dir.c_str());
}

std::string read_file(const std::string& path)
{
    std::string s;
    // Sharing everything lets a file be read while another handle has it open for writing.
    HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           NULL, OPEN_EXISTING, 0, NULL);
    if (h == INVALID_HANDLE_VALUE) return "(unreadable)";
    char buf[65536];
    DWORD n;
    while (ReadFile(h, buf, sizeof buf, &n, NULL) && n > 0) s.append(buf, n);
    CloseHandle(h);
    return s;
}

void write_file(const std::string& path, const std::string& text)
{
    HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
    DWORD n = 0;
    WriteFile(h, text.data(), (DWORD)text.size(), &n, NULL);
    // Closed before the check, since a failing ASSERT returns at once. It leaves only this
    // function, and the calling case goes on.
    CloseHandle(h);
    ASSERT_EQ(n, text.size());
}

std::vector<std::string> names_in(const std::string& dir)
{
    std::vector<std::string> v;
    WIN32_FIND_DATAW d;
    HANDLE h = FindFirstFileW((wide(dir) + L"\\*").c_str(), &d);
    // A folder that cannot be searched gives the same empty list as an empty one.
    if (h == INVALID_HANDLE_VALUE) return v;
    do {
        if (wcscmp(d.cFileName, L".") != 0 && wcscmp(d.cFileName, L"..") != 0) v.push_back(narrow(d.cFileName));
    } while (FindNextFileW(h, &d));
    FindClose(h);
    std::sort(v.begin(), v.end());
    return v;
}

const std::string& scratch_root()
{
    static std::string root;
    if (root.empty()) {
        wchar_t tmp[MAX_PATH + 1];
        if (GetTempPathW(MAX_PATH + 1, tmp) == 0) abort();
        // GetTempPathW's result ends with a backslash, so none is added; the process id keeps
        // concurrent runs apart.
        root = narrow(tmp) + "kp_test_" + std::to_string(GetCurrentProcessId());
        CreateDirectoryW(wide(root).c_str(), NULL);
        atexit([] { remove_tree(wide(root)); });
    }
    return root;
}

std::string fresh_dir(const std::string& name)
{
    std::string d = scratch_root() + "\\" + name;
    // A folder left by an earlier call with the same name would make CreateDirectoryW fail.
    remove_tree(wide(d));
    EXPECT_TRUE(CreateDirectoryW(wide(d).c_str(), NULL)) << d;
    return d;
}

// The writer's and the readers' rules on Windows, as test_file_write.cpp
// checks them on Linux: UTF-8 paths into any folder, a temporary that is
// always a new file and never given up to anyone else, links and device
// names at a name, files that cannot be replaced, the folder lock and the
// cleaning of stale temporaries. The other process of a case is this
// program again, running one of the Child tests.
#include <errno.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gamedata/file_io.h"
#include "services/file_read.h"
#include "services/file_write.h"
#include "services/file_write_system.h"
#include "tests/support/windows_files.h"

#include <windows.h>
#include <winioctl.h>

namespace {

std::string env(const char* name)
{
    wchar_t buf[4096];
    DWORD n = GetEnvironmentVariableW(wide(name).c_str(), buf, 4096);
    return n > 0 && n < 4096 ? narrow(buf) : std::string();
}

bool exists(const std::string& path) { return GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }
DWORD attributes(const std::string& path) { return GetFileAttributesW(wide(path).c_str()); }

std::vector<std::string> temporaries_in(const std::string& dir)
{
    std::vector<std::string> t;
    for (const std::string& n : names_in(dir))
        if (fw_temporary_name(n.c_str())) t.push_back(n);
    return t;
}

// Which file stands at path: its volume's serial number and its index
// there; 0 when none can be told. Opening for the attributes alone is
// allowed whatever the file's sharing.
uint64_t file_id(const std::string& path)
{
    HANDLE h = CreateFileW(wide(path).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           NULL, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, NULL);
    if (h == INVALID_HANDLE_VALUE) return 0;
    BY_HANDLE_FILE_INFORMATION i;
    uint64_t id = 0;
    if (GetFileInformationByHandle(h, &i))
        id = ((uint64_t)i.nFileIndexHigh << 32 | i.nFileIndexLow) * 0x9E3779B97F4A7C15ull ^ i.dwVolumeSerialNumber;
    CloseHandle(h);
    return id;
}

// Sets a file's times an hour back.
void make_old(const std::string& path)
{
    HANDLE h = CreateFileW(wide(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           NULL, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, NULL);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER t;
    t.LowPart = now.dwLowDateTime;
    t.HighPart = now.dwHighDateTime;
    t.QuadPart -= 3600ull * 10000000ull;
    FILETIME old = {t.LowPart, t.HighPart};
    EXPECT_TRUE(SetFileTime(h, &old, &old, &old));
    CloseHandle(h);
}

// A symbolic link at link to target; "" when made, else why not.
std::string make_symlink(const std::string& link, const std::string& target, bool folder)
{
    DWORD flags = (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    if (CreateSymbolicLinkW(wide(link).c_str(), wide(target).c_str(), flags) &&
        (attributes(link) & FILE_ATTRIBUTE_REPARSE_POINT) && attributes(link) != INVALID_FILE_ATTRIBUTES)
        return "";
    DWORD e = GetLastError();
    if (folder) RemoveDirectoryW(wide(link).c_str());
    else DeleteFileW(wide(link).c_str());
    return "CreateSymbolicLinkW gave no link (error " + std::to_string(e) + ")";
}

// A junction at link to the folder target (a mount point's reparse data
// set on an empty folder); "" when made, else why not.
std::string make_junction(const std::string& link, const std::string& target)
{
    if (!CreateDirectoryW(wide(link).c_str(), NULL)) return "no folder for the junction";
    wchar_t full[MAX_PATH];
    GetFullPathNameW(wide(target).c_str(), MAX_PATH, full, NULL);
    std::wstring sub = L"\\??\\" + std::wstring(full), print = full;
    std::vector<unsigned char> buf(sizeof(DWORD) + 2 * sizeof(WORD) + 4 * sizeof(WORD) +
                                   (sub.size() + print.size() + 2) * sizeof(wchar_t));
    struct header {
        DWORD tag;
        WORD length, reserved;
        WORD sub_offset, sub_length, print_offset, print_length;
    } hd = {IO_REPARSE_TAG_MOUNT_POINT,
            (WORD)(buf.size() - 8),
            0,
            0,
            (WORD)(sub.size() * 2),
            (WORD)((sub.size() + 1) * 2),
            (WORD)(print.size() * 2)};
    memcpy(buf.data(), &hd, sizeof hd);
    memcpy(buf.data() + sizeof hd, sub.c_str(), (sub.size() + 1) * 2);
    memcpy(buf.data() + sizeof hd + (sub.size() + 1) * 2, print.c_str(), (print.size() + 1) * 2);
    HANDLE h = CreateFileW(wide(link).c_str(), GENERIC_WRITE, 0, NULL, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, NULL);
    DWORD got = 0;
    bool made = h != INVALID_HANDLE_VALUE &&
                DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, buf.data(), (DWORD)buf.size(), NULL, 0, &got, NULL);
    DWORD e = GetLastError();
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    if (made && (attributes(link) & FILE_ATTRIBUTE_REPARSE_POINT)) return "";
    RemoveDirectoryW(wide(link).c_str());
    return "FSCTL_SET_REPARSE_POINT made no junction (error " + std::to_string(e) + ")";
}

// This program again, running the Child test named, with KP_CHILD_PATH set
// to path; it is waited for until it has made path + ".ready" (ten seconds
// at most). The process, or NULL when it never got ready.
HANDLE child_start(const char* test, const std::string& path)
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(NULL, self, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(self) + L"\" --gtest_also_run_disabled_tests --gtest_filter=Child." +
                        wide(test);
    SetEnvironmentVariableW(L"KP_CHILD_PATH", wide(path).c_str());
    // Its report of the one test it runs goes nowhere: neither to the
    // screen nor over this program's report file.
    wchar_t report[1024];
    DWORD report_len = GetEnvironmentVariableW(L"GTEST_OUTPUT", report, 1024);
    SetEnvironmentVariableW(L"GTEST_OUTPUT", NULL);
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, NULL, TRUE};
    HANDLE nul = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, NULL);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = si.hStdOutput = si.hStdError = nul;
    PROCESS_INFORMATION pi;
    std::string ready = path + ".ready";
    DeleteFileW(wide(ready).c_str());
    BOOL made = CreateProcessW(NULL, &line[0], NULL, NULL, TRUE, 0, NULL, NULL, &si, &pi);
    SetEnvironmentVariableW(L"KP_CHILD_PATH", NULL);
    if (report_len > 0 && report_len < 1024) SetEnvironmentVariableW(L"GTEST_OUTPUT", report);
    if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
    if (!made) return NULL;
    CloseHandle(pi.hThread);
    for (int waited = 0; waited < 10000 && !exists(ready); waited += 20) {
        if (WaitForSingleObject(pi.hProcess, 20) == WAIT_OBJECT_0) break;
    }
    if (!exists(ready)) {
        TerminateProcess(pi.hProcess, 1);
        WaitForSingleObject(pi.hProcess, INFINITE);
        CloseHandle(pi.hProcess);
        return NULL;
    }
    DeleteFileW(wide(ready).c_str());
    return pi.hProcess;
}

// Ends a child as a kill does, at once.
void child_kill(HANDLE p)
{
    if (!p) return;
    TerminateProcess(p, 9);
    WaitForSingleObject(p, INFINITE);
    CloseHandle(p);
}

void child_ready(const std::string& path) { write_file(path + ".ready", "r"); }

// A player's file at p is refused, and the refusal named once: two writes,
// one line.
void expect_refused_once(const std::string& p)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(host_write_file_atomic(p.c_str(), "x", 1), -1);
    EXPECT_EQ(host_write_file_atomic(p.c_str(), "x", 1), -1);
    std::string said = testing::internal::GetCapturedStderr();
    size_t at = said.find(p + " is not a regular file");
    EXPECT_NE(at, std::string::npos) << said;
    EXPECT_EQ(said.find(p + " is not a regular file", at + 1), std::string::npos) << "said once";
}

// A device's name: refused as a player's file, and by the readers, and never
// taken for a file by the game data's calls.
void expect_device_refused(const std::string& p)
{
    expect_refused_once(p);
    char buf[8];
    size_t n = 0;
    const char* why = nullptr;
    EXPECT_EQ(host_read_input(p.c_str(), buf, sizeof buf, &n, &why), HOST_READ_REFUSED);
    EXPECT_EQ(gd_kind(p.c_str(), nullptr), GD_KIND_OTHER);
    errno = 0;
    EXPECT_EQ(gd_open_regular(p.c_str()), nullptr);
    EXPECT_EQ(errno, ENODEV);
}

// The writer's calls to the system as it makes them: this program's imports
// of them replaced by recorders that pass each call on, or fail it when a
// case asks. Only calls on paths under `watched` are recorded; the handle
// the temporary file was made with is "own".
struct call_record {
    std::wstring watched;
    std::vector<std::string> calls;
    HANDLE own = INVALID_HANDLE_VALUE;
    bool fail_flush = false;
    DWORD fail_rename = 0;   // the error every rename fails with; 0: none
};
call_record rec;

decltype(&CreateFileW) real_create_file;
decltype(&FlushFileBuffers) real_flush;
decltype(&SetFileInformationByHandle) real_set_information;
decltype(&MoveFileExW) real_move;
decltype(&DeleteFileW) real_delete;

bool watched(const wchar_t* path) { return !rec.watched.empty() && path && wcsstr(path, rec.watched.c_str()); }
std::string handle_name(HANDLE h) { return h == rec.own ? "own" : "another"; }
std::string last_name(const wchar_t* path)
{
    const wchar_t* name = wcsrchr(path, L'\\');
    return narrow(name ? name + 1 : path);
}

HANDLE WINAPI record_create_file(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa, DWORD disposition,
                                 DWORD flags, HANDLE model)
{
    HANDLE h = real_create_file(path, access, share, sa, disposition, flags, model);
    if (!watched(path)) return h;
    bool temporary = fw_temporary_name(last_name(path).c_str());
    if (temporary && h != INVALID_HANDLE_VALUE) rec.own = h;
    std::string c = std::string("create ") + (temporary ? "a temporary" : last_name(path));
    c += disposition == CREATE_NEW ? ", new" : ", disposition " + std::to_string(disposition);
    c += share == FILE_SHARE_READ ? ", shared for reading" : ", shared " + std::to_string(share);
    if ((access & (GENERIC_WRITE | DELETE)) == (GENERIC_WRITE | DELETE)) c += ", to write and remove";
    if (flags & FILE_FLAG_OPEN_REPARSE_POINT) c += ", no link followed";
    rec.calls.push_back(c);
    return h;
}

BOOL WINAPI record_flush(HANDLE h)
{
    if (rec.watched.empty()) return real_flush(h);
    rec.calls.push_back("flush " + handle_name(h) + (rec.fail_flush ? " (fails)" : ""));
    if (!rec.fail_flush) return real_flush(h);
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
}

BOOL WINAPI record_set_information(HANDLE h, FILE_INFO_BY_HANDLE_CLASS what, LPVOID info, DWORD size)
{
    if (rec.watched.empty()) return real_set_information(h, what, info, size);
    if (what == FileRenameInfo) {
        const FILE_RENAME_INFO* r = (const FILE_RENAME_INFO*)info;
        std::wstring to(r->FileName, r->FileNameLength / sizeof(wchar_t));
        rec.calls.push_back("rename " + handle_name(h) + " to " + last_name(to.c_str()) +
                            (r->ReplaceIfExists ? ", replacing" : "") + (rec.fail_rename ? " (fails)" : ""));
        if (rec.fail_rename) {
            SetLastError(rec.fail_rename);
            return FALSE;
        }
    } else if (what == FileDispositionInfo) {
        rec.calls.push_back("remove " + handle_name(h));
    } else {
        rec.calls.push_back("set information " + std::to_string((int)what) + " of " + handle_name(h));
    }
    return real_set_information(h, what, info, size);
}

BOOL WINAPI record_move(LPCWSTR from, LPCWSTR to, DWORD flags)
{
    if (watched(from) || watched(to)) rec.calls.push_back("MoveFileExW " + last_name(from));
    return real_move(from, to, flags);
}

BOOL WINAPI record_delete(LPCWSTR path)
{
    if (watched(path)) rec.calls.push_back("DeleteFileW " + last_name(path));
    return real_delete(path);
}

// Points this program's import of the named call at with; the call it
// pointed at before, or NULL when the program does not import it.
void* hook_import(const char* name, void* with)
{
    unsigned char* base = (unsigned char*)GetModuleHandleW(NULL);
    const IMAGE_NT_HEADERS* nt = (const IMAGE_NT_HEADERS*)(base + ((const IMAGE_DOS_HEADER*)base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (const IMAGE_IMPORT_DESCRIPTOR* d = (const IMAGE_IMPORT_DESCRIPTOR*)(base + imports.VirtualAddress); d->Name;
         d++) {
        const IMAGE_THUNK_DATA* names = (const IMAGE_THUNK_DATA*)(base + d->OriginalFirstThunk);
        IMAGE_THUNK_DATA* slots = (IMAGE_THUNK_DATA*)(base + d->FirstThunk);
        for (; d->OriginalFirstThunk && names->u1.AddressOfData; names++, slots++) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal) ||
                strcmp((const char*)((const IMAGE_IMPORT_BY_NAME*)(base + names->u1.AddressOfData))->Name, name) != 0)
                continue;
            DWORD was;
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &was);
            void* before = (void*)slots->u1.Function;
            slots->u1.Function = (ULONG_PTR)with;
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, was, &was);
            return before;
        }
    }
    return NULL;
}

// Every recorder in place, once.
bool recorders_in_place()
{
    static bool done = false;
    if (done) return true;
    real_create_file = (decltype(real_create_file))hook_import("CreateFileW", (void*)record_create_file);
    real_flush = (decltype(real_flush))hook_import("FlushFileBuffers", (void*)record_flush);
    real_set_information =
        (decltype(real_set_information))hook_import("SetFileInformationByHandle", (void*)record_set_information);
    real_move = (decltype(real_move))hook_import("MoveFileExW", (void*)record_move);
    real_delete = (decltype(real_delete))hook_import("DeleteFileW", (void*)record_delete);
    done = real_create_file && real_flush && real_set_information && real_move && real_delete;
    return done;
}

}  // namespace

// The other process of a case: each holds something until it is killed.
TEST(Child, DISABLED_HoldLock)
{
    std::string path = env("KP_CHILD_PATH");
    std::string folder = path.substr(0, path.find_last_of("\\/") + 1);
    ASSERT_EQ(host_folder_lock(path.c_str(), folder.c_str()), HOST_LOCK_HELD);
    child_ready(path);
    Sleep(INFINITE);
}

TEST(Child, DISABLED_HoldOpenUnshared)
{
    std::string path = env("KP_CHILD_PATH");
    HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    child_ready(path);
    Sleep(INFINITE);
}

TEST(Child, DISABLED_KilledMidWrite)
{
    std::string path = env("KP_CHILD_PATH");
    host_atomic_file a;
    ASSERT_EQ(host_atomic_open(&a, path.c_str(), "wb"), 0);
    fputs("half of it", a.f);
    fflush(a.f);
    child_ready(path);
    Sleep(INFINITE);
}

// A copy and its outputs under a folder of non-ASCII names (also a letter
// beyond UTF-16's first plane): each way of writing and reading finds the
// very names, and text keeps Linux's bytes, LF alone.
TEST(FileWriteWindows, ANonAsciiFolderIsWrittenAndReadByItsNames)
{
    std::string base = fresh_dir("Usu\xC3\xA1rio");
    std::string dir = base + "\\Mis juegos";
    ASSERT_TRUE(CreateDirectoryW(wide(dir).c_str(), NULL));
    dir += "\\Korvan 4 \xE2\x82\xAC";
    ASSERT_TRUE(CreateDirectoryW(wide(dir).c_str(), NULL));
    std::wstring wdir = L"\\Usu\u00E1rio\\Mis juegos\\Korvan 4 \u20AC";
    ASSERT_NE(GetFileAttributesW((wide(scratch_root()) + wdir).c_str()), INVALID_FILE_ATTRIBUTES);
    const std::string ini = dir + "\\korvan4.ini", state = dir + "\\r\xC3\xA9sum\xC3\xA9 \xF0\x9F\x8E\xAE.bin",
                      shot = dir + "\\port_000001.bmp";
    ASSERT_EQ(host_write_file_atomic(ini.c_str(), "old", 3), 0);
    ASSERT_EQ(host_write_file_atomic(ini.c_str(), "[video]\nscale=3\n", 16), 0);
    ASSERT_EQ(host_write_file_atomic(state.c_str(), "QMVXEST", 8), 0);
    ASSERT_EQ(host_write_file_replace(shot.c_str(), "BM", 2), 0);
    host_atomic_file a;
    ASSERT_EQ(host_atomic_open(&a, (dir + "\\resume.ini").c_str(), "w"), 0);
    fprintf(a.f, "mission=%d\nscore=%u\n", 2, 1234u);
    ASSERT_EQ(host_atomic_commit(&a, 1), 0);
    EXPECT_EQ(read_file(ini), "[video]\nscale=3\n");
    EXPECT_EQ(read_file(state), std::string("QMVXEST", 8));
    EXPECT_EQ(read_file(dir + "\\resume.ini"), "mission=2\nscore=1234\n") << "LF alone, as on Linux";
    // The names as Windows holds them, in UTF-16.
    EXPECT_NE(GetFileAttributesW((wide(scratch_root()) + wdir + L"\\r\u00E9sum\u00E9 \U0001F3AE.bin").c_str()),
              INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"korvan4.ini", "port_000001.bmp", "resume.ini",
                                                       "r\xC3\xA9sum\xC3\xA9 \xF0\x9F\x8E\xAE.bin"}))
        << "a temporary left, or a name changed";
    // The readers and the game data's calls.
    char buf[64];
    size_t n = 0;
    EXPECT_EQ(host_read_whole(state.c_str(), buf, sizeof buf, &n), HOST_READ_OK);
    EXPECT_EQ(n, 8u);
    host_text t;
    ASSERT_EQ(host_text_read(&t, (dir + "\\resume.ini").c_str()), HOST_READ_OK);
    char line[128];
    ASSERT_EQ(host_text_line(&t, line, sizeof line), 1);
    EXPECT_STREQ(line, "mission=2");
    host_text_free(&t);
    uint64_t size = 0;
    EXPECT_EQ(gd_kind(state.c_str(), &size), GD_KIND_FILE);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(gd_kind(dir.c_str(), nullptr), GD_KIND_DIR);
    EXPECT_EQ(gd_kind((dir + "\\missing").c_str(), nullptr), GD_KIND_NONE);
    std::vector<std::string> listed;
    ASSERT_EQ(gd_list_dir(dir.c_str(), [](void* ctx, const char* name) { ((std::vector<std::string>*)ctx)->push_back(name); },
                          &listed),
              0);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, names_in(dir));
    FILE* f = gd_open_regular(ini.c_str());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(gd_file_length(f), 16);
    fclose(f);
    errno = 0;
    EXPECT_EQ(gd_open_regular(dir.c_str()), nullptr);
    EXPECT_EQ(errno, EISDIR);
    f = gd_open_input(ini.c_str());
    ASSERT_NE(f, nullptr);
    fclose(f);
    // The folder lock there.
    EXPECT_EQ(host_folder_lock((dir + "\\korvan4.lock").c_str(), (dir + "\\").c_str()), HOST_LOCK_HELD);
    host_folder_unlock();
    EXPECT_EQ(read_file(ini), "[video]\nscale=3\n");
}

// Paths past MAX_PATH, and names as long as the folder allows: the
// temporary's name is cut to fit and the file is written under its own.
TEST(FileWriteWindows, LongPathsAndNamesAreWritten)
{
    std::string dir = fresh_dir("long");
    for (int i = 0; i < 4; i++) {
        dir += "\\" + std::string(60, (char)('a' + i));
        ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + wide(dir)).c_str(), NULL) || exists(dir));
    }
    for (size_t len : {8u, 200u, 255u}) {
        SCOPED_TRACE(len);
        std::string name = std::string(len - 4, 'n') + ".bin", path = dir + "\\" + name;
        ASSERT_GT(path.size(), (size_t)MAX_PATH);
        ASSERT_EQ(host_write_file_atomic(path.c_str(), "long", 4), 0);
        char buf[8];
        size_t n = 0;
        EXPECT_EQ(host_read_whole(path.c_str(), buf, sizeof buf, &n), HOST_READ_OK);
        EXPECT_EQ(std::string(buf, n), "long");
        EXPECT_EQ(names_in(dir), std::vector<std::string>{name});
        DeleteFileW((L"\\\\?\\" + wide(path)).c_str());
    }
    // Past MAX_PATH a path is made whole and given the prefix (Wine needs
    // none, Windows does); a short one is left as it is.
    std::wstring w;
    ASSERT_TRUE(gd_path_w((dir + "\\x\\..\\y.bin").c_str(), &w));
    EXPECT_EQ(w, L"\\\\?\\" + wide(dir) + L"\\y.bin");
    const std::string share = "\\\\server\\share\\" + std::string(300, 's');
    ASSERT_TRUE(gd_path_w(share.c_str(), &w));
    EXPECT_EQ(w, L"\\\\?\\UNC\\server\\share\\" + std::wstring(300, L's'));
    ASSERT_TRUE(gd_path_w("short\\x.bin", &w));
    EXPECT_EQ(w, L"short\\x.bin");
    EXPECT_FALSE(gd_path_w("bad \xC3(", &w)) << "no UTF-8";
    // One unit more than a name may have fails quietly, leaving nothing.
    std::string too_long = dir + "\\" + std::string(252, 'n') + ".bin";
    testing::internal::CaptureStderr();
    EXPECT_EQ(host_write_file_atomic(too_long.c_str(), "x", 1), -1);
    EXPECT_EQ(host_write_file_replace(too_long.c_str(), "x", 1), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(names_in(dir).empty());
    // Letters of two units each count as two.
    EXPECT_EQ(fw_units("\xF0\x9F\x8E\xAE" "a\xC3\xA9", 7), 4u);
}

// Positions past 4 GiB, where long is 32 bits.
TEST(FileWriteWindows, PositionsAre64Bits)
{
    std::string path = fresh_dir("seek") + "\\big.bin";
    write_file(path, "x");
    FILE* f = gd_open_regular(path.c_str());
    ASSERT_NE(f, nullptr);
    const int64_t beyond = (int64_t)5 << 30;
    EXPECT_EQ(gd_seek(f, beyond, SEEK_SET), 0);
    EXPECT_EQ(gd_tell(f), beyond);
    EXPECT_EQ(gd_seek(f, 0, SEEK_END), 0);
    EXPECT_EQ(gd_tell(f), 1);
    fclose(f);
}

// The temporary file is made with CREATE_NEW: whatever stands at its name
// (a file, a link, a folder) is left as it is, and the writer takes another
// name. While it is written nobody else may write, rename or remove it.
TEST(FileWriteWindows, TheTemporaryIsAlwaysANewFileOfItsOwn)
{
    std::string dir = fresh_dir("planted"), outside = fresh_dir("planted_outside");
    std::string taken = dir + "\\sram.bin.kp1-00000001.tmp";
    write_file(taken, "stale data, longer than the new");
    bool made = false;
    FILE* f = fw_create(taken.c_str(), "wb", &made);
    EXPECT_EQ(f, nullptr) << "an existing file was opened";
    if (f) fclose(f);
    EXPECT_TRUE(made);
    EXPECT_EQ(read_file(taken), "stale data, longer than the new");
    ASSERT_TRUE(CreateDirectoryW(wide(dir + "\\folder.kp1-00000002.tmp").c_str(), NULL));
    f = fw_create((dir + "\\folder.kp1-00000002.tmp").c_str(), "wb", &made);
    EXPECT_EQ(f, nullptr);
    EXPECT_TRUE(made);
    write_file(outside + "\\victim", "keep me");
    std::string why = make_symlink(dir + "\\link.kp1-00000003.tmp", outside + "\\victim", false);
    if (why.empty()) {
        f = fw_create((dir + "\\link.kp1-00000003.tmp").c_str(), "wb", &made);
        EXPECT_EQ(f, nullptr) << "opened through a link";
        EXPECT_TRUE(made);
        EXPECT_EQ(read_file(outside + "\\victim"), "keep me");
    }
    // The writer's own temporary, while it is written.
    const std::string path = dir + "\\sram.bin";
    host_atomic_file a;
    ASSERT_EQ(host_atomic_open(&a, path.c_str(), "wb"), 0);
    ASSERT_NE(a.tmp, nullptr);
    fputs("ours", a.f);
    fflush(a.f);
    std::wstring tmp = wide(a.tmp);
    EXPECT_FALSE(DeleteFileW(tmp.c_str())) << "removed under the writer";
    EXPECT_FALSE(MoveFileExW(tmp.c_str(), wide(dir + "\\moved").c_str(), 0)) << "renamed under the writer";
    HANDLE other = CreateFileW(tmp.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                               OPEN_EXISTING, 0, NULL);
    EXPECT_EQ(other, INVALID_HANDLE_VALUE) << "written by another";
    if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
    const uint64_t mine = file_id(a.tmp);
    EXPECT_NE(mine, 0u);
    ASSERT_EQ(host_atomic_commit(&a, 1), 0);
    EXPECT_EQ(read_file(path), "ours");
    EXPECT_EQ(file_id(path), mine) << "what was put in place is not the file written";
    EXPECT_FALSE(exists(dir + "\\moved"));
    EXPECT_EQ(read_file(taken), "stale data, longer than the new") << "a young temporary was touched";
    if (!why.empty()) printf("not run here: a link at the temporary's name (%s)\n", why.c_str());
}

// The order of the writer's calls: the temporary made with CREATE_NEW
// (never a link followed), held for writing and removing, shared for
// reading only; a player's file flushed with FlushFileBuffers before it is
// renamed over the final name through that handle (the request
// MoveFileExW's MOVEFILE_REPLACE_EXISTING makes) and flushed again after,
// as MOVEFILE_WRITE_THROUGH would; check data not flushed. A flush that
// fails publishes nothing; a rename kept from its file is tried again a few
// times (a scanner may hold the file a moment), any other failure once;
// either way the temporary goes and the earlier file stays. No step finds
// the file by its name again.
TEST(FileWriteWindows, TheWritersCallsInTheirOrder)
{
    ASSERT_TRUE(recorders_in_place()) << "the program does not import the calls it should";
    const std::string create = "create a temporary, new, shared for reading, to write and remove, no link followed";
    const std::string rename = "rename own to sram.bin, replacing";
    struct order_case {
        const char* what;
        bool output;
        bool fail_flush;
        DWORD fail_rename;
        int result;
        std::vector<std::string> calls;
    } cases[] = {
        {"a player's file", false, false, 0, 0, {create, "flush own", rename, "flush own"}},
        {"check data", true, false, 0, 0, {create, rename}},
        {"a flush that fails", false, true, 0, -1, {create, "flush own (fails)", "remove own"}},
        {"a rename that the file's user keeps from it", false, false, ERROR_SHARING_VIOLATION, -1,
         {create, "flush own", rename + " (fails)", rename + " (fails)", rename + " (fails)", rename + " (fails)",
          rename + " (fails)", rename + " (fails)", rename + " (fails)", rename + " (fails)", rename + " (fails)",
          rename + " (fails)", "remove own"}},
        {"a rename that fails otherwise", true, false, ERROR_DISK_FULL, -1, {create, rename + " (fails)", "remove own"}},
    };
    int i = 0;
    for (const order_case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = fresh_dir("order_" + std::to_string(i++)), path = dir + "\\sram.bin";
        write_file(path, "earlier");
        rec = call_record();
        rec.watched = wide(dir);
        rec.fail_flush = c.fail_flush;
        rec.fail_rename = c.fail_rename;
        int r = c.output ? host_write_file_replace(path.c_str(), "new", 3) : host_write_file_atomic(path.c_str(), "new", 3);
        std::vector<std::string> calls = rec.calls;
        rec = call_record();
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(read_file(path), c.result == 0 ? "new" : "earlier");
        EXPECT_EQ(names_in(dir), std::vector<std::string>{"sram.bin"}) << "a temporary left";
    }
}

// Links and junctions at a name, as Linux treats links: an output is
// written through a link to a file (in place) and fails on one that leads
// nowhere or to a folder; a player's file replaces a link that leads to a
// file or nowhere (the link itself, never what it names) and refuses one
// to a folder, said once. The lock file is never one.
TEST(FileWriteWindows, LinksAndJunctionsAtTheName)
{
    std::string dir = fresh_dir("links"), outside = fresh_dir("links_outside");
    std::vector<std::string> not_made;
    write_file(outside + "\\target", "keep me");
    // Output through a link to a file: written in place.
    std::string why = make_symlink(dir + "\\shot.bmp", outside + "\\target", false);
    if (why.empty()) {
        EXPECT_EQ(host_write_file_replace((dir + "\\shot.bmp").c_str(), "picture", 7), 0);
        EXPECT_EQ(read_file(outside + "\\target"), "picture");
        EXPECT_TRUE(attributes(dir + "\\shot.bmp") & FILE_ATTRIBUTE_REPARSE_POINT) << "the link is gone";
        write_file(outside + "\\target", "keep me");
        // A player's file there: the link itself is replaced.
        EXPECT_EQ(host_write_file_atomic((dir + "\\shot.bmp").c_str(), "saved", 5), 0);
        EXPECT_FALSE(attributes(dir + "\\shot.bmp") & FILE_ATTRIBUTE_REPARSE_POINT);
        EXPECT_EQ(read_file(dir + "\\shot.bmp"), "saved");
        EXPECT_EQ(read_file(outside + "\\target"), "keep me");
    } else {
        not_made.push_back("a link to a file: " + why);
    }
    // A link that leads nowhere.
    why = make_symlink(dir + "\\dangling", outside + "\\created", false);
    if (why.empty()) {
        EXPECT_EQ(host_write_file_replace((dir + "\\dangling").c_str(), "x", 1), -1);
        EXPECT_FALSE(exists(outside + "\\created"));
        EXPECT_EQ(host_write_file_atomic((dir + "\\dangling").c_str(), "saved", 5), 0);
        EXPECT_EQ(read_file(dir + "\\dangling"), "saved");
        EXPECT_FALSE(exists(outside + "\\created"));
    } else {
        not_made.push_back("a dangling link: " + why);
    }
    // A junction and a folder's link: neither is ever written nor replaced.
    std::string junction = make_junction(dir + "\\junction", outside);
    std::string folder_link = make_symlink(dir + "\\folder_link", outside, true);
    if (!junction.empty()) not_made.push_back("a junction: " + junction);
    if (!folder_link.empty()) not_made.push_back("a folder's link: " + folder_link);
    for (const char* name : {"junction", "folder_link"}) {
        SCOPED_TRACE(name);
        std::string p = dir + "\\" + name;
        if (!exists(p)) continue;
        EXPECT_EQ(host_write_file_replace(p.c_str(), "x", 1), -1);
        expect_refused_once(p);
        EXPECT_TRUE(attributes(p) & FILE_ATTRIBUTE_REPARSE_POINT) << "left as it was";
        // The lock file is never a link, to anything.
        EXPECT_EQ(host_folder_lock(p.c_str(), (outside + "\\").c_str()), HOST_LOCK_LINK);
    }
    std::string lock_link = dir + "\\korvan4.lock";
    if (make_symlink(lock_link, outside + "\\target", false).empty()) {
        EXPECT_EQ(host_folder_lock(lock_link.c_str(), (outside + "\\").c_str()), HOST_LOCK_LINK);
    }
    EXPECT_EQ(read_file(outside + "\\target"), "keep me");
    EXPECT_TRUE(temporaries_in(dir).empty());
    EXPECT_EQ(names_in(outside), std::vector<std::string>{"target"});
    // Wine 8 makes neither (its CreateSymbolicLinkW makes nothing, its
    // FSCTL_SET_REPARSE_POINT is not supported).
    std::string all;
    for (const std::string& w : not_made) all += "\n  " + w;
    if (not_made.size() == 4) GTEST_SKIP() << "no link or junction can be made here:" << all;
    if (!all.empty()) printf("not run here:%s\n", all.c_str());
}

// Links of the host's file system, which Wine shows a Windows program as
// Windows shows it links (tests/support/wine_test.sh makes them): a folder's
// link is a reparse point, and refused as a junction is; a link to a file
// or to nothing is what it leads to, so a player's file and an output both
// replace the link itself. What it names is never written, nor made.
TEST(FileWriteWindows, LinksOfTheHostFileSystem)
{
    const std::string links = env("KP_HOST_LINKS");
    if (links.empty()) GTEST_SKIP() << "only under Wine: tests/support/wine_test.sh makes links of the host's own";
    const std::string outside = links + "\\outside";
    struct link_case {
        const char* name;
        bool output;         // host_write_file_replace, else host_write_file_atomic
        int result;
        const char* reads;   // what a reader finds there first; NULL: refused
    } cases[] = {
        {"to_file_a", false, 0, "keep me"},
        {"to_file_b", true, 0, "keep me"},
        {"to_nothing_a", false, 0, ""},
        {"to_nothing_b", true, 0, ""},
        // The output first: a refused player's file protects the name.
        {"to_folder", true, -1, NULL},
        {"to_folder", false, -1, NULL},
    };
    for (const link_case& c : cases) {
        std::string p = links + "\\" + c.name;
        SCOPED_TRACE(p + (c.output ? " as an output" : " as a player's file"));
        char buf[16];
        size_t n = 0;
        const char* why = nullptr;
        int read = host_read_input(p.c_str(), buf, sizeof buf, &n, &why);
        if (!c.reads) {
            EXPECT_EQ(read, HOST_READ_REFUSED);
        } else if (!*c.reads) {
            EXPECT_EQ(read, HOST_READ_MISSING);
        } else {
            EXPECT_EQ(std::string(buf, read == HOST_READ_OK ? n : 0), c.reads);
        }
        if (c.result != 0 && !c.output) {
            expect_refused_once(p);
        } else {
            int r = c.output ? host_write_file_replace(p.c_str(), "written", 7) : host_write_file_atomic(p.c_str(), "written", 7);
            EXPECT_EQ(r, c.result);
        }
        if (c.result == 0) {
            EXPECT_EQ(read_file(p), "written");
        }
        EXPECT_EQ(read_file(outside + "\\target"), "keep me") << "written through the link";
        EXPECT_FALSE(exists(outside + "\\created")) << "made through the link";
    }
    const std::string folder = links + "\\to_folder";
    EXPECT_TRUE(attributes(folder) & FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_EQ(host_folder_lock(folder.c_str(), (links + "\\").c_str()), HOST_LOCK_LINK);
    EXPECT_EQ(names_in(outside + "\\folder"), std::vector<std::string>{"file"});
    EXPECT_EQ(read_file(outside + "\\folder\\file"), "inside");
    EXPECT_TRUE(temporaries_in(links).empty());
    EXPECT_EQ(names_in(outside), (std::vector<std::string>{"folder", "target"}));
}

// NUL and its kin, in any folder, case and extension: an output there is
// written in place, as on /dev/null; a player's file is refused, said
// once; nothing is ever created or renamed onto such a name; the lock and
// the readers never take one for a file.
TEST(FileWriteWindows, DeviceNamesAreNeverFiles)
{
    std::string dir = fresh_dir("devices");
    EXPECT_TRUE(gd_device_name("NUL"));
    EXPECT_TRUE(gd_device_name("C:\\x\\nul.txt"));
    EXPECT_TRUE(gd_device_name("x/Com1.tar.gz"));
    EXPECT_TRUE(gd_device_name("lpt\xC2\xB9"));
    EXPECT_TRUE(gd_device_name("aux .bmp"));
    EXPECT_TRUE(gd_device_name("NUL:"));
    EXPECT_TRUE(gd_device_name("\\\\.\\pipe\\korvan"));
    EXPECT_FALSE(gd_device_name("nulx.txt"));
    EXPECT_FALSE(gd_device_name("C:\\nul\\x.txt"));
    EXPECT_FALSE(gd_device_name("com10"));
    EXPECT_FALSE(gd_device_name("korvan4.ini"));
    const std::string data(100000, 'd');
    for (std::string name : {"NUL", "nul.txt", "Nul.TxT", "NUL.bmp.tmp"}) {
        for (bool in_folder : {false, true}) {
            std::string p = in_folder ? dir + "\\" + name : name;
            SCOPED_TRACE(p);
            EXPECT_EQ(host_write_file_replace(p.c_str(), data.data(), data.size()), 0);
            host_atomic_file a;
            ASSERT_EQ(host_output_open(&a, p.c_str(), "w"), 0);
            EXPECT_EQ(a.tmp, nullptr) << "not in place";
            fputs("line\n", a.f);
            EXPECT_EQ(host_atomic_commit(&a, 0), 0);
            expect_device_refused(p);
        }
    }
    // The other devices, which no test should write into (a console, a
    // port): a player's file, a reader and the lock never open them.
    for (std::string name : {"CON", "con.ini", "COM1", "com1.bin", "Aux", "prn.txt", "LPT1", "lpt9.log", "CONIN$",
                             "CONOUT$"}) {
        for (bool in_folder : {false, true}) {
            std::string p = in_folder ? dir + "\\" + name : name;
            SCOPED_TRACE(p);
            expect_device_refused(p);
            // (A lock refused protects its folder: one of its own here.)
            EXPECT_EQ(host_folder_lock(p.c_str(), (dir + "\\locked\\").c_str()), HOST_LOCK_DEVICE);
        }
    }
    // A device that is not there is no output either, and is never made.
    EXPECT_EQ(host_write_file_replace((dir + "\\COM9.bmp").c_str(), "x", 1), -1);
    EXPECT_EQ(host_folder_lock((dir + "\\nul").c_str(), (dir + "\\").c_str()), HOST_LOCK_DEVICE);
    EXPECT_EQ(host_folder_lock((dir + "\\NUL.lock").c_str(), (dir + "\\").c_str()), HOST_LOCK_DEVICE);
    EXPECT_TRUE(names_in(dir).empty()) << names_in(dir)[0];
}

// A full disk: a write that does not fit fails, whether it runs out while
// written or at its flush, and leaves the earlier file as it was and no
// temporary; once there is room again the next write succeeds.
TEST(FileWriteWindows, AFullDiskFailsCleanly)
{
    std::string drive = env("KP_FULL_DRIVE");
    if (drive.empty()) {
        std::string why = env("KP_NO_FULL_DRIVE");
        GTEST_SKIP() << "no small drive: " << (why.empty() ? "tests/support/wine_test.sh mounts one under Wine" : why);
    }
    std::string dir = drive + "full";
    remove_tree(wide(dir));
    ASSERT_TRUE(CreateDirectoryW(wide(dir).c_str(), NULL));
    std::string path = dir + "\\sram.bin", filler = drive + "filler";
    ASSERT_EQ(host_write_file_atomic(path.c_str(), "earlier", 7), 0);
    ULARGE_INTEGER room = {}, total = {};
    ASSERT_TRUE(GetDiskFreeSpaceExW(wide(drive).c_str(), &room, &total, NULL));
    ASSERT_LT(room.QuadPart, 4u << 20) << "not a small drive";
    const std::string more((size_t)room.QuadPart + (64u << 10), 'm');
    EXPECT_EQ(host_write_file_atomic(path.c_str(), more.data(), more.size()), -1);
    EXPECT_EQ(host_write_file_replace(path.c_str(), more.data(), more.size()), -1);
    host_atomic_file a;
    ASSERT_EQ(host_atomic_open(&a, path.c_str(), "wb"), 0);
    fwrite(more.data(), 1, more.size(), a.f);
    EXPECT_EQ(host_atomic_commit(&a, 1), -1);
    EXPECT_EQ(read_file(path), "earlier");
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"sram.bin"}) << "a temporary left";
    // Filled to the last byte: even a short write fails, at its flush.
    HANDLE f = CreateFileW(wide(filler).c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    const std::string block(4096, 'f');
    DWORD n = 0;
    while (WriteFile(f, block.data(), (DWORD)block.size(), &n, NULL) && n == block.size()) {
    }
    while (WriteFile(f, block.data(), 1, &n, NULL) && n == 1) {
    }
    CloseHandle(f);
    EXPECT_EQ(host_write_file_atomic(path.c_str(), "short", 5), -1);
    EXPECT_EQ(host_write_file_replace(path.c_str(), "short", 5), -1);
    EXPECT_EQ(read_file(path), "earlier");
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"sram.bin"}) << "a temporary left";
    ASSERT_TRUE(DeleteFileW(wide(filler).c_str()));
    EXPECT_EQ(host_write_file_atomic(path.c_str(), "short", 5), 0);
    EXPECT_EQ(read_file(path), "short");
    remove_tree(wide(dir));
}

// A read-only file at the name is not replaced: the write fails cleanly,
// the file and its attribute stay, and no temporary is left. (On Linux a
// rename needs only the folder's permission; Windows keeps such a file
// from being deleted, and so from being renamed over.)
TEST(FileWriteWindows, AReadOnlyFileStaysAsItIs)
{
    std::string dir = fresh_dir("read_only");
    std::string path = dir + "\\sram.bin";
    write_file(path, "precious");
    ASSERT_TRUE(SetFileAttributesW(wide(path).c_str(), FILE_ATTRIBUTE_READONLY));
    int tries = fw_rename_tries();
    EXPECT_EQ(host_write_file_atomic(path.c_str(), "lost?", 5), -1);
    EXPECT_EQ(host_write_file_replace(path.c_str(), "lost?", 5), -1);
    host_atomic_file a;
    ASSERT_EQ(host_atomic_open(&a, path.c_str(), "wb"), 0);
    fputs("lost?", a.f);
    EXPECT_EQ(host_atomic_commit(&a, 1), -1);
    // At most one try each: a read-only file is not waited for as a held one is.
    EXPECT_LE(fw_rename_tries() - tries, 3) << "a read-only file is not waited for";
    EXPECT_EQ(read_file(path), "precious");
    EXPECT_TRUE(attributes(path) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"sram.bin"});
}

// A file another process holds open without sharing cannot be replaced:
// the write fails cleanly, the file keeps what it had, and no temporary is
// left; once it is let go the next write succeeds. The same with a second
// handle of this process.
TEST(FileWriteWindows, AFileHeldOpenWithoutSharingFailsCleanly)
{
    std::string dir = fresh_dir("held_open");
    std::string path = dir + "\\korvan4.ini";
    write_file(path, "earlier");
    HANDLE child = child_start("DISABLED_HoldOpenUnshared", path);
    ASSERT_NE(child, nullptr) << "the other process could not hold the file";
    EXPECT_EQ(host_write_file_atomic(path.c_str(), "new", 3), -1);
    EXPECT_EQ(host_write_file_replace(path.c_str(), "new", 3), -1);
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"korvan4.ini"}) << "a temporary left";
    child_kill(child);
    EXPECT_EQ(read_file(path), "earlier");
    HANDLE own = CreateFileW(wide(path).c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(own, INVALID_HANDLE_VALUE);
    EXPECT_EQ(host_write_file_atomic(path.c_str(), "new", 3), -1);
    CloseHandle(own);
    EXPECT_EQ(read_file(path), "earlier");
    EXPECT_EQ(host_write_file_atomic(path.c_str(), "new", 3), 0);
    EXPECT_EQ(read_file(path), "new");
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"korvan4.ini"});
}

// The folder lock held by another copy: this one finds it busy (the window
// program then says "The game is already open: this copy saves nothing")
// and writes nothing under the folder. The lock file stays open to
// everyone: only the lock itself is exclusive. Once the holder is gone the
// lock is free again. A lock file only others may write locks as well.
TEST(FileWriteWindows, TheFolderLockOfAnotherProcess)
{
    std::string dir = fresh_dir("in_use");
    std::string lock = dir + "\\korvan4.lock";
    HANDLE first = child_start("DISABLED_HoldLock", lock);
    ASSERT_NE(first, nullptr) << "the first copy could not take the lock";
    HANDLE h = CreateFileW(wide(lock).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           NULL, OPEN_EXISTING, 0, NULL);
    EXPECT_NE(h, INVALID_HANDLE_VALUE) << "the lock file is not shared";
    if (h != INVALID_HANDLE_VALUE) {
        OVERLAPPED at = {};
        EXPECT_FALSE(LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &at));
        CloseHandle(h);
    }
    EXPECT_EQ(host_folder_lock(lock.c_str(), (dir + "\\").c_str()), HOST_LOCK_BUSY);
    EXPECT_EQ(host_write_file_atomic((dir + "\\sram.bin").c_str(), "x", 1), -1);
    EXPECT_EQ(host_write_file_replace((dir + "\\shots\\a.bmp").c_str(), "x", 1), -1);
    EXPECT_TRUE(host_write_refused((dir + "\\korvan4.ini").c_str()));
    EXPECT_FALSE(host_write_refused((dir + "x\\other").c_str()));
    EXPECT_FALSE(exists(dir + "\\sram.bin"));
    child_kill(first);
    // Free again, for the next copy.
    HANDLE next = child_start("DISABLED_HoldLock", lock);
    EXPECT_NE(next, nullptr) << "the lock of an ended process is still held";
    child_kill(next);
    // Read-only to this user: locked all the same.
    std::string other = fresh_dir("lock_read_only");
    write_file(other + "\\korvan4.lock", "");
    ASSERT_TRUE(SetFileAttributesW(wide(other + "\\korvan4.lock").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(host_folder_lock((other + "\\korvan4.lock").c_str(), (other + "\\").c_str()), HOST_LOCK_HELD);
    EXPECT_EQ(host_write_file_atomic((other + "\\sram.bin").c_str(), "x", 1), 0);
    HANDLE second = child_start("DISABLED_HoldLock", other + "\\korvan4.lock");
    EXPECT_EQ(second, nullptr) << "two copies held one lock";
    child_kill(second);
    host_folder_unlock();
    // What else may stand at the name.
    CreateDirectoryW(wide(other + "\\folder.lock").c_str(), NULL);
    EXPECT_EQ(host_folder_lock((other + "\\folder.lock").c_str(), (other + "\\").c_str()), HOST_LOCK_FOLDER);
    EXPECT_EQ(host_folder_lock((other + "\\missing\\korvan4.lock").c_str(), (other + "\\missing\\").c_str()),
              HOST_LOCK_NO_ROOM);
}

// Temporaries left by writers that were killed are removed by the first
// write into their folder, once old enough; a young one, one that anyone
// holds open, a folder or a link of the same pattern and a file of another
// name are left alone.
TEST(FileWriteWindows, StaleTemporariesAreCleanedAndLiveOnesKept)
{
    std::string dir = fresh_dir("stale");
    std::string stale = dir + "\\sram.bin.kp123-0badf00d.tmp", young = dir + "\\sram.bin.kp124-00000001.tmp",
                held = dir + "\\korvan4.ini.kp125-00000002.tmp", folder = dir + "\\state_1.bin.kp126-00000003.tmp",
                link = dir + "\\state_2.bin.kp127-00000004.tmp", other = dir + "\\notes.tmp";
    for (const std::string& f : {stale, young, held, other}) write_file(f, "x");
    ASSERT_TRUE(CreateDirectoryW(wide(folder).c_str(), NULL));
    std::string why = make_symlink(link, stale, false);
    // A killed writer's own temporary, left by another process.
    const std::string killed_path = dir + "\\records.ini";
    HANDLE writer = child_start("DISABLED_KilledMidWrite", killed_path);
    ASSERT_NE(writer, nullptr);
    child_kill(writer);
    std::vector<std::string> left = temporaries_in(dir);
    std::string killed;
    for (const std::string& n : left)
        if (n.compare(0, 11, "records.ini") == 0) killed = dir + "\\" + n;
    ASSERT_FALSE(killed.empty()) << "the killed writer left no temporary";
    for (const std::string& f : {stale, held, folder, other, killed}) make_old(f);
    if (why.empty()) make_old(link);
    HANDLE holder = CreateFileW(wide(held).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_EQ(host_write_file_atomic((dir + "\\progress.ini").c_str(), "p", 1), 0);
    CloseHandle(holder);
    EXPECT_FALSE(exists(stale));
    EXPECT_FALSE(exists(killed));
    for (const std::string& f : {young, held, folder, other}) EXPECT_TRUE(exists(f)) << f;
    if (why.empty()) {
        EXPECT_TRUE(attributes(link) & FILE_ATTRIBUTE_REPARSE_POINT);
    }
    EXPECT_EQ(read_file(dir + "\\progress.ini"), "p");
    if (!why.empty()) printf("not run here: a link of the pattern (%s)\n", why.c_str());
}

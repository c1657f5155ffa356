// What the Windows tests that run under Wine by themselves share: UTF-16
// conversions of their own (apart from the program's), and whole files and
// folders through the wide calls, with "\" paths.
#pragma once

#include <string>
#include <vector>

// UTF-8 to UTF-16; a name that is no UTF-8 fails the case.
std::wstring wide(const std::string& s);
std::string narrow(const wchar_t* w);
// Removes a folder and what it holds; a link or a junction goes itself,
// never what it leads to.
void remove_tree(const std::wstring& dir);
// The whole file; "(unreadable)" when it cannot be opened.
std::string read_file(const std::string& path);
// Writes text as the whole file; the case fails when it cannot.
void write_file(const std::string& path, const std::string& text);
// The names in a folder, sorted, as UTF-8.
std::vector<std::string> names_in(const std::string& dir);
// This process's scratch folder, under the user's temporary folder;
// removed when the program ends.
const std::string& scratch_root();
// A new, empty folder of that name in it, for one case.
std::string fresh_dir(const std::string& name);

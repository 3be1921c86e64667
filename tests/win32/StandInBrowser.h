// A browser that only writes down what it was asked to open, for tests that reach the shell.
// Under Wine the shell hands web addresses to winebrowser, which starts the first command of
// HKCU\Software\Wine\WineBrowser\Browsers; while this object lives that command is a small shell
// script of ours, so nothing is ever started. Not under Wine there is nothing to stand in for a
// real browser: Ready() is false and the test must not open an address. A page on disk reaches the
// browser through the .html file type, which Windows always has and a new Wine prefix lacks: while
// this object lives .html files are Wine's htmlfile type, opened by winebrowser (Wine reads file
// types from the machine's classes only).
#pragma once

#include "platform/runtime/Win32Api.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace kv::test {

class StandInBrowser {
public:
    // Without `htmlFiles`, .html files keep the program they have (none in a new Wine prefix).
    explicit StandInBrowser(bool htmlFiles = true)
    {
        using UnixFileName = char*(CDECL*)(LPCWSTR);
        const auto unixFileName = reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(
            ::GetProcAddress(::GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
        if (!unixFileName)
            return;
        // Tests that replace the browser run one at a time, wherever they run from.
        m_lock = ::CreateMutexW(nullptr, FALSE, L"Local\\KelvaneStandInBrowser");
        ::WaitForSingleObject(m_lock, INFINITE);

        m_folder = std::filesystem::temp_directory_path()
            / ("kelvane-browser-" + std::to_string(::GetCurrentProcessId()) + "-"
                + std::to_string(::GetTickCount64()));
        std::filesystem::create_directories(m_folder);
        // Arguments: our folder, then what the shell asked to open. One file for each start.
        std::ofstream(m_folder / "browser.sh", std::ios::binary)
            << "record=$(mktemp \"$1/opened.XXXXXX\") && shift && printf '%s\\n%s' \"$#\" \"$1\" > "
               "\"$record\"\n";
        char* unixFolder = unixFileName(m_folder.wstring().c_str());
        const std::wstring folder(unixFolder, unixFolder + std::strlen(unixFolder));
        ::HeapFree(::GetProcessHeap(), 0, unixFolder);
        const std::wstring command = L"\"/bin/sh\" \"" + folder + L"/browser.sh\" \"" + folder + L"\"";

        ::RegCreateKeyExW(
            HKEY_CURRENT_USER, KeyName, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &m_key, nullptr);
        wchar_t earlier[2048];
        DWORD size = sizeof earlier;
        DWORD type = 0;
        if (::RegQueryValueExW(m_key, L"Browsers", nullptr, &type, reinterpret_cast<BYTE*>(earlier), &size)
            == ERROR_SUCCESS)
            m_earlier = std::make_pair(type, std::wstring(earlier, size / sizeof(wchar_t)));
        ::RegSetValueExW(m_key, L"Browsers", 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
            DWORD((command.size() + 1) * sizeof(wchar_t)));
        DWORD disposition = 0;
        if (htmlFiles
            && ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, HtmlTypeKeyName, 0, nullptr, 0, KEY_READ | KEY_WRITE,
                   nullptr, &m_htmlType, &disposition)
                == ERROR_SUCCESS
            && disposition == REG_CREATED_NEW_KEY) {
            static constexpr wchar_t htmlFile[] = L"htmlfile";
            ::RegSetValueExW(
                m_htmlType, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(htmlFile), sizeof htmlFile);
            m_createdHtmlType = true;
        }
        m_ready = true;
    }

    ~StandInBrowser()
    {
        if (m_key) {
            if (m_earlier)
                ::RegSetValueExW(m_key, L"Browsers", 0, m_earlier->first,
                    reinterpret_cast<const BYTE*>(m_earlier->second.data()),
                    DWORD(m_earlier->second.size() * sizeof(wchar_t)));
            else
                ::RegDeleteValueW(m_key, L"Browsers");
            ::RegCloseKey(m_key);
        }
        if (m_htmlType) {
            ::RegCloseKey(m_htmlType);
            if (m_createdHtmlType)
                ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, HtmlTypeKeyName);
        }
        std::error_code ignored;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ignored);
        if (m_lock) {
            ::ReleaseMutex(m_lock);
            ::CloseHandle(m_lock);
        }
    }

    StandInBrowser(const StandInBrowser&) = delete;
    StandInBrowser& operator=(const StandInBrowser&) = delete;

    bool Ready() const { return m_ready; }

    // Whether the machine has a program for .html files of its own.
    static bool HtmlFilesHaveAProgram()
    {
        HKEY key = nullptr;
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, HtmlTypeKeyName, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        ::RegCloseKey(key);
        return true;
    }

    // Each start so far as "ARGUMENT-COUNT\nADDRESS". The shell starts the browser on its own
    // time: this waits (a bounded while) for `expected` starts, and a moment more for any extra.
    std::vector<std::string> Opened(std::size_t expected)
    {
        using namespace std::chrono_literals;
        for (int round = 0; round < 100 && Records().size() < expected; ++round)
            std::this_thread::sleep_for(100ms);
        std::this_thread::sleep_for(500ms);
        return Records();
    }

private:
    static constexpr const wchar_t* KeyName = L"Software\\Wine\\WineBrowser";
    static constexpr const wchar_t* HtmlTypeKeyName = L"Software\\Classes\\.html";

    std::vector<std::string> Records() const
    {
        std::vector<std::string> records;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("opened.", 0) != 0)
                continue;
            std::ifstream file(entry.path(), std::ios::binary);
            std::string record((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            // mktemp made the file empty before printf filled it.
            if (!record.empty())
                records.push_back(record);
        }
        return records;
    }

    bool m_ready = false;
    HANDLE m_lock = nullptr;
    HKEY m_key = nullptr;
    HKEY m_htmlType = nullptr;
    bool m_createdHtmlType = false;
    std::optional<std::pair<DWORD, std::wstring>> m_earlier;
    std::filesystem::path m_folder;
};

} // namespace kv::test

// launch <show command | -> <program> [arguments...]
// Starts program with the show command in its STARTUPINFO (none for "-"), waits for it and exits
// with its exit code; 255 when it cannot be started. `wine start /min` passes 2 where Windows'
// shell passes 7 for a minimised start, so the tests start programs through this instead.
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

// One argument as CommandLineToArgvW and the C runtime split it again.
std::wstring quoted(const std::wstring &argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes double only before a quote, which is escaped itself.
        out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(2 * backslashes, L'\\');
    return out + L'"';
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc < 3) {
        std::fwprintf(stderr, L"usage: launch <show command | -> <program> [arguments...]\n");
        return 255;
    }
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    if (std::wcscmp(argv[1], L"-") != 0) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = WORD(std::wcstoul(argv[1], nullptr, 10));
    }
    std::wstring commandLine;
    for (int i = 2; i < argc; ++i)
        commandLine += (i > 2 ? L" " : L"") + quoted(argv[i]);
    PROCESS_INFORMATION process {};
    if (!CreateProcessW(argv[2], commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
            &startup, &process)) {
        std::fwprintf(stderr, L"launch: cannot start %ls (error %lu)\n", argv[2], GetLastError());
        return 255;
    }
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 255;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    return int(code);
}

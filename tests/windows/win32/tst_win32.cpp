// The Win32 platform on what it has today: the drag cursor made from the core's decoding, with
// its size, hot spot and pixels as Windows reports them back; the cursor files it must refuse
// without a crash or a message; the executable's own resources read back by name; the error box.
#include "CoreFiles.h"
#include "CoreTest.h"

#include "vcl/win32/Win32CursorFile.h"
#include "vcl/win32/Win32ErrorBox.h"
#include "vcl/win32/Win32Resource.h"
#include "vcl/win32/Win32Text.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

using namespace Vcl::Win32;

namespace {

std::string fixture(const char *name)
{
    return CoreTest::argument("cursors") + '/' + name;
}

// What GetIconInfo says of a cursor, and its colour bitmap's pixels, top-down, 0xAARRGGBB.
struct CursorInfo {
    bool isIcon = true;
    int hotSpotX = -1, hotSpotY = -1;
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};

CursorInfo infoOf(HICON cursor)
{
    ICONINFO icon {};
    CORE_VERIFY(GetIconInfo(cursor, &icon));
    CursorInfo info;
    info.isIcon = icon.fIcon;
    info.hotSpotX = int(icon.xHotspot);
    info.hotSpotY = int(icon.yHotspot);
    BITMAP bitmap {};
    const bool colour
        = icon.hbmColor && GetObjectW(icon.hbmColor, sizeof bitmap, &bitmap) == sizeof bitmap;
    if (colour) {
        info.width = bitmap.bmWidth;
        info.height = bitmap.bmHeight;
        BITMAPINFO request {};
        request.bmiHeader.biSize = sizeof request.bmiHeader;
        request.bmiHeader.biWidth = info.width;
        request.bmiHeader.biHeight = -info.height;
        request.bmiHeader.biPlanes = 1;
        request.bmiHeader.biBitCount = 32;
        request.bmiHeader.biCompression = BI_RGB;
        info.pixels.resize(std::size_t(info.width) * std::size_t(info.height));
        HDC screen = GetDC(nullptr);
        const int rows = GetDIBits(screen, icon.hbmColor, 0, UINT(info.height), info.pixels.data(),
            &request, DIB_RGB_COLORS);
        ReleaseDC(nullptr, screen);
        if (rows != info.height)
            info.pixels.clear();
    }
    if (icon.hbmColor)
        DeleteObject(icon.hbmColor);
    if (icon.hbmMask)
        DeleteObject(icon.hbmMask);
    CORE_VERIFY2(colour, "the cursor has no colour bitmap");
    return info;
}

struct CursorRow {
    const char *name;
    const char *file; // nullptr for the sample cursor
    bool loads = false;
    int side = 0;
    int hotSpotX = 0, hotSpotY = 0;
    // A pixel of a DIB's image; a PNG is inflated by Windows and only its size is compared.
    bool png = false;
    int x = 0, y = 0;
    std::uint32_t sample = 0;
};

std::vector<CursorRow> cursorRows()
{
    return {
        {"sample: black arrow at the hot spot", nullptr, true, 32, 16, 16, false, 16, 16,
            0xff000000},
        {"sample: white outline", nullptr, true, 32, 16, 16, false, 3, 3, 0xffffffff},
        {"sample: transparent corner", nullptr, true, 32, 16, 16, false, 0, 0, 0},
        {"1-bit, hot spot off the middle", "mono-1bit.cur", true, 32, 5, 7, false, 20, 2,
            0xff000000},
        {"4-bit, 16 x 16: low nibble", "vga-4bit.cur", true, 16, 3, 4, false, 3, 4, 0xffc0c0c0},
        {"32-bit alpha kept straight", "translucent-32bit.cur", true, 16, 0, 0, false, 3, 9,
            0x80ff0000},
        {"hot spot outside the image is clamped", "hotspot-outside.cur", true, 32, 31, 31, false, 0,
            0, 0xff000000},
        {"PNG entry", "png-entry.cur", true, 32, 16, 16, true},
        {"missing file", "no-such-file.cur"},
        {"a directory", "."},
        {"empty file", "empty.cur"},
        {"bit count 0", "bit-count-zero.cur"},
        {"image offset past the end", "offset-past-end.cur"},
        {"offset + size wraps in 32 bits", "offset-wraps.cur"},
        {"AND mask one byte short", "mask-one-byte-short.cur"},
        {"palette cut short", "palette-cut.cur"},
        {"PNG with a corrupt CRC", "png-bad-crc.cur"},
        {"PNG 65535 wide", "png-huge-width.cur"},
        {"PNG without IEND", "png-truncated.cur"},
        {"PNG without image data", "png-no-image-data.cur"},
    };
}

} // namespace

CORE_DATA_TEST(Win32, dragCursor, CursorRow, cursorRows)
{
    const std::string path = row.file ? fixture(row.file) : CoreTest::argument("sample");
    HCURSOR cursor = LoadCursorFromFile(path.c_str());
    CORE_COMPARE(cursor != nullptr, row.loads);
    if (!cursor)
        return;
    const CursorInfo info = infoOf(cursor);
    DestroyCursor(cursor);
    CORE_COMPARE(info.isIcon, false);
    CORE_COMPARE(info.width, row.side);
    CORE_COMPARE(info.height, row.side);
    CORE_COMPARE(info.hotSpotX, row.hotSpotX);
    CORE_COMPARE(info.hotSpotY, row.hotSpotY);
    if (row.png)
        return;
    CORE_COMPARE(info.pixels.size(), std::size_t(row.side) * std::size_t(row.side));
    CORE_COMPARE(
        info.pixels[std::size_t(row.y) * std::size_t(row.side) + std::size_t(row.x)], row.sample);
}

// The system's standard arrow is what the screen shows for a cursor that did not load.
CORE_TEST(Win32, standardArrowIsThere)
{
    HCURSOR arrow = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    CORE_VERIFY(arrow);
    const CursorInfo info = infoOf(arrow);
    CORE_VERIFY(info.width > 0);
}

namespace {

struct ResourceRow {
    const char *name;
    const char *resource;
    const char *file; // the argument naming the file it holds; nullptr: no such resource
};

std::vector<ResourceRow> resourceRows()
{
    return {
        {"the layout by its stored name", "TFORM1", "layout"},
        {"the layout by the class's name", "TForm1", "layout"},
        {"the layout in lower case", "tform1", "layout"},
        {"the picture by the layout's path", "picture/Image1.bmp", "picture"},
        {"no resource of that name", "TFORM2", nullptr},
        {"the icon group is not raw data", "MAINICON", nullptr},
        {"a name outside ASCII", "TFORM\xc3\x9f", nullptr},
    };
}

} // namespace

CORE_DATA_TEST(Win32, rawResource, ResourceRow, resourceRows)
{
    const std::optional<std::span<const char>> found = FindRawResource(row.resource);
    CORE_COMPARE(found.has_value(), row.file != nullptr);
    if (!found)
        return;
    const std::vector<char> expected = CoreFiles::contentsOf(CoreTest::argument(row.file));
    CORE_COMPARE(found->size(), expected.size());
    CORE_VERIFY(std::equal(found->begin(), found->end(), expected.begin()));
}

namespace {

struct IconRow {
    const char *name;
    int side;
};

std::vector<IconRow> iconRows()
{
    return {{"16", 16}, {"24", 24}, {"32", 32}, {"48", 48}, {"256", 256}};
}

} // namespace

CORE_DATA_TEST(Win32, mainIcon, IconRow, iconRows)
{
    HICON icon = LoadIconGroup(L"MAINICON", row.side);
    CORE_VERIFY(icon);
    const CursorInfo info = infoOf(icon);
    DestroyIcon(icon);
    CORE_COMPARE(info.isIcon, true);
    CORE_COMPARE(info.width, row.side);
    CORE_COMPARE(info.height, row.side);
}

CORE_TEST(Win32, noIconGroupOfAnotherName)
{
    CORE_VERIFY(!LoadIconGroup(L"ICON2", 32));
}

namespace {

// The first top-level window of this process titled caption, polled until timeout.
HWND waitForWindow(const std::wstring &caption, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    do {
        for (HWND window = FindWindowW(nullptr, caption.c_str()); window;
             window = FindWindowExW(nullptr, window, nullptr, caption.c_str())) {
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            if (process == GetCurrentProcessId())
                return window;
        }
        Sleep(20);
    } while (GetTickCount() - start < timeoutMs);
    return nullptr;
}

std::wstring textOf(HWND window)
{
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return text;
}

struct BoxRow {
    const char *name;
    const char *message;
};

std::vector<BoxRow> boxRows()
{
    return {
        {"ASCII", "Resource TForm1 not found"},
        {"Japanese, as the layout's face is named", "ＭＳ Ｐゴシック not found"},
        {"broken UTF-8 still shows", "bad \xff byte"},
    };
}

} // namespace

// The box comes up with the message as its text and the caption as its title, and returns once
// dismissed; a thread of the test plays the user.
CORE_DATA_TEST(Win32, errorBox, BoxRow, boxRows)
{
    const std::string caption = std::string("tst_win32 ") + row.name;
    const std::wstring wideCaption = WideFromUtf8(caption);
    std::atomic<bool> found = false;
    std::wstring shownText;
    HICON shownIcon = nullptr;
    std::thread user([&] {
        HWND box = waitForWindow(wideCaption, 20000);
        if (!box)
            return;
        found = true;
        // The message is the box's one static text with text in it; the icon another static.
        for (HWND child = FindWindowExW(box, nullptr, L"Static", nullptr); child;
             child = FindWindowExW(box, child, L"Static", nullptr)) {
            if (!textOf(child).empty())
                shownText = textOf(child);
            if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
                shownIcon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
        }
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
    ShowErrorBox(row.message, caption);
    user.join();
    CORE_VERIFY2(found, "no box titled " + caption);
    const std::wstring expected = WideFromUtf8(row.message);
    CORE_VERIFY(!expected.empty());
    CORE_VERIFY(shownText == expected);
    // The system's icons are shared: the box shows the very handle LoadIconW gives.
    CORE_COMPARE(shownIcon, LoadIconW(nullptr, MAKEINTRESOURCEW(32513))); // IDI_ERROR
}

namespace {

// A program built beside this one.
std::wstring besideThis(const wchar_t *name)
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring directory(path, length);
    return directory.substr(0, directory.find_last_of(L"\\/") + 1) + name;
}

// The exit code of command, run to its end; -1 when it cannot be started.
long long exitCodeOf(std::wstring command)
{
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process {};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
            &startup, &process))
        return -1;
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, 20000);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    return code;
}

struct LaunchRow {
    const char *name;
    const wchar_t *show;
    int reported; // 1000: no show command
};

std::vector<LaunchRow> launchRows()
{
    return {
        {"maximised", L"3", 3},
        {"minimised without activating", L"7", 7},
        {"minimised", L"2", 2},
        {"normal", L"1", 1},
        {"none", L"-", 1000},
    };
}

} // namespace

// What the launcher gives the program it starts, as GetStartupInfoW reads it there.
CORE_DATA_TEST(Win32, launcherPassesShowCommand, LaunchRow, launchRows)
{
    const std::wstring command = L"\"" + besideThis(L"launch.exe") + L"\" " + row.show + L" \""
        + besideThis(L"startup_report.exe") + L"\"";
    CORE_COMPARE(exitCodeOf(command), (long long)row.reported);
}

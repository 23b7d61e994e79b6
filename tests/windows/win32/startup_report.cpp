// Exits with the show command its STARTUPINFO carries, or 1000 when it carries none: what the
// launcher's rows compare.
#include <windows.h>

int main()
{
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    return (startup.dwFlags & STARTF_USESHOWWINDOW) ? int(startup.wShowWindow) : 1000;
}

#include "Unit1.h"

#include "vcl/LayoutReader.h"
#include "vcl/Screen.h"

#include <QApplication>

#include <cstddef>
#include <cstdint>

namespace {

// What every form needs and the program makes once: the Qt application and the screen object.
struct Environment {
    int argc = 3;
    char name[12] = "fuzz_layout";
    char platformOption[10] = "-platform";
    char platform[10] = "offscreen";
    char *argv[4] = {name, platformOption, platform, nullptr};
    QApplication application {argc, argv};
    Vcl::TScreen screen;
};

} // namespace

// Applies arbitrary bytes as the layout of a fresh main window: the reader either builds the
// controls or throws ELayoutError, and the form takes everything it made with it when destroyed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static Environment environment;
    const QByteArray layout(reinterpret_cast<const char *>(data), qsizetype(size));
    TForm1 form;
    try {
        Vcl::ReadLayout(&form, layout);
    } catch (const Vcl::ELayoutError &) {
    }
    return 0;
}

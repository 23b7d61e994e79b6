#pragma once

#include "Desktop.h"
#include "Pointer.h"
#include "Program.h"

#include <memory>

namespace E2e {

// One run of the program on a desktop, with the pointer that drives it. The pointer lets go of
// its buttons before the program is ended.
class Session {
public:
    static std::unique_ptr<Session> start(Desktop &desktop, const ProgramOptions &options,
        QString *error, Program::Readiness readiness = Program::Readiness::Painted);

    Program &program() { return m_program; }
    Pointer &pointer() { return *m_pointer; }

private:
    Session(Desktop &desktop, const ProgramOptions &options);

    Program m_program;
    std::unique_ptr<Pointer> m_pointer;
};

} // namespace E2e

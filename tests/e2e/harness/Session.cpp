/*
 * Starts the program first and makes the pointer only once that worked, so a caller gets a
 * complete session or null.
 */
#include "Session.h"

namespace E2e {

Session::Session(Desktop &desktop, const ProgramOptions &options)
    : m_program(desktop.display(), desktop.displayName(), options)
{
}

std::unique_ptr<Session> Session::start(
    Desktop &desktop, const ProgramOptions &options, QString *error, Program::Readiness readiness)
{
    std::unique_ptr<Session> session(new Session(desktop, options));
    if (!session->m_program.start(error, readiness))
        return nullptr;
    // Refers into the heap-allocated session, so the callback's reference outlives the move to the
    // caller.
    Program &program = session->m_program;
    session->m_pointer
        = std::make_unique<Pointer>(desktop.display(), [&program] { program.settle(); });
    return session;
}

} // namespace E2e

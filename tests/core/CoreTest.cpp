#include "CoreTest.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <map>

namespace CoreTest {

namespace {

struct Case {
    const char *suite;
    const char *name;
    std::function<void()> body;
};

// Filled during static initialisation, so a function-local static: no order to depend on.
std::vector<Case> &cases()
{
    static std::vector<Case> registered;
    return registered;
}

std::map<std::string, std::string, std::less<>> &arguments()
{
    static std::map<std::string, std::string, std::less<>> given;
    return given;
}

struct Counts {
    int passed = 0;
    int failed = 0;
    int skipped = 0;
};

Counts counts;
const Case *current = nullptr;
const char *currentRow = nullptr;
bool rowFailed = false;
bool rowSkipped = false;
bool verbose = false;
int rowsRun = 0;

std::string location()
{
    std::string where = std::string(current->suite) + "::" + current->name;
    if (currentRow)
        where += std::string("(") + currentRow + ")";
    return where;
}

void startRow(const char *row)
{
    currentRow = row;
    rowFailed = false;
    rowSkipped = false;
}

void endRow()
{
    if (rowFailed) {
        ++counts.failed;
    } else if (rowSkipped) {
        ++counts.skipped;
    } else {
        ++counts.passed;
        if (verbose)
            std::printf("PASS   : %s\n", location().c_str());
    }
}

// Runs what may end the row early; an exception that escapes it is a failure of the row.
template <class Body> void guarded(Body body)
{
    try {
        body();
    } catch (const RowEnd &) {
    } catch (const std::exception &error) {
        fail(std::string("exception thrown: ") + error.what(), "", 0);
    } catch (...) {
        fail("exception of an unknown kind thrown", "", 0);
    }
}

} // namespace

std::string argument(std::string_view name)
{
    const auto found = arguments().find(name);
    if (found == arguments().end()) {
        fail("no argument " + std::string(name) + "=... on the command line", "", 0);
        throw RowEnd {};
    }
    return found->second;
}

void fail(const std::string &message, const char *file, int line)
{
    rowFailed = true;
    std::printf("FAIL!  : %s %s\n", location().c_str(), message.c_str());
    if (line)
        std::printf("   Loc: [%s(%d)]\n", file, line);
    std::fflush(stdout);
}

void skip(const std::string &reason, const char *file, int line)
{
    rowSkipped = true;
    std::printf(
        "SKIP   : %s %s\n   Loc: [%s(%d)]\n", location().c_str(), reason.c_str(), file, line);
    throw RowEnd {};
}

int registerCase(const char *suite, const char *name, std::function<void()> body)
{
    cases().push_back({suite, name, std::move(body)});
    return 0;
}

void runRow(const char *row, const std::function<void()> &body)
{
    ++rowsRun;
    startRow(row);
    guarded(body);
    endRow();
    startRow(nullptr);
}

} // namespace CoreTest

// tst_core [-v] [name=value...] [suite...]: runs every suite, or the ones named.
int main(int argc, char **argv)
{
    using namespace CoreTest;
    std::vector<std::string> suites;
    for (int i = 1; i < argc; ++i) {
        const std::string_view given = argv[i];
        const std::size_t equals = given.find('=');
        if (given == "-v")
            verbose = true;
        else if (equals != std::string_view::npos)
            arguments()[std::string(given.substr(0, equals))] = given.substr(equals + 1);
        else
            suites.emplace_back(given);
    }
    // Suites in name order, cases in the order their file declares them.
    std::stable_sort(cases().begin(), cases().end(),
        [](const Case &a, const Case &b) { return std::string_view(a.suite) < b.suite; });
    for (const Case &testCase : cases()) {
        if (!suites.empty()
            && std::find(suites.begin(), suites.end(), testCase.suite) == suites.end())
            continue;
        current = &testCase;
        // A plain case counts as one row; a data case counts its rows, and once more for a
        // failure outside them.
        rowsRun = 0;
        startRow(nullptr);
        guarded(testCase.body);
        if (rowsRun == 0 || rowFailed)
            endRow();
    }
    std::printf(
        "Totals: %d passed, %d failed, %d skipped\n", counts.passed, counts.failed, counts.skipped);
    std::fflush(stdout);
    return std::min(counts.failed, 255);
}

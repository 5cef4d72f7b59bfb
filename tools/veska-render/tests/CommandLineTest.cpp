/*
 * Runs the built renderer binary as a shell child process and checks its exit code and its
 * combined stdout and stderr text. Help exits with 0, an out-of-range option with 2 and an
 * unreadable input with 1, and a real render prints exactly one summary line.
 */
#include "tests/support/DataSets.h"
#include "tests/support/TemporaryDirectory.h"
#include "tools/veska-render/tests/SoundFiles.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sys/wait.h>

using namespace quolt::mirova::offline::test;
using quolt::mirova::test::DataSet;
using quolt::mirova::test::TemporaryDirectory;
namespace levels = quolt::mirova::test::levels;

namespace {

// Result of one child run: the exit status, or -1 when the child did not end through a normal
// exit.
struct Exit {
    int code;
    std::string output;  // stdout and stderr
};

Exit runBinary(const std::string& arguments)
{
    // Appending " 2>&1" sends stderr into the same pipe, so one read loop collects both streams in
    // the order they were written.
    const std::string command = std::string(VESKA_RENDER_BINARY) + " " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    std::array<char, 4096> buffer{};
    // fread returns 0 at end of stream, which ends the loop once the child has closed its output.
    while (size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    // A child ended by a signal has no exit status, so the code becomes -1, which none of the
    // expected codes matches.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

}  // namespace

TEST(CommandLine, ExitCodesTellUsageErrorsFromFailures)
{
    const Exit help = runBinary("--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.output.find("usage: veska-render IN OUT"), std::string::npos);

    const Exit usage = runBinary("in.wav out.wav --ambience 500");
    EXPECT_EQ(usage.code, 2);
    EXPECT_NE(usage.output.find("--ambience must be from -100 to 100"), std::string::npos) << usage.output;

    const Exit failure = runBinary("/nonexistent/in.wav /tmp/veska-render-never.wav");
    EXPECT_EQ(failure.code, 1);
    EXPECT_NE(failure.output.find("cannot read /nonexistent/in.wav: no such file"), std::string::npos);
}

TEST(CommandLine, RendersAFileAndPrintsOneSummaryLine)
{
    const DataSet data(levels::contents());
    const TemporaryDirectory dir;
    // Six channels pick the 5.1 layout, and 4800 frames at 48000 Hz make the "0.10 s" that the
    // summary line must report.
    writeWav(dir.file("in.wav"), noise(6, 4800));
    const Exit run = runBinary(dir.file("in.wav") + " " + dir.file("out.wav") + " --data " + data.directory().string() + " --master-gain -12");
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    EXPECT_NE(run.output.find(": 5.1, 48000 Hz, 0.10 s + "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("x realtime"), std::string::npos);
    const Planar out = readSound(dir.file("out.wav"));
    // The output has two channels whatever the input has, and it is at least as long as the input
    // because the tail is appended after it.
    EXPECT_EQ(out.size(), 2u);
    EXPECT_GE(out[0].size(), 4800u);
}
